// The main window's layout, read by both windows: the controls' places and sizes in pixels
// at 96 dpi, the edges each keeps its distance to when the window changes size, the
// window's opening place and sizes, the font sizes and the tab order.
#pragma once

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

// Font sizes in pixels: labels and (bold) buttons; the lists and the day field.
inline constexpr int kTextFontPixels = 13;
inline constexpr int kListFontPixels = 12;

// The place of a control laid out at `design` that keeps its distances to `edges` in a
// client area grown by `grow` (less than nothing when it shrank): anchored to both of two
// opposite edges it grows, to one it moves; never smaller than nothing.
[[nodiscard]] ScreenBox Anchor(ScreenBox design, unsigned edges, Size grow);

}  // namespace solvane::ui::layout
