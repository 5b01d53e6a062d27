/*
 * Picks an installed face for each use, creates fonts from it and measures texts on the screen's
 * device context. FaceName tries its candidates in order and falls back to Tahoma. ScreenDc
 * borrows the device context for a single expression in each caller, so none is held between
 * calls.
 */
#include "ui/win32/Fonts.h"

#include <initializer_list>

namespace solvane::win32 {

namespace {

// The screen's device context while it lives, with `font` selected into it when one is given.
class ScreenDc {
  public:
    explicit ScreenDc(HFONT font = nullptr)
        : dc_(GetDC(nullptr)), old_(font != nullptr ? SelectObject(dc_, font) : nullptr) {}
    ~ScreenDc() {
        // The old font goes back in first: a font still selected into a device context can't be
        // deleted properly by its owner.
        if (old_ != nullptr) SelectObject(dc_, old_);
        ReleaseDC(nullptr, dc_);
    }
    ScreenDc(const ScreenDc&) = delete;
    ScreenDc& operator=(const ScreenDc&) = delete;
    [[nodiscard]] HDC Get() const { return dc_; }

  private:
    HDC dc_;
    HGDIOBJ old_;
};

int CALLBACK NoteFound(const LOGFONTW*, const TEXTMETRICW*, DWORD, LPARAM found) {
    *reinterpret_cast<bool*>(found) = true;
    // Zero ends the enumeration, as one match is enough.
    return 0;
}

bool IsInstalled(const wchar_t* face) {
    LOGFONTW wanted{};
    // With this character set the search covers the named face in whatever character sets it has.
    wanted.lfCharSet = DEFAULT_CHARSET;
    lstrcpynW(wanted.lfFaceName, face, LF_FACESIZE);
    bool found = false;
    // The temporary ScreenDc lives until the end of the full expression, so the device context is
    // valid during the whole call.
    EnumFontFamiliesExW(ScreenDc().Get(), &wanted, NoteFound, reinterpret_cast<LPARAM>(&found), 0);
    return found;
}

std::wstring FirstInstalled(std::initializer_list<const wchar_t*> faces) {
    for (const wchar_t* face : faces) {
        if (IsInstalled(face)) return face;
    }
    return L"Tahoma";  // on every Windows since 2000, and in Wine
}

}  // namespace

std::wstring FaceName(Face face) {
    switch (face) {
        case Face::Unicode:
            return FirstInstalled({L"Arial Unicode MS", L"Arial", L"Liberation Sans"});
        case Face::UnicodeList:
            return FirstInstalled({L"Arial Unicode MS", L"Segoe UI"});
        case Face::Dialog:
            return FirstInstalled({L"MS Sans Serif", L"Microsoft Sans Serif"});
    }
    return L"Tahoma";
}

OwnedFont MakeFont(Face face, int pixels, bool bold) {
    LOGFONTW font{};
    font.lfHeight = -pixels;  // character height, without the internal leading
    font.lfWeight = bold ? FW_BOLD : FW_NORMAL;
    font.lfCharSet = DEFAULT_CHARSET;
    font.lfQuality = DEFAULT_QUALITY;
    const std::wstring name = FaceName(face);
    lstrcpynW(font.lfFaceName, name.c_str(), LF_FACESIZE);
    return OwnedFont(CreateFontIndirectW(&font));
}

Scale::Scale() : dpi_(GetDeviceCaps(ScreenDc().Get(), LOGPIXELSY)) {
    // At 96 dpi measures stay as they are; at 120 dpi a measure of 16 becomes 16 * 120 / 96 = 20.
    if (dpi_ <= 0) dpi_ = 96;
}

int TextWidth(HFONT font, std::wstring_view text) {
    // Measured as a label draws its text; the last character's overhang fits too.
    RECT bounds{};
    // DT_CALCRECT only sets the rectangle and draws nothing.
    DrawTextW(ScreenDc(font).Get(), text.data(), static_cast<int>(text.size()), &bounds,
              DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
    // A text measured at 57 pixels gives 58, an empty one 0.
    return bounds.right - bounds.left + (text.empty() ? 0 : 1);
}

int TextHeight(HFONT font) {
    TEXTMETRICW metrics{};
    GetTextMetricsW(ScreenDc(font).Get(), &metrics);
    return metrics.tmHeight;
}

}  // namespace solvane::win32
