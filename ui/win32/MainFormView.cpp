// The main window's controls in the roles the window's logic (ui::MainController) gives
// them. The worker's lines and progress are taken on a timer and when the worker says it has
// ended (a posted message); the window's thread touches every control itself.
#include <windows.h>
// The headers of the common controls build on windows.h.
#include <commctrl.h>

#include <array>
#include <variant>

#include "ui/win32/EditLines.h"
#include "ui/win32/MainForm.h"
#include "ui/win32/ProgramFolder.h"
#include "ui/win32/SpinEdit.h"
#include "ui/win32/Text.h"

namespace solvane::win32 {

namespace {

// An edit field's text comes in one piece: its lines are read at once.
class EditListReader final : public ui::ListReader {
  public:
    explicit EditListReader(HWND edit) : lines_(ReadLines(edit)), total_(lines_.size()) {}
    [[nodiscard]] std::size_t Total() const override { return total_; }
    bool ReadSome(ui::LineBlock& out, std::size_t /*most*/) override {
        out = std::move(lines_);
        return true;
    }

  private:
    ui::LineBlock lines_;
    std::size_t total_;
};

// Paints a list whose drawing is held off while it is filled.
void PaintNow(HWND list) {
    SendMessageW(list, WM_SETREDRAW, TRUE, 0);
    RedrawWindow(list, nullptr, nullptr,
                 RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_UPDATENOW | RDW_ALLCHILDREN);
}

}  // namespace

HWND TMainForm::LabelOf(ui::Label label) const {
    return std::array{AusgewaehlterOrdnerLabel, AnzahlEmlDateienLabel, ErgebnisNachDatumsetzenLabel,
                      HinweisLabel}[static_cast<std::size_t>(label)];
}

HWND TMainForm::ListOf(ui::List list) const {
    return list == ui::List::Files ? TntMemo1 : TntMemo2;
}

std::u16string TMainForm::LabelText(ui::Label label) const {
    return U16(WindowText(LabelOf(label)));
}

// Drawn at once: while work runs, the result label shows the progress between two looks.
void TMainForm::SetLabelText(ui::Label label, std::u16string_view text) {
    SetLabel(LabelOf(label), text);
    // The hint's label has nothing to say, and is not there, until there is a hint.
    if (label == ui::Label::Hint) ShowWindow(HinweisLabel, text.empty() ? SW_HIDE : SW_SHOWNA);
    UpdateWindow(LabelOf(label));
}

void TMainForm::ClearList(ui::List list) {
    SetWindowTextW(ListOf(list), L"");
}

void TMainForm::AddLine(ui::List list, std::u16string_view line) {
    AppendLine(ListOf(list), line);
}

void TMainForm::BeginFill(ui::List list) {
    SendMessageW(ListOf(list), WM_SETREDRAW, FALSE, 0);
}

void TMainForm::AddLines(ui::List list, ui::LineList&& lines) {
    AppendLines(ListOf(list), lines);
}

void TMainForm::ShowFilled(ui::List list) {
    PaintNow(ListOf(list));
    SendMessageW(ListOf(list), WM_SETREDRAW, FALSE, 0);
}

void TMainForm::EndFill(ui::List list) {
    PaintNow(ListOf(list));
}

std::size_t TMainForm::LineCount(ui::List list) {
    return ReadLines(ListOf(list)).size();
}

void TMainForm::MoveCaretToStart(ui::List list) {
    SendMessageW(ListOf(list), EM_SETSEL, 0, 0);
    SendMessageW(ListOf(list), EM_SCROLLCARET, 0, 0);
}

void TMainForm::SetReadOnly(ui::List list, bool readOnly) {
    SendMessageW(ListOf(list), EM_SETREADONLY, readOnly, 0);
}

std::unique_ptr<ui::ListReader> TMainForm::ReadFileList() {
    return std::make_unique<EditListReader>(TntMemo1);
}

std::int32_t TMainForm::Threshold() {
    return spin_->Value();
}

// The commands are items of the menu; the day field's buttons follow its field.
void TMainForm::SetEnabled(ui::Input input, bool enabled) {
    const ui::layout::Lockable what = ui::layout::LockableOf(input);
    if (const auto* control = std::get_if<ui::layout::Control>(&what)) {
        EnableWindow(HandleOf(*control), enabled);
        return;
    }
    EnableMenuItem(MainMenu1, static_cast<UINT>(CommandId(std::get<ui::layout::Command>(what))),
                   static_cast<UINT>(MF_BYCOMMAND | (enabled ? MF_ENABLED : MF_GRAYED)));
}

void TMainForm::SetChecked(ui::Option option, bool checked) {
    CheckMenuItem(MainMenu1, static_cast<UINT>(OptionId(option)),
                  static_cast<UINT>(MF_BYCOMMAND | (checked ? MF_CHECKED : MF_UNCHECKED)));
}

void TMainForm::KeepFocus() {
    focusBeforeWork_ = GetFocus();
}

// A disabled control keeps no focus that keys could reach: "Abbrechen" takes it.
void TMainForm::FocusStopIfLocked() {
    if (focusBeforeWork_ != nullptr && !IsWindowEnabled(focusBeforeWork_)) {
        SetFocus(AbbrechenButton);
    }
}

void TMainForm::RestoreFocus() {
    if (focusBeforeWork_ != nullptr && IsWindowEnabled(focusBeforeWork_)) {
        SetFocus(focusBeforeWork_);
    }
}

void TMainForm::ShowProgressBar(bool shown) {
    SendMessageW(Fortschritt, PBM_SETPOS, 0, 0);
    ShowWindow(Fortschritt, shown ? SW_SHOWNA : SW_HIDE);
}

void TMainForm::SetProgress(int thousandths) {
    SendMessageW(Fortschritt, PBM_SETPOS, static_cast<WPARAM>(thousandths), 0);
}

void TMainForm::StartPump(int intervalMs) {
    SetTimer(window_, kPumpTimer, static_cast<UINT>(intervalMs), nullptr);
}

void TMainForm::StopPump() {
    KillTimer(window_, kPumpTimer);
}

// The window may be gone by then; the message then goes nowhere.
void TMainForm::Wake() {
    PostMessageW(window_, kWorkEndedMessage, 0, 0);
}

void TMainForm::CloseWindow() {
    DestroyWindow(window_);
}

std::u16string TMainForm::ProgramFolder() const {
    return U16(win32::ProgramFolder());
}

std::u16string TMainForm::ListSeparator() const {
    wchar_t separator[8] = {};
    if (GetLocaleInfoEx(LOCALE_NAME_USER_DEFAULT, LOCALE_SLIST, separator, 8) == 0) return u",";
    return U16(separator);
}

}  // namespace solvane::win32
