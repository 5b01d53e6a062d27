// The main window's layout, read by both windows: the controls' places and sizes in pixels
// at 96 dpi, the edges each keeps its distance to when the window changes size, the
// window's opening place and sizes, the font sizes and the tab order.
#pragma once

#include <algorithm>
#include <array>

#include "ui/shared/WindowPlace.h"

namespace solvane::ui::layout {

struct Point {
    int x = 0;
    int y = 0;
};

struct Size {
    int width = 0;
    int height = 0;
};

// The client area's edges a control keeps its distance to.
enum Edge : unsigned { kLeft = 1, kTop = 2, kRight = 4, kBottom = 8 };

struct Place {
    ScreenBox box;
    unsigned edges = kLeft | kTop;
};

// The controls were laid out in a client area of this size, which a window of the opening
// outer size has under classic Windows metrics (4-pixel sizing frame, 19-pixel caption,
// 19-pixel menu bar); anchored controls keep their distances to the client area's edges
// from it.
inline constexpr Size kDesignClientSize{638, 474};
inline constexpr Size kOpeningOuterSize{646, 520};
inline constexpr Size kMinimumOuterSize{646, 510};
inline constexpr Point kOpeningPosition{377, 124};

// Labels are one line of this height; their width follows their text.
inline constexpr int kLabelHeight = 18;
inline constexpr Point kLabel3{14, 8};
inline constexpr Point kLabel1{14, 25};
inline constexpr Point kLabel5{14, 43};
inline constexpr Point kLabel4{127, 73};
inline constexpr Point kAusgewaehlterOrdnerLabel{14, 103};
// The two labels between the lists follow the file list: the first this far below it, the
// second this far below the first.
inline constexpr Point kAnzahlEmlDateienLabel{14, 205};
inline constexpr Point kErgebnisNachDatumsetzenLabel{14, 229};
inline constexpr int kTotalLabelGap = 5;
// The hint after a pass (see MainController::ShowRfcHint), in the row below the bottom buttons.
inline constexpr Point kHinweisLabel{14, 450};
inline constexpr int kResultLabelGap = 10;

// Wide enough for the longest whole number it holds, -2147483648.
inline constexpr Place kSpinEdit1{{14, 70, 104, 26}, kLeft | kTop};
inline constexpr Place kTntMemo1{{14, 126, 598, 74}, kLeft | kTop | kRight | kBottom};
inline constexpr Place kTntMemo2{{14, 258, 598, 74}, kLeft | kRight | kBottom};
inline constexpr Place kUeberpruefenButton{{14, 339, 598, 25}, kLeft | kRight | kBottom};
inline constexpr Place kDateiDatumAendernButton{{14, 379, 598, 25}, kLeft | kRight | kBottom};
inline constexpr Place kOrdnerWaehlenButton{{14, 418, 126, 25}, kLeft | kBottom};
inline constexpr Place kAbbrechenButton{{485, 418, 126, 25}, kRight | kBottom};
// The slim progress bar in the gap above the result list, which it follows.
inline constexpr Place kFortschritt{{14, 252, 598, 5}, kLeft | kRight | kBottom};

// A window whose toolkit scales by itself takes the layout's measures as they are.
inline constexpr auto kUnscaled = [](int pixels) { return pixels; };

// The tops of the two labels between the lists, which follow the file list down and up: from
// `fileListBottom`, the first row below the list, each of the layout's measures passed
// through the window's scale `px`.
struct StatusLabelTops {
    int total;   // AnzahlEmlDateienLabel
    int result;  // ErgebnisNachDatumsetzenLabel
};
template <typename Scale>
[[nodiscard]] constexpr StatusLabelTops StatusLabelsBelow(int fileListBottom, const Scale& px) {
    const int total = fileListBottom + px(kTotalLabelGap);
    return {total, total + px(kLabelHeight + kResultLabelGap)};
}

// A client area lower than the layout's (a small screen at a large scale factor) takes its
// height from the lists first, each down to kListLeastHeight (its frame and scroll bar and
// a little room: it can still take the focus and scroll), the file list and the result list
// alike; then from the gap below the bottom row of buttons; only then do the buttons move up
// over the result list. Measures in the window's pixels, passed through its scale `px`.
inline constexpr int kListLeastHeight = 24;
inline constexpr int kGapBelowButtons =
    kDesignClientSize.height - (kOrdnerWaehlenButton.box.top + kOrdnerWaehlenButton.box.height);
struct HeightGivenUp {
    int fileList = 0;    // TntMemo1 is this much lower
    int resultList = 0;  // TntMemo2 is this much lower, and as much higher as TntMemo1
    int beyond = 0;      // the rows below the result list move up by this much more
};
template <typename Scale>
[[nodiscard]] constexpr HeightGivenUp GiveUpHeight(int shortBy, const Scale& px) {
    if (shortBy <= 0) return {};
    const int fileRoom = px(kTntMemo1.box.height) - px(kListLeastHeight);
    const int resultRoom = px(kTntMemo2.box.height) - px(kListLeastHeight);
    HeightGivenUp given;
    given.fileList = std::min((shortBy + 1) / 2, fileRoom);
    given.resultList = std::min(shortBy - given.fileList, resultRoom);
    given.fileList = std::min(shortBy - given.resultList, fileRoom);
    const int rest = shortBy - given.fileList - given.resultList;
    given.beyond = std::max(0, rest - px(kGapBelowButtons));
    return given;
}

// Font sizes in pixels: labels and (bold) buttons; the lists and the day field.
inline constexpr int kTextFontPixels = 13;
inline constexpr int kListFontPixels = 12;

// The place of a control laid out at `design` that keeps its distances to `edges` in a
// client area grown by `grow` (less than nothing when it shrank): anchored to both of two
// opposite edges it grows, to one it moves; never smaller than nothing.
[[nodiscard]] ScreenBox Anchor(ScreenBox design, unsigned edges, Size grow);

}  // namespace solvane::ui::layout
