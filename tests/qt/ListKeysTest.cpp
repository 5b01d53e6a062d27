// Every key with every modifier, pressed into either list of the real window, does what it
// does in a plain text box: the window stays alive, and the list holds the text a text box
// holds after the same keys. The keys take the whole way a desktop's keys take (window,
// shortcuts, focus widget), modifier presses of their own included.
#include <QApplication>
#include <QClipboard>
#include <QImage>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenuBar>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTextBlock>
#include <QVBoxLayout>
#include <QWindow>
#include <functional>
#include <map>
#include <ostream>
#include <string_view>

#include "WindowFixture.h"

QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}
QT_END_NAMESPACE

namespace solvane::qt::testing {
namespace {

struct Key {
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    const char* text = nullptr;  // what the key types, where not the key's own letter
};

struct KeyCase {
    const char* name;
    std::vector<Key> keys;
};

constexpr Qt::KeyboardModifiers kNone = Qt::NoModifier;
constexpr Qt::KeyboardModifiers kShift = Qt::ShiftModifier;
constexpr Qt::KeyboardModifiers kCtrl = Qt::ControlModifier;
const Qt::KeyboardModifiers kCtrlShift = Qt::ControlModifier | Qt::ShiftModifier;

// Each case ends by typing, so that the text shows where the caret and the selection were.
const std::vector<KeyCase>& Cases() {
    static const std::vector<KeyCase> cases = {
        {"Shift alone", {{Qt::Key_Shift, kShift}, {Qt::Key_X, kNone}}},
        {"Ctrl alone", {{Qt::Key_Control, kCtrl}, {Qt::Key_X, kNone}}},
        {"Alt alone", {{Qt::Key_Alt, Qt::AltModifier}, {Qt::Key_X, kNone}}},
        {"Meta alone", {{Qt::Key_Meta, Qt::MetaModifier}, {Qt::Key_X, kNone}}},
        {"Ctrl+A", {{Qt::Key_A, kCtrl}, {Qt::Key_X, kNone}}},
        {"Ctrl+C, Ctrl+V",
         {{Qt::Key_A, kCtrl}, {Qt::Key_C, kCtrl}, {Qt::Key_End, kCtrl}, {Qt::Key_V, kCtrl}}},
        {"Ctrl+X",
         {{Qt::Key_A, kCtrl}, {Qt::Key_X, kCtrl}, {Qt::Key_X, kNone}, {Qt::Key_V, kCtrl}}},
        {"Ctrl+Z", {{Qt::Key_X, kNone}, {Qt::Key_Z, kCtrl}, {Qt::Key_Y, kNone}}},
        {"Ctrl+Shift+Z",
         {{Qt::Key_X, kNone}, {Qt::Key_Z, kCtrl}, {Qt::Key_Z, kCtrlShift}, {Qt::Key_Y, kNone}}},
        {"Shift+Right, Shift+Left",
         {{Qt::Key_Right, kShift},
          {Qt::Key_Right, kShift},
          {Qt::Key_Right, kShift},
          {Qt::Key_Left, kShift},
          {Qt::Key_X, kNone}}},
        {"Shift+Down", {{Qt::Key_Down, kShift}, {Qt::Key_X, kCtrl}}},
        {"Shift+Up", {{Qt::Key_End, kCtrl}, {Qt::Key_Up, kShift}, {Qt::Key_X, kNone}}},
        {"Ctrl+End, Ctrl+Home",
         {{Qt::Key_End, kCtrl}, {Qt::Key_X, kNone}, {Qt::Key_Home, kCtrl}, {Qt::Key_Y, kNone}}},
        {"Ctrl+Shift+End", {{Qt::Key_End, kCtrlShift}, {Qt::Key_X, kNone}}},
        {"Shift+Insert", {{Qt::Key_Insert, kShift}}},
        {"Shift+Delete, Shift+Insert",
         {{Qt::Key_End, kShift},
          {Qt::Key_Delete, kShift},
          {Qt::Key_Insert, kShift},
          {Qt::Key_Insert, kShift}}},
        {"Ctrl+Insert",
         {{Qt::Key_End, kShift},
          {Qt::Key_Insert, kCtrl},
          {Qt::Key_End, kCtrl},
          {Qt::Key_V, kCtrl}}},
        {"capitals", {{Qt::Key_A, kShift, "A"}, {Qt::Key_B, kShift, "B"}}},
        {"Shift+PageDown", {{Qt::Key_PageDown, kShift}, {Qt::Key_X, kNone}}},
        {"Ctrl+Delete", {{Qt::Key_Delete, kCtrl}, {Qt::Key_X, kNone}}},
        {"Esc", {{Qt::Key_Escape, kNone}, {Qt::Key_X, kNone}}},
        {"Shift+Tab", {{Qt::Key_Backtab, kShift}, {Qt::Key_X, kNone}}},
        {"Tab", {{Qt::Key_Tab, kNone}, {Qt::Key_X, kNone}}},
    };
    return cases;
}

const QString kClipboard = QStringLiteral("eingefügt");

// The lines of an editor's text, counted as the lists count them.
QStringList LinesOf(const QPlainTextEdit& edit) {
    QStringList lines;
    const QTextDocument* doc = edit.document();
    for (QTextBlock block = doc->begin(); block.isValid(); block = block.next()) {
        if (block == doc->lastBlock() && block.length() <= 1) break;
        lines.append(block.text());
    }
    return lines;
}

void Press(QWindow* window, const std::vector<Key>& keys) {
    for (const Key& k : keys) {
        if (k.text == nullptr) {
            QTest::keyClick(window, k.key, k.modifiers);
            continue;
        }
        QTest::keyPress(window, Qt::Key_Shift);
        QTest::sendKeyEvent(QTest::Click, window, k.key, QString::fromLatin1(k.text), k.modifiers);
        QTest::keyRelease(window, Qt::Key_Shift);
    }
    QApplication::processEvents();
}

// A plain text box in a window with a menu bar and a control before and after it, set up as
// the lists are: no wrapping, Tab moves on.
class PlainTextBoxWindow {
  public:
    PlainTextBoxWindow() {
        window_.menuBar()->addMenu(QStringLiteral("Datei"))->addAction(QStringLiteral("Beenden"));
        auto* client = new QWidget(&window_);
        auto* layout = new QVBoxLayout(client);
        layout->addWidget(new QLineEdit(client));
        edit_ = new QPlainTextEdit(client);
        edit_->setLineWrapMode(QPlainTextEdit::NoWrap);
        edit_->setTabChangesFocus(true);
        layout->addWidget(edit_);
        layout->addWidget(new QPushButton(QStringLiteral("OK"), client));
        window_.setCentralWidget(client);
        window_.resize(640, 300);
        window_.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window_));
    }

