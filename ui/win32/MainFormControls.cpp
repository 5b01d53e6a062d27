// Building the main window's controls and menu, and keeping them in place when the window
// changes size.
#include <windows.h>
// The headers of the common controls and the shell build on windows.h.
#include <commctrl.h>

#include <algorithm>
#include <array>
#include <utility>
#include <vector>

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

}  // namespace

HWND TMainForm::MakeLabel(int left, int top, std::u16string_view text, HFONT font) {
    // One line, never wrapped; folder names may hold '&': no access keys.
    HWND label = CreateWindowExW(
        0, L"STATIC", L"", WS_CHILD | WS_VISIBLE | SS_LEFTNOWORDWRAP | SS_NOPREFIX, px_(left),
        px_(top), 8, px_(kLabelHeight), window_, IdOf(kLabelId), instance_, nullptr);
    SendMessageW(label, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    SetLabel(label, text);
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

HWND TMainForm::MakeButton(int id, RECT rect, std::u16string_view text) {
    HWND button = CreateWindowExW(0, L"BUTTON", Wide(text).c_str(),
                                  WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, rect.left,
                                  rect.top, rect.right - rect.left, rect.bottom - rect.top, window_,
                                  IdOf(id), instance_, nullptr);
    SendMessageW(button, WM_SETFONT, reinterpret_cast<WPARAM>(fontB_), FALSE);
    return button;
}

// Editable, no word wrap, both scroll bars always there; Tab moves on to the next control.
HWND TMainForm::MakeMemo(int id, RECT rect) {
    HWND memo = CreateWindowExW(WS_EX_CLIENTEDGE, L"EDIT", L"",
                                WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_HSCROLL | WS_VSCROLL |
                                    ES_MULTILINE | ES_AUTOHSCROLL | ES_AUTOVSCROLL | ES_WANTRETURN |
                                    ES_NOHIDESEL,
                                rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top,
                                window_, IdOf(id), instance_, nullptr);
    SendMessageW(memo, WM_SETFONT, reinterpret_cast<WPARAM>(fontM_), FALSE);
    SendMessageW(memo, EM_SETLIMITTEXT, 0, 0);  // no limit but the system's
    return memo;
}

void TMainForm::CreateControls() {
    fontL_ = MakeFont(Face::Unicode, px_(layout::kTextFontPixels));
    fontB_ = MakeFont(Face::Unicode, px_(layout::kTextFontPixels), /*bold=*/true);
    fontM_ = MakeFont(Face::UnicodeList, px_(layout::kListFontPixels));

    const auto scaled = [this](const layout::Place& place) {
        return px_.Rect(place.box.left, place.box.top, place.box.width, place.box.height);
    };
    const auto label = [this](layout::Point at, std::u16string_view text) {
        return MakeLabel(at.x, at.y, text, fontL_);
    };
    Label3 = label(layout::kLabel3, texts::kLabel3);
    Label1 = label(layout::kLabel1, texts::kLabel1);
    Label5 = label(layout::kLabel5, texts::kLabel5);
    spin_ = std::make_unique<SpinEdit>(window_, instance_, kSpinEdit1Id, kSpinButtonId,
                                       scaled(layout::kSpinEdit1), fontM_);
    SpinEdit1 = spin_->Edit();
    Label4 = label(layout::kLabel4, texts::kLabel4);
    AusgewaehlterOrdnerLabel = label(layout::kAusgewaehlterOrdnerLabel, texts::kNoValue);
    TntMemo1 = MakeMemo(kTntMemo1Id, scaled(layout::kTntMemo1));
    AnzahlEmlDateienLabel = label(layout::kAnzahlEmlDateienLabel, texts::kNoValue);
    ErgebnisNachDatumsetzenLabel = label(layout::kErgebnisNachDatumsetzenLabel, texts::kNoValue);
    TntMemo2 = MakeMemo(kTntMemo2Id, scaled(layout::kTntMemo2));
    UeberpruefenButton = MakeButton(kUeberpruefenButtonId, scaled(layout::kUeberpruefenButton),
                                    texts::kUeberpruefenButton);
    DateiDatumAendernButton =
        MakeButton(kDateiDatumAendernButtonId, scaled(layout::kDateiDatumAendernButton),
                   texts::kDateiDatumAendernButton);
    OrdnerWaehlenButton = MakeButton(kOrdnerWaehlenButtonId, scaled(layout::kOrdnerWaehlenButton),
                                     texts::kOrdnerWaehlenButton);
    AbbrechenButton =
        MakeButton(kAbbrechenButtonId, scaled(layout::kAbbrechenButton), texts::kAbbrechenButton);
    EnableWindow(UeberpruefenButton, FALSE);
    EnableWindow(DateiDatumAendernButton, FALSE);

    // What a screen reader calls the lists and the progress bar (see SetTabOrder).
    const auto name = [this](std::u16string_view text) {
        return CreateWindowExW(0, L"STATIC", Wide(text).c_str(),
                               WS_CHILD | WS_VISIBLE | SS_NOPREFIX, 0, 0, 0, 0, window_,
                               IdOf(kLabelId), instance_, nullptr);
    };
    fileListName_ = name(texts::kFileListName);
    resultListName_ = name(texts::kResultListName);
    progressName_ = name(texts::kProgressName);

    // A slim bar in the gap between the result label and the result list, shown only while
    // a pass runs.
    Fortschritt = CreateWindowExW(0, PROGRESS_CLASSW, nullptr, WS_CHILD | PBS_SMOOTH, 0, 0, 0, 0,
                                  window_, IdOf(kProgressBarId), instance_, nullptr);
    SendMessageW(Fortschritt, PBM_SETRANGE32, 0, 1000);

    // The tool tip of the spin box, on its field and on its buttons.
    toolTip_ = CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_ALWAYSTIP,
                               CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, window_,
                               nullptr, instance_, nullptr);
    std::wstring tip = Wide(texts::kSpinEditTip);
    for (HWND part : {spin_->Edit(), spin_->Buttons()}) {
        TOOLINFOW tool{};
        tool.cbSize = sizeof tool;
        tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
        tool.hwnd = window_;
        tool.uId = reinterpret_cast<UINT_PTR>(part);
        tool.lpszText = tip.data();
        SendMessageW(toolTip_, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
    }

    auto design = [](HWND control) {
        RECT rect;
        GetWindowRect(control, &rect);
        MapWindowPoints(nullptr, GetParent(control), reinterpret_cast<POINT*>(&rect), 2);
        return rect;
    };
    anchored_ = {
        {TntMemo1, design(TntMemo1), layout::kTntMemo1.edges},
        {TntMemo2, design(TntMemo2), layout::kTntMemo2.edges},
        {UeberpruefenButton, design(UeberpruefenButton), layout::kUeberpruefenButton.edges},
        {DateiDatumAendernButton, design(DateiDatumAendernButton),
         layout::kDateiDatumAendernButton.edges},
        {OrdnerWaehlenButton, design(OrdnerWaehlenButton), layout::kOrdnerWaehlenButton.edges},
        {AbbrechenButton, design(AbbrechenButton), layout::kAbbrechenButton.edges},
    };
}

void TMainForm::CreateMenus() {
    auto item = [](HMENU menu, int id, std::u16string_view text) {
        AppendMenuW(menu, MF_STRING, static_cast<UINT_PTR>(id), Wide(text).c_str());
    };
    MainMenu1 = CreateMenu();
    Datei1 = CreatePopupMenu();
    item(Datei1, kRueckgaengig1Id, texts::kMenuRueckgaengig);
    item(Datei1, kBerichtSpeichern1Id, texts::kMenuBericht);
    AppendMenuW(Datei1, MF_SEPARATOR, 0, nullptr);
    item(Datei1, kBeenden1Id, texts::kMenuBeenden);
    Hilfe1 = CreatePopupMenu();
    item(Hilfe1, kHilfedatei1Id, texts::kMenuHilfethemen);
    item(Hilfe1, kInfoId, texts::kMenuInfo);
    item(Hilfe1, kWebsitevonVelmora1Id, texts::kMenuWebsite);
    AppendMenuW(MainMenu1, MF_POPUP, reinterpret_cast<UINT_PTR>(Datei1),
                Wide(texts::kMenuDatei).c_str());
    AppendMenuW(MainMenu1, MF_POPUP, reinterpret_cast<UINT_PTR>(Hilfe1),
                Wide(texts::kMenuHilfe).c_str());
    SetMenu(window_, MainMenu1);
}

// Tab goes through the controls in the order of the window's children. A screen reader names
// a control that has no text of its own by the label right before it in that order: the day
// field by the sentence beside it, the lists and the progress bar by labels that take no room.
void TMainForm::SetTabOrder() {
    // In the order of layout::Control.
    const std::array<HWND, 7> controls{OrdnerWaehlenButton,
                                       DateiDatumAendernButton,
                                       UeberpruefenButton,
                                       TntMemo1,
                                       AbbrechenButton,
                                       TntMemo2,
                                       SpinEdit1};
    const std::array<std::pair<HWND, HWND>, 4> names{{{TntMemo1, fileListName_},
                                                      {TntMemo2, resultListName_},
                                                      {SpinEdit1, Label4},
                                                      {Fortschritt, progressName_}}};
    std::vector<HWND> chain;
    auto add = [&](HWND control) {
        for (const auto& [named, name] : names) {
            if (named == control) chain.push_back(name);
        }
        chain.push_back(control);
    };
    for (const layout::Control control : layout::kTabOrder) {
        add(controls[static_cast<std::size_t>(control)]);
    }
    add(Fortschritt);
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
