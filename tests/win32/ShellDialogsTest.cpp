// The real dialogs of the Windows window under Wine: the shell's folder dialog and the
// question box, answered by keys and buttons sent to them once they are up.
#include <algorithm>
#include <functional>

#include "WindowFixture.h"
#include "ui/win32/FolderChooser.h"
#include "ui/win32/ShellDialogs.h"

namespace solvane::win32::testing {
namespace {

// Runs `act` on the dialog that this thread shows (class #32770) once it is up.
std::function<void(HWND)> onDialog;

BOOL CALLBACK FindDialog(HWND window, LPARAM found) {
    wchar_t name[16] = {};
    GetClassNameW(window, name, 16);
    if (IsWindowVisible(window) && std::wstring(name) == L"#32770") {
        *reinterpret_cast<HWND*>(found) = window;
        return FALSE;
    }
    return TRUE;
}

void CALLBACK LookForDialog(HWND, UINT, UINT_PTR timer, DWORD) {
    HWND dialog = nullptr;
    EnumThreadWindows(GetCurrentThreadId(), FindDialog, reinterpret_cast<LPARAM>(&dialog));
    if (dialog == nullptr) return;
    KillTimer(nullptr, timer);
    onDialog(dialog);
}

class ShellDialogsTest : public WindowTest {
  protected:
    void WhenUp(std::function<void(HWND)> act) {
        onDialog = std::move(act);
        SetTimer(nullptr, 0, 100, LookForDialog);
    }
    ShellDialogs shell;
    void SetUp() override { shell.SetOwner(form.Handle()); }
};

BOOL CALLBACK NoteChild(HWND child, LPARAM list) {
    reinterpret_cast<std::vector<HWND>*>(list)->push_back(child);
    return TRUE;
}

// The controls of `dialog` that show, as "class:text".
std::vector<std::wstring> VisibleControls(HWND dialog) {
    std::vector<HWND> children;
    EnumChildWindows(dialog, NoteChild, reinterpret_cast<LPARAM>(&children));
    std::vector<std::wstring> names;
    for (HWND child : children) {
        if (!IsWindowVisible(child)) continue;
        wchar_t name[64] = {};
        GetClassNameW(child, name, 64);
        names.push_back(name + std::wstring(L":") + TextOf(child));
    }
    return names;
}

TEST_F(ShellDialogsTest, TheQuestionBoxSaysJaAndNeinAndEscAnswersNo) {
    for (const bool escape : {false, true}) {
        bool windowLocked = false;
        std::wstring yes, no, title;
        WhenUp([&](HWND box) {
            windowLocked = !IsWindowEnabled(form.Handle());
            title = TextOf(box);
            yes = TextOf(GetDlgItem(box, IDYES));
            no = TextOf(GetDlgItem(box, IDNO));
            if (escape) {
                PostMessageW(GetDlgItem(box, IDYES), WM_KEYDOWN, VK_ESCAPE, 1);
            } else {
                PostMessageW(GetDlgItem(box, IDYES), WM_KEYDOWN, VK_RETURN, 1);  // the default
            }
        });
        const bool answer = shell.Confirm(u"Sollen auch Unterordner einbezogen werden?");
        EXPECT_EQ(answer, !escape);
        EXPECT_EQ(title, L"Bestätigung");
        EXPECT_EQ(yes, L"&Ja");
        EXPECT_EQ(no, L"&Nein");
        EXPECT_TRUE(windowLocked);
        EXPECT_TRUE(IsWindowEnabled(form.Handle()));
    }
}

// Which folder Wine's tree shows selected when OK is pressed depends on how far it has read
// the folders on the way to the previous one (the callback's part is tested on its own):
// whatever it is, the result is that folder's full path.
TEST_F(ShellDialogsTest, TheFolderDialogHasAnEditFieldNoNewFolderButtonAndGivesAFolder) {
    const std::string previous = dir.MakeFolder("Post/Ελληνικά");
    std::wstring folder = W(previous);
    std::vector<std::wstring> controls;
    bool windowLocked = false;
    WhenUp([&](HWND dialog) {
        windowLocked = !IsWindowEnabled(form.Handle());
        controls = VisibleControls(dialog);
        PostMessageW(dialog, WM_COMMAND, IDOK, 0);
    });
    EXPECT_TRUE(BrowseForFolder(form.Handle(), L"Ordner wählen", L"", folder, ui::kFolderChooser));
    const DWORD attributes = GetFileAttributesW(folder.c_str());
    EXPECT_TRUE(attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY))
        << folder;
    EXPECT_EQ(folder.find(L":\\"), 1u) << folder;
    EXPECT_TRUE(windowLocked);
    EXPECT_TRUE(IsWindowEnabled(form.Handle()));
    // The edit field is there, the title above the tree; no button makes a new folder.
    int edits = 0;
    for (const std::wstring& control : controls) {
        if (control.rfind(L"Edit:", 0) == 0) ++edits;
        EXPECT_EQ(control.find(L"Neuer Ordner"), std::wstring::npos) << control;
        EXPECT_EQ(control.find(L"New Folder"), std::wstring::npos) << control;
    }
    EXPECT_EQ(edits, 1);
    EXPECT_NE(std::find(controls.begin(), controls.end(), L"Static:Ordner wählen"), controls.end());
}

TEST_F(ShellDialogsTest, AVanishedPreviousFolderIsForgottenAndCancelGivesFalse) {
    std::wstring folder = W(dir / "vanished");
    WhenUp([](HWND dialog) { PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0); });
    EXPECT_FALSE(
        BrowseForFolder(form.Handle(), L"Ordner wählen", L"d:", folder, ui::kFolderChooser));
    EXPECT_EQ(folder, L"");
    EXPECT_TRUE(IsWindowEnabled(form.Handle()));
}

}  // namespace
}  // namespace solvane::win32::testing
