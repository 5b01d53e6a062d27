// Building the main window's controls and menu, and keeping them in place when the window
// changes size.
#include <windows.h>
// The headers of the common controls and the shell build on windows.h.
#include <commctrl.h>

#include <algorithm>
#include <array>
#include <vector>

#include "ui/shared/MainControls.h"
#include "ui/shared/MainLayout.h"
#include "ui/shared/WindowTexts.h"
#include "ui/win32/Fonts.h"
#include "ui/win32/MainForm.h"
#include "ui/win32/SpinEdit.h"
#include "ui/win32/Text.h"

namespace solvane::win32 {

namespace texts = ui::texts;
namespace layout = ui::layout;

namespace {

HMENU IdOf(int id) {
    return reinterpret_cast<HMENU>(static_cast<INT_PTR>(id));
}

RECT Anchor(const RECT& design, unsigned edges, SIZE grow) {
    const ui::ScreenBox placed =
        layout::Anchor({static_cast<int>(design.left), static_cast<int>(design.top),
                        static_cast<int>(design.right - design.left),
                        static_cast<int>(design.bottom - design.top)},
                       edges, {static_cast<int>(grow.cx), static_cast<int>(grow.cy)});
    return {placed.left, placed.top, placed.left + placed.width, placed.top + placed.height};
}

// Where each menu is kept, in the order of the shared table.
constexpr std::array kMenuSlots{&TMainForm::Datei1, &TMainForm::Hilfe1};

}  // namespace

// Where each control of the table is kept, and the identifier its messages carry; in the
// order of layout::Control.
const std::array<TMainForm::Slot, layout::kControlCount> TMainForm::kSlots{{
    {&TMainForm::Label3, kLabelId},
    {&TMainForm::Label1, kLabelId},
    {&TMainForm::Label5, kLabelId},
    {&TMainForm::SpinEdit1, kSpinEdit1Id},
    {&TMainForm::Label4, kLabelId},
    {&TMainForm::AusgewaehlterOrdnerLabel, kLabelId},
    {&TMainForm::TntMemo1, kTntMemo1Id},
    {&TMainForm::AnzahlEmlDateienLabel, kLabelId},
    {&TMainForm::ErgebnisNachDatumsetzenLabel, kLabelId},
    {&TMainForm::TntMemo2, kTntMemo2Id},
    {&TMainForm::UeberpruefenButton, kUeberpruefenButtonId},
    {&TMainForm::DateiDatumAendernButton, kDateiDatumAendernButtonId},
    {&TMainForm::OrdnerWaehlenButton, kOrdnerWaehlenButtonId},
    {&TMainForm::AbbrechenButton, kAbbrechenButtonId},
}};

HWND TMainForm::MakeLabel(const layout::ControlSpec& spec, RECT rect) {
    // One line, never wrapped; folder names may hold '&': no access keys.
    HWND label = CreateWindowExW(
        0, L"STATIC", L"", WS_CHILD | WS_VISIBLE | SS_LEFTNOWORDWRAP | SS_NOPREFIX, rect.left,
        rect.top, 8, px_(kLabelHeight), window_, IdOf(kLabelId), instance_, nullptr);
    SendMessageW(label, WM_SETFONT, reinterpret_cast<WPARAM>(FontOf(spec.font)), FALSE);
    SetLabel(label, spec.text);
    return label;
}

// A label sizes itself to its text, one line high.
void TMainForm::SetLabel(HWND label, std::u16string_view text) {
    const std::wstring wide = Wide(text);
    SetWindowTextW(label, wide.c_str());
    const auto font = reinterpret_cast<HFONT>(SendMessageW(label, WM_GETFONT, 0, 0));
    SetWindowPos(label, nullptr, 0, 0, TextWidth(font, wide), px_(kLabelHeight),
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    InvalidateRect(label, nullptr, TRUE);
}

HWND TMainForm::MakeButton(const layout::ControlSpec& spec, int id, RECT rect) {
    return CreateWindowExW(0, L"BUTTON", Wide(spec.text).c_str(),
                           WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, rect.left, rect.top,
                           rect.right - rect.left, rect.bottom - rect.top, window_, IdOf(id),
                           instance_, nullptr);
}

// Editable, no word wrap, both scroll bars always there; Tab moves on to the next control.
HWND TMainForm::MakeMemo(int id, RECT rect) {
    HWND memo = CreateWindowExW(WS_EX_CLIENTEDGE, L"EDIT", L"",
                                WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_HSCROLL | WS_VSCROLL |
                                    ES_MULTILINE | ES_AUTOHSCROLL | ES_AUTOVSCROLL | ES_WANTRETURN |
                                    ES_NOHIDESEL,
                                rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top,
                                window_, IdOf(id), instance_, nullptr);
    SendMessageW(memo, EM_SETLIMITTEXT, 0, 0);  // no limit but the system's
    return memo;
}

HWND TMainForm::MakeControl(const layout::ControlSpec& spec) {
    const int id = kSlots[static_cast<std::size_t>(spec.control)].id;
    const ui::ScreenBox& box = spec.place.box;
    const RECT rect = px_.Rect(box.left, box.top, box.width, box.height);
    HWND made = nullptr;
    switch (spec.kind) {
        case layout::Kind::Label:
            return MakeLabel(spec, rect);
        case layout::Kind::Button:
            made = MakeButton(spec, id, rect);
            break;
        case layout::Kind::List:
            made = MakeMemo(id, rect);
            break;
        case layout::Kind::DayField:
            spin_ = std::make_unique<SpinEdit>(window_, instance_, id, kSpinButtonId, rect,
                                               FontOf(spec.font));
            return spin_->Edit();
    }
    SendMessageW(made, WM_SETFONT, reinterpret_cast<WPARAM>(FontOf(spec.font)), FALSE);
    if (!spec.enabled) EnableWindow(made, FALSE);
    return made;
}

void TMainForm::CreateControls() {
    fonts_ = {MakeFont(Face::Unicode, px_(layout::kTextFontPixels)),
              MakeFont(Face::Unicode, px_(layout::kTextFontPixels), /*bold=*/true),
              MakeFont(Face::UnicodeList, px_(layout::kListFontPixels))};
    for (const layout::ControlSpec& spec : layout::kControls) {
        HWND made = MakeControl(spec);
        this->*kSlots[static_cast<std::size_t>(spec.control)].member = made;
        if (!layout::Anchored(spec)) continue;
        RECT design;
        GetWindowRect(made, &design);
        MapWindowPoints(nullptr, window_, reinterpret_cast<POINT*>(&design), 2);
        anchored_.push_back({made, design, spec.place.edges});
    }

    // A slim bar in the gap between the result label and the result list, shown only while
    // a pass runs.
    Fortschritt = CreateWindowExW(0, PROGRESS_CLASSW, nullptr, WS_CHILD | PBS_SMOOTH, 0, 0, 0, 0,
                                  window_, IdOf(kProgressBarId), instance_, nullptr);
    SendMessageW(Fortschritt, PBM_SETRANGE32, 0, 1000);

    // The tool tip of the spin box, on its field and on its buttons.
    toolTip_ = CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_ALWAYSTIP,
                               CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, window_,
                               nullptr, instance_, nullptr);
    std::wstring tip = Wide(layout::SpecOf(layout::Control::SpinEdit1).text);
    for (HWND part : {spin_->Edit(), spin_->Buttons()}) {
        TOOLINFOW tool{};
        tool.cbSize = sizeof tool;
        tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
        tool.hwnd = window_;
        tool.uId = reinterpret_cast<UINT_PTR>(part);
        tool.lpszText = tip.data();
        SendMessageW(toolTip_, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
    }
}

void TMainForm::CreateMenus() {
    MainMenu1 = CreateMenu();
    for (std::size_t m = 0; m < layout::kMenus.size(); ++m) {
        HMENU menu = CreatePopupMenu();
        this->*kMenuSlots[m] = menu;
        for (const layout::MenuItem& item : layout::kMenus[m].items) {
            if (item.separatorBefore) AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
            AppendMenuW(menu, MF_STRING, static_cast<UINT_PTR>(CommandId(item.command)),
                        Wide(item.text).c_str());
        }
        AppendMenuW(MainMenu1, MF_POPUP, reinterpret_cast<UINT_PTR>(menu),
                    Wide(layout::kMenus[m].text).c_str());
    }
    SetMenu(window_, MainMenu1);
}

// Tab goes through the controls in the order of the window's children. A screen reader names
// a control that has no text of its own by the label right before it in that order: the day
// field by the sentence beside it, the lists and the progress bar by labels that take no room.
void TMainForm::SetTabOrder() {
    const auto name = [this](std::u16string_view text) {
        return CreateWindowExW(0, L"STATIC", Wide(text).c_str(),
                               WS_CHILD | WS_VISIBLE | SS_NOPREFIX, 0, 0, 0, 0, window_,
                               IdOf(kLabelId), instance_, nullptr);
    };
    std::vector<HWND> chain;
    for (const layout::Control control : layout::kTabOrder) {
        const layout::ControlSpec& spec = layout::SpecOf(control);
        if (!spec.readerName.empty()) chain.push_back(name(spec.readerName));
        if (spec.kind == layout::Kind::DayField) chain.push_back(HandleOf(layout::kDayFieldLabel));
        chain.push_back(HandleOf(control));
    }
    chain.push_back(name(texts::kProgressName));
    chain.push_back(Fortschritt);
    SetWindowPos(chain[0], HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    for (std::size_t i = 1; i < chain.size(); ++i) {
        SetWindowPos(chain[i], chain[i - 1], 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    }
}

void TMainForm::ApplyAnchors(SIZE client) {
    const SIZE grow{client.cx - px_(kDesignClientSize.cx), client.cy - px_(kDesignClientSize.cy)};
    for (const Anchored& a : anchored_) {
        const RECT r = Anchor(a.design, a.edges, grow);
        SetWindowPos(a.control, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top,
                     SWP_NOZORDER | SWP_NOACTIVATE);
    }
}

// The two labels between the lists follow the file list, whose height changes with the
// window's.
void TMainForm::PlaceStatusLabels() {
    RECT memo;
    GetWindowRect(TntMemo1, &memo);
    MapWindowPoints(nullptr, window_, reinterpret_cast<POINT*>(&memo), 2);
    const int totalTop = memo.bottom + px_(layout::kTotalLabelGap);
    SetWindowPos(AnzahlEmlDateienLabel, nullptr, px_(layout::kAnzahlEmlDateienLabel.x), totalTop, 0,
                 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    SetWindowPos(ErgebnisNachDatumsetzenLabel, nullptr,
                 px_(layout::kErgebnisNachDatumsetzenLabel.x),
                 totalTop + px_(kLabelHeight + layout::kResultLabelGap), 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void TMainForm::PlaceProgressBar() {
    RECT memo;
    GetWindowRect(TntMemo2, &memo);
    MapWindowPoints(nullptr, window_, reinterpret_cast<POINT*>(&memo), 2);
    SetWindowPos(Fortschritt, nullptr, memo.left, memo.top - px_(6), memo.right - memo.left, px_(5),
                 SWP_NOZORDER | SWP_NOACTIVATE);
}

// A size from outside (a program, or a system without a minimum) springs back to the
// minimum; the sizing frame itself stops there (WM_GETMINMAXINFO).
void TMainForm::FormResize() {
    RECT outer;
    GetWindowRect(window_, &outer);
    const LONG width = std::max(outer.right - outer.left, LONG{px_(kMinimumOuterSize.cx)});
    const LONG height = std::max(outer.bottom - outer.top, LONG{px_(kMinimumOuterSize.cy)});
    if (!IsIconic(window_) && !IsZoomed(window_) &&
        (width != outer.right - outer.left || height != outer.bottom - outer.top)) {
        SetWindowPos(window_, nullptr, 0, 0, width, height,
                     SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        return;  // the new size comes back here
    }
    RECT client;
    GetClientRect(window_, &client);
    ApplyAnchors({client.right, client.bottom});
    PlaceStatusLabels();
    PlaceProgressBar();
}

}  // namespace solvane::win32
