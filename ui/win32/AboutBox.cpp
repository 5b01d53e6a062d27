#include "ui/win32/AboutBox.h"

#include <string>

#include "solvane/Version.h"
#include "ui/shared/WindowTexts.h"
#include "ui/win32/Fonts.h"
#include "ui/win32/Text.h"

namespace solvane::win32 {

namespace texts = ui::texts;

namespace {

constexpr const wchar_t* kClassName = L"TAboutBox";
constexpr const wchar_t* kPanelClassName = L"TPanel";
constexpr DWORD kStyle = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN;
constexpr DWORD kExStyle = WS_EX_DLGMODALFRAME | WS_EX_CONTROLPARENT;

void RegisterWindowClass(HINSTANCE instance, const wchar_t* name, WNDPROC procedure) {
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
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

}  // namespace

TAboutBox::TAboutBox(HINSTANCE instance) : instance_(instance) {
    RegisterWindowClass(instance, kClassName, &WindowProc);
    RegisterWindowClass(instance, kPanelClassName, &PanelProc);
    RECT outer{0, 0, px_(kAboutClientSize.cx), px_(kAboutClientSize.cy)};
    AdjustWindowRectEx(&outer, kStyle, FALSE, kExStyle);
    window_ = CreateWindowExW(kExStyle, kClassName, Wide(texts::kAboutTitle).c_str(), kStyle, 0, 0,
                              outer.right - outer.left, outer.bottom - outer.top, nullptr, nullptr,
                              instance, nullptr);
    SetWindowLongPtrW(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    // Only the close box in the title bar.
    HMENU system = GetSystemMenu(window_, FALSE);
    for (UINT command : {UINT{SC_RESTORE}, UINT{SC_SIZE}, UINT{SC_MINIMIZE}, UINT{SC_MAXIMIZE}}) {
        DeleteMenu(system, command, MF_BYCOMMAND);
    }

    boxFont_ = MakeFont(Face::Dialog, px_(11));
    productFont_ = MakeFont(Face::Dialog, px_(16), /*bold=*/true);
    titleFont_ = MakeFont(Face::Dialog, px_(13), /*bold=*/true);
    SendMessageW(window_, WM_SETFONT, reinterpret_cast<WPARAM>(boxFont_), FALSE);

    // The labels lie inside the panel.
    Panel1 =
        CreateWindowExW(0, kPanelClassName, L"", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, px_(8),
                        px_(8), px_(321), px_(193), window_, nullptr, instance, nullptr);
    const std::string version = kVersion;
    ProductName =
        MakeLabel(Wide(texts::kAboutProduct) + std::wstring(version.begin(), version.end()),
                  productFont_, px_(34), px_(17));
    Label3 = MakeLabel(Wide(texts::kAboutLabel3), titleFont_, px_(35), px_(50));
    Label4 = MakeLabel(Wide(texts::kAboutLabel4), titleFont_, px_(39), px_(75));
    Version = MakeLabel(Wide(texts::kAboutVersion), titleFont_, px_(127), px_(106));
    // The three lower lines stand centred on the middles of the widths they were drawn with,
    // whatever the widths of their texts.
    const struct {
        HWND* label;
        std::u16string_view text;
        int left, top, width;
    } centred[] = {{&Copyright, texts::kAboutCopyright, 52, 139, 218},
                   {&Label2, texts::kAboutMail, 97, 156, 134},
                   {&Label1, texts::kAboutInternet, 103, 171, 118}};
    for (const auto& c : centred) {
        const std::wstring text = Wide(c.text);
        const int width = TextWidth(boxFont_, text);
        *c.label = MakeLabel(text, boxFont_, px_(c.left) + (px_(c.width) - width) / 2, px_(c.top));
    }

    OKButton = CreateWindowExW(
        0, L"BUTTON", Wide(texts::kOk).c_str(),
        WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, px_(131), px_(206), px_(75), px_(25),
        window_, reinterpret_cast<HMENU>(static_cast<INT_PTR>(kAboutOkId)), instance, nullptr);
    SendMessageW(OKButton, WM_SETFONT, reinterpret_cast<WPARAM>(boxFont_), FALSE);
}

TAboutBox::~TAboutBox() {
    if (IsWindow(window_)) DestroyWindow(window_);
    for (HFONT font : {boxFont_, productFont_, titleFont_}) DeleteObject(font);
}

// Each label sizes itself to its text.
HWND TAboutBox::MakeLabel(std::wstring_view text, HFONT font, int left, int top) {
    HWND label =
        CreateWindowExW(0, L"STATIC", std::wstring(text).c_str(),
                        WS_CHILD | WS_VISIBLE | SS_LEFTNOWORDWRAP | SS_NOPREFIX, left, top,
                        TextWidth(font, text), px_(20), Panel1, nullptr, instance_, nullptr);
    SendMessageW(label, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    TEXTMETRICW metrics{};
    HDC screen = GetDC(nullptr);
    HGDIOBJ old = SelectObject(screen, font);
    GetTextMetricsW(screen, &metrics);
    SelectObject(screen, old);
    ReleaseDC(nullptr, screen);
    SetWindowPos(label, nullptr, 0, 0, TextWidth(font, text), metrics.tmHeight,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    return label;
}

void TAboutBox::ShowModal(HWND owner) {
    if (!placed_) {
        placed_ = true;
        RECT box;
        GetWindowRect(window_, &box);
        const int width = box.right - box.left, height = box.bottom - box.top;
        SetWindowPos(window_, nullptr, (GetSystemMetrics(SM_CXSCREEN) - width) / 2,
                     (GetSystemMetrics(SM_CYSCREEN) - height) / 2, 0, 0,
                     SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    SetWindowLongPtrW(window_, GWLP_HWNDPARENT, reinterpret_cast<LONG_PTR>(owner));
    if (owner != nullptr) EnableWindow(owner, FALSE);
    shown_ = true;
    ShowWindow(window_, SW_SHOW);
    SetFocus(OKButton);
    MSG message;
    while (shown_) {
        const BOOL got = GetMessageW(&message, nullptr, 0, 0);
        if (got <= 0) {
            PostQuitMessage(static_cast<int>(message.wParam));  // for the loop outside
            break;
        }
        if (IsDialogMessageW(window_, &message)) continue;
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    shown_ = false;
    // The owner takes input again before the box goes, so that it becomes the active window.
    if (owner != nullptr) EnableWindow(owner, TRUE);
    ShowWindow(window_, SW_HIDE);
    if (owner != nullptr) SetActiveWindow(owner);
}

void TAboutBox::Close() {
    shown_ = false;
    PostMessageW(window_, WM_NULL, 0, 0);  // lets the loop look at shown_ again
}

LRESULT CALLBACK TAboutBox::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* box = reinterpret_cast<TAboutBox*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (box != nullptr) {
        if (message == WM_COMMAND && (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL)) {
            box->Close();
            return 0;
        }
        if (message == WM_CLOSE) {
            box->Close();
            return 0;
        }
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace solvane::win32
