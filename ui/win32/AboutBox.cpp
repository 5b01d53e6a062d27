/*
 * Builds the box's windows once, in the constructor, and later only shows and hides them.
 * ShowModal disables the owner and runs its own message loop, which lasts as long as shown_ is
 * set. WindowProc turns OK, Esc and the close box into Close, which clears that flag and wakes the
 * loop. The box's window finds its object through GWLP_USERDATA, so the object must stay at one
 * address while the window exists.
 */
#include "ui/win32/AboutBox.h"

#include <string>

#include "ui/shared/AboutLayout.h"
#include "ui/shared/WindowTexts.h"
#include "ui/win32/Fonts.h"
#include "ui/win32/Text.h"

namespace solvane::win32 {

namespace texts = ui::texts;
namespace layout = ui::layout;

namespace {

constexpr const wchar_t* kClassName = L"TAboutBox";
constexpr const wchar_t* kPanelClassName = L"TPanel";
// Without WS_VISIBLE the box starts hidden. The same two style values go to AdjustWindowRectEx and
// CreateWindowExW: if they differed, the client area would no longer have the laid-out size.
constexpr DWORD kStyle = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN;
constexpr DWORD kExStyle = WS_EX_DLGMODALFRAME | WS_EX_CONTROLPARENT;

void RegisterWindowClass(HINSTANCE instance, const wchar_t* name, WNDPROC procedure) {
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    // A class that is already registered is kept, so a second box in the same program can be built
    // without registering anything again.
    if (GetClassInfoExW(instance, name, &windowClass)) return;
    windowClass.lpfnWndProc = procedure;
    windowClass.hInstance = instance;
    windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    windowClass.hbrBackground = GetSysColorBrush(COLOR_BTNFACE);
    windowClass.lpszClassName = name;
    RegisterClassExW(&windowClass);
}

// The panel: the box's background inside a raised inner and lowered outer edge (the etched
// edge).
LRESULT CALLBACK PanelProc(HWND panel, UINT message, WPARAM wParam, LPARAM lParam) {
    // BeginPaint has the background filled with the class brush and marks the panel as painted, so
    // only the edge is left to draw. Without the BeginPaint and EndPaint pair Windows would send
    // WM_PAINT again and again.
    if (message == WM_PAINT) {
        PAINTSTRUCT paint;
        HDC dc = BeginPaint(panel, &paint);
        RECT edge;
        GetClientRect(panel, &edge);
        DrawEdge(dc, &edge, EDGE_ETCHED, BF_RECT);
        EndPaint(panel, &paint);
        return 0;
    }
    return DefWindowProcW(panel, message, wParam, lParam);
}

// Where each label of the table is kept, in the order of layout::AboutLabel.
constexpr std::array<HWND TAboutBox::*, layout::kAboutLabelCount> kLabelSlots{
    &TAboutBox::ProductName, &TAboutBox::Label3, &TAboutBox::Label4, &TAboutBox::Version,
    &TAboutBox::Copyright,   &TAboutBox::Label2, &TAboutBox::Label1};

}  // namespace

TAboutBox::TAboutBox(HINSTANCE instance) : instance_(instance) {
    RegisterWindowClass(instance, kClassName, &WindowProc);
    RegisterWindowClass(instance, kPanelClassName, &PanelProc);
    RECT outer{0, 0, px_(layout::kAboutClientSize.width), px_(layout::kAboutClientSize.height)};
    // Grows the client rectangle to the outer one. Left and top become negative on the way, which
    // is why the window's size is taken as right minus left and bottom minus top.
    AdjustWindowRectEx(&outer, kStyle, FALSE, kExStyle);
    window_ = CreateWindowExW(kExStyle, kClassName, Wide(texts::kAboutTitle).c_str(), kStyle, 0, 0,
                              outer.right - outer.left, outer.bottom - outer.top, nullptr, nullptr,
                              instance, nullptr);
    // Messages sent during CreateWindowExW come before this line; WindowProc finds a null pointer
    // for them and leaves them to DefWindowProcW.
    SetWindowLongPtrW(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    // Only the close box in the title bar.
    HMENU system = GetSystemMenu(window_, FALSE);
    for (UINT command : {UINT{SC_RESTORE}, UINT{SC_SIZE}, UINT{SC_MINIMIZE}, UINT{SC_MAXIMIZE}}) {
        // Deleting by command rather than by position means that one deletion doesn't shift the
        // target of the next.
        DeleteMenu(system, command, MF_BYCOMMAND);
    }

    // The fonts come before the labels, because MakeLabel measures each text with its font to size
    // the control.
    for (std::size_t f = 0; f < fonts_.size(); ++f) {
        const auto font = static_cast<layout::AboutFont>(f);
        fonts_[f] = MakeFont(Face::Dialog, px_(layout::kAboutFontPixels[f]), layout::IsBold(font));
    }
    const HFONT boxFont = fonts_[static_cast<std::size_t>(layout::AboutFont::Box)].get();
    SendMessageW(window_, WM_SETFONT, reinterpret_cast<WPARAM>(boxFont), FALSE);

    const ui::ScreenBox& panel = layout::kAboutPanel;
    Panel1 = CreateWindowExW(0, kPanelClassName, L"", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN,
                             px_(panel.left), px_(panel.top), px_(panel.width), px_(panel.height),
                             window_, nullptr, instance, nullptr);
    for (const layout::AboutLabelSpec& spec : layout::kAboutLabels) {
        // The label's number picks a pointer to member from kLabelSlots, and the handle lands in
        // that field. Panel1 must exist by now, since MakeLabel creates the label as its child.
        this->*kLabelSlots[static_cast<std::size_t>(spec.label)] = MakeLabel(spec);
    }

    const ui::ScreenBox& ok = layout::kAboutOkButton;
    // For a child window the menu argument carries the control's identifier. The button belongs to
    // the box and not to the panel, so its WM_COMMAND reaches WindowProc; PanelProc would pass it
    // to DefWindowProcW and the click would do nothing.
    OKButton = CreateWindowExW(0, L"BUTTON", Wide(texts::kOk).c_str(),
                               WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, px_(ok.left),
                               px_(ok.top), px_(ok.width), px_(ok.height), window_,
                               reinterpret_cast<HMENU>(static_cast<INT_PTR>(kAboutOkId)), instance,
                               nullptr);
    SendMessageW(OKButton, WM_SETFONT, reinterpret_cast<WPARAM>(boxFont), FALSE);
}

// The window goes first, with its controls, and the members in fonts_ are deleted after this body,
// so no control outlives its font. Windows destroys an owned window along with its owner, so the
// handle may already be gone here; hence the check.
TAboutBox::~TAboutBox() {
    if (IsWindow(window_)) DestroyWindow(window_);
}

// Each label sizes itself to its text, one line of its font high.
HWND TAboutBox::MakeLabel(const layout::AboutLabelSpec& spec) {
    const HFONT font = fonts_[static_cast<std::size_t>(spec.font)].get();
    const std::wstring text = Wide(layout::AboutText(spec));
    // TextWidth measures with DT_NOPREFIX and the control draws with SS_NOPREFIX, so an ampersand
    // counts as an ordinary character in both.
    const int width = TextWidth(font, text);
    HWND label = CreateWindowExW(0, L"STATIC", text.c_str(),
                                 WS_CHILD | WS_VISIBLE | SS_LEFTNOWORDWRAP | SS_NOPREFIX,
                                 layout::AboutLabelLeft(spec, width, px_), px_(spec.at.y), width,
                                 TextHeight(font), Panel1, nullptr, instance_, nullptr);
    // A new control draws in the system font until told otherwise, and the width above holds only
    // for this font.
    SendMessageW(label, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    return label;
}

void TAboutBox::ShowModal(HWND owner) {
    // Centres on the primary screen, the first time only: a box 400 wide on a screen of 1920 gets
    // its left edge at (1920 - 400) / 2 = 760.
    if (!placed_) {
        placed_ = true;
        RECT box;
        GetWindowRect(window_, &box);
        const int width = box.right - box.left, height = box.bottom - box.top;
        SetWindowPos(window_, nullptr, (GetSystemMetrics(SM_CXSCREEN) - width) / 2,
                     (GetSystemMetrics(SM_CYSCREEN) - height) / 2, 0, 0,
                     SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    // For a top-level window this sets the owner, not a parent. The box then stays above the
    // owner.
    SetWindowLongPtrW(window_, GWLP_HWNDPARENT, reinterpret_cast<LONG_PTR>(owner));
    if (owner != nullptr) EnableWindow(owner, FALSE);
    // Set before the box can take input, so that a Close from the first message on ends the loop
    // below.
    shown_ = true;
    ShowWindow(window_, SW_SHOW);
    SetFocus(OKButton);
    MSG message;
    while (shown_) {
        // The result is 0 for WM_QUIT. This loop has then taken the message out of the queue, and
        // the program's main loop would wait on if it weren't posted again.
        const BOOL got = GetMessageW(&message, nullptr, 0, 0);
        if (got <= 0) {
            PostQuitMessage(static_cast<int>(message.wParam));  // for the loop outside
            break;
        }
        // Handles Tab, and turns Enter and Esc into WM_COMMAND with IDOK and IDCANCEL. Messages
        // for other windows fall through to the dispatch below, so their timers and painting go on
        // while the box is open.
        if (IsDialogMessageW(window_, &message)) continue;
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    // After WM_QUIT the loop ends with the flag still set, and IsShown must not go on reporting
    // true.
    shown_ = false;
    // The owner takes input again before the box goes, so that it becomes the active window.
    if (owner != nullptr) EnableWindow(owner, TRUE);
    ShowWindow(window_, SW_HIDE);
    if (owner != nullptr) SetActiveWindow(owner);
}

// Only ends the loop; ShowModal itself enables the owner and hides the box. GetMessageW blocks
// while the queue is empty, so clearing the flag alone might go unnoticed until the next input.
void TAboutBox::Close() {
    shown_ = false;
    PostMessageW(window_, WM_NULL, 0, 0);  // lets the loop look at shown_ again
}

LRESULT CALLBACK TAboutBox::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* box = reinterpret_cast<TAboutBox*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (box != nullptr) {
        // No control has the identifier IDCANCEL; it comes from IsDialogMessageW when Esc is
        // pressed.
        if (message == WM_COMMAND && (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL)) {
            box->Close();
            return 0;
        }
        // DefWindowProcW would destroy the window on WM_CLOSE, and the next ShowModal would have
        // nothing to show.
        if (message == WM_CLOSE) {
            box->Close();
            return 0;
        }
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace solvane::win32
