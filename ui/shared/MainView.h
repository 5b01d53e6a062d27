// What the main window's logic (MainController) needs of a window, by the role each control
// plays. The Qt window and the Win32 window implement it with their toolkit's controls; the
// tests with a recording fake. Every call comes on the window's own thread, but Wake.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "ui/shared/Work.h"

namespace solvane::ui {

// The status labels: the chosen folder (AusgewaehlterOrdnerLabel), the total
// (AnzahlEmlDateienLabel), the result of the last pass (ErgebnisNachDatumsetzenLabel), and a
// hint after a pass (HinweisLabel, below the buttons; empty unless there is one).
enum class Label { Folder, Total, Result, Hint };
// The file list (TntMemo1) and the result list (TntMemo2).
enum class List { Files, Results };
// What work locks: the folder button, both pass buttons, the day threshold, and the menu
// commands "Letztes Wiederherstellen rückgängig machen …" and "Bericht speichern …".
enum class Input {
    FolderButton,
    CheckButton,
    RestoreButton,
    Threshold,
    UndoCommand,
    ReportCommand
};

// The checkable options of the menu "Optionen", each kept in the settings file (see
// ui/shared/Settings.h); the menu lists them as layout::kOptionItems does. A further option is
// one more value here and one more row there.
enum class Option { DatumNachRfc5322, MaildirOrdner };
inline constexpr std::size_t kOptionCount = 2;

// The progress bar counts in thousandths, so that any number of files fits its range.
inline constexpr int kProgressSteps = 1000;

// Reads the file list for a pass a slice at a time, so that a long list doesn't hold up the
// window's thread for long. The list must not change until every line is read.
class ListReader {
  public:
    virtual ~ListReader() = default;
    [[nodiscard]] virtual std::size_t Total() const = 0;
    // Adds up to about `most` further lines to `out`; true once every line is there.
    virtual bool ReadSome(LineBlock& out, std::size_t most) = 0;
};

class MainView {
  public:
    virtual ~MainView() = default;

    // A label sizes itself to its text, one line high.
    [[nodiscard]] virtual std::u16string LabelText(Label label) const = 0;
    virtual void SetLabelText(Label label, std::u16string_view text) = 0;

    virtual void ClearList(List list) = 0;
    virtual void AddLine(List list, std::u16string_view line) = 0;
    // While work fills a list: BeginFill holds its drawing off, AddLines adds what came,
    // ShowFilled draws the lines so far, EndFill draws them all and lets the list draw again.
    virtual void BeginFill(List list) = 0;
    virtual void AddLines(List list, LineList&& lines) = 0;
    virtual void ShowFilled(List list) = 0;
    virtual void EndFill(List list) = 0;
    // The lines as a list of lines counts them (no line after a final line break).
    [[nodiscard]] virtual std::size_t LineCount(List list) = 0;
    // Caret and view to the start, so that the list shows its first lines.
    virtual void MoveCaretToStart(List list) = 0;
    // A read-only list can be scrolled and read, but nobody types into it.
    virtual void SetReadOnly(List list, bool readOnly) = 0;
    [[nodiscard]] virtual std::unique_ptr<ListReader> ReadFileList() = 0;

    // Shows the check mark of an option's menu command, or takes it away.
    virtual void SetChecked(Option option, bool checked) = 0;

    // The spin box's value: 0 for an empty text or one that is no whole number.
    [[nodiscard]] virtual std::int32_t Threshold() = 0;
    virtual void SetEnabled(Input input, bool enabled) = 0;

    // Work keeps the focus where it was: KeepFocus notes the focused control before the
    // inputs are locked, FocusStopIfLocked gives "Abbrechen" the focus when that control is
    // locked now, and RestoreFocus gives it back when it takes input again.
    virtual void KeepFocus() = 0;
    virtual void FocusStopIfLocked() = 0;
    virtual void RestoreFocus() = 0;

    // The slim progress bar under the result label: shown at 0, or hidden.
    virtual void ShowProgressBar(bool shown) = 0;
    // From 0 to kProgressSteps.
    virtual void SetProgress(int thousandths) = 0;
    // Work starts or has ended: the window's own keys that stop it follow; an ended piece of
    // work has shown its outcome.
    virtual void SetWorking(bool working) = 0;

    // Calls the controller's Pump every `intervalMs` on the window's thread, or stops.
    virtual void StartPump(int intervalMs) = 0;
    virtual void StopPump() = 0;
    // From any thread: call the controller's Pump soon on the window's thread. The window
    // may be closing; the call then goes nowhere.
    virtual void Wake() = 0;
    // Closes the window for good (the controller has agreed).
    virtual void CloseWindow() = 0;

    // The folder the program file lies in, without a separator at its end: the help is
    // looked for beside it and in the installation's documentation folder found from it.
    [[nodiscard]] virtual std::u16string ProgramFolder() const = 0;
    // The list separator of the desktop's locale, which its spreadsheet reads between the
    // fields of a file it opens by a double click (ReportSeparatorOf makes it a report's).
    [[nodiscard]] virtual std::u16string ListSeparator() const = 0;
};

}  // namespace solvane::ui
