/*
 * Asks Windows for the running program's full path and cuts it before the last backslash.
 */
#include "ui/win32/ProgramFolder.h"

#include <windows.h>

namespace solvane::win32 {

std::wstring ProgramFolder() {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length =
            GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (length == 0) return {};
        // A result that fills the buffer was cut off, so 260 characters grow to 520, then 1040.
        if (length < path.size()) {
            path.resize(length);
            break;
        }
        path.resize(path.size() * 2);
    }
    return path.substr(0, path.find_last_of(L'\\'));
}

}  // namespace solvane::win32
