// The Windows main window at the start, after folder choices, and when it changes size.
#include <algorithm>

#include "WindowFixture.h"
#include "ui/win32/SpinEdit.h"

namespace solvane::win32::testing {
namespace {

std::wstring MenuText(HMENU menu, UINT position) {
    // Holds 63 characters and the closing zero; a longer menu text would be cut and fail its
    // comparison. Zeroed, so a position without an item reads as "".
    wchar_t text[64] = {};
    GetMenuStringW(menu, position, text, 64, MF_BYPOSITION);
    return text;
}

// Reads the form before any folder is chosen. Only the two buttons that start a pass are disabled
// then, since there is no list to work on.
TEST_F(WindowTest, FirstStartShowsTheDesignedTextsAndStates) {
    EXPECT_EQ(TextOf(form.Handle()), L"\"Solvane\" - Freeware von Velmora");
    const struct {
        HWND control;
        const wchar_t* text;
        bool enabled;
    } cases[] = {
        {form.Label3,
         L"Windows ändert ständig im Explorer das originale Änderungsdatum von E-Mails in das "
         L"aktuelle Datum. ",
         true},
        {form.Label1,
         L"\"Solvane\"  kann das originale Mail-Sende-Datum benutzen zum Wiederherstellen des "
         L"Datums ",
         true},
        {form.Label5, L"gespeicherter E-Mails. ", true},
        {form.Label4,
         L"Nur Datum ändern wenn die Differenz größer als die eingestellte Anzahl Tage ist.", true},
        {form.AusgewaehlterOrdnerLabel, L"--", true},
        {form.AnzahlEmlDateienLabel, L"--", true},
        {form.ErgebnisNachDatumsetzenLabel, L"--", true},
        {form.SpinEdit1, L"0", true},
        {form.TntMemo1, L"", true},
        {form.TntMemo2, L"", true},
        {form.UeberpruefenButton,
         L"Überprüfe bei wie viel E-Mail-Dateien das Datum von Windows geändert wurde. ", false},
        {form.DateiDatumAendernButton, L"Original Datum der E-Mail-Dateien wieder herstellen.",
         false},
        {form.OrdnerWaehlenButton, L"Ordner wählen", true},
        {form.AbbrechenButton, L"Abbrechen", true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(TextOf(c.control), c.text);
        // A BOOL may be any nonzero value, so it is made a bool before the comparison. The
        // control's text names the failing row.
        EXPECT_EQ(IsWindowEnabled(c.control) != FALSE, c.enabled) << TextOf(c.control);
    }
    EXPECT_EQ(GetFocus(), form.OrdnerWaehlenButton);
    // The progress bar exists from the start but stays hidden while no pass runs.
    EXPECT_FALSE(IsWindowVisible(form.Fortschritt));

    EXPECT_EQ(MenuText(form.MainMenu1, 0), L"Datei");
    EXPECT_EQ(MenuText(form.MainMenu1, 1), L"Optionen");
    EXPECT_EQ(MenuText(form.MainMenu1, 2), L"Hilfe");
    EXPECT_EQ(MenuText(form.Optionen1, 0),
              L"Datum nach RFC 5322 bestimmen (Date-Feld, mit Zeitzone)");
    EXPECT_EQ(MenuText(form.Optionen1, 1), L"Maildir-Ordner (Dateien ohne .eml in cur/ und new/)");
    EXPECT_EQ(MenuText(form.Datei1, 0), L"Letztes Wiederherstellen rückgängig machen …");
    EXPECT_EQ(MenuText(form.Datei1, 1), L"Bericht speichern …");
    EXPECT_EQ(MenuText(form.Datei1, 3), L"Beenden");
    // No pass yet: no report to save.
    EXPECT_TRUE(GetMenuState(form.Datei1, kBerichtSpeichern1Id, MF_BYCOMMAND) & MF_GRAYED);
    EXPECT_EQ(MenuText(form.Hilfe1, 0), L"Hilfethemen");
    EXPECT_EQ(MenuText(form.Hilfe1, 1), L"Info über ...");
    EXPECT_EQ(MenuText(form.Hilfe1, 2), L"Website von Velmora");
}

// A screen reader names a control without a text of its own by the label right before it
// among the window's children: the day field by the sentence beside it, the lists and the
// progress bar by labels that take no room. Tab skips those labels.
TEST_F(WindowTest, ControlsWithoutATextAreNamedByTheLabelBeforeThem) {
    const struct {
        HWND control;
        const wchar_t* name;
    } cases[] = {
        {form.TntMemo1, L"Dateiliste"},
        {form.TntMemo2, L"Ergebnisliste"},
        {form.SpinEdit1,
         L"Nur Datum ändern wenn die Differenz größer als die eingestellte Anzahl Tage ist."},
        {form.Fortschritt, L"Fortschritt"},
    };
    for (const auto& c : cases) {
        // The previous sibling in the window order, which for child windows is also the order Tab
        // and screen readers follow. Putting another control between a label and its field would
        // break the naming.
        const HWND label = GetWindow(c.control, GW_HWNDPREV);
        // Stops the test here, because the calls below need a real window.
        ASSERT_NE(label, nullptr) << c.name;
        wchar_t kind[16] = {};
        GetClassNameW(label, kind, 16);
        EXPECT_EQ(std::wstring(kind), L"Static") << c.name;
        EXPECT_EQ(TextOf(label), c.name);
        // With the tab stop style the label would take the focus itself and add a stop to the Tab
        // order.
        EXPECT_FALSE(GetWindowLongW(label, GWL_STYLE) & WS_TABSTOP) << c.name;
    }
}

TEST_F(WindowTest, OpensAtTheDesignedPlaceAndSize) {
    RECT outer;
    GetWindowRect(form.Handle(), &outer);
    EXPECT_EQ(outer.left, 377);
    EXPECT_EQ(outer.top, 124);
    // RECT's right and bottom lie just outside the window, so the plain differences are its width
    // and height, frame included.
    EXPECT_EQ(outer.right - outer.left, 646);
    EXPECT_EQ(outer.bottom - outer.top, 520);
    // Controls anchored to the top keep their designed places.
    const RECT spin = PlaceOf(form.SpinEdit1);
    EXPECT_EQ(spin.left, 14);
    EXPECT_EQ(spin.top, 70);
    EXPECT_EQ(PlaceOf(form.Label4).left, 127);
    EXPECT_EQ(PlaceOf(form.TntMemo1).top, 126);
    const LONG memoBottom = PlaceOf(form.TntMemo1).bottom;
    EXPECT_EQ(PlaceOf(form.AnzahlEmlDateienLabel).top, memoBottom + 5);
    // The second label sits 33 below the list, 28 below the first one; the test for changing sizes
    // expects the same 33.
    EXPECT_EQ(PlaceOf(form.ErgebnisNachDatumsetzenLabel).top, memoBottom + 5 + 18 + 10);
}

TEST_F(WindowTest, TabGoesThroughTheControlsInTheDesignedOrderSkippingDisabledButtons) {
    // Walks forward from the folder button without moving the focus. Eight entries are one more
    // than the longest round, the seven stops with both pass buttons enabled, so the list also
    // shows the walk coming back to its start.
    auto chain = [this] {
        std::vector<HWND> order;
        HWND control = form.OrdnerWaehlenButton;
        for (int i = 0; i < 8; ++i) {
            order.push_back(control);
            control = GetNextDlgTabItem(form.Handle(), control, FALSE);
        }
        return order;
    };
    // Five stops and then the first three again: the disabled pass buttons are passed over.
    EXPECT_EQ(chain(),
              (std::vector<HWND>{form.OrdnerWaehlenButton, form.TntMemo1, form.AbbrechenButton,
                                 form.TntMemo2, form.SpinEdit1, form.OrdnerWaehlenButton,
                                 form.TntMemo1, form.AbbrechenButton}));
    // One mail file is enough to enable the pass buttons; a folder without any would leave them
    // disabled and the round unchanged.
    dir.Write("a.eml", "Date: Tue, 15 Mar 2005 10:20:30 +0100\r\n\r\n");
    Choose(dir.path(), false);
    EXPECT_EQ(chain(),
              (std::vector<HWND>{form.OrdnerWaehlenButton, form.DateiDatumAendernButton,
                                 form.UeberpruefenButton, form.TntMemo1, form.AbbrechenButton,
                                 form.TntMemo2, form.SpinEdit1, form.OrdnerWaehlenButton}));
    // And Tab itself moves the focus so, through the window's own key handling.
    Press(form.OrdnerWaehlenButton, VK_TAB);
    // GetNextDlgTabItem only computes the next stop; this shows that the key really reaches it.
    EXPECT_EQ(GetFocus(), form.DateiDatumAendernButton);
}

TEST_F(WindowTest, AFolderWithMailFilesFillsTheListAndEnablesThePasses) {
    const std::string a = dir.Write("a.eml", "Date: Tue, 15 Mar 2005 10:20:30 +0100\r\n\r\n");
    // The ending counts in capitals too. The Greek name below needs real UTF-16 calls, since many
    // ANSI code pages can't hold it.
    const std::string b = dir.Write("b.EML", "Date: Tue, 15 Mar 2005 10:20:30 +0100\r\n\r\n");
    const std::string c = dir.Write("Ελληνικά.eml", "Date: Tue, 15 Mar 2005 10:20:30 +0100\r\n");
    dir.Write("notes.txt", "no mail");
    // Left out of the first list, which doesn't take in sub-folders, and expected at the end of
    // the second.
    const std::string deep = dir.Write("sub/d.eml", "Date: Tue, 15 Mar 2005 10:20:30 +0100\r\n");
    Choose(dir.path(), false);

    // An assertion that stops the test, because choices[0] is read next.
    ASSERT_EQ(dialogs.choices.size(), 1u);
    EXPECT_EQ(W(dialogs.choices[0].title), L"Ordner wählen");
    EXPECT_EQ(W(dialogs.choices[0].root), L"d:");
    EXPECT_EQ(W(dialogs.choices[0].folderOnEntry), L"");
    EXPECT_EQ(W(dialogs.questions),
              std::vector<std::wstring>{L"Sollen auch Unterordner einbezogen werden?"});
    // Three of the five files: the text file is no mail and the deep one lies in a sub-folder.
    EXPECT_EQ(LinesOf(form.TntMemo1), (std::vector<std::wstring>{W(a), W(b), W(c)}));
    EXPECT_EQ(TextOf(form.AnzahlEmlDateienLabel), L"Eml-Dateien gesamt: 3");
    // TempDir's path has no separator at its end, so the backslash is the one the window adds.
    EXPECT_EQ(TextOf(form.AusgewaehlterOrdnerLabel), L"Ohne Unterordner: " + W(dir.path()) + L"\\");
    EXPECT_EQ(TextOf(form.ErgebnisNachDatumsetzenLabel), L"");
    EXPECT_TRUE(IsWindowEnabled(form.UeberpruefenButton));
    EXPECT_TRUE(IsWindowEnabled(form.DateiDatumAendernButton));
    EXPECT_EQ(form.Counters().TotalCount, 3);

    // With the sub-folders, offering the last choice again.
    Choose(dir.path(), true);
    // At the first choice this was empty; now it is the folder chosen before.
    EXPECT_EQ(W(dialogs.choices[1].folderOnEntry), W(dir.path()));
    EXPECT_EQ(LinesOf(form.TntMemo1), (std::vector<std::wstring>{W(a), W(b), W(c), W(deep)}));
    EXPECT_EQ(TextOf(form.AusgewaehlterOrdnerLabel),
              L"Auch Unterordner von: " + W(dir.path()) + L"\\");
    EXPECT_EQ(TextOf(form.AnzahlEmlDateienLabel), L"Eml-Dateien gesamt: 4");
}

TEST_F(WindowTest, AFolderWithoutMailFilesSaysSoAndDisablesThePasses) {
    dir.Write("full/a.eml", "Date: Tue, 15 Mar 2005 10:20:30 +0100\r\n\r\n");
    dir.MakeFolder("empty");
    // A folder with one mail comes first so that there is something to undo: at the start the
    // buttons are disabled anyway, and the count label would still read "--".
    Choose(dir / "full", false);
    Choose(dir / "empty", false);
    // The message stands in the list itself, as its only line, in place of the file name from the
    // first choice.
    EXPECT_EQ(
        LinesOf(form.TntMemo1),
        std::vector<std::wstring>{L"Es befinden sich keine eml-Dateien im angegebenen Ordner!"});
    EXPECT_FALSE(IsWindowEnabled(form.UeberpruefenButton));
    EXPECT_FALSE(IsWindowEnabled(form.DateiDatumAendernButton));
    EXPECT_EQ(TextOf(form.AnzahlEmlDateienLabel), L"Eml-Dateien gesamt: 1");  // as it was
    // The counter goes back to 0 although the label above still says 1, so the two must not be
    // taken for the same value.
    EXPECT_EQ(form.Counters().TotalCount, 0);
}

TEST_F(WindowTest, CancellingTheChooserClearsOnlyTheResults) {
    const std::string a = dir.Write("a.eml", "Date: Tue, 15 Mar 2005 10:20:30 +0100\r\n\r\n");
    // Has to follow Write, which would set the time to now. The file is then three days newer than
    // its mail date, more than the 0 in the day field, so the check reports it.
    solvane::testing::SetLocalMTime(a, {2005, 3, 18, 10, 20, 30});
    Choose(dir.path(), false);
    Click(form.UeberpruefenButton);
    // Without a result line here, the empty list below would prove nothing.
    ASSERT_EQ(LinesOf(form.TntMemo2).size(), 1u);

    // An empty optional is the scripted answer for closing the chooser without a folder.
    dialogs.nextFolder.reset();
    Click(form.OrdnerWaehlenButton);
    EXPECT_EQ(LinesOf(form.TntMemo1), std::vector<std::wstring>{W(a)});
    EXPECT_TRUE(LinesOf(form.TntMemo2).empty());
    EXPECT_EQ(TextOf(form.ErgebnisNachDatumsetzenLabel), L"");
    EXPECT_TRUE(IsWindowEnabled(form.UeberpruefenButton));
    // The file list and the buttons survive the cancel, but the count starts again at 0.
    EXPECT_EQ(form.Counters().TotalCount, 0);
    EXPECT_EQ(dialogs.questions.size(), 1u);  // no question after a cancel
}

TEST_F(WindowTest, AnErrorInTheChooserIsShownAndTheWindowStaysUsable) {
    // The scripted chooser throws with this text. The window has to catch it, show it once and
    // leave its working state, or its buttons would stay unusable.
    dialogs.failOnChoose = "kaputt";
    Click(form.OrdnerWaehlenButton);
    EXPECT_EQ(W(dialogs.errors), std::vector<std::wstring>{L"kaputt"});
    EXPECT_TRUE(IsWindowEnabled(form.OrdnerWaehlenButton));
    EXPECT_FALSE(form.IsWorking());
}

TEST_F(WindowTest, AnchorsAndTheMinimumSizeHoldWhenTheWindowChangesSize) {
    auto resize = [this](int width, int height) {
        // The flags make the call ignore the 0, 0 position and the null window to insert after, so
        // only the size changes.
        SetWindowPos(form.Handle(), nullptr, 0, 0, width, height, SWP_NOMOVE | SWP_NOZORDER);
        Pump(form);
    };
    // Taken before the first resize, so the expected shifts are measured from the opening layout.
    const RECT memo1 = PlaceOf(form.TntMemo1), memo2 = PlaceOf(form.TntMemo2);
    const RECT check = PlaceOf(form.UeberpruefenButton), folder = PlaceOf(form.OrdnerWaehlenButton);
    const RECT cancel = PlaceOf(form.AbbrechenButton), spin = PlaceOf(form.SpinEdit1);
    // 100 wider and 60 higher. The upper list takes up the growth in both directions, the lower
    // one moves down and only widens, and the buttons move down by the full 60.
    resize(646 + 100, 520 + 60);
    EXPECT_EQ(PlaceOf(form.TntMemo1).right, memo1.right + 100);
    EXPECT_EQ(PlaceOf(form.TntMemo1).bottom, memo1.bottom + 60);
    EXPECT_EQ(PlaceOf(form.TntMemo2).top, memo2.top + 60);
    EXPECT_EQ(PlaceOf(form.TntMemo2).right, memo2.right + 100);
    EXPECT_EQ(PlaceOf(form.UeberpruefenButton).top, check.top + 60);
    EXPECT_EQ(PlaceOf(form.UeberpruefenButton).right, check.right + 100);
    // Held at the left edge, unlike the cancel button, which moves right by the full 100.
    EXPECT_EQ(PlaceOf(form.OrdnerWaehlenButton).left, folder.left);
    EXPECT_EQ(PlaceOf(form.OrdnerWaehlenButton).top, folder.top + 60);
    EXPECT_EQ(PlaceOf(form.AbbrechenButton).left, cancel.left + 100);
    EXPECT_EQ(PlaceOf(form.AbbrechenButton).top, cancel.top + 60);
    EXPECT_EQ(PlaceOf(form.SpinEdit1).top, spin.top);
    EXPECT_EQ(PlaceOf(form.AnzahlEmlDateienLabel).top, PlaceOf(form.TntMemo1).bottom + 5);
    EXPECT_EQ(PlaceOf(form.ErgebnisNachDatumsetzenLabel).top, PlaceOf(form.TntMemo1).bottom + 33);

    // Smaller than the minimum: back to 646 x 510, not to the opening height.
    resize(400, 300);
    RECT outer;
    GetWindowRect(form.Handle(), &outer);
    // 400 x 300 was asked for, so both numbers come from the limit.
    EXPECT_EQ(outer.right - outer.left, 646);
    EXPECT_EQ(outer.bottom - outer.top, 510);
    MINMAXINFO limits{};
    // Asks the window directly. `limits` starts at zero, so 646 and 510 must be the window's own
    // answer.
    SendMessageW(form.Handle(), WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&limits));
    EXPECT_EQ(limits.ptMinTrackSize.x, 646);
    EXPECT_EQ(limits.ptMinTrackSize.y, 510);
}

// The window lies wholly on the monitor's free area (here it fits, so at the designed place
// above), and the least size the system lets a person drag it to is no larger than that area.
TEST_F(WindowTest, OpensOnTheFreeAreaOfItsMonitor) {
    RECT outer;
    GetWindowRect(form.Handle(), &outer);
    MONITORINFO monitor{};
    // Must be set before the call, as GetMonitorInfoW tells the structure's version by its size
    // and fails otherwise.
    monitor.cbSize = sizeof monitor;
    ASSERT_TRUE(
        GetMonitorInfoW(MonitorFromWindow(form.Handle(), MONITOR_DEFAULTTONEAREST), &monitor));
    // The monitor without the taskbar, in the same screen coordinates as GetWindowRect. Both
    // rectangles exclude their right and bottom edges, so equal values still fit.
    const RECT& work = monitor.rcWork;
    EXPECT_GE(outer.left, work.left);
    EXPECT_GE(outer.top, work.top);
    EXPECT_LE(outer.right, work.right);
    EXPECT_LE(outer.bottom, work.bottom);
    MINMAXINFO limits{};
    SendMessageW(form.Handle(), WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&limits));
    // A larger minimum would keep a person from ever fitting the window on this monitor.
    EXPECT_LE(limits.ptMinTrackSize.x, work.right - work.left);
    EXPECT_LE(limits.ptMinTrackSize.y, work.bottom - work.top);
}

// F1 runs "Hilfethemen" wherever the focus is, a list included, and types nothing there.
TEST_F(WindowTest, F1RunsHilfethemen) {
    for (HWND control : {form.TntMemo1, form.OrdnerWaehlenButton}) {
        // Help may show a message or open something, so both are counted together. The sum is
        // taken anew for each control because the script's lists keep growing.
        const std::size_t before = dialogs.messages.size() + dialogs.opened.size();
        SetFocus(control);
        Press(control, VK_F1);
        EXPECT_EQ(dialogs.messages.size() + dialogs.opened.size(), before + 1);
    }
    // The list had the focus in the first round, so a character typed by F1 would show here.
    EXPECT_EQ(TextOf(form.TntMemo1), L"");
}

// Ctrl+A in a list selects all its lines, and the next key replaces them, as in a text box.
TEST_F(WindowTest, CtrlASelectsTheWholeList) {
    for (HWND list : {form.TntMemo1, form.TntMemo2}) {
        SetWindowTextW(list, L"/mail/a.eml\r\n/mail/b.eml");
        BYTE keys[256];
        // SetKeyboardState writes all 256 keys, so the present state is read first and only Ctrl
        // is changed.
        ASSERT_TRUE(GetKeyboardState(keys));
        const BYTE control = keys[VK_CONTROL];
        // The high bit marks a key as down. A key message sent by a test doesn't carry the state
        // of Ctrl, so it has to come from this table.
        keys[VK_CONTROL] = 0x80;
        SetKeyboardState(keys);
        Press(list, 'A');
        // Put back before "x" is typed, which would otherwise arrive with Ctrl held.
        keys[VK_CONTROL] = control;
        SetKeyboardState(keys);
        // Start values that can't pass, in case the message fills in nothing.
        DWORD start = 1, end = 0;
        SendMessageW(list, EM_GETSEL, reinterpret_cast<WPARAM>(&start),
                     reinterpret_cast<LPARAM>(&end));
        EXPECT_EQ(start, 0u);
        // The line break counts as two characters in both numbers: 11 + 2 + 11 = 24.
        EXPECT_EQ(end, static_cast<DWORD>(GetWindowTextLengthW(list)));
        Type(list, L"x");
        // Only a full selection leaves "x" alone; otherwise some of the old lines would remain.
        EXPECT_EQ(TextOf(list), L"x");
    }
}

}  // namespace
}  // namespace solvane::win32::testing
