// solvane-install-probe resources PROGRAM.exe
// solvane-install-probe shortcut LINK.lnk
// solvane-install-probe check-window solvane.exe FOLDER [--recurse]
#include <windows.h>

#include <cstdio>
#include <string>

#include "tests/installer/Probe.h"

namespace solvane::probe {

// Turns the command line into one probe call and its result into the exit code: 0 when the probe
// succeeded, 1 when it failed, 2 for a wrong command line. The probes write their findings through
// the function here, which converts each line to UTF-8 and flushes it at once.
void Print(const std::wstring& line) {
    const std::wstring text = line + L"\n";
    // The first call only measures. The length is passed explicitly, so no terminator is counted,
    // and the added line break keeps it above zero, which the conversion would reject.
    const int size = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()),
                                         nullptr, 0, nullptr, nullptr);
    std::string bytes(static_cast<size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), bytes.data(), size,
                        nullptr, nullptr);
    std::fwrite(bytes.data(), 1, bytes.size(), stdout);
    std::fflush(stdout);
}

}  // namespace solvane::probe

int wmain(int argc, wchar_t** argv) {
    using namespace solvane::probe;
    const std::wstring command = argc > 1 ? argv[1] : L"";
    bool ok = false;
    if (command == L"resources" && argc == 3) {
        ok = PrintResources(argv[2]);
    } else if (command == L"shortcut" && argc == 3) {
        ok = PrintShortcut(argv[2]);
    } else if (command == L"check-window" && (argc == 4 || argc == 5)) {
        const bool recurse = argc == 5 && std::wstring(argv[4]) == L"--recurse";
        // An unknown fifth argument must not pass for a run without sub-folders.
        if (argc == 5 && !recurse) {
            return 2;
        }
        ok = RunCheckInWindow(argv[2], argv[3], recurse);
    } else {
        std::fputs(
            "usage: solvane-install-probe resources PROGRAM | shortcut LINK |"
            " check-window PROGRAM FOLDER [--recurse]\n",
            stderr);
        return 2;
    }
    return ok ? 0 : 1;
}