    // The lines after the keys, and whether the focus is still in the box.
    std::pair<QStringList, bool> After(const QString& text, const std::vector<Key>& keys) {
        QApplication::setActiveWindow(&window_);
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window_));
        edit_->setPlainText(text);
        edit_->setFocus(Qt::OtherFocusReason);
        QApplication::clipboard()->setText(kClipboard);
        Press(window_.windowHandle(), keys);
        return {LinesOf(*edit_), QApplication::focusWidget() == edit_};
    }

  private:
    QMainWindow window_;
    QPlainTextEdit* edit_;
};

class ListKeysTest : public WindowTest {
  protected:
    // The lines of `list` after the keys, and whether the focus is still in the list; the
    // list holds `text` and the focus, in its editor or with its lines still in the buffer.
    std::pair<QStringList, bool> After(MemoBox& list, const QString& text, bool editing,
                                       const std::vector<Key>& keys) {
        QApplication::setActiveWindow(form.get());
        EXPECT_TRUE(QTest::qWaitForWindowActive(form.get()));
        list.setFocus(Qt::TabFocusReason);  // comes to edit
        list.SetText(text);                 // the program's change: lines back in the buffer
        if (editing) list.Edit();
        EXPECT_EQ(list.Editing(), editing);
        EXPECT_TRUE(list.hasFocus());
        QApplication::clipboard()->setText(kClipboard);
        Press(form->windowHandle(), keys);
        const QWidget* focus = QApplication::focusWidget();
        return {ReadLines(list), focus == &list || focus == &list.Editor()};
    }
};

