#include "ui/win32/MainForm.h"

#include <commctrl.h>

#include <algorithm>
#include <exception>

#include "files/Folders.h"
#include "files/MailFileCollection.h"
#include "ui/shared/WindowPlace.h"
#include "ui/shared/WindowTexts.h"
#include "ui/win32/AboutBox.h"
#include "ui/win32/EditLines.h"
#include "ui/win32/Fonts.h"
#include "ui/win32/HelpFile.h"
#include "ui/win32/MainFormWork.h"
#include "ui/win32/SpinEdit.h"
#include "ui/win32/Text.h"

namespace solvane::win32 {

namespace texts = ui::texts;

namespace {

constexpr const wchar_t* kClassName = L"TMainForm";

void RegisterWindowClass(HINSTANCE instance) {
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    if (GetClassInfoExW(instance, kClassName, &windowClass)) return;
    windowClass.lpfnWndProc = DefWindowProcW;  // replaced by each window's own
    windowClass.hInstance = instance;
    windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    windowClass.hbrBackground = GetSysColorBrush(COLOR_BTNFACE);
    // The program's icon, when the resources carry one (the first icon of the program).
    windowClass.hIcon = LoadIconW(instance, MAKEINTRESOURCEW(1));
    windowClass.lpszClassName = kClassName;
    RegisterClassExW(&windowClass);
}

}  // namespace

TMainForm::TMainForm(Dialogs& dialogs, HINSTANCE instance, bool quitOnClose)
    : dialogs_(dialogs), instance_(instance), quitOnClose_(quitOnClose) {
    const INITCOMMONCONTROLSEX controls{sizeof(INITCOMMONCONTROLSEX),
                                        ICC_UPDOWN_CLASS | ICC_PROGRESS_CLASS | ICC_BAR_CLASSES};
    InitCommonControlsEx(&controls);
    RegisterWindowClass(instance);
    window_ = CreateWindowExW(WS_EX_CONTROLPARENT, kClassName, Wide(texts::kWindowTitle).c_str(),
                              WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, px_(kOpeningPosition.x),
                              px_(kOpeningPosition.y), px_(kOpeningOuterSize.cx),
                              px_(kOpeningOuterSize.cy), nullptr, nullptr, instance, nullptr);
    SetWindowLongPtrW(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    SetWindowLongPtrW(window_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&WindowProc));
    CreateControls();
    SetTabOrder();
    CreateMenus();  // the menu bar takes its height from the client area: the anchors follow
    // Where it was laid out, as far as the monitor's free area allows.
    const ui::ScreenBox placed =
        ui::FitOnScreen({px_(kOpeningPosition.x), px_(kOpeningPosition.y),
                         px_(kOpeningOuterSize.cx), px_(kOpeningOuterSize.cy)},
                        FreeArea());
    SetWindowPos(window_, nullptr, placed.left, placed.top, placed.width, placed.height,
                 SWP_NOZORDER | SWP_NOACTIVATE);
    FormResize();
    FormCreate();
}

TMainForm::~TMainForm() {
    if (work_) {
        work_->shared.stop = true;
        work_->thread.Join();
    }
    if (IsWindow(window_)) {
        quitOnClose_ = false;
        DestroyWindow(window_);
    }
    for (HFONT font : {fontL_, fontB_, fontM_}) DeleteObject(font);
}

void TMainForm::Show(int showCommand) {
    ShowWindow(window_, showCommand);
    UpdateWindow(window_);
    SetFocus(OrdnerWaehlenButton);
}

bool TMainForm::PreTranslate(MSG& message) {
    if (!IsWindow(window_) || (message.hwnd != window_ && !IsChild(window_, message.hwnd))) {
        return false;
    }
    if (message.message == WM_KEYDOWN && message.wParam == VK_RETURN) {
        // Enter presses the focused push button; no button is the window's default button.
        const HWND focus = GetFocus();
        for (HWND button :
             {OrdnerWaehlenButton, DateiDatumAendernButton, UeberpruefenButton, AbbrechenButton}) {
            if (focus == button) {
                if (IsWindowEnabled(button)) {
                    SendMessageW(window_, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(button), BN_CLICKED),
                                 reinterpret_cast<LPARAM>(button));
                }
                return true;
            }
        }
    }
    if (message.message == WM_KEYDOWN && message.wParam == 'A' && GetKeyState(VK_CONTROL) < 0 &&
        GetKeyState(VK_MENU) >= 0 && (message.hwnd == TntMemo1 || message.hwnd == TntMemo2)) {
        // Ctrl+A selects the whole list, as in any text box; the system's multi-line edit
        // field of older Windows only beeps.
        SendMessageW(message.hwnd, EM_SETSEL, 0, -1);
        return true;
    }
    if (message.message == WM_KEYDOWN && message.wParam == VK_F1) {
        // F1 is "Hilfethemen", wherever the focus is (an edit field would only beep).
        Guarded(&TMainForm::Hilfedatei1Click);
        return true;
    }
    if (message.message == WM_KEYDOWN && message.wParam == VK_ESCAPE) {
        // Esc stops running work. It never reaches a list, whose edit field would close the
        // window on it.
        RequestStop();
        return true;
    }
    return IsDialogMessageW(window_, &message) != FALSE;
}

