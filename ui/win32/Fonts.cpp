#include "ui/win32/Fonts.h"

#include <initializer_list>

namespace solvane::win32 {

namespace {

int CALLBACK NoteFound(const LOGFONTW*, const TEXTMETRICW*, DWORD, LPARAM found) {
    *reinterpret_cast<bool*>(found) = true;
    return 0;
}

bool IsInstalled(const wchar_t* face) {
    LOGFONTW wanted{};
    wanted.lfCharSet = DEFAULT_CHARSET;
    lstrcpynW(wanted.lfFaceName, face, LF_FACESIZE);
    bool found = false;
    HDC screen = GetDC(nullptr);
    EnumFontFamiliesExW(screen, &wanted, NoteFound, reinterpret_cast<LPARAM>(&found), 0);
    ReleaseDC(nullptr, screen);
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

HFONT MakeFont(Face face, int pixels, bool bold) {
    LOGFONTW font{};
    font.lfHeight = -pixels;  // character height, without the internal leading
    font.lfWeight = bold ? FW_BOLD : FW_NORMAL;
    font.lfCharSet = DEFAULT_CHARSET;
    font.lfQuality = DEFAULT_QUALITY;
    const std::wstring name = FaceName(face);
    lstrcpynW(font.lfFaceName, name.c_str(), LF_FACESIZE);
    return CreateFontIndirectW(&font);
}

Scale::Scale() {
    HDC screen = GetDC(nullptr);
    dpi_ = GetDeviceCaps(screen, LOGPIXELSY);
    ReleaseDC(nullptr, screen);
    if (dpi_ <= 0) dpi_ = 96;
}

int TextWidth(HFONT font, std::wstring_view text) {
    HDC screen = GetDC(nullptr);
    HGDIOBJ old = SelectObject(screen, font);
    // Measured as a label draws its text; the last character's overhang fits too.
    RECT bounds{};
    DrawTextW(screen, text.data(), static_cast<int>(text.size()), &bounds,
              DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
    SelectObject(screen, old);
    ReleaseDC(nullptr, screen);
    return bounds.right - bounds.left + (text.empty() ? 0 : 1);
}

}  // namespace solvane::win32
