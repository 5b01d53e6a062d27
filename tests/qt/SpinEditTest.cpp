// The day-threshold box.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QLocale>
#include <QSignalSpy>
#include <QTest>
#include <limits>

#include "ui/qt/SpinEdit.h"

namespace solvane::qt {
namespace {

// A number is read only when the whole text is one optional sign followed by digits within the
// 32-bit range. Everything else counts as 0, so one past the maximum gives 0 and isn't clamped to
// 2147483647.
TEST(SpinEdit, ValueIsTheWholeNumberInTheText) {
    struct Case {
        const char* text;
        std::int32_t value;
    };
    const std::vector<Case> cases = {
        {"0", 0},
        {"17", 17},
        {"-1", -1},
        {"+7", 7},
        {"007", 7},
        {"-0", 0},
        {"", 0},
        {"-", 0},
        {"+", 0},
        {"1,5", 0},
        {"1.5", 0},
        {"--1", 0},
        {"1-", 0},
        {"+-1", 0},
        {"2147483647", std::numeric_limits<std::int32_t>::max()},
        {"2147483648", 0},
        {"-2147483648", std::numeric_limits<std::int32_t>::min()},
        {"-2147483649", 0},
        {"99999999999999999999999", 0},
    };
    SpinEdit spin;
    for (const Case& c : cases) {
        spin.findChild<QLineEdit*>()->setText(QString::fromLatin1(c.text));
        EXPECT_EQ(spin.Value(), c.value) << '"' << c.text << '"';
    }
}

TEST(SpinEdit, TypingKeepsOnlyDigitsSignsAndTheDecimalSeparator) {
    struct Case {
        QLocale locale;
        const char* typed;
        const char* text;
    };
    // The separator depends on the locale: "1,5" keeps its comma in German but becomes "15" in the
    // C locale, and "1.5" the other way round.
    const std::vector<Case> cases = {
        {QLocale::c(), "12a-3", "12-3"},
        {QLocale::c(), "1.5", "1.5"},
        {QLocale::c(), "1,5", "15"},
        {QLocale(QLocale::German, QLocale::Germany), "1,5", "1,5"},
        {QLocale(QLocale::German, QLocale::Germany), "1.5", "15"},
        {QLocale::c(), "+x 9", "+9"},
    };
    // A default-constructed QLocale takes the current default, which is put back after the loop so
    // that later tests don't run in German.
    const QLocale saved;
    for (const Case& c : cases) {
        // The locale is set before the box is built, so that the box can't start out with that of
        // the previous case.
        QLocale::setDefault(c.locale);
        SpinEdit spin;
        // Emptied first, or the typed keys would join the text a new box starts with.
        spin.findChild<QLineEdit*>()->clear();
        QTest::keyClicks(&spin, QString::fromLatin1(c.typed));
        EXPECT_EQ(spin.Text(), QString::fromLatin1(c.text)) << c.typed;
    }
    QLocale::setDefault(saved);
}

// A digit that would take the number beyond 32 bits is refused with the beep, as a letter
// is; what the box shows is always what it reads.
TEST(SpinEdit, TypingNeverTakesTheNumberBeyondTheRange) {
    struct Case {
        const char* start;
        const char* typed;
        const char* text;
        int refused;
    };
    const std::vector<Case> cases = {
        {"", "21474836470", "2147483647", 1},   {"", "2147483648", "214748364", 1},
        {"", "-21474836489", "-2147483648", 1}, {"", "+21474836479", "+2147483647", 1},
        {"", "99999999999", "999999999", 2},    {"", "1x", "1", 1},
    };
    for (const Case& c : cases) {
        SpinEdit spin;
        QSignalSpy refusals(&spin, &SpinEdit::Refused);
        spin.findChild<QLineEdit*>()->setText(QString::fromLatin1(c.start));
        QTest::keyClicks(&spin, QString::fromLatin1(c.typed));
        EXPECT_EQ(spin.Text(), QString::fromLatin1(c.text)) << c.typed;
        EXPECT_EQ(refusals.count(), c.refused) << c.typed;
        EXPECT_EQ(QString::number(spin.Value()), spin.Text().remove(u'+')) << c.typed;
    }
}

TEST(SpinEdit, ArrowKeysStepByOneWithoutBoundsOrWrapping) {
    struct Case {
        const char* start;
        Qt::Key key;
        int presses;
        const char* text;
    };
    // A step starts from the value of the text, so "1,5" counts as 0 and Up gives "1". At either
    // end of the 32-bit range the text stays as it is.
    const std::vector<Case> cases = {
        {"0", Qt::Key_Up, 2, "2"},
        {"0", Qt::Key_Down, 3, "-3"},
        {"-1", Qt::Key_Up, 1, "0"},
        {"", Qt::Key_Down, 1, "-1"},  // an empty box counts as 0
        {"1,5", Qt::Key_Up, 1, "1"},
        {"5", Qt::Key_PageUp, 1, "5"},  // only the arrows step
        {"2147483647", Qt::Key_Up, 1, "2147483647"},
        {"-2147483648", Qt::Key_Down, 1, "-2147483648"},
    };
    for (const Case& c : cases) {
        SpinEdit spin;
        spin.findChild<QLineEdit*>()->setText(QString::fromLatin1(c.start));
        for (int i = 0; i < c.presses; ++i) {
            QTest::keyClick(&spin, c.key);
        }
        EXPECT_EQ(spin.Text(), QString::fromLatin1(c.text)) << c.start << " " << c.key;
    }
}

}  // namespace
}  // namespace solvane::qt
