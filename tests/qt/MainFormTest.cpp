// The main window: its controls, its geometry and the folder choice.
#include <QAccessible>
#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QTest>
#include <QWindow>

#include "WindowFixture.h"
#include "tests/support/TempDir.h"
#include "ui/qt/SpinEdit.h"

namespace solvane::qt::testing {
namespace {

using solvane::testing::TempDir;

const QString kNoMails =
    QStringLiteral("Es befinden sich keine eml-Dateien im angegebenen Ordner!");
// A mail with just a "Date: " header; the empty line ends the headers.
const char kMail[] = "Date: Tue, 15 Mar 2005 10:20:30 +0100\r\n\r\nText\r\n";

TEST_F(WindowTest, StartsWithEmptyListsDisabledPassesAndFocusOnFolderButton) {
    // Qt reports a focus widget only while one of the program's windows is active, so the window
    // must be active before the focus is checked.
    QApplication::setActiveWindow(form.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    EXPECT_EQ(QApplication::focusWidget(), &Button("OrdnerWaehlenButton"));
    EXPECT_FALSE(Button("UeberpruefenButton").isEnabled());
    EXPECT_FALSE(Button("DateiDatumAendernButton").isEnabled());
    EXPECT_TRUE(Button("OrdnerWaehlenButton").isEnabled());
    EXPECT_TRUE(Button("AbbrechenButton").isEnabled());
    // "--" stands in these labels until there is something to show; the test of a folder without
    // mails relies on it as the sign that no total was written.
    for (const char* label :
         {"AusgewaehlterOrdnerLabel", "AnzahlEmlDateienLabel", "ErgebnisNachDatumsetzenLabel"}) {
        EXPECT_EQ(LabelText(label), QStringLiteral("--")) << label;
    }
    EXPECT_TRUE(Lines("TntMemo1").isEmpty());
    EXPECT_TRUE(Lines("TntMemo2").isEmpty());
    EXPECT_EQ(Find<SpinEdit>("SpinEdit1").Text(), QStringLiteral("0"));
    EXPECT_EQ(form->windowTitle(), QStringLiteral("\"Solvane\" - Freeware von Velmora"));
    EXPECT_FALSE(form->windowIcon().isNull());
    EXPECT_TRUE(form->SelectedFolder().isEmpty());
}

TEST_F(WindowTest, ControlsCarryTheirTextsAndFonts) {
    struct Case {
        const char* name;
        QString text;
        int pixels;
        bool bold;
    };
    // The blanks at the end of some texts, and the two after "Solvane", belong to the texts and
    // are compared with them.
    const std::vector<Case> labels = {
        {"Label3",
         QStringLiteral("Windows ändert ständig im Explorer das originale Änderungsdatum von "
                        "E-Mails in das aktuelle Datum. "),
         13, false},
        {"Label1",
         QStringLiteral("\"Solvane\"  kann das originale Mail-Sende-Datum benutzen zum "
                        "Wiederherstellen des Datums "),
         13, false},
        {"Label5", QStringLiteral("gespeicherter E-Mails. "), 13, false},
        {"Label4",
         QStringLiteral("Nur Datum ändern wenn die Differenz größer als die eingestellte "
                        "Anzahl Tage ist."),
         13, false},
    };
    for (const Case& c : labels) {
        const QLabel& label = Find<QLabel>(c.name);
        EXPECT_EQ(label.text(), c.text) << c.name;
        EXPECT_EQ(label.font().pixelSize(), c.pixels) << c.name;
        EXPECT_EQ(label.font().bold(), c.bold) << c.name;
        EXPECT_EQ(label.textFormat(), Qt::PlainText) << c.name;
    }
    const std::vector<Case> buttons = {
        {"UeberpruefenButton",
         QStringLiteral("Überprüfe bei wie viel E-Mail-Dateien das Datum von Windows geändert "
                        "wurde. "),
         13, true},
        {"DateiDatumAendernButton",
         QStringLiteral("Original Datum der E-Mail-Dateien wieder herstellen."), 13, true},
        {"OrdnerWaehlenButton", QStringLiteral("Ordner wählen"), 13, true},
        {"AbbrechenButton", QStringLiteral("Abbrechen"), 13, true},
    };
    for (const Case& c : buttons) {
        const QPushButton& button = Button(c.name);
        EXPECT_EQ(button.text(), c.text) << c.name;
        EXPECT_EQ(button.font().pixelSize(), c.pixels) << c.name;
        EXPECT_TRUE(button.font().bold()) << c.name;
        EXPECT_FALSE(button.isDefault() || button.autoDefault()) << c.name;
    }
    for (const char* memo : {"TntMemo1", "TntMemo2"}) {
        // The box and the editor inside it are separate widgets, so font and read-only state are
        // checked on both; a change to one alone would fail here.
        const auto& box = Find<MemoBox>(memo);
        EXPECT_EQ(box.font().pixelSize(), 12) << memo;
        EXPECT_FALSE(box.IsReadOnly()) << memo;
        const QPlainTextEdit& edit = box.Editor();
        EXPECT_EQ(edit.font().pixelSize(), 12) << memo;
        EXPECT_FALSE(edit.isReadOnly()) << memo;
        EXPECT_EQ(edit.lineWrapMode(), QPlainTextEdit::NoWrap) << memo;
        // Both bars always shown, by the box; the editor's view moves with them.
        EXPECT_EQ(box.horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOn) << memo;
        EXPECT_EQ(box.verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn) << memo;
        EXPECT_EQ(edit.horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff) << memo;
        EXPECT_EQ(edit.verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff) << memo;
    }
    EXPECT_EQ(Find<QLabel>("ErgebnisNachDatumsetzenLabel").palette().color(QPalette::WindowText),
              QColor(128, 0, 128));
    EXPECT_EQ(Find<SpinEdit>("SpinEdit1").toolTip(),
              QStringLiteral("Stellen Sie hier die Anzahl Tage ein."));
}

// The name of the control that has the focus; the spin box's focus sits in its line edit.
QString FocusName() {
    const QWidget* focus = QApplication::focusWidget();
    // A missing focus gets a name of its own, so a comparison fails with a readable text instead
    // of reading through a null pointer.
    if (focus == nullptr) {
        return QStringLiteral("(none)");
    }
    // The spin box and the lists can have the focus in an inner editor, and then the parent's name
    // counts. A list that has the focus itself falls through and gives its own name. qobject_cast
    // takes a null parent and returns null.
    if (qobject_cast<const SpinEdit*>(focus->parentWidget()) != nullptr ||
        qobject_cast<const MemoBox*>(focus->parentWidget()) != nullptr) {
        focus = focus->parentWidget();
    }
    return focus->objectName();
}

// A screen reader speaks each control's name: its text, the label it belongs to, or which
// list it is.
TEST_F(WindowTest, EveryControlHasTheNameAScreenReaderSpeaks) {
    struct Case {
        const char* control;
        QString name;
    };
    // The spin box has no text that would serve as its name, so it is expected to carry that of
    // Label4 beside it. The lists and the progress bar show no such text either and have names of
    // their own.
    const std::vector<Case> cases = {
        {"OrdnerWaehlenButton", QStringLiteral("Ordner wählen")},
        {"UeberpruefenButton",
         QStringLiteral("Überprüfe bei wie viel E-Mail-Dateien das Datum von Windows geändert "
                        "wurde. ")},
        {"DateiDatumAendernButton",
         QStringLiteral("Original Datum der E-Mail-Dateien wieder herstellen.")},
        {"AbbrechenButton", QStringLiteral("Abbrechen")},
        {"SpinEdit1",
         QStringLiteral(
             "Nur Datum ändern wenn die Differenz größer als die eingestellte Anzahl Tage ist.")},
        {"TntMemo1", QStringLiteral("Dateiliste")},
        {"TntMemo2", QStringLiteral("Ergebnisliste")},
        {"Fortschritt", QStringLiteral("Fortschritt")},
        {"Label4",
         QStringLiteral(
             "Nur Datum ändern wenn die Differenz größer als die eingestellte Anzahl Tage ist.")},
        {"AusgewaehlterOrdnerLabel", QStringLiteral("--")},
    };
    for (const Case& c : cases) {
        QAccessibleInterface* reader =
            QAccessible::queryAccessibleInterface(&Find<QWidget>(c.control));
        // Qt returns null where a widget has no accessible interface, and the next line would read
        // through it.
        ASSERT_NE(reader, nullptr) << c.control;
        EXPECT_EQ(reader->text(QAccessible::Name), c.name) << c.control;
    }
    // The editors that take the lists' lines are named as their lists.
    EXPECT_EQ(Find<MemoBox>("TntMemo1").Editor().accessibleName(), QStringLiteral("Dateiliste"));
    EXPECT_EQ(Find<MemoBox>("TntMemo2").Editor().accessibleName(), QStringLiteral("Ergebnisliste"));
}

TEST_F(WindowTest, TabOrderRunsThroughTheEnabledControls) {
    QApplication::setActiveWindow(form.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    struct Case {
        bool passesEnabled;
        QStringList order;
    };
    // The order of the cases matters: the passes start out disabled, and choosing a folder with a
    // mail enables them for the second case. Each list ends with the button it began with, so the
    // way round is checked too: 5 Tabs in the first case, 7 in the second.
    const std::vector<Case> cases = {
        {false,
         {"OrdnerWaehlenButton", "TntMemo1", "AbbrechenButton", "TntMemo2", "SpinEdit1",
          "OrdnerWaehlenButton"}},
        {true,
         {"OrdnerWaehlenButton", "DateiDatumAendernButton", "UeberpruefenButton", "TntMemo1",
          "AbbrechenButton", "TntMemo2", "SpinEdit1", "OrdnerWaehlenButton"}},
    };
    TempDir dir;
    dir.Write("a.eml", kMail);
    for (const Case& c : cases) {
        // The pass buttons take the focus only while enabled, which a folder with at least one
        // mail brings about.
        if (c.passesEnabled) {
            Choose(dir.path(), false);
            ASSERT_TRUE(Button("UeberpruefenButton").isEnabled());
        }
        const QStringList& order = c.order;
        // Puts the focus on the first name of the list; the loop therefore starts at 1 and
        // compares after each Tab.
        Button("OrdnerWaehlenButton").setFocus();
        for (qsizetype i = 1; i < order.size(); ++i) {
            // The key goes to whichever widget has the focus now, so each step starts where the
            // one before ended.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            EXPECT_EQ(FocusName(), order[i]) << "step " << i;
        }
    }
}

// Where a control of the layout (drawn for a client area of 638 x 474) lies in a client
// area of another size: anchored edges keep their distances to the client area's edges.
struct Placed {
    const char* name;
    QRect design;
    // `right` and `bottom` tie an edge to the client area's edge. `top` matters only together with
    // `bottom`: with both the control stretches, with `bottom` alone it moves. There is no flag
    // for the left edge, as it stays where it is.
    bool right, bottom, top;
};
// For a client area of 738 x 574 both directions grow by 100. TntMemo1, tied on all sides, becomes
// 698 x 174 at its old place; TntMemo2, without `top`, becomes 698 x 74 and moves from y 258 to
// 358. A smaller client area gives negative growth and works the same way.
QRect Expected(const Placed& p, QSize client) {
    const QSize grow = client - QSize(638, 474);
    QRect r = p.design;
    if (p.right) {
        r.setWidth(r.width() + grow.width());
    }
    if (p.bottom && p.top) {
        r.setHeight(r.height() + grow.height());
    } else if (p.bottom) {
        r.translate(0, grow.height());
    }
    return r;
}

// The day field shows its longest number whole, in its own font.
TEST_F(WindowTest, TheDayFieldIsWideEnoughForItsLongestNumber) {
    auto& edit = *Find<QWidget>("SpinEdit1").findChild<QLineEdit*>();
    // The smallest 32-bit number has eleven characters, one more than the greatest because of its
    // minus sign.
    edit.setText(QStringLiteral("-2147483648"));
    const int room = edit.contentsRect().width() - edit.textMargins().left() -
                     edit.textMargins().right() - 4;  // the line edit's own margin, 2 each side
    EXPECT_GE(room, edit.fontMetrics().horizontalAdvance(edit.text()));
}

TEST_F(WindowTest, ControlsFollowTheirAnchorsAtEverySize) {
    // "Abbrechen" is missing from this table because `right` in Expected() widens a control, while
    // that button keeps its width and moves to the right. Its rectangle is worked out in the loop:
    // a client area of 738 x 574 puts it at 585, 518.
    const std::vector<Placed> placed = {
        {"SpinEdit1", {14, 70, 104, 26}, false, false, true},
        {"TntMemo1", {14, 126, 598, 74}, true, true, true},
        {"TntMemo2", {14, 258, 598, 74}, true, true, false},
        {"UeberpruefenButton", {14, 339, 598, 25}, true, true, false},
        {"DateiDatumAendernButton", {14, 379, 598, 25}, true, true, false},
        {"OrdnerWaehlenButton", {14, 418, 126, 25}, false, true, false},
    };
    // Labels size themselves to their texts; their place and height are fixed.
    const std::vector<std::pair<const char*, QPoint>> labels = {
        {"Label3", {14, 8}},
        {"Label1", {14, 25}},
        {"Label5", {14, 43}},
        {"Label4", {127, 73}},
        {"AusgewaehlterOrdnerLabel", {14, 103}},
    };
    for (const QSize outer : {kOpeningOuterSize, QSize(646, 510), QSize(1000, 800)}) {
        ResizeOuter(outer);
        // Read again after every resize: the sizes in the loop include the window frame, while the
        // controls are placed within the client area.
        const QSize client = form->centralWidget()->size();
        for (const Placed& p : placed) {
            EXPECT_EQ(Find<QWidget>(p.name).geometry(), Expected(p, client)) << p.name;
        }
        // "Abbrechen" keeps its distances to the right and the bottom edge.
        EXPECT_EQ(Find<QWidget>("AbbrechenButton").geometry(),
                  QRect(485 + client.width() - 638, 418 + client.height() - 474, 126, 25));
        // Widths are left out, because they depend on the text and the font.
        for (const auto& [name, at] : labels) {
            EXPECT_EQ(Find<QLabel>(name).pos(), at) << name;
            EXPECT_EQ(Find<QLabel>(name).height(), kLabelHeight) << name;
        }
    }
}

TEST_F(WindowTest, OpensAtItsOuterSizeAndSpringsBackToTheMinimum) {
    // Must come before the first resize, as it checks the size the window opens with.
    EXPECT_EQ(form->frameGeometry().size(), kOpeningOuterSize);
    struct Case {
        QSize requested;
        QSize outer;
    };
    // Width and height are held to the minimum separately: 645 x 900 gives 646 x 900, so the
    // height that was large enough stays. 646 x 509 is one short in height alone, and the minimum
    // itself and larger sizes pass unchanged.
    const std::vector<Case> cases = {
        {{300, 200}, {646, 510}}, {{646, 509}, {646, 510}},   {{645, 900}, {646, 900}},
        {{646, 510}, {646, 510}}, {{1000, 800}, {1000, 800}},
    };
    for (const Case& c : cases) {
        ResizeOuter(c.requested);
        EXPECT_EQ(form->frameGeometry().size(), c.outer)
            << c.requested.width() << "x" << c.requested.height();
    }
}

// A size that comes from outside the program, as from a desktop without a window manager
// that would hold the window to its minimum, springs back too.
TEST_F(WindowTest, KeepsItsMinimumSizeWithoutAWindowManager) {
    // A widget has a window handle only once its native window exists.
    ASSERT_NE(form->windowHandle(), nullptr);
    // Resizing the QWindow goes past QWidget::resize(), which would hold the widget to its minimum
    // size by itself.
    form->windowHandle()->resize(QSize(300, 200));
    // The new size reaches the form as an event, so the events must be handled before the size is
    // read.
    QApplication::processEvents();
    EXPECT_EQ(form->frameGeometry().size(), QSize(646, 510));
    // Only the height is too small here: the width of 900 must survive while the height goes back
    // to 510.
    form->windowHandle()->resize(QSize(900, 300));
    QApplication::processEvents();
    // width() is without the frame, like the size given to the QWindow, whereas the minimum height
    // applies to the window with its frame.
    EXPECT_EQ(form->width(), 900);
    EXPECT_EQ(form->frameGeometry().height(), 510);
}

TEST_F(WindowTest, StatusLabelsSitBelowTheFileListAtEverySize) {
    for (const QSize outer : {kOpeningOuterSize, QSize(646, 510), QSize(700, 900)}) {
        ResizeOuter(outer);
        // y() + height() is the first row below the list; QRect::bottom() would be one less. With
        // the list at y 126 and 74 high, the total stands at 205, and the result follows 10 below
        // the total's fixed height.
        const QRect memo1 = Find<QWidget>("TntMemo1").geometry();
        const QRect total = Find<QLabel>("AnzahlEmlDateienLabel").geometry();
        const QRect result = Find<QLabel>("ErgebnisNachDatumsetzenLabel").geometry();
        EXPECT_EQ(total.topLeft(), QPoint(14, memo1.y() + memo1.height() + 5));
        EXPECT_EQ(result.topLeft(), QPoint(14, total.y() + kLabelHeight + 10));
    }
}

TEST_F(WindowTest, MaximisedWindowKeepsTheLabelsBelowTheFileList) {
    form->showMaximized();
    QApplication::processEvents();
    const QRect memo1 = Find<QWidget>("TntMemo1").geometry();
    const QRect total = Find<QLabel>("AnzahlEmlDateienLabel").geometry();
    // 74 is the list's height in the layout, so this shows that the list really grew and the label
    // positions below are tested at a new place.
    EXPECT_GT(memo1.height(), 74);
    EXPECT_EQ(total.y(), memo1.y() + memo1.height() + 5);
    EXPECT_EQ(Find<QLabel>("ErgebnisNachDatumsetzenLabel").y(), total.y() + kLabelHeight + 10);
}

// The upper-case ".EML" counts as a mail, "notes.txt" does not, and "sub/c.eml" is found because
// the question about sub-folders is answered with yes. That makes the three in list, label and
// counter.
TEST_F(WindowTest, FolderWithThreeMailsFillsTheListAndEnablesThePasses) {
    TempDir dir;
    const std::string a = dir.Write("a.eml", kMail);
    const std::string b = dir.Write("b.EML", kMail);
    dir.Write("notes.txt", "x");
    const std::string c = dir.Write("sub/c.eml", kMail);
    Choose(dir.path(), true);
    EXPECT_EQ(dialogs.choices.size(), 1u);
    EXPECT_EQ(dialogs.choices[0].title, u"Ordner wählen");
    EXPECT_EQ(dialogs.choices[0].root, u"d:");
    EXPECT_EQ(Texts(dialogs.questions),
              QStringList{QStringLiteral("Sollen auch Unterordner einbezogen werden?")});
    EXPECT_EQ(Lines("TntMemo1"), (QStringList{Q(a), Q(b), Q(c)}));
    EXPECT_EQ(LabelText("AusgewaehlterOrdnerLabel"),
              QStringLiteral("Auch Unterordner von: ") + Q(dir.path()) + u'/');
    EXPECT_EQ(LabelText("AnzahlEmlDateienLabel"), QStringLiteral("Eml-Dateien gesamt: 3"));
    EXPECT_TRUE(Button("UeberpruefenButton").isEnabled());
    EXPECT_TRUE(Button("DateiDatumAendernButton").isEnabled());
    EXPECT_TRUE(Lines("TntMemo2").isEmpty());
    // Choosing a folder empties this label, which showed "--" at the start.
    EXPECT_TRUE(LabelText("ErgebnisNachDatumsetzenLabel").isEmpty());
    EXPECT_EQ(form->Counters().TotalCount, 3);
    // The selected folder is kept without a slash at its end; only the label above shows one.
    EXPECT_EQ(form->SelectedFolder(), Q(dir.path()));
}

TEST_F(WindowTest, AnsweringNoSearchesOnlyTheChosenFolder) {
    TempDir dir;
    const std::string a = dir.Write("a.eml", kMail);
    dir.Write("sub/c.eml", kMail);
    // The folder is handed over with a slash at its end, and the label must still show just one.
    Choose(dir.path() + "/", false);
    EXPECT_EQ(Lines("TntMemo1"), QStringList{Q(a)});
    EXPECT_EQ(LabelText("AusgewaehlterOrdnerLabel"),
              QStringLiteral("Ohne Unterordner: ") + Q(dir.path()) + u'/');
    EXPECT_EQ(LabelText("AnzahlEmlDateienLabel"), QStringLiteral("Eml-Dateien gesamt: 1"));
}

TEST_F(WindowTest, FolderWithoutMailsSaysSoAndKeepsTheEarlierTotal) {
    TempDir empty;
    empty.Write("sub/deep.eml", kMail);  // not searched without sub-folders
    Choose(empty.path(), false);
    EXPECT_EQ(Lines("TntMemo1"), QStringList{kNoMails});
    // No mails were found and there was no earlier total, so the label still has its "--" from the
    // start.
    EXPECT_EQ(LabelText("AnzahlEmlDateienLabel"), QStringLiteral("--"));
    EXPECT_FALSE(Button("UeberpruefenButton").isEnabled());
    EXPECT_EQ(form->Counters().TotalCount, 0);

    TempDir mails;
    mails.Write("a.eml", kMail);
    mails.Write("b.eml", kMail);
    Choose(mails.path(), false);
    // The passes have to be enabled here, or finding them disabled after the next choice would
    // prove nothing.
    ASSERT_TRUE(Button("UeberpruefenButton").isEnabled());
    Choose(empty.path(), false);
    EXPECT_EQ(Lines("TntMemo1"), QStringList{kNoMails});
    // The message replaces the list and the passes are disabled, but the total label still shows
    // the 2 of the folder chosen before.
    EXPECT_EQ(LabelText("AnzahlEmlDateienLabel"), QStringLiteral("Eml-Dateien gesamt: 2"));
    EXPECT_FALSE(Button("UeberpruefenButton").isEnabled());
    EXPECT_FALSE(Button("DateiDatumAendernButton").isEnabled());
}

TEST_F(WindowTest, CancellingAfterAGoodChoiceKeepsTheListButClearsResultsAndTotal) {
    TempDir dir;
    const std::string a = dir.Write("a.eml", kMail);
    Choose(dir.path(), false);
    // The pass fills the result label and the next line puts text into the result list, so that
    // finding both empty after the cancel shows a change.
    Click("UeberpruefenButton");
    ASSERT_FALSE(LabelText("ErgebnisNachDatumsetzenLabel").isEmpty());
    Find<MemoBox>("TntMemo2").SetText(u"old result");

    // Without a next folder the scripted dialog answers as if it had been cancelled.
    dialogs.nextFolder.reset();
    Click("OrdnerWaehlenButton");
    // The first choice came from Choose(), the second from the click; the size is asserted because
    // the next line reads the second entry.
    ASSERT_EQ(dialogs.choices.size(), 2u);
    EXPECT_EQ(dialogs.choices[1].folderOnEntry, U(Q(dir.path())));  // offered as preselection
    EXPECT_EQ(dialogs.questions.size(), 1u);                        // no question after a cancel
    EXPECT_EQ(Lines("TntMemo1"), QStringList{Q(a)});
    EXPECT_TRUE(Button("UeberpruefenButton").isEnabled());
    EXPECT_TRUE(Lines("TntMemo2").isEmpty());
    EXPECT_TRUE(LabelText("ErgebnisNachDatumsetzenLabel").isEmpty());
    // A cancel resets the counter although the list keeps its line, so the two no longer agree.
    EXPECT_EQ(form->Counters().TotalCount, 0);

    // The pass writes the counter's total, not the number of lines: 0, with one mail still listed.
    // Its text begins with "EML", that of the folder search with "Eml".
    Click("UeberpruefenButton");
    EXPECT_EQ(LabelText("AnzahlEmlDateienLabel"), QStringLiteral("EML-Dateien gesamt: 0"));
}

TEST_F(WindowTest, FolderNamesAreShownAsPlainText) {
    TempDir dir;
    // The name has tags, an ampersand and Greek letters. The folder is empty, which doesn't matter
    // here: its name is shown whether or not it holds mails.
    const std::string odd = dir.MakeFolder("<b>Ärger & Ελληνικά</b>");
    Choose(odd, false);
    const QLabel& label = Find<QLabel>("AusgewaehlterOrdnerLabel");
    EXPECT_EQ(label.text(), QStringLiteral("Ohne Unterordner: ") + Q(odd) + u'/');
    // The label must have grown to its new text, or the end of a long path would be cut off.
    EXPECT_GE(label.width(), label.sizeHint().width());
}

TEST_F(WindowTest, AnErrorInAHandlerIsShownAndTheWindowStaysUsable) {
    // A text in `failOnChoose` makes the folder choice fail with that text, which must arrive in
    // an error box rather than end the program.
    dialogs.failOnChoose = "Ordner nicht lesbar";
    Click("OrdnerWaehlenButton");
    EXPECT_EQ(Texts(dialogs.errors), QStringList{QStringLiteral("Ordner nicht lesbar")});
    EXPECT_TRUE(form->isVisible());
    EXPECT_TRUE(Button("OrdnerWaehlenButton").isEnabled());

    TempDir dir;
    const std::string a = dir.Write("a.eml", kMail);
    // Emptied so that the next choice succeeds; the window has to work as before after the error.
    dialogs.failOnChoose.clear();
    Choose(dir.path(), false);
    EXPECT_EQ(Lines("TntMemo1"), QStringList{Q(a)});
    // Still only the error from the first click: the good choice added none.
    EXPECT_EQ(dialogs.errors.size(), 1u);
}

}  // namespace
}  // namespace solvane::qt::testing
