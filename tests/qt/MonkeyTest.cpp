// A seeded storm of random keys (with random modifiers), clicks, double clicks, drags, wheel
// turns and pastes from a clipboard that changes what it holds (nothing, text, much text, an
// image, a file list) into the real window, through the way the desktop's input takes into
// Qt. The window may close itself (by "Abbrechen" or "Beenden") and is started again; it must
// never crash or hang, and each list's scroll bars must always show the place its view shows.
//
// SOLVANE_MONKEY_SEED and SOLVANE_MONKEY_STEPS choose another storm; scripts/test.sh runs
// a longer one under a virtual X display, where the keys come through the X11 platform.
#include <unistd.h>

#include <QApplication>
#include <QClipboard>
#include <QImage>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <QWheelEvent>
#include <QWindow>
#include <array>
#include <cstdio>
#include <random>

#include "WindowFixture.h"
#include "tests/support/TempDir.h"

namespace solvane::qt::testing {
namespace {

using solvane::testing::TempDir;

unsigned long long FromEnvironment(const char* name, unsigned long long fallback) {
    bool ok = false;
    const unsigned long long value = qEnvironmentVariable(name).toULongLong(&ok);
    return ok ? value : fallback;
}

constexpr std::array kKeys = {
    Qt::Key_A,      Qt::Key_C,     Qt::Key_V,        Qt::Key_X,         Qt::Key_Z,
    Qt::Key_Y,      Qt::Key_E,     Qt::Key_0,        Qt::Key_7,         Qt::Key_Minus,
    Qt::Key_Comma,  Qt::Key_Slash, Qt::Key_Space,    Qt::Key_Return,    Qt::Key_Enter,
    Qt::Key_Escape, Qt::Key_Tab,   Qt::Key_Backtab,  Qt::Key_Backspace, Qt::Key_Delete,
    Qt::Key_Insert, Qt::Key_Home,  Qt::Key_End,      Qt::Key_Left,      Qt::Key_Right,
    Qt::Key_Up,     Qt::Key_Down,  Qt::Key_PageUp,   Qt::Key_PageDown,  Qt::Key_F1,
    Qt::Key_F10,    Qt::Key_Menu,  Qt::Key_Shift,    Qt::Key_Control,   Qt::Key_Alt,
    Qt::Key_Meta,   Qt::Key_AltGr, Qt::Key_CapsLock, Qt::Key_Super_L,   Qt::Key_F4,
};

// The text a key brings with it, as a keyboard gives it: a letter (capital with Shift, a
// control character with Ctrl), a digit or mark, the control characters of the editing keys,
// or nothing.
QString TextOf(Qt::Key key, Qt::KeyboardModifiers modifiers) {
    if (key >= Qt::Key_A && key <= Qt::Key_Z) {
        const int letter = key - Qt::Key_A;
        if (modifiers & Qt::ControlModifier) return QString(QChar(letter + 1));
        return QString(QChar((modifiers & Qt::ShiftModifier ? 'A' : 'a') + letter));
    }
    if ((key >= Qt::Key_Space && key <= Qt::Key_AsciiTilde)) return QString(QChar(key));
    switch (key) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            return QStringLiteral("\r");
        case Qt::Key_Tab:
        case Qt::Key_Backtab:
            return QStringLiteral("\t");
        case Qt::Key_Backspace:
            return QStringLiteral("\b");
        case Qt::Key_Escape:
            return QStringLiteral("\x1b");
        case Qt::Key_Delete:
            return QStringLiteral("\x7f");
        default:
            return {};
    }
}

// What the clipboard and the selection hold next: nothing (no owner), text, much text, an
// image or a file list.
void ChangeClipboard(int which) {
    QClipboard& clipboard = *QApplication::clipboard();
    for (const QClipboard::Mode mode : {QClipboard::Clipboard, QClipboard::Selection}) {
        if (mode == QClipboard::Selection && !clipboard.supportsSelection()) continue;
        if (which == 0) {
            clipboard.clear(mode);
            continue;
        }
        auto* data = new QMimeData;
        if (which == 1) data->setText(QStringLiteral("/mail/a.eml\n"));
        if (which == 2) data->setText(QStringLiteral("/mail/b.eml\n").repeated(20'000));
        if (which == 3) {
            QImage image(2, 2, QImage::Format_RGB32);
            image.fill(Qt::blue);
            data->setImageData(image);
        }
        if (which == 4) data->setData(QStringLiteral("text/uri-list"), "file:///mail/c.eml\r\n");
        clipboard.setMimeData(data, mode);
    }
}

class Storm {
  public:
    explicit Storm(unsigned long long seed) : random_(seed) {}

    int Below(int n) { return std::uniform_int_distribution<int>(0, n - 1)(random_); }
    bool Chance(int percent) { return Below(100) < percent; }

    Qt::KeyboardModifiers Modifiers() {
        Qt::KeyboardModifiers modifiers;
        for (const Qt::KeyboardModifier m :
             {Qt::ShiftModifier, Qt::ControlModifier, Qt::AltModifier, Qt::MetaModifier}) {
            if (Chance(20)) modifiers |= m;
        }
        return modifiers;
    }

    // A point in the window, mostly on one of the lists (their bars included).
    QPoint Point(const TMainForm& form) {
        if (Chance(50)) {
            const MemoBox* list = Chance(50) ? form.TntMemo1 : form.TntMemo2;
            const QRect area(list->mapTo(&form, QPoint(0, 0)), list->size());
            return {area.x() + Below(area.width()), area.y() + Below(area.height())};
        }
        return {Below(form.width()), Below(form.height())};
    }

  private:
    std::mt19937_64 random_;
};

// The bars of a list being edited show what its editor's view shows.
bool BarsAgree(const MemoBox& list) {
    if (!list.Editing()) return true;
    const QPlainTextEdit& editor = list.Editor();
    return list.verticalScrollBar()->value() == editor.verticalScrollBar()->value() &&
           list.verticalScrollBar()->maximum() == editor.verticalScrollBar()->maximum() &&
           list.horizontalScrollBar()->value() == editor.horizontalScrollBar()->value() &&
           list.horizontalScrollBar()->maximum() == editor.horizontalScrollBar()->maximum();
}

TEST(WindowMonkey, RandomInputNeverEndsTheWindow) {
    const unsigned long long seed = FromEnvironment("SOLVANE_MONKEY_SEED", 20261215);
    const unsigned long long steps = FromEnvironment("SOLVANE_MONKEY_STEPS", 3000);
    std::fprintf(stderr, "storm: seed %llu, %llu steps\n", seed, steps);

    // A small archive, and the storm's working folder, so that a typed relative path can
    // only name a file of its own.
    TempDir dir;
    for (int i = 0; i < 6; ++i) {
        dir.Write("Mails/" + std::string(i % 2 == 0 ? "" : "sub/") + std::to_string(i) + ".eml",
                  "Date: Tue, 15 Mar 2005 10:20:30 +0100\r\n\r\nText\r\n");
    }
    char previous[4096];
    ASSERT_NE(getcwd(previous, sizeof previous), nullptr);
    ASSERT_EQ(chdir(dir.path().c_str()), 0);

    ScriptedDialogs dialogs;
    dialogs.nextFolder = U(Q(dir / "Mails"));
    dialogs.answerYes = true;
    std::unique_ptr<TMainForm> form;
    std::unique_ptr<TAboutBox> about;
    const auto start = [&] {
        form = std::make_unique<TMainForm>(dialogs);
        about = std::make_unique<TAboutBox>();
        form->show();
        QApplication::setActiveWindow(form.get());
        EXPECT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    };
    start();

    // A menu or a dialog runs a loop of its own, which a person ends by Esc or a click
    // elsewhere; a step that has not ended after a while is ended so.
    unsigned long long step = 0;
    unsigned long long seenStep = ~0ULL;
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [&] {
        if (step != seenStep) {
            seenStep = step;
            return;
        }
        if (QWidget* popup = QApplication::activePopupWidget()) popup->close();
        if (QWidget* modal = QApplication::activeModalWidget()) modal->close();
        QTest::mouseRelease(form->windowHandle(), Qt::LeftButton);
        QTest::keyClick(form->windowHandle(), Qt::Key_Escape);
    });
    closer.start(250);

    // Qt's drag and drop of selected text runs until the desktop's own pointer lets go,
    // which the storm never moves; so a drag selects and never carries text away.
    const int dragDistance = QApplication::startDragDistance();
    QApplication::setStartDragDistance(1'000'000);

    Storm storm(seed);
    int restarts = 0;
    bool barsFailed = false;
    for (; step < steps; ++step) {
        // Keys go to the window, which hands them to an open menu as the desktop's keys go; a
        // menu's own window may be gone before the key's release.
        QWindow* window = form->windowHandle();
        const int what = storm.Below(100);
        if (what < 2) {
            ChangeClipboard(storm.Below(5));
        } else if (what < 8) {
            // A paste: Ctrl+V, Shift+Insert or the middle button, into a list mostly.
            const int way = storm.Below(3);
            if (way == 0) {
                QTest::keyClick(window, Qt::Key_V, Qt::ControlModifier);
            } else if (way == 1) {
                QTest::keyClick(window, Qt::Key_Insert, Qt::ShiftModifier);
            } else {
                QTest::mouseClick(window, Qt::MiddleButton, {}, storm.Point(*form));
            }
        } else if (what < 50) {
            const Qt::Key key =
                kKeys[static_cast<std::size_t>(storm.Below(static_cast<int>(kKeys.size())))];
            const Qt::KeyboardModifiers modifiers = storm.Modifiers();
            QTest::sendKeyEvent(QTest::Click, window, key, TextOf(key, modifiers), modifiers);
        } else if (what < 80) {
            const QPoint at = storm.Point(*form);
            const int button = storm.Below(10);
            const Qt::MouseButton which = button < 7   ? Qt::LeftButton
                                          : button < 9 ? Qt::RightButton
                                                       : Qt::MiddleButton;
            if (storm.Chance(10)) {
                QTest::mouseDClick(form->windowHandle(), which, storm.Modifiers(), at);
            } else {
                QTest::mouseClick(form->windowHandle(), which, storm.Modifiers(), at);
            }
        } else if (what < 92) {
            const QPoint at = storm.Point(*form);
            const int notches = (storm.Below(5) - 2) * 120;
            const QPoint angle = storm.Chance(25) ? QPoint(notches, 0) : QPoint(0, notches);
            // To the window, which hands it to the control under the pointer as Qt does with
            // the desktop's own turns.
            QWheelEvent turn(at, form->mapToGlobal(QPointF(at)), QPoint(), angle, Qt::NoButton,
                             storm.Modifiers(), Qt::NoScrollPhase, false);
            QApplication::sendEvent(form->windowHandle(), &turn);
        } else {
            const QPoint from = storm.Point(*form);
            const QPoint to = storm.Point(*form);
            QTest::mousePress(form->windowHandle(), Qt::LeftButton, {}, from);
            QTest::mouseMove(form->windowHandle(), (from + to) / 2);
            QTest::mouseMove(form->windowHandle(), to);
            QTest::mouseRelease(form->windowHandle(), Qt::LeftButton, {}, to);
        }
        QApplication::processEvents();
        if (form->IsWorking() && storm.Chance(20)) {
            QTest::qWait(5);  // now and then the work gets on
        }
        if (!barsFailed) {
            for (const MemoBox* list : {form->TntMemo1, form->TntMemo2}) {
                if (!BarsAgree(*list)) {
                    barsFailed = true;
                    ADD_FAILURE() << "bars and view of " << list->objectName().toStdString()
                                  << " differ after step " << step;
                }
            }
        }
        if (!form->isVisible()) {  // closed by the storm; a person starts it again
            ASSERT_TRUE(QTest::qWaitFor([&] { return !form->IsWorking(); }, 60'000));
            form.reset();
            about.reset();
            start();
            ++restarts;
        }
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return !form->IsWorking(); }, 60'000));
    std::fprintf(stderr, "storm: %d restarts, %d questions, %d messages\n", restarts,
                 static_cast<int>(dialogs.questions.size()),
                 static_cast<int>(dialogs.messages.size()));
    form.reset();
    QApplication::setStartDragDistance(dragDistance);
    EXPECT_EQ(chdir(previous), 0);
}

}  // namespace
}  // namespace solvane::qt::testing
