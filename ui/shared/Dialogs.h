// Everything the main window asks of a person or hands to the desktop goes through this
// interface, so that the window can be driven without anybody at the screen. Both windows
// show the real boxes through it (QtDialogs, ShellDialogs); the tests, the benchmark and the
// screenshot programs answer it from a script (ScriptedDialogs).
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace solvane::ui {

// How a folder chooser is asked for: an edit field for typing a path, files shown in its tree
// besides the folders, a button that makes a new folder.
struct ChooserOptions {
    bool editBox = false;
    bool includeFiles = false;
    bool newFolderButton = false;
};
// The main window's folder chooser: an edit field, folders only, no new folder.
inline constexpr ChooserOptions kFolderChooser{true, false, false};

class Dialogs {
  public:
    virtual ~Dialogs() = default;

    // The folder chooser (kFolderChooser). `folder` holds the previous choice on entry (emptied
    // when it names no folder any more) and the confirmed folder's full path when the result is
    // true.
    virtual bool ChooseFolder(std::u16string_view title, std::u16string_view root,
                              std::u16string& folder) = 0;
    // The platform's save dialog for a CSV file, offering `name`: the full path chosen, or
    // nullopt when the person cancels. Asks before replacing a file that exists.
    [[nodiscard]] virtual std::optional<std::u16string> ChooseReportFile(
        std::u16string_view title, std::u16string_view name) = 0;
    // A yes/no question ("&Ja", "&Nein"); true only for an explicit yes.
    virtual bool Confirm(std::u16string_view text) = 0;
    // A plain modal message with one OK button.
    virtual void Message(std::u16string_view text) = 0;
    // The message of an error that ended a command.
    virtual void Error(std::u16string_view text) = 0;
    // Shows the about box modally until it is closed.
    virtual void ShowAbout() = 0;
    // Hand a document (a full path) or a web address to the desktop's associated program
    // without waiting. False when the desktop could start no program for it; what that
    // program then does (a viewer that fails on the file, say) is not known here.
    [[nodiscard]] virtual bool OpenFile(std::u16string_view path) = 0;
    [[nodiscard]] virtual bool OpenAddress(std::u16string_view address) = 0;
};

}  // namespace solvane::ui
