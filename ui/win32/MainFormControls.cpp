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

// Where `control` lies in its parent's client area.
ui::ScreenBox PlaceOf(HWND control) {
    RECT place;
    GetWindowRect(control, &place);
    MapWindowPoints(nullptr, GetParent(control), reinterpret_cast<POINT*>(&place), 2);
    return {place.left, place.top, place.right - place.left, place.bottom - place.top};
}

// How each kind of control is made, in the order of layout::Kind: its window class, styles
// and extended styles. A label is one line, never wrapped, without access keys (folder names
// may hold '&'). A list is an editable field of many lines without word wrap, both scroll
// bars always there; Tab moves on to the next control. The day field is an edit field of
// one line that its spin box (SpinEdit) takes over. The progress bar starts hidden.
struct KindClass {
    const wchar_t* windowClass;
    DWORD style;
    DWORD exStyle;
};
constexpr std::array<KindClass, 5> kKindClasses{{
    {L"STATIC", WS_VISIBLE | SS_LEFTNOWORDWRAP | SS_NOPREFIX, 0},
    {L"BUTTON", WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 0},
    {L"EDIT",
     WS_VISIBLE | WS_TABSTOP | WS_HSCROLL | WS_VSCROLL | ES_MULTILINE | ES_AUTOHSCROLL |
         ES_AUTOVSCROLL | ES_WANTRETURN | ES_NOHIDESEL,
     WS_EX_CLIENTEDGE},
    {L"EDIT", WS_VISIBLE | WS_TABSTOP | ES_AUTOHSCROLL, WS_EX_CLIENTEDGE},
    {PROGRESS_CLASSW, PBS_SMOOTH, 0},
}};

// Where each menu is kept, in the order of the shared table.
constexpr std::array kMenuSlots{&TMainForm::Datei1, &TMainForm::Optionen1, &TMainForm::Hilfe1};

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
    {&TMainForm::Fortschritt, kProgressBarId},
    {&TMainForm::HinweisLabel, kLabelId},
}};

// A label sizes itself to its text, one line high.
void TMainForm::SetLabel(HWND label, std::u16string_view text) {
    const std::wstring wide = Wide(text);
    SetWindowTextW(label, wide.c_str());
    const auto font = reinterpret_cast<HFONT>(SendMessageW(label, WM_GETFONT, 0, 0));
    SetWindowPos(label, nullptr, 0, 0, TextWidth(font, wide), px_(kLabelHeight),
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    InvalidateRect(label, nullptr, TRUE);
}

HWND TMainForm::MakeControl(const layout::ControlSpec& spec) {
    const KindClass& kind = kKindClasses[static_cast<std::size_t>(spec.kind)];
    const int id = kSlots[static_cast<std::size_t>(spec.control)].id;
    const ui::ScreenBox box = px_.Box(spec.place.box);
    HWND made = CreateWindowExW(kind.exStyle, kind.windowClass, Wide(spec.text).c_str(),
                                WS_CHILD | kind.style, box.left, box.top, box.width, box.height,
                                window_, IdOf(id), instance_, nullptr);
    SendMessageW(made, WM_SETFONT, reinterpret_cast<WPARAM>(FontOf(spec.font)), FALSE);
    if (!spec.enabled) EnableWindow(made, FALSE);
    if (spec.kind == layout::Kind::Label) SetLabel(made, spec.text);
    if (spec.kind == layout::Kind::List) SendMessageW(made, EM_SETLIMITTEXT, 0, 0);  // no own limit
    if (spec.kind == layout::Kind::ProgressBar) {
        SendMessageW(made, PBM_SETRANGE32, 0, ui::kProgressSteps);
    }
    if (spec.kind == layout::Kind::DayField) {
        spin_ = std::make_unique<SpinEdit>(made, instance_, kSpinButtonId);
    }
    return made;
}

void TMainForm::CreateControls() {
    fonts_ = {MakeFont(Face::Unicode, px_(layout::kTextFontPixels)),
              MakeFont(Face::Unicode, px_(layout::kTextFontPixels), /*bold=*/true),
              MakeFont(Face::UnicodeList, px_(layout::kListFontPixels))};
    for (const layout::ControlSpec& spec : layout::kControls) {
        HWND made = MakeControl(spec);
        this->*kSlots[static_cast<std::size_t>(spec.control)].member = made;
        if (layout::Anchored(spec)) {
            anchored_.push_back({made, PlaceOf(made), spec.place.edges, spec.control});
        }
    }
    ShowWindow(HinweisLabel, SW_HIDE);  // until there is a hint

    // The tool tip of the spin box, on its field and on its buttons.
    toolTip_ = CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_ALWAYSTIP,
                               CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, window_,
                               nullptr, instance_, nullptr);
    std::wstring tip = Wide(layout::SpecOf(layout::Control::SpinEdit1).toolTip);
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
        if (layout::kMenus[m].options) {
            for (const layout::OptionItem& item : layout::kOptionItems) {
                AppendMenuW(menu, MF_STRING | MF_UNCHECKED,
                            static_cast<UINT_PTR>(OptionId(item.option)), Wide(item.text).c_str());
            }
        }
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
    HWND after = HWND_TOP;
    for (HWND control : chain) {
        SetWindowPos(control, after, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        after = control;
    }
}

void TMainForm::ApplyAnchors(SIZE client) {
    const layout::Size grow{static_cast<int>(client.cx) - px_(kDesignClientSize.cx),
                            static_cast<int>(client.cy) - px_(kDesignClientSize.cy)};
    const layout::HeightGivenUp given = layout::GiveUpHeight(-grow.height, px_);
    for (const Anchored& a : anchored_) {
        const ui::ScreenBox r = layout::AnchorControl(a.role, a.design, a.edges, grow, given);
        // A label keeps the width of its text.
        const bool label = layout::SpecOf(a.role).kind == layout::Kind::Label;
        SetWindowPos(a.control, nullptr, r.left, r.top, label ? PlaceOf(a.control).width : r.width,
                     r.height, SWP_NOZORDER | SWP_NOACTIVATE);
    }
}

// The two labels between the lists follow the file list, whose height changes with the
// window's.
void TMainForm::PlaceStatusLabels() {
    const ui::ScreenBox files = PlaceOf(TntMemo1);
    const layout::StatusLabelTops tops = layout::StatusLabelsBelow(files.top + files.height, px_);
    SetWindowPos(AnzahlEmlDateienLabel, nullptr, px_(layout::kAnzahlEmlDateienLabel.x), tops.total,
                 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    SetWindowPos(ErgebnisNachDatumsetzenLabel, nullptr,
                 px_(layout::kErgebnisNachDatumsetzenLabel.x), tops.result, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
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
}

}  // namespace solvane::win32
