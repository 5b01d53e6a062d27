// Points the journal folder of the programs (os::JournalFolder) at a folder of a test while it
// lives, so that a test's restores and undos meet no journal of another test.
#pragma once

#include <cstdlib>
#include <string>

namespace solvane::testing {

class JournalsIn {
  public:
    explicit JournalsIn(const std::string& folder) { Set(folder); }
    ~JournalsIn() { Set(old_); }
    JournalsIn(const JournalsIn&) = delete;
    JournalsIn& operator=(const JournalsIn&) = delete;

  private:
#ifdef _WIN32
    static constexpr const char* kVariable = "LOCALAPPDATA";
    static void Set(const std::string& value) {
        _putenv_s(kVariable, value.c_str());
    }
#else
    static constexpr const char* kVariable = "XDG_STATE_HOME";
    static void Set(const std::string& value) {
        setenv(kVariable, value.c_str(), 1);
    }
#endif
    std::string old_ = std::getenv(kVariable) != nullptr ? std::getenv(kVariable) : "";
};

}  // namespace solvane::testing
