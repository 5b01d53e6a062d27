// Points the journal folder of the programs (os::JournalFolder) at a folder of a test while it
// lives, so that a test's restores and undos meet no journal of another test. The variable is
// put back as it was, or removed again when it was not set.
#pragma once

#include <cstdlib>
#include <optional>
#include <string>

namespace solvane::testing {

class JournalsIn {
  public:
    explicit JournalsIn(const std::string& folder) {
        const char* old = std::getenv(kVariable);  // NOLINT(concurrency-mt-unsafe)
        if (old != nullptr) old_ = old;
        Set(folder);
    }
    ~JournalsIn() {
        if (old_) {
            Set(*old_);
        } else {
            Unset();
        }
    }
    JournalsIn(const JournalsIn&) = delete;
    JournalsIn& operator=(const JournalsIn&) = delete;

  private:
#ifdef _WIN32
    static constexpr const char* kVariable = "LOCALAPPDATA";
    static void Set(const std::string& value) {
        (void)::_putenv_s(kVariable, value.c_str());
    }
    static void Unset() {
        (void)::_putenv_s(kVariable, "");
    }  // an empty value removes it
#else
    static constexpr const char* kVariable = "XDG_STATE_HOME";
    static void Set(const std::string& value) {
        (void)::setenv(kVariable, value.c_str(), 1);
    }
    static void Unset() {
        (void)::unsetenv(kVariable);
    }
#endif
    std::optional<std::string> old_;
};

}  // namespace solvane::testing
