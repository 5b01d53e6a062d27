// The pieces of the Windows window: the folder dialog's request and callback, the lines of
// an edit field, and the spin box.
#include <windows.h>
// The headers of the common controls and the shell build on windows.h.
#include <commctrl.h>
#include <shlobj.h>

#include "WindowFixture.h"
#include "ui/win32/EditLines.h"
#include "ui/win32/FolderChooser.h"
#include "ui/win32/SpinEdit.h"

namespace solvane::win32::testing {
namespace {

// Tries the pieces separately, most of them from tables of input and expected result. The folder
// dialog's flags and the splitting of lines are plain calls; the dialog's callback talks to a
// hidden window that stands in for the dialog and keeps what it received in static fields.
// Appending lines and the spin box need real edit fields and the main window's handling of
// notifications, so those tests run on the fixture's window.
TEST(FolderChooserTest, FlagsFollowTheArguments) {
    // The rows differ by one bit for each option: the edit box adds 0x0010, files add 0x4000, and
    // a button for new folders takes 0x0200 away, because that flag means "no button". So an edit
    // box with the button gives 0x0241 + 0x0010 - 0x0200 = 0x0051.
    const struct {
        ui::ChooserOptions options;
        UINT flags;
    } cases[] = {
        {ui::kFolderChooser, 0x0251},  // the window's choice
        {{false, false, false}, 0x0241},
        {{true, true, false}, 0x4251},
        {{true, false, true}, 0x0051},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(BrowseFlags(c.options), c.flags)
            << c.options.editBox << c.options.includeFiles << c.options.newFolderButton;
    }
}

// A window that notes the folder dialog's selection messages sent to it.
struct DialogStandIn {
    static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
        if (message == BFFM_SETSELECTIONW) {
            // The text is copied, since the sender's pointer need not stay valid after the
            // message.
            selected = reinterpret_cast<const wchar_t*>(lParam);
            // TRUE says that lParam is a path; FALSE would make it an item id list.
            byPath = wParam == TRUE;
            ++count;
            return 0;
        }
        return DefWindowProcW(window, message, wParam, lParam);
    }
    // Static because a window procedure has no object. Nothing resets these fields, so a second
    // test using them would have to.
    static inline std::wstring selected;
    static inline bool byPath = false;
    static inline int count = 0;
};

TEST(FolderChooserTest, TheCallbackSelectsThePreviousFolderOnceTheDialogIsReady) {
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = &DialogStandIn::Procedure;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.lpszClassName = L"FolderDialogStandIn";
    RegisterClassW(&windowClass);
    // A message-only window is never shown, yet receives sent messages, which is all the callback
    // needs.
    HWND dialog = CreateWindowW(L"FolderDialogStandIn", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                GetModuleHandleW(nullptr), nullptr);
    const std::wstring previous = L"C:\\Post\\Ελληνικά";
    // The callback gets the folder as a bare pointer, so previous must outlive the calls below.
    const auto folder = reinterpret_cast<LPARAM>(previous.c_str());

    EXPECT_EQ(BrowseCallback(dialog, BFFM_SELCHANGED, 0, folder), 0);
    EXPECT_EQ(DialogStandIn::count, 0);
    EXPECT_EQ(BrowseCallback(dialog, BFFM_INITIALIZED, 0, 0), 0);  // nothing to preselect
    EXPECT_EQ(DialogStandIn::count, 0);
    EXPECT_EQ(BrowseCallback(dialog, BFFM_INITIALIZED, 0, folder), 0);
    EXPECT_EQ(DialogStandIn::count, 1);
    EXPECT_EQ(DialogStandIn::selected, previous);
    EXPECT_TRUE(DialogStandIn::byPath);
    DestroyWindow(dialog);
}

TEST(EditLinesTest, LinesAreCountedAsAListCountsThem) {
    // A break ends a line and doesn't start another: "a\r\n" is one line, and "\r\n" alone is one
    // empty line. A single \n or \r counts as a break too.
    const struct {
        std::u16string_view text;
        std::vector<std::u16string> lines;
    } cases[] = {
        {u"", {}},
        {u"a", {u"a"}},
        {u"a\r\n", {u"a"}},
        {u"a\r\nb", {u"a", u"b"}},
        {u"a\r\n\r\nb\r\n", {u"a", u"", u"b"}},
        {u"\r\n", {u""}},
        {u"a\nb\rc", {u"a", u"b", u"c"}},
    };
    for (const auto& c : cases) {
        const ui::LineBlock block = SplitLines(c.text);
        std::vector<std::u16string> lines;
        for (std::size_t i = 0; i < block.size(); ++i) lines.emplace_back(block[i]);
        EXPECT_EQ(lines, c.lines) << std::string(c.text.begin(), c.text.end());
    }
}

TEST_F(WindowTest, AppendedLinesFollowTheLastLine) {
    ui::LineBlock block;
    block.Add(u"C:\\a.eml");
    block.Add(u"C:\\Ελληνικά.eml");
    AppendLines(form.TntMemo1, block, 0, 2);
    AppendLine(form.TntMemo1, u"C:\\c.eml");
    // Breaks stand only between lines: none before the first in the empty field, none after the
    // last.
    EXPECT_EQ(TextOf(form.TntMemo1), L"C:\\a.eml\r\nC:\\Ελληνικά.eml\r\nC:\\c.eml");
}

TEST_F(WindowTest, TheSpinBoxTakesWholeNumbersAndStepsByOne) {
    SetWindowTextW(form.SpinEdit1, L"");
    Type(form.SpinEdit1, L"-1a2 x");
    EXPECT_EQ(TextOf(form.SpinEdit1), L"-12");  // letters and blanks refused
    EXPECT_EQ(form.Spin().Value(), -12);
    EXPECT_FALSE(SpinEdit::Refuses(L'7'));
    EXPECT_FALSE(SpinEdit::Refuses(L'+'));
    EXPECT_FALSE(SpinEdit::Refuses(L'\b'));
    EXPECT_TRUE(SpinEdit::Refuses(L'a'));
    EXPECT_TRUE(SpinEdit::Refuses(L' '));

    // From -1 the two steps up pass through 0 to 1, so the sign has to go as well.
    SetWindowTextW(form.SpinEdit1, L"-1");
    Press(form.SpinEdit1, VK_UP);
    Press(form.SpinEdit1, VK_UP);
    EXPECT_EQ(TextOf(form.SpinEdit1), L"1");
    Press(form.SpinEdit1, VK_DOWN);
    EXPECT_EQ(form.Spin().Value(), 0);

    // The buttons: up adds one, down takes one, also beyond any range of their own.
    NMUPDOWN step{};
    step.hdr.hwndFrom = form.Spin().Buttons();
    step.hdr.idFrom = kSpinButtonId;
    step.hdr.code = UDN_DELTAPOS;
    SetWindowTextW(form.SpinEdit1, L"1000");
    for (const int delta : {1, 1, -1, 1}) {
        step.iDelta = delta;
        // A true result keeps the control from moving its own position; the number lives in the
        // field alone. 1000 + 1 + 1 - 1 + 1 gives the 1002 expected below.
        EXPECT_TRUE(
            SendMessageW(form.Handle(), WM_NOTIFY, kSpinButtonId, reinterpret_cast<LPARAM>(&step)));
    }
    EXPECT_EQ(TextOf(form.SpinEdit1), L"1002");
    // The largest 32-bit number: a step up leaves it there and doesn't wrap to a negative one.
    SetWindowTextW(form.SpinEdit1, L"2147483647");
    step.iDelta = 1;
    SendMessageW(form.Handle(), WM_NOTIFY, kSpinButtonId, reinterpret_cast<LPARAM>(&step));
    EXPECT_EQ(TextOf(form.SpinEdit1), L"2147483647");
    // Text that is no whole number counts as 0.
    SetWindowTextW(form.SpinEdit1, L"1,5");
    EXPECT_EQ(form.Spin().Value(), 0);
}

// A digit, a paste or a deletion that would take the number beyond 32 bits is refused, as a
// letter is; the field is wide enough to show its longest number whole.
TEST_F(WindowTest, TheSpinBoxNeverHoldsANumberBeyondTheRange) {
    struct Case {
        const wchar_t* start;
        const wchar_t* typed;
        const wchar_t* text;
    };
    // Each character is judged by the number it would make. In the second row 214748364 stands,
    // and the last 8 would make 2147483648, one too many, so it is dropped. The negative side
    // reaches one further, to -2147483648.
    const Case cases[] = {
        {L"", L"21474836470", L"2147483647"},
        {L"", L"2147483648", L"214748364"},
        {L"", L"-21474836489", L"-2147483648"},
        {L"", L"99999999999", L"999999999"},
    };
    for (const Case& c : cases) {
        SetWindowTextW(form.SpinEdit1, c.start);
        Type(form.SpinEdit1, c.typed);
        EXPECT_EQ(TextOf(form.SpinEdit1), c.text) << c.typed;
    }
    // A deletion that joins digits into too large a number.
    SetWindowTextW(form.SpinEdit1, L"214748364,8");
    // Selects the comma at index 9; without it the digits would join to 2147483648.
    SendMessageW(form.SpinEdit1, EM_SETSEL, 9, 10);
    Press(form.SpinEdit1, VK_DELETE);
    EXPECT_EQ(TextOf(form.SpinEdit1), L"214748364,8");

    SetWindowTextW(form.SpinEdit1, L"-2147483648");
    RECT room{};
    // The rectangle the field draws its text in, which can be smaller than its client area.
    SendMessageW(form.SpinEdit1, EM_GETRECT, 0, reinterpret_cast<LPARAM>(&room));
    HDC dc = GetDC(form.SpinEdit1);
    const auto font = reinterpret_cast<HFONT>(SendMessageW(form.SpinEdit1, WM_GETFONT, 0, 0));
    // A fresh device context has the system font, so the field's own must be selected for the
    // width to be right, and the old one put back before the release.
    const HGDIOBJ old = SelectObject(dc, font);
    SIZE text{};
    GetTextExtentPoint32W(dc, L"-2147483648", 11, &text);
    SelectObject(dc, old);
    ReleaseDC(form.SpinEdit1, dc);
    EXPECT_GE(room.right - room.left, text.cx);
}

}  // namespace
}  // namespace solvane::win32::testing
