/*
 * Asks for the text's length first, then copies it into a buffer with room for the closing NUL.
 */
#include "ui/win32/Text.h"

namespace solvane::win32 {

std::wstring WindowText(HWND window) {
    std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(window)) + 1, L'\0');
    const int length = GetWindowTextW(window, text.data(), static_cast<int>(text.size()));
    // Drops the NUL; a failed read gives an empty string.
    text.resize(static_cast<std::size_t>(length > 0 ? length : 0));
    return text;
}

}  // namespace solvane::win32
