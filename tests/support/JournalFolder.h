// Points the journal folder of the programs (os::JournalFolder), or their settings folder
// (os::SettingsFolder), at a folder of a test while it lives, so that a test's restores,
// undos and options meet no journal or settings file of another test. The variable is put
// back as it was, or removed again when it was not set.
#pragma once

#include <cstdlib>
#include <optional>
#include <string>

namespace solvane::testing {

class FolderVariable {
  public:
    FolderVariable(const char* variable, const std::string& folder) : variable_(variable) {
        const char* old = std::getenv(variable_);  // NOLINT(concurrency-mt-unsafe)
        if (old != nullptr) old_ = old;
        Set(folder);
    }
    ~FolderVariable() {
        if (old_) {
            Set(*old_);
        } else {
            Unset();
        }
    }
    FolderVariable(const FolderVariable&) = delete;
    FolderVariable& operator=(const FolderVariable&) = delete;

  private:
#ifdef _WIN32
    void Set(const std::string& value) const {
        (void)::_putenv_s(variable_, value.c_str());
    }
    void Unset() const {
        (void)::_putenv_s(variable_, "");
    }  // an empty value removes it
#else
    void Set(const std::string& value) const {
        (void)::setenv(variable_, value.c_str(), 1);
    }
    void Unset() const {
        (void)::unsetenv(variable_);
    }
#endif
    const char* variable_;
    std::optional<std::string> old_;
};

#ifdef _WIN32
inline constexpr const char* kJournalVariable = "LOCALAPPDATA";
inline constexpr const char* kSettingsVariable = "APPDATA";
#else
inline constexpr const char* kJournalVariable = "XDG_STATE_HOME";
inline constexpr const char* kSettingsVariable = "XDG_CONFIG_HOME";
#endif

class JournalsIn : public FolderVariable {
  public:
    explicit JournalsIn(const std::string& folder) : FolderVariable(kJournalVariable, folder) {}
};

class SettingsIn : public FolderVariable {
  public:
    explicit SettingsIn(const std::string& folder) : FolderVariable(kSettingsVariable, folder) {}
};

}  // namespace solvane::testing
