// The windows' settings, kept between runs in a small file of the settings folder
// (os::SettingsFolder): which options of the menu "Optionen" are on. Read once when the
// window is made, written whenever an option changes: a new file, then put in the old one's
// place, so that a crash never leaves half a file and no link under the name is followed.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "ui/shared/MainView.h"

namespace solvane::ui {

class Options {
  public:
    [[nodiscard]] bool On(Option option) const { return on_[Index(option)]; }
    void Set(Option option, bool on) { on_[Index(option)] = on; }
    friend bool operator==(const Options&, const Options&) = default;

  private:
    static std::size_t Index(Option option) { return static_cast<std::size_t>(option); }
    std::array<bool, kOptionCount> on_{};
};

// The settings file's text: a first line "solvane-settings 1", then "KEY on" or "KEY off" for
// every option (keys of layout::kOptionItems).
[[nodiscard]] std::string SettingsText(const Options& options);
// The options a settings file's text sets; what it doesn't name (or names in a way this
// program doesn't read) stays off.
[[nodiscard]] Options ParseSettings(std::string_view text);

// The settings file: "settings.txt" in the settings folder; empty when there is no folder.
[[nodiscard]] std::string SettingsPath();
// The options as the settings file keeps them; all off without one.
[[nodiscard]] Options LoadSettings();
// Writes the options to the settings file (its folder made when missing); false when that
// fails, and then the file is as it was.
[[nodiscard]] bool SaveSettings(const Options& options);

}  // namespace solvane::ui
