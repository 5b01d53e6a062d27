// Starts the real Windows window, fills it from a sample folder, runs the check pass, then
// opens the shell's folder dialog, the question box, a plain message box and the about box.
// At each of these it writes "<name>.ready" into the picture folder and waits until
// "<name>.done" appears there: meanwhile scripts/screenshot-windows.sh takes the picture of
// the screen. The ready file holds the place on the screen that the picture shows, as
// "WIDTHxHEIGHT+LEFT+TOP": the main window's menu bar and client area (as the help shows the
// window), a dialog whole. Not a test: the pictures are for a person to look at.
//
//   solvane-screenshot.exe SAMPLE_FOLDER PICTURE_FOLDER
#include <windows.h>

#include <cstdio>
#include <functional>
#include <string>

#include "passes/Passes.h"
#include "texts/Outcome.h"
#include "ui/shared/ScriptedDialogs.h"
#include "ui/shared/WindowTexts.h"
#include "ui/win32/AboutBox.h"
#include "ui/win32/MainForm.h"
#include "ui/win32/ShellDialogs.h"
#include "ui/win32/Text.h"

namespace {

using namespace solvane::win32;

std::wstring pictures;

bool Exists(const std::wstring& path) {
    return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// The main window's menu bar and client area, on the screen.
RECT ContentOf(HWND window) {
    RECT client;
    GetClientRect(window, &client);
    MapWindowPoints(window, nullptr, reinterpret_cast<POINT*>(&client), 2);
    MENUBARINFO bar{};
    bar.cbSize = sizeof bar;
    if (GetMenuBarInfo(window, OBJID_MENU, 0, &bar)) client.top = bar.rcBar.top;
    return client;
}

RECT OuterOf(HWND window) {
    RECT outer;
    GetWindowRect(window, &outer);
    return outer;
}

// Says that the screen shows `name` in `place` now and waits until its picture is taken (a
// minute at most). The program's thread stands still meanwhile, so nothing changes on the
// screen.
void Picture(const wchar_t* name, RECT place) {
    GdiFlush();
    Sleep(300);
    const std::wstring base = pictures + L"\\" + name;
    char geometry[64];
    const int length =
        std::snprintf(geometry, sizeof geometry, "%ldx%ld+%ld+%ld\n", place.right - place.left,
                      place.bottom - place.top, place.left, place.top);
    // Written whole under another name first: the script reads the file as soon as it is there.
    const std::wstring part = base + L".part";
    HANDLE file = CreateFileW(part.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    DWORD written = 0;
    WriteFile(file, geometry, static_cast<DWORD>(length), &written, nullptr);
    CloseHandle(file);
    MoveFileExW(part.c_str(), (base + L".ready").c_str(), MOVEFILE_REPLACE_EXISTING);
    for (int i = 0; i < 600 && !Exists(base + L".done"); ++i) Sleep(100);
}

void PumpUntil(TMainForm& form, const std::function<bool()>& done) {
    MSG message;
    while (!done()) {
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            if (form.PreTranslate(message)) continue;
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
    }
}

void PumpFor(TMainForm& form, DWORD milliseconds) {
    const ULONGLONG end = GetTickCount64() + milliseconds;
    PumpUntil(form, [end] { return GetTickCount64() >= end; });
}

// The modal window that a dialog of this thread shows: the visible top-level window that
// is neither the main window nor the about box.
struct ModalShot {
    const wchar_t* name;
    HWND main;
    std::function<void(HWND)> close;
};
ModalShot* pending = nullptr;

BOOL CALLBACK FindModal(HWND window, LPARAM found) {
    if (IsWindowVisible(window) && window != pending->main && IsWindowEnabled(window)) {
        *reinterpret_cast<HWND*>(found) = window;
        return FALSE;
    }
    return TRUE;
}

void CALLBACK TakeModalShot(HWND, UINT, UINT_PTR timer, DWORD) {
    HWND modal = nullptr;
    EnumThreadWindows(GetCurrentThreadId(), FindModal, reinterpret_cast<LPARAM>(&modal));
    if (modal == nullptr) return;  // not up yet: the timer comes again
    KillTimer(nullptr, timer);
    RedrawWindow(modal, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    Picture(pending->name, OuterOf(modal));
    pending->close(modal);
}

// Runs `show`, which opens a modal dialog, and takes its picture once it is up.
void WithModal(ModalShot shot, const std::function<void()>& show) {
    pending = &shot;
    SetTimer(nullptr, 0, 1500, TakeModalShot);
    show();
    pending = nullptr;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc != 3) return 2;
    const std::wstring sample = argv[1];
    pictures = argv[2];
    const HINSTANCE instance = GetModuleHandleW(nullptr);

    solvane::ui::ScriptedDialogs scripted;
    scripted.nextFolder = U16(sample);
    scripted.answerYes = true;
    TMainForm form(scripted, instance, /*quitOnClose=*/false);
    TAboutBox about(instance);
    form.Show(SW_SHOWNORMAL);
    SendMessageW(form.OrdnerWaehlenButton, BM_CLICK, 0, 0);
    PumpUntil(form, [&form] { return !form.IsWorking(); });
    SendMessageW(form.UeberpruefenButton, BM_CLICK, 0, 0);
    PumpUntil(form, [&form] { return !form.IsWorking(); });
    PumpFor(form, 500);
    Picture(L"window-after-check", ContentOf(form.Handle()));
    // The restore, and what the line below the buttons says after it.
    SendMessageW(form.DateiDatumAendernButton, BM_CLICK, 0, 0);
    PumpUntil(form, [&form] { return !form.IsWorking(); });
    PumpFor(form, 500);
    Picture(L"window-restored", ContentOf(form.Handle()));

    ShellDialogs shell;
    const HWND main = form.Handle();
    shell.SetOwner(main);
    shell.SetAboutBox(&about);
    auto cancel = [](HWND dialog) { PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0); };
    std::u16string folder = U16(sample);
    WithModal({L"folder-dialog", main, cancel}, [&] {
        (void)shell.ChooseFolder(solvane::ui::texts::kChooserTitle, solvane::ui::texts::kBrowseRoot,
                                 folder);
    });
    WithModal({L"question-box", main, cancel},
              [&] { (void)shell.Confirm(solvane::ui::texts::kSubfolderQuestion); });
    WithModal({L"message-box", main, cancel}, [&] { shell.Message(solvane::kNoFolderMessage); });
    WithModal({L"about-box", main, [&about](HWND) { about.Close(); }}, [&] { shell.ShowAbout(); });
    return 0;
}
