#include "ui/win32/MainForm.h"

#include <commctrl.h>

#include <algorithm>
#include <optional>

#include "ui/shared/WindowCommands.h"
#include "ui/shared/WindowPlace.h"
#include "ui/shared/WindowTexts.h"
#include "ui/win32/Fonts.h"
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

TMainForm::TMainForm(ui::Dialogs& dialogs, HINSTANCE instance, bool quitOnClose)
    : instance_(instance), quitOnClose_(quitOnClose), controller_(*this, dialogs) {
    const INITCOMMONCONTROLSEX controls{sizeof(INITCOMMONCONTROLSEX),
                                        ICC_UPDOWN_CLASS | ICC_PROGRESS_CLASS | ICC_BAR_CLASSES};
    InitCommonControlsEx(&controls);
    RegisterWindowClass(instance);
    // Where it was laid out, as far as the monitor's free area allows.
    const ui::ScreenBox placed = ui::FitOnScreen(OpeningPlace(), FreeArea());
    window_ = CreateWindowExW(WS_EX_CONTROLPARENT, kClassName, Wide(texts::kWindowTitle).c_str(),
                              WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, placed.left, placed.top,
                              placed.width, placed.height, nullptr, nullptr, instance, nullptr);
    SetWindowLongPtrW(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    SetWindowLongPtrW(window_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&WindowProc));
    CreateControls();
    SetTabOrder();
    CreateMenus();  // the menu bar takes its height from the client area: the anchors follow
    FormResize();
    controller_.FormCreate();
}

TMainForm::~TMainForm() {
    if (IsWindow(window_)) {
        quitOnClose_ = false;
        DestroyWindow(window_);
    }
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
        ui::RunCommand(controller_, ui::layout::Command::Hilfedatei1);
        return true;
    }
    if (message.message == WM_KEYDOWN && message.wParam == VK_ESCAPE) {
        // Esc stops running work. It never reaches a list, whose edit field would close the
        // window on it.
        controller_.RequestStop();
        return true;
    }
    return IsDialogMessageW(window_, &message) != FALSE;
}

LRESULT CALLBACK TMainForm::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* form = reinterpret_cast<TMainForm*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (form == nullptr) return DefWindowProcW(window, message, wParam, lParam);
    return form->Handle(message, wParam, lParam);
}

// The window's outer place as it was laid out.
ui::ScreenBox TMainForm::OpeningPlace() const {
    return {px_(kOpeningPosition.x), px_(kOpeningPosition.y), px_(kOpeningOuterSize.cx),
            px_(kOpeningOuterSize.cy)};
}

// The free area (less the task bar) of the monitor the window is on, or would be on.
ui::ScreenBox TMainForm::FreeArea() const {
    const ui::ScreenBox opening = OpeningPlace();
    const RECT designed{opening.left, opening.top, opening.left + opening.width,
                        opening.top + opening.height};
    const HMONITOR monitor = IsWindowVisible(window_)
                                 ? MonitorFromWindow(window_, MONITOR_DEFAULTTONEAREST)
                                 : MonitorFromRect(&designed, MONITOR_DEFAULTTOPRIMARY);
    MONITORINFO info{};
    info.cbSize = sizeof info;
    if (!GetMonitorInfoW(monitor, &info)) return opening;
    const RECT& work = info.rcWork;
    return {work.left, work.top, work.right - work.left, work.bottom - work.top};
}

std::wstring TMainForm::SelectedFolder() const {
    return Wide(controller_.SelectedFolder());
}

// What the identifier of a WM_COMMAND names: a menu command, an option, or a control of the
// table (of which only the buttons run anything).
std::optional<ui::WindowCommand> TMainForm::CommandOf(int id) {
    const int commands = static_cast<int>(ui::layout::kCommandCount);
    const int options = static_cast<int>(ui::kOptionCount);
    if (id >= kRueckgaengig1Id && id < kRueckgaengig1Id + commands) {
        return static_cast<ui::layout::Command>(id - kRueckgaengig1Id);
    }
    if (id >= kFirstOptionId && id < kFirstOptionId + options) {
        return static_cast<ui::Option>(id - kFirstOptionId);
    }
    for (std::size_t i = 0; i < kSlots.size(); ++i) {
        if (kSlots[i].id == id && id != kLabelId) return static_cast<ui::layout::Control>(i);
    }
    return std::nullopt;
}

void TMainForm::OnCommand(int id, int notification) {
    if (notification != BN_CLICKED && notification != 0) return;  // 0: a menu command
    if (const std::optional<ui::WindowCommand> command = CommandOf(id)) {
        ui::RunCommand(controller_, *command);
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
            if (wParam == kPumpTimer) controller_.Pump();
            return 0;
        case kWorkEndedMessage:
            controller_.Pump();
            return 0;
        case WM_CLOSE:
            // While work runs, the work stops first; the window closes once it has ended.
            if (controller_.MayClose()) DestroyWindow(window_);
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
