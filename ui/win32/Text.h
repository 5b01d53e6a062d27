// The core's UTF-16 text and the wide strings of the Windows calls: the same 16-bit units.
#pragma once

#include <windows.h>

#include <string>
#include <string_view>

namespace solvane::win32 {

[[nodiscard]] inline std::wstring Wide(std::u16string_view text) {
    return {text.begin(), text.end()};
}

[[nodiscard]] inline std::u16string U16(std::wstring_view text) {
    return {text.begin(), text.end()};
}

// The text of a window or control.
[[nodiscard]] std::wstring WindowText(HWND window);

}  // namespace solvane::win32
