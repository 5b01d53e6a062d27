// The main window's controls in the roles the window's logic (ui::MainController) gives
// them, and the pieces of Qt the work needs: the progress bar, Esc, the pump's timer.
#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QKeySequence>
#include <QLabel>
#include <QLocale>
#include <QProgressBar>
#include <QPushButton>
#include <QShortcut>
#include <QTimer>
#include <array>
#include <variant>

#include "ui/qt/MainForm.h"
#include "ui/qt/SpinEdit.h"
#include "ui/qt/WorkTexts.h"
#include "ui/shared/WindowTexts.h"

namespace solvane::qt {

namespace {

// Reads a list box's lines a slice at a time.
class MemoListReader final : public ui::ListReader {
  public:
    explicit MemoListReader(const MemoBox& memo) : reader_(memo) {}
    [[nodiscard]] std::size_t Total() const override { return reader_.Total(); }
    bool ReadSome(ui::LineBlock& out, std::size_t most) override {
        return reader_.ReadSome(out, most);
    }

  private:
    MemoLineReader reader_;
};

}  // namespace

void TMainForm::CreateWorkControls() {
    escape_ = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    escape_->setEnabled(false);
    connect(escape_, &QShortcut::activated, this, [this] { controller_.RequestStop(); });

    pump_ = new QTimer(this);
    connect(pump_, &QTimer::timeout, this, [this] { controller_.Pump(); });

    // Enter presses the focused push button, as Space does.
    for (QPushButton* button :
         {OrdnerWaehlenButton, DateiDatumAendernButton, UeberpruefenButton, AbbrechenButton}) {
        button->installEventFilter(this);
    }
}

QLabel* TMainForm::LabelOf(ui::Label label) const {
    return std::array{AusgewaehlterOrdnerLabel, AnzahlEmlDateienLabel, ErgebnisNachDatumsetzenLabel,
                      HinweisLabel}[static_cast<std::size_t>(label)];
}

MemoBox* TMainForm::ListOf(ui::List list) const {
    return list == ui::List::Files ? TntMemo1 : TntMemo2;
}

std::u16string TMainForm::LabelText(ui::Label label) const {
    return LabelOf(label)->text().toStdU16String();
}

void TMainForm::SetLabelText(ui::Label label, std::u16string_view text) {
    qt::SetLabelText(*LabelOf(label), ToQString(text));
    // The hint's label has nothing to say, and is not there, until there is a hint.
    // A line longer than the window is cut off at its edge; its tool tip shows it whole.
    if (label == ui::Label::Hint) {
        HinweisLabel->setVisible(!text.empty());
        HinweisLabel->setToolTip(ToQString(text));
    }
}

void TMainForm::ClearList(ui::List list) {
    ListOf(list)->Clear();
}

void TMainForm::AddLine(ui::List list, std::u16string_view line) {
    ListOf(list)->Add(ToQString(line));
}

void TMainForm::BeginFill(ui::List list) {
    ListOf(list)->BeginUpdate();
}

void TMainForm::AddLines(ui::List list, ui::LineList&& lines) {
    ListOf(list)->Add(std::move(lines));
}

void TMainForm::ShowFilled(ui::List list) {
    ListOf(list)->ShowNow();
}

void TMainForm::EndFill(ui::List list) {
    ListOf(list)->EndUpdate();
}

std::size_t TMainForm::LineCount(ui::List list) {
    return ListOf(list)->LineCount();
}

void TMainForm::MoveCaretToStart(ui::List list) {
    ListOf(list)->MoveCaretToStart();
}

void TMainForm::SetReadOnly(ui::List list, bool readOnly) {
    ListOf(list)->SetReadOnly(readOnly);
}

std::unique_ptr<ui::ListReader> TMainForm::ReadFileList() {
    return std::make_unique<MemoListReader>(*TntMemo1);
}

std::int32_t TMainForm::Threshold() {
    return SpinEdit1->Value();
}

void TMainForm::SetEnabled(ui::Input input, bool enabled) {
    const ui::layout::Lockable what = ui::layout::LockableOf(input);
    const auto* control = std::get_if<ui::layout::Control>(&what);
    QObject* target = control != nullptr
                          ? static_cast<QObject*>(controls_[static_cast<std::size_t>(*control)])
                          : actions_[static_cast<std::size_t>(std::get<ui::layout::Command>(what))];
    // Buttons, the day field and menu commands all carry Qt's "enabled" property.
    target->setProperty("enabled", enabled);
}

void TMainForm::SetChecked(ui::Option option, bool checked) {
    options_[static_cast<std::size_t>(option)]->setChecked(checked);
}

void TMainForm::KeepFocus() {
    focusBefore_ = QApplication::focusWidget();
}

// A control that was locked hands the focus on to the next one that takes it, which may be a
// list; "Abbrechen" takes it instead, so that Enter and Space stop the work.
void TMainForm::FocusStopIfLocked() {
    if (focusBefore_ && !focusBefore_->isEnabled()) AbbrechenButton->setFocus();
}

void TMainForm::RestoreFocus() {
    if (focusBefore_ && focusBefore_->isEnabled()) focusBefore_->setFocus();
}

void TMainForm::ShowProgressBar(bool shown) {
    Fortschritt->setValue(0);
    Fortschritt->setVisible(shown);
}

void TMainForm::SetProgress(int thousandths) {
    Fortschritt->setValue(thousandths);
}

void TMainForm::SetWorking(bool working) {
    escape_->setEnabled(working);
    if (!working) emit WorkFinished();
}

void TMainForm::StartPump(int intervalMs) {
    pump_->start(intervalMs);
}

void TMainForm::StopPump() {
    pump_->stop();
}

void TMainForm::Wake() {
    QMetaObject::invokeMethod(
        this, [this] { controller_.Pump(); }, Qt::QueuedConnection);
}

void TMainForm::CloseWindow() {
    close();
}

std::u16string TMainForm::ProgramFolder() const {
    return QCoreApplication::applicationDirPath().toStdU16String();
}

// The desktop keeps no list separator of its own; its spreadsheets take a semicolon where
// numbers are written with a decimal comma (German, for one), a comma elsewhere.
std::u16string TMainForm::ListSeparator() const {
    return QLocale().decimalPoint() == QStringLiteral(",") ? u";" : u",";
}

}  // namespace solvane::qt
