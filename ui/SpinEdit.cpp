/*
 * A whole-number entry field that keeps its number only as the text of its line edit: Value parses
 * that text anew on each call, while SetValue and stepBy write digits back. Typed characters are
 * judged in keyPressEvent, which beeps at a foreign one, and text as a whole in validate. Both
 * look at characters and not at their order, so "1-2" can stand in the field and then counts as 0.
 */
#include "ui/SpinEdit.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLocale>
#include <algorithm>
#include <limits>

namespace solvane::ui {

namespace {

constexpr std::int64_t kMin = std::numeric_limits<std::int32_t>::min();
constexpr std::int64_t kMax = std::numeric_limits<std::int32_t>::max();

bool IsAsciiDigit(QChar c) {
    return c >= u'0' && c <= u'9';
}

}  // namespace

SpinEdit::SpinEdit(QWidget* parent) : QAbstractSpinBox(parent) {
    setButtonSymbols(QAbstractSpinBox::UpDownArrows);
    setAccelerated(false);
    setCorrectionMode(QAbstractSpinBox::CorrectToPreviousValue);
    lineEdit()->setText(QStringLiteral("0"));
}

std::int32_t SpinEdit::ParseWholeNumber(QStringView text) {
    qsizetype i = 0;
    const bool negative = !text.isEmpty() && text[0] == u'-';
    if (!text.isEmpty() && (text[0] == u'-' || text[0] == u'+')) {
        i = 1;
    }
    if (i == text.size()) {
        return 0;
    }
    std::int64_t magnitude = 0;
    for (; i < text.size(); ++i) {
        if (!IsAsciiDigit(text[i])) {
            return 0;
        }
        magnitude = magnitude * 10 + (text[i].unicode() - u'0');
        // Lets 2147483648 through, because with a minus sign it is the lowest value; the range
        // check after the loop turns it into 0 when it has none.
        if (magnitude > kMax + 1) {
            return 0;  // beyond any 32-bit number; stops before the sum could overflow
        }
    }
    const std::int64_t value = negative ? -magnitude : magnitude;
    if (value < kMin || value > kMax) {
        return 0;
    }
    return static_cast<std::int32_t>(value);
}

bool SpinEdit::IsAllowedText(QStringView text) {
    const QString decimal = QLocale().decimalPoint();
    // An empty text passes too, so the field can be cleared while typing.
    return std::all_of(text.begin(), text.end(), [&decimal](QChar c) {
        return IsAsciiDigit(c) || c == u'+' || c == u'-' || decimal.contains(c);
    });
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

void SpinEdit::stepBy(int steps) {
    // Added in 64 bits, so that a step at either end can't overflow: 2147483647 + 1 is clamped
    // back to 2147483647.
    const std::int64_t next = std::clamp<std::int64_t>(std::int64_t{Value()} + steps, kMin, kMax);
    SetValue(static_cast<std::int32_t>(next));
}

QValidator::State SpinEdit::validate(QString& input, int& pos) const {
    (void)pos;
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
    // Backspace, Enter and the like carry no printable text and, as Ctrl combinations do, go on to
    // the base class.
    if (!typed.isEmpty() && typed[0].isPrint() && !IsAllowedText(typed) &&
        !(event->modifiers() & Qt::ControlModifier)) {
        QApplication::beep();
        event->accept();
        return;
    }
    QAbstractSpinBox::keyPressEvent(event);
}

}  // namespace solvane::ui