LRESULT CALLBACK TMainForm::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* form = reinterpret_cast<TMainForm*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (form == nullptr) return DefWindowProcW(window, message, wParam, lParam);
    return form->Handle(message, wParam, lParam);
}

// The free area (less the task bar) of the monitor the window is on, or would be on.
ui::ScreenBox TMainForm::FreeArea() const {
    const RECT designed = px_.Rect(kOpeningPosition.x, kOpeningPosition.y, kOpeningOuterSize.cx,
                                   kOpeningOuterSize.cy);
    const HMONITOR monitor = IsWindowVisible(window_)
                                 ? MonitorFromWindow(window_, MONITOR_DEFAULTTONEAREST)
                                 : MonitorFromRect(&designed, MONITOR_DEFAULTTOPRIMARY);
    MONITORINFO info{};
    info.cbSize = sizeof info;
    if (!GetMonitorInfoW(monitor, &info)) {
        return {designed.left, designed.top, designed.right - designed.left,
                designed.bottom - designed.top};
    }
    const RECT& work = info.rcWork;
    return {work.left, work.top, work.right - work.left, work.bottom - work.top};
}

// The start folder is the first place the help file is looked for: the working folder the
// program was started in, not the program's own folder.
void TMainForm::FormCreate() {
    startFolder_ = Wide(CurrentFolder());
    if (!startFolder_.empty() && startFolder_.back() != L'\\') startFolder_ += L'\\';
}

void TMainForm::Guarded(void (TMainForm::*handler)()) {
    try {
        (this->*handler)();
    } catch (...) {
        ShowFailure(std::current_exception());
    }
}

void TMainForm::ShowFailure(std::exception_ptr failure) {
    dialogs_.Error(window_, Wide(texts::FailureText(failure)));
}

void TMainForm::SetPassButtonsEnabled(bool enabled) {
    EnableWindow(UeberpruefenButton, enabled);
    EnableWindow(DateiDatumAendernButton, enabled);
}

void TMainForm::OrdnerWaehlenButtonClick() {
    SetWindowTextW(TntMemo2, L"");
    SetLabel(ErgebnisNachDatumsetzenLabel, u"");
    counters_ = PassCounters{};
    browseRoot_ = Wide(texts::kBrowseRoot);
    if (!dialogs_.ChooseFolder(window_, Wide(texts::kChooserTitle), browseRoot_, selectedFolder_)) {
        return;
    }
    const bool recurse = dialogs_.Confirm(window_, Wide(texts::kSubfolderQuestion));
    StartCollection(selectedFolder_, recurse);
}

void TMainForm::UeberpruefenButtonClick() {
    StartPass(PassKind::Check);
}

void TMainForm::DateiDatumAendernButtonClick() {
    StartPass(PassKind::Restore);
}

// While work runs, "Abbrechen" stops it; otherwise it closes the window.
void TMainForm::AbbrechenButtonClick() {
    if (IsWorking()) {
        RequestStop();
        return;
    }
    Close();
}

void TMainForm::Beenden1Click() {
    Close();
}

// Closing the window while work runs stops the work first; the window closes once it has
// ended.
void TMainForm::Close() {
    if (IsWorking()) {
        closeWhenDone_ = true;
        RequestStop();
        return;
    }
    DestroyWindow(window_);
}

void TMainForm::Hilfedatei1Click() {
    const std::vector<std::wstring> candidates = HelpFileCandidates(startFolder_, ProgramFolder());
    const std::optional<std::wstring> help = FindHelpFile(candidates);
    if (!help) {
        std::vector<std::u16string> folders;
        for (const std::wstring& path : candidates) {
            folders.push_back(U16(path.substr(0, path.find_last_of(L'\\'))));
        }
        dialogs_.Message(window_, Wide(texts::HelpNotFoundText(folders)));
        return;
    }
    if (!dialogs_.OpenExternal(window_, *help)) {
        dialogs_.Message(window_, Wide(texts::HelpNotOpenedText(U16(*help))));
    }
}

