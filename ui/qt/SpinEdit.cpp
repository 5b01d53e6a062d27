#include "ui/qt/SpinEdit.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLocale>
#include <string_view>

#include "ui/shared/WholeNumber.h"

namespace solvane::qt {

namespace {

std::u16string_view View(QStringView text) {
    // Points into the caller's characters, so the result must not outlive them.
    return {reinterpret_cast<const char16_t*>(text.utf16()), static_cast<std::size_t>(text.size())};
}

}  // namespace

SpinEdit::SpinEdit(QWidget* parent) : QAbstractSpinBox(parent) {
    setButtonSymbols(QAbstractSpinBox::UpDownArrows);
    setAccelerated(false);
    setCorrectionMode(QAbstractSpinBox::CorrectToPreviousValue);
    lineEdit()->setText(QStringLiteral("0"));
    connect(this, &SpinEdit::Refused, this, [] { QApplication::beep(); });
}

std::int32_t SpinEdit::ParseWholeNumber(QStringView text) {
    return ui::ParseWholeNumber(View(text));
}

bool SpinEdit::IsAllowedText(QStringView text) {
    const QString decimal = QLocale().decimalPoint();
    return ui::IsAllowedWholeNumberText(View(text), View(decimal));
}

std::int32_t SpinEdit::Value() const {
    return ParseWholeNumber(Text());
}

void SpinEdit::SetValue(std::int32_t value) {
    lineEdit()->setText(QString::number(value));
}

QString SpinEdit::Text() const {
    return lineEdit()->text();
}

QString SpinEdit::TextAfterTyping(const QString& typed) const {
    const QLineEdit& edit = *lineEdit();
    QString text = edit.text();
    if (edit.hasSelectedText()) {
        return text.replace(edit.selectionStart(), edit.selectedText().size(), typed);
    }
    return text.insert(edit.cursorPosition(), typed);
}

void SpinEdit::stepBy(int steps) {
    // A text that holds no whole number steps from 0: "1,5" and one step up give "1".
    SetValue(ui::StepWholeNumber(Value(), steps));
}

QValidator::State SpinEdit::validate(QString& input, int& pos) const {
    (void)pos;
    // Never Intermediate, so unfinished texts such as "" or "-" may stay.
    return IsAllowedText(input) ? QValidator::Acceptable : QValidator::Invalid;
}

QAbstractSpinBox::StepEnabled SpinEdit::stepEnabled() const {
    return StepUpEnabled | StepDownEnabled;
}

void SpinEdit::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_PageUp || event->key() == Qt::Key_PageDown) {
        event->accept();  // only the arrow keys step, and by one
        return;
    }
    const QString typed = event->text();
    if (!typed.isEmpty() && typed[0].isPrint() && !(event->modifiers() & Qt::ControlModifier) &&
        !IsAllowedText(TextAfterTyping(typed))) {
        emit Refused();
        event->accept();
        return;
    }
    QAbstractSpinBox::keyPressEvent(event);
}

}  // namespace solvane::qt
