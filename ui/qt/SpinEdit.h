// The day-threshold box: a whole number with up and down buttons and no bounds.
#pragma once

#include <QAbstractSpinBox>
#include <QString>
#include <QStringView>
#include <cstdint>
#include <limits>

namespace solvane::qt {

class SpinEdit : public QAbstractSpinBox {
    Q_OBJECT
    // What a screen reader reports: the threshold the passes use, and the true range.
    Q_PROPERTY(int value READ Value WRITE SetValue)
    Q_PROPERTY(int minimum READ Minimum CONSTANT)
    Q_PROPERTY(int maximum READ Maximum CONSTANT)
    Q_PROPERTY(int stepSize READ StepSize CONSTANT)

  public:
    explicit SpinEdit(QWidget* parent = nullptr);

    // The whole number in the text, or 0 when the text holds none ("", "-", "1,5", or a
    // number beyond the 32-bit range).
    [[nodiscard]] std::int32_t Value() const;
    void SetValue(std::int32_t value);
    [[nodiscard]] QString Text() const;
    [[nodiscard]] static std::int32_t Minimum() { return std::numeric_limits<std::int32_t>::min(); }
    [[nodiscard]] static std::int32_t Maximum() { return std::numeric_limits<std::int32_t>::max(); }
    [[nodiscard]] static std::int32_t StepSize() { return 1; }

    // Up and down change the value by `steps`, stopping at the ends of the 32-bit range
    // rather than wrapping around.
    void stepBy(int steps) override;
    // Typing is limited to ASCII digits, "+", "-" and the locale's decimal separator, and
    // to no leading number beyond the 32-bit range; anything else is refused with a beep.
    // Every other text made of those characters is kept as typed.
    QValidator::State validate(QString& input, int& pos) const override;

    [[nodiscard]] static std::int32_t ParseWholeNumber(QStringView text);
    [[nodiscard]] static bool IsAllowedText(QStringView text);
    // The text once `typed` has replaced the selection or gone in at the caret.
    [[nodiscard]] QString TextAfterTyping(const QString& typed) const;

  signals:
    // A typed character was refused; the box beeps.
    void Refused();

  protected:
    StepEnabled stepEnabled() const override;
    void keyPressEvent(QKeyEvent* event) override;
};

}  // namespace solvane::qt
