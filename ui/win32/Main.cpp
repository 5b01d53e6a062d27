// The program's start on Windows: the main window and the about box, then the message loop
// until the window closes.
#include <windows.h>

#include "ui/shared/WindowProcess.h"
#include "ui/win32/AboutBox.h"
#include "ui/win32/MainForm.h"
#include "ui/win32/ShellDialogs.h"

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int show) {
    using namespace solvane::win32;
    solvane::ui::PrepareWindowProcess();
    ShellDialogs dialogs;
    TMainForm form(dialogs, instance, /*quitOnClose=*/true);
    dialogs.SetOwner(form.Handle());
    TAboutBox about(instance);
    dialogs.SetAboutBox(&about);
    form.Show(show);
    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        if (form.PreTranslate(message)) continue;
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    return static_cast<int>(message.wParam);
}
