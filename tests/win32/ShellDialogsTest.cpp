// The real dialogs of the Windows window under Wine: the shell's folder dialog and the
// question box, answered by keys and buttons sent to them once they are up.
#include <windows.h>
// The common controls build on windows.h.
#include <commctrl.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <string>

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

// A whole path typed into the edit field is the choice, whatever the tree shows selected;
// text that names no folder leaves the tree's choice.
TEST_F(ShellDialogsTest, AFolderTypedIntoTheFieldIsTaken) {
    const std::string typed = dir.MakeFolder("Getippt/Köln");
    struct Case {
        std::wstring text;
        bool taken;
    };
    const Case cases[] = {
        {W(typed), true},
        {L"  " + W(typed) + L"\\ ", true},
        {W(dir / "nirgends"), false},
        {L"Köln", false},
    };
    for (const Case& c : cases) {
        std::wstring folder;
        WhenUp([&](HWND dialog) {
            HWND edit = FindWindowExW(dialog, nullptr, L"Edit", nullptr);
            ASSERT_NE(edit, nullptr);
            SetWindowTextW(edit, c.text.c_str());
            PostMessageW(dialog, WM_COMMAND, IDOK, 0);
        });
        EXPECT_TRUE(
            BrowseForFolder(form.Handle(), L"Ordner wählen", L"", folder, ui::kFolderChooser));
        if (c.taken) {
            EXPECT_EQ(folder, W(typed)) << c.text;
        } else {
            EXPECT_NE(folder, W(typed)) << c.text;
        }
    }
}

// The tree starts at drive D only where that drive exists, at the desktop otherwise.
// scripts/test-windows.sh runs this once more with a drive D in Wine's dosdevices and
// SOLVANE_WINE_DRIVE_D=present.
TEST_F(ShellDialogsTest, TheTreeStartsAtDriveDOnlyWhereThereIsOne) {
    const bool present = std::getenv("SOLVANE_WINE_DRIVE_D") != nullptr &&
                         std::string(std::getenv("SOLVANE_WINE_DRIVE_D")) == "present";
    ASSERT_EQ(GetDriveTypeW(L"D:\\") != DRIVE_NO_ROOT_DIR, present);
    std::wstring root;
    std::wstring folder;
    WhenUp([&](HWND dialog) {
        HWND tree = FindWindowExW(dialog, nullptr, L"SysTreeView32", nullptr);
        if (tree != nullptr) {
            wchar_t text[MAX_PATH] = {};
            TVITEMW item{};
            item.mask = TVIF_TEXT;
            item.hItem =
                reinterpret_cast<HTREEITEM>(SendMessageW(tree, TVM_GETNEXTITEM, TVGN_ROOT, 0));
            item.pszText = text;
            item.cchTextMax = MAX_PATH;
            SendMessageW(tree, TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&item));
            root = text;
        }
        PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
    });
    EXPECT_FALSE(
        BrowseForFolder(form.Handle(), L"Ordner wählen", L"d:", folder, ui::kFolderChooser));
    if (present) {
        EXPECT_NE(root.find(L"D:"), std::wstring::npos) << root;
    } else {
        EXPECT_EQ(root.find(L"D:"), std::wstring::npos) << root;
        EXPECT_EQ(root, L"Desktop");
    }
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
