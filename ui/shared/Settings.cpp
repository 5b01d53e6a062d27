/*
 * Turns the window's options into a short text of lines and back, and keeps that text in a file
 * between runs. Loading leads from the path through the whole file to the parser, and a failure on
 * that way ends in default options. Saving writes under a second name and renames only once the
 * bytes are synced. Writer and parser walk the same option table, so a row added there is both
 * written and read.
 */
#include "ui/shared/Settings.h"

#include <optional>
#include <utility>

#include "os/Folders.h"
#include "os/OutputFile.h"
#include "os/OwnFiles.h"
#include "ui/shared/MainControls.h"

namespace solvane::ui {
namespace {

constexpr std::string_view kVersionLine = "solvane-settings 1";

}  // namespace

std::string SettingsText(const Options& options) {
    std::string text = std::string(kVersionLine) + '\n';
    for (const layout::OptionItem& item : layout::kOptionItems) {
        text += std::string(item.key) + (options.On(item.option) ? " on\n" : " off\n");
    }
    return text;
}

Options ParseSettings(std::string_view text) {
    Options options;
    bool first = true;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        // A last line without a break must empty the text here: npos + 1 wraps to 0 and would hand
        // back the same text forever.
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        if (line.ends_with('\r')) line.remove_suffix(1);
        if (std::exchange(first, false)) {
            // Another first line leaves every option off, even when valid option lines follow.
            if (line != kVersionLine) return options;
            continue;
        }
        for (const layout::OptionItem& item : layout::kOptionItems) {
            // The whole line must match, so "KEY on" with a blank after it changes nothing. For a
            // key named twice the later line wins.
            if (line == std::string(item.key) + " on") options.Set(item.option, true);
            if (line == std::string(item.key) + " off") options.Set(item.option, false);
        }
    }
    return options;
}

std::string SettingsPath() {
    const std::string folder = os::SettingsFolder();
    return folder.empty() ? std::string() : folder + "settings.txt";
}

Options LoadSettings() {
    const std::string path = SettingsPath();
    if (path.empty()) return {};
    const std::optional<std::string> text = os::ReadWholeFile(path);
    return text ? ParseSettings(*text) : Options{};
}

bool SaveSettings(const Options& options) {
    const std::string folder = os::SettingsFolder();
    if (folder.empty() || !os::MakeFolders(folder)) return false;
    const std::string path = SettingsPath();
    // The same folder, so that the rename stays within one file system.
    const std::string fresh = path + ".new";
    // What a crash left under the new file's name goes first; a link there is removed, not
    // followed, and the new file is made only where nothing stands.
    (void)os::RemoveFile(fresh);
    os::OutputFile file;
    if (!file.Open(fresh, os::OutputFile::Mode::New)) return false;
    // Synced before the rename, so that the final name doesn't come to stand for contents still on
    // their way to the disk.
    const bool written = file.Write(SettingsText(options)) && file.Sync();
    file.Close();
    if (!written || !os::RenameOver(fresh, path)) {
        (void)os::RemoveFile(fresh);
        return false;
    }
    os::SyncFolderEntry(path);
    return true;
}

}  // namespace solvane::ui