TEST_F(ListKeysTest, EveryKeyWorksAsInAPlainTextBox) {
    const QStringList filled = {QStringLiteral("/mail/Konto/a.eml"),
                                QStringLiteral("/mail/Konto/b.eml"),
                                QStringLiteral("/mail/Konto/c.eml")};
    PlainTextBoxWindow plain;
    for (const QString& text : {QString(), filled.join(u'\n')}) {
        for (const KeyCase& c : Cases()) {
            const auto [expected, stays] = plain.After(text, c.keys);
            for (const char* name : {"TntMemo1", "TntMemo2"}) {
                for (const bool editing : {false, true}) {
                    const auto [lines, staysHere] =
                        After(Find<MemoBox>(name), text, editing, c.keys);
                    const std::string where = std::string(c.name) + " in " + name +
                                              (text.isEmpty() ? ", empty" : ", filled") +
                                              (editing ? ", editor" : ", buffer");
                    EXPECT_EQ(lines, expected) << where;
                    EXPECT_EQ(staysHere, stays) << where;
                }
            }
        }
    }
}

// What the keys do in the plain box, for the cases whose result is plain to see: a wrong
// reference would make the comparison above meaningless.
TEST_F(ListKeysTest, TheReferenceBoxEditsAsExpected) {
    PlainTextBoxWindow plain;
    const QString text = QStringLiteral("ab\ncd");
    std::map<std::string, std::pair<QStringList, bool>> expected = {
        {"Shift alone", {{"xab", "cd"}, true}},
        {"Ctrl+A", {{"x"}, true}},
        {"Ctrl+C, Ctrl+V", {{"ab", "cdab", "cd"}, true}},
        {"Ctrl+Z", {{"yab", "cd"}, true}},
        {"capitals", {{"ABab", "cd"}, true}},
        {"Shift+Insert", {{kClipboard + "ab", "cd"}, true}},
        {"Shift+Tab", {{"ab", "cd"}, false}},
    };
    for (const KeyCase& c : Cases()) {
        const auto found = expected.find(c.name);
        if (found == expected.end()) continue;
        EXPECT_EQ(plain.After(text, c.keys), found->second) << c.name;
    }
}

// A list that is read-only while work runs takes no key into its text, in either form, and
// the keys that only move or copy still work without ending the program.
TEST_F(ListKeysTest, ReadOnlyListKeepsItsTextWhateverTheKey) {
    const QString text = QStringLiteral("/mail/a.eml\n/mail/b.eml");
    for (const bool editing : {false, true}) {
        MemoBox& list = Find<MemoBox>("TntMemo2");
        QApplication::setActiveWindow(form.get());
        ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
        list.setFocus(Qt::TabFocusReason);
        list.SetText(text);
        if (editing) list.Edit();
        list.SetReadOnly(true);
        for (const KeyCase& c : Cases()) {
            list.setFocus(Qt::OtherFocusReason);
            Press(form->windowHandle(), c.keys);
            EXPECT_EQ(ReadLines(list), text.split(u'\n')) << c.name << editing;
        }
        list.SetReadOnly(false);
    }
}

// What the clipboard (or the selection, for the middle button) holds when somebody pastes.
struct ClipboardCase {
    const char* name;
    std::function<QMimeData*()> make;  // nullptr: cleared, owned by nobody
    QString pasted;                    // what a paste brings into the list
};