void TMainForm::infoClick() {
    if (aboutBox_ != nullptr) dialogs_.ShowAbout(window_, *aboutBox_);
}

// The web site is handed to the desktop without an owner window.
void TMainForm::WebsitevonVelmora1Click() {
    if (!dialogs_.OpenExternal(nullptr, Wide(texts::kPublisherAddress))) {
        dialogs_.Message(window_, Wide(texts::WebsiteNotOpenedText()));
    }
}

void TMainForm::OnCommand(int id, int notification) {
    if (notification != BN_CLICKED && notification != 0) return;  // 0: a menu command
    switch (id) {
        case kOrdnerWaehlenButtonId:
            return Guarded(&TMainForm::OrdnerWaehlenButtonClick);
        case kUeberpruefenButtonId:
            return Guarded(&TMainForm::UeberpruefenButtonClick);
        case kDateiDatumAendernButtonId:
            return Guarded(&TMainForm::DateiDatumAendernButtonClick);
        case kAbbrechenButtonId:
            return Guarded(&TMainForm::AbbrechenButtonClick);
        case kBeenden1Id:
            return Guarded(&TMainForm::Beenden1Click);
        case kHilfedatei1Id:
            return Guarded(&TMainForm::Hilfedatei1Click);
        case kInfoId:
            return Guarded(&TMainForm::infoClick);
        case kWebsitevonVelmora1Id:
            return Guarded(&TMainForm::WebsitevonVelmora1Click);
        default:
            return;
    }
}

LRESULT TMainForm::Handle(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_COMMAND:
            OnCommand(LOWORD(wParam), HIWORD(wParam));
            return 0;
        case WM_NOTIFY:
            if (spin_ && spin_->OnNotify(*reinterpret_cast<const NMHDR*>(lParam))) return TRUE;
            break;
        case WM_SIZE:
            if (wParam != SIZE_MINIMIZED && !anchored_.empty()) FormResize();
            return 0;
        case WM_GETMINMAXINFO: {
            auto& info = *reinterpret_cast<MINMAXINFO*>(lParam);
            // No smaller than laid out, unless the monitor's free area is smaller still.
            const ui::ScreenBox area = FreeArea();
            info.ptMinTrackSize = {std::min(px_(kMinimumOuterSize.cx), area.width),
                                   std::min(px_(kMinimumOuterSize.cy), area.height)};
            return 0;
        }
        case WM_CTLCOLORSTATIC:
            return OnLabelColour(reinterpret_cast<HDC>(wParam), reinterpret_cast<HWND>(lParam));
        case WM_ACTIVATE:
            // The focus comes back to the control that had it when the window was left.
            if (LOWORD(wParam) == WA_INACTIVE) {
                focusBeforeDeactivation_ = GetFocus();
            } else if (focusBeforeDeactivation_ != nullptr &&
                       IsChild(window_, focusBeforeDeactivation_)) {
                SetFocus(focusBeforeDeactivation_);
                return 0;
            }
            break;
        case WM_TIMER:
            if (wParam == kPumpTimer) Pump();
            return 0;
        case kWorkEndedMessage:
            Pump();
            return 0;
        case WM_CLOSE:
            Guarded(&TMainForm::Close);
            return 0;
        case WM_DESTROY:
            if (quitOnClose_) PostQuitMessage(0);
            return 0;
        default:
            break;
    }
    return DefWindowProcW(window_, message, wParam, lParam);
}

// Labels on the window's colour; the result label in purple. The lists are read-only while
// work runs and then ask here too: they keep the colour of a list.
LRESULT TMainForm::OnLabelColour(HDC dc, HWND control) {
    if (control == TntMemo1 || control == TntMemo2) {
        SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
        SetBkColor(dc, GetSysColor(COLOR_WINDOW));
        return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_WINDOW));
    }
    if (control == SpinEdit1) {
        return DefWindowProcW(window_, WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc),
                              reinterpret_cast<LPARAM>(control));
    }
    SetTextColor(dc,
                 control == ErgebnisNachDatumsetzenLabel ? kPurple : GetSysColor(COLOR_WINDOWTEXT));
    SetBkColor(dc, GetSysColor(COLOR_BTNFACE));
    return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_BTNFACE));
}

}  // namespace solvane::win32
