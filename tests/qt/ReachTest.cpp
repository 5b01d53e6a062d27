// The window as a person without a mouse, or with a screen reader, or with a small screen
// meets it: the menu keys, the names of the controls, and the window's place on the screen.
#include <QAccessible>
#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QWindow>
#include <limits>

#include "WindowFixture.h"
#include "ui/qt/SpinEdit.h"

namespace solvane::qt::testing {
namespace {

// F10 opens the menu bar at its first menu, from wherever the focus is, a list included.
TEST_F(WindowTest, F10OpensTheMenuBar) {
    QApplication::setActiveWindow(form.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    for (QWidget* focus : {static_cast<QWidget*>(&Button("OrdnerWaehlenButton")),
                           static_cast<QWidget*>(&Find<MemoBox>("TntMemo1"))}) {
        focus->setFocus(Qt::TabFocusReason);
        QTest::keyClick(form->windowHandle(), Qt::Key_F10);
        EXPECT_TRUE(QTest::qWaitFor([this] { return form->Datei1->isVisible(); }))
            << focus->objectName().toStdString();
        EXPECT_EQ(form->MainMenu1->activeAction(), form->Datei1->menuAction());
        form->Datei1->close();
        QApplication::processEvents();
    }
    // The captions are as they were: no access keys, no shortcut shown in the menu.
    EXPECT_EQ(form->Datei1->title(), QStringLiteral("Datei"));
    EXPECT_EQ(form->Hilfe1->title(), QStringLiteral("Hilfe"));
    EXPECT_EQ(form->Hilfedatei1->text(), QStringLiteral("Hilfethemen"));
    EXPECT_TRUE(form->Hilfedatei1->shortcut().isEmpty());
}

// F1 runs "Hilfethemen", also while a list is being edited.
TEST_F(WindowTest, F1RunsHilfethemen) {
    QApplication::setActiveWindow(form.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    MemoBox& list = Find<MemoBox>("TntMemo2");
    list.setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(list.Editing());
    int asked = 0;
    QObject::connect(form->Hilfedatei1, &QAction::triggered, [&asked] { ++asked; });
    QTest::keyClick(form->windowHandle(), Qt::Key_F1);
    EXPECT_EQ(asked, 1);
    // The help opened, or the message that says where it was looked for.
    EXPECT_EQ(dialogs.opened.size() + dialogs.messages.size(), 1u);
    EXPECT_TRUE(ReadLines(list).isEmpty());  // the key typed nothing
}

// Every control a screen reader meets carries a name: the lists theirs, the spin box the
// sentence beside it, the others their texts; the spin box reports its true range.
TEST_F(WindowTest, ScreenReadersFindANameForEveryControl) {
    const auto name = [](QObject* control) {
        QAccessibleInterface* reader = QAccessible::queryAccessibleInterface(control);
        return reader != nullptr ? reader->text(QAccessible::Name) : QString();
    };
    EXPECT_EQ(name(&Find<MemoBox>("TntMemo1")), QStringLiteral("Dateiliste"));
    EXPECT_EQ(name(&Find<MemoBox>("TntMemo2")), QStringLiteral("Ergebnisliste"));
    EXPECT_EQ(name(&Find<MemoBox>("TntMemo1").Editor()), QStringLiteral("Dateiliste"));
    EXPECT_EQ(name(&Find<MemoBox>("TntMemo2").Editor()), QStringLiteral("Ergebnisliste"));
    auto& spin = Find<SpinEdit>("SpinEdit1");
    EXPECT_EQ(name(&spin), Find<QLabel>("Label4").text());
    QAccessibleValueInterface* value =
        QAccessible::queryAccessibleInterface(&spin)->valueInterface();
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(value->minimumValue().toInt(), std::numeric_limits<std::int32_t>::min());
    EXPECT_EQ(value->maximumValue().toInt(), std::numeric_limits<std::int32_t>::max());
    spin.SetValue(-3);
    EXPECT_EQ(value->currentValue().toInt(), -3);
    for (QWidget* control : form->findChildren<QWidget*>()) {
        // The spin box's own text field is part of the spin box, to readers too.
        if (!control->isVisibleTo(form.get()) ||
            qobject_cast<QAbstractSpinBox*>(control->parentWidget()) != nullptr) {
            continue;
        }
        if (!qobject_cast<QPushButton*>(control) && !qobject_cast<QLabel*>(control) &&
            control->focusPolicy() == Qt::NoFocus) {
            continue;
        }
        EXPECT_FALSE(name(control).isEmpty()) << control->objectName().toStdString();
    }
    for (QAction* item : {form->Datei1->menuAction(), form->Hilfe1->menuAction(), form->Beenden1,
                          form->Hilfedatei1, form->info, form->WebsitevonVelmora1}) {
        EXPECT_FALSE(item->text().isEmpty());
    }
}

TEST(WindowPlacement, FitsTheWindowOntoTheFreeArea) {
    struct Case {
        const char* name;
        QRect window, free, placed;
    };
    const QRect designed(kOpeningPosition, kOpeningOuterSize);
    const std::vector<Case> cases = {
        {"fits", designed, {0, 0, 1280, 1024}, designed},
        {"fits exactly", designed, {377, 124, 646, 520}, designed},
        {"too far right", designed, {0, 0, 800, 600}, {154, 80, 646, 520}},
        {"panel at the top", designed, {0, 200, 1280, 824}, {377, 200, 646, 520}},
        {"second screen on the left", designed, {-1280, 0, 1280, 1024}, {-646, 124, 646, 520}},
        {"scale 2 on 1280 x 1024", designed, {0, 0, 640, 512}, {0, 0, 640, 512}},
        {"scale 2 with a panel", designed, {0, 14, 640, 498}, {0, 14, 640, 498}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FitOnScreen(c.window, c.free), c.placed) << c.name;
    }
}

// Opens at its place where that lies on the screen's free area, and otherwise wholly on it
// (ctest runs this also on a 1280 x 1024 screen at scale factors 1 and 2). A size from
// outside springs back no further than the screen allows.
TEST(WindowPlacement, OpensWhereItFitsOrOnTheFreeArea) {
    ScriptedDialogs dialogs;
    TMainForm form(dialogs);
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    const QRect free = form.screen()->availableGeometry();
    const QRect designed(kOpeningPosition, kOpeningOuterSize);
    EXPECT_EQ(form.frameGeometry(), FitOnScreen(designed, free));
    EXPECT_TRUE(free.contains(form.frameGeometry()));
    form.windowHandle()->resize(QSize(300, 200));
    QApplication::processEvents();
    EXPECT_EQ(form.frameGeometry().size(), kMinimumOuterSize.boundedTo(free.size()));
}

// Every control lies wholly in the window, none over another, whatever screen it opened on
// (ctest runs this on 1280 x 1024 at scale factors 1 and 2, and on 1024 x 768 at 2, where
// the lists give up their height first).
TEST(WindowPlacement, EveryControlLiesInTheWindowAndNoneCoversAnother) {
    ScriptedDialogs dialogs;
    TMainForm form(dialogs);
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    QApplication::processEvents();
    const QRect client = form.centralWidget()->rect();
    const char* const column[] = {"Label3",
                                  "Label1",
                                  "Label5",
                                  "SpinEdit1",
                                  "AusgewaehlterOrdnerLabel",
                                  "TntMemo1",
                                  "AnzahlEmlDateienLabel",
                                  "ErgebnisNachDatumsetzenLabel",
                                  "TntMemo2",
                                  "UeberpruefenButton",
                                  "DateiDatumAendernButton",
                                  "OrdnerWaehlenButton"};
    int bottom = 0;
    bool afterLabel = false;
    for (const char* name : column) {
        const QWidget* control = form.findChild<QWidget*>(QString::fromLatin1(name));
        ASSERT_NE(control, nullptr) << name;
        const QRect place = control->geometry();
        const bool label = qobject_cast<const QLabel*>(control) != nullptr;
        // The three lines of text at the top were laid out a pixel into each other.
        const int slack = label && afterLabel ? 1 : 0;
        afterLabel = label;
        EXPECT_GE(place.top(), bottom - slack) << name << " lies over the control above it";
        EXPECT_GT(place.height(), 0) << name;
        EXPECT_LE(place.bottom(), client.bottom()) << name << " ends below the window";
        EXPECT_GE(place.left(), 0) << name;
        if (!label) {
            EXPECT_LE(place.right(), client.right()) << name << " ends right of the window";
        }
        bottom = place.bottom() + 1;
    }
    const QRect abbrechen = form.findChild<QWidget*>(QStringLiteral("AbbrechenButton"))->geometry();
    EXPECT_TRUE(client.contains(abbrechen));
    EXPECT_GE(abbrechen.left(),
              form.findChild<QWidget*>(QStringLiteral("OrdnerWaehlenButton"))->geometry().right());
}

}  // namespace
}  // namespace solvane::qt::testing