const std::vector<ClipboardCase>& ClipboardCases() {
    static const QString large =
        QStringLiteral("/mail/Konto/sehr/tief/abgelegt.eml\n").repeated(100'000);
    static const std::vector<ClipboardCase> cases = {
        {"empty", nullptr, {}},
        {"an image",
         [] {
             auto* data = new QMimeData;
             QImage image(4, 4, QImage::Format_RGB32);
             image.fill(Qt::red);
             data->setImageData(image);
             return data;
         },
         {}},
        {"a file list without text",
         [] {
             auto* data = new QMimeData;
             data->setData(QStringLiteral("text/uri-list"),
                           "file:///mail/a.eml\r\nfile:///mail/K%C3%B6ln.eml\r\n");
             return data;
         },
         QStringLiteral("/mail/a.eml\n/mail/Köln.eml")},
        {"no format at all", [] { return new QMimeData; }, {}},
        {"text",
         [] {
             auto* data = new QMimeData;
             data->setText(QStringLiteral("/mail/ä.eml"));
             return data;
         },
         QStringLiteral("/mail/ä.eml")},
        {"text beside other data",
         [] {
             auto* data = new QMimeData;
             data->setHtml(QStringLiteral("<b>fett</b>"));
             data->setText(QStringLiteral("/mail/b.eml"));
             data->setUrls({QUrl(QStringLiteral("file:///mail/c.eml"))});
             return data;
         },
         QStringLiteral("/mail/b.eml")},
        {"very large text",
         [] {
             auto* data = new QMimeData;
             data->setText(large);
             return data;
         },
         large},
    };
    return cases;
}

// Ctrl+V, Shift+Insert and the middle button into either list, whatever the clipboard holds:
// text goes in as it is, anything else brings nothing, and the window stays.
TEST_F(ListKeysTest, PastingTakesTextAndNothingElseFromAnyClipboard) {
    QClipboard& clipboard = *QApplication::clipboard();
    for (const ClipboardCase& c : ClipboardCases()) {
        for (const char* name : {"TntMemo1", "TntMemo2"}) {
            for (const char* way : {"Ctrl+V", "Shift+Insert", "middle button"}) {
                for (const QClipboard::Mode mode : {QClipboard::Clipboard, QClipboard::Selection}) {
                    if (mode == QClipboard::Selection && !clipboard.supportsSelection()) continue;
                    if (c.make) {
                        clipboard.setMimeData(c.make(), mode);
                    } else {
                        clipboard.clear(mode);
                    }
                }
                MemoBox& list = Find<MemoBox>(name);
                QApplication::setActiveWindow(form.get());
                ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
                list.SetText(QStringLiteral("x"));
                list.setFocus(Qt::TabFocusReason);
                QTest::keyClick(form->windowHandle(), Qt::Key_End, Qt::ControlModifier);
                const std::string where = std::string(c.name) + ", " + way + " into " + name;
                if (std::string_view(way) == "middle button") {
                    // Where the selection is its own (X11), the middle button pastes it; the
                    // caret goes where the pointer is, behind the only line.
                    if (!clipboard.supportsSelection()) continue;
                    const QPoint at = list.Editor().viewport()->mapTo(
                        form.get(), list.Editor().viewport()->rect().bottomRight() - QPoint(4, 4));
                    QTest::mouseClick(form->windowHandle(), Qt::MiddleButton, {}, at);
                } else if (std::string_view(way) == "Ctrl+V") {
                    QTest::keyClick(form->windowHandle(), Qt::Key_V, Qt::ControlModifier);
                } else {
                    QTest::keyClick(form->windowHandle(), Qt::Key_Insert, Qt::ShiftModifier);
                }
                QApplication::processEvents();
                EXPECT_EQ(list.Editor().toPlainText(), QStringLiteral("x") + c.pasted) << where;
            }
        }
    }
    clipboard.clear();
}

}  // namespace
}  // namespace solvane::qt::testing
