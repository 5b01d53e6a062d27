// Drives the installed window as a person would, from outside its process: the folder
// button, the real folder dialog, the sub-folder question, the check button. Controls are
// found by their captions, classes and places, the way the window lays them out.
#include <shlobj.h>
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "tests/installer/Probe.h"

namespace solvane::probe {

namespace {

using Clock = std::chrono::steady_clock;
constexpr auto kPatience = std::chrono::seconds(60);
constexpr UINT kAnswerMs = 5000;  // for one message to another process

struct Control {
    HWND hwnd;
    std::wstring className;
    RECT place;  // in screen coordinates
};

std::wstring ClassOf(HWND hwnd) {
    wchar_t name[128] = {};
    GetClassNameW(hwnd, name, 128);
    return name;
}

// The text of a window of the other process; WM_GETTEXT is carried across processes.
std::wstring TextOf(HWND hwnd) {
    DWORD_PTR length = 0;
    if (!SendMessageTimeoutW(hwnd, WM_GETTEXTLENGTH, 0, 0, SMTO_ABORTIFHUNG, kAnswerMs, &length)) {
        return {};
    }
    std::wstring text(length + 1, L'\0');
    DWORD_PTR copied = 0;
    SendMessageTimeoutW(hwnd, WM_GETTEXT, length + 1, reinterpret_cast<LPARAM>(text.data()),
                        SMTO_ABORTIFHUNG, kAnswerMs, &copied);
    text.resize(copied);
    return text;
}

std::vector<HWND> TopWindowsOf(DWORD process) {
    struct Search {
        DWORD process;
        std::vector<HWND> found;
    } search{process, {}};
    EnumWindows(
        [](HWND hwnd, LPARAM data) -> BOOL {
            auto* s = reinterpret_cast<Search*>(data);
            DWORD owner = 0;
            GetWindowThreadProcessId(hwnd, &owner);
            if (owner == s->process && IsWindowVisible(hwnd)) {
                s->found.push_back(hwnd);
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

std::vector<Control> ChildrenOf(HWND parent) {
    std::vector<Control> children;
    EnumChildWindows(
        parent,
        [](HWND hwnd, LPARAM data) -> BOOL {
            RECT place{};
            GetWindowRect(hwnd, &place);
            reinterpret_cast<std::vector<Control>*>(data)->push_back({hwnd, ClassOf(hwnd), place});
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&children));
    return children;
}

bool IsClass(const Control& c, const wchar_t* name) {
    return CompareStringOrdinal(c.className.c_str(), -1, name, -1, TRUE) == CSTR_EQUAL;
}

// Waits until `found` gives a window or the patience is used up.
HWND WaitFor(const std::function<HWND()>& found) {
    const auto end = Clock::now() + kPatience;
    while (Clock::now() < end) {
        if (HWND hwnd = found()) {
            return hwnd;
        }
        Sleep(50);
    }
    return nullptr;
}

bool WaitUntil(const std::function<bool()>& done) {
    return WaitFor([&]() -> HWND { return done() ? GetDesktopWindow() : nullptr; }) != nullptr;
}

// A dialog of the process (class #32770) that `fits`.
HWND DialogOf(DWORD process, const std::function<bool(HWND)>& fits) {
    for (HWND hwnd : TopWindowsOf(process)) {
        if (ClassOf(hwnd) == L"#32770" && fits(hwnd)) {
            return hwnd;
        }
    }
    return nullptr;
}

// Presses a button the way its own click does: the command goes to its parent.
void Press(HWND button) {
    PostMessageW(GetParent(button), WM_COMMAND,
                 MAKEWPARAM(static_cast<WORD>(GetDlgCtrlID(button)), BN_CLICKED),
                 reinterpret_cast<LPARAM>(button));
}

std::vector<std::wstring> LinesOf(const std::wstring& text) {
    std::vector<std::wstring> lines;
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find(L"\r\n", start);
        if (end == std::wstring::npos) {
            lines.push_back(text.substr(start));
            break;
        }
        lines.push_back(text.substr(start, end - start));
        start = end + 2;
    }
    if (!lines.empty() && lines.back().empty()) {  // a list that ends in a line break
        lines.pop_back();
    }
    return lines;
}

// The controls of the main window that the check needs.
struct MainControls {
    HWND folderButton = nullptr;
    HWND checkButton = nullptr;
    HWND fileList = nullptr;
    HWND resultList = nullptr;
    HWND folderLabel = nullptr;  // the three labels that show "--" at the start, top to bottom
    HWND totalLabel = nullptr;
    HWND resultLabel = nullptr;
};

// False while one of them is missing: the window may still be making them.
bool FindControls(HWND window, MainControls& found) {
    found = MainControls{};
    std::vector<Control> lists;
    std::vector<Control> labels;
    for (const Control& c : ChildrenOf(window)) {
        const std::wstring text = TextOf(c.hwnd);
        const bool multiLine = (GetWindowLongW(c.hwnd, GWL_STYLE) & ES_MULTILINE) != 0;
        if (IsClass(c, L"Button") && text == L"Ordner wählen") {
            found.folderButton = c.hwnd;
        } else if (IsClass(c, L"Button") && text.starts_with(L"Überprüfe bei wie viel")) {
            found.checkButton = c.hwnd;
        } else if (c.className.find(L"Edit") != std::wstring::npos && multiLine) {
            lists.push_back(c);
        } else if (!IsClass(c, L"Button") && text == L"--") {
            labels.push_back(c);
        }
    }
    const auto byTop = [](const Control& a, const Control& b) { return a.place.top < b.place.top; };
    std::sort(lists.begin(), lists.end(), byTop);
    std::sort(labels.begin(), labels.end(), byTop);
    if (found.folderButton == nullptr || found.checkButton == nullptr || lists.size() != 2 ||
        labels.size() != 3) {
        return false;
    }
    found.fileList = lists[0].hwnd;
    found.resultList = lists[1].hwnd;
    found.folderLabel = labels[0].hwnd;
    found.totalLabel = labels[1].hwnd;
    found.resultLabel = labels[2].hwnd;
    return true;
}

// Selects `folder` in the dialog's tree as the program's own callback preselects a folder:
// BFFM_SETSELECTIONW with the path as text, which the dialog reads in the program's memory.
void SelectInTree(HWND dialog, HANDLE process, const std::wstring& folder) {
    const size_t bytes = (folder.size() + 1) * sizeof(wchar_t);
    void* text = VirtualAllocEx(process, nullptr, bytes, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
    if (text == nullptr) {
        return;
    }
    DWORD_PTR ignored = 0;
    if (WriteProcessMemory(process, text, folder.c_str(), bytes, nullptr)) {
        SendMessageTimeoutW(dialog, BFFM_SETSELECTIONW, TRUE, reinterpret_cast<LPARAM>(text),
                            SMTO_ABORTIFHUNG, kAnswerMs, &ignored);
    }
    VirtualFreeEx(process, text, 0, MEM_RELEASE);
}

// The folder dialog: it has an edit field and an OK button, the question box has neither.
// The folder is typed into the edit field, which Windows takes on OK; Wine's dialog takes
// the folder selected in its tree instead, so it is selected there too.
bool ChooseFolder(const PROCESS_INFORMATION& started, const std::wstring& folder) {
    HWND edit = nullptr;
    const HWND dialog = WaitFor([&] {
        return DialogOf(started.dwProcessId, [&](HWND hwnd) {
            for (const Control& c : ChildrenOf(hwnd)) {
                if (IsClass(c, L"Edit") && IsWindowVisible(c.hwnd)) {
                    edit = c.hwnd;
                }
            }
            return edit != nullptr && GetDlgItem(hwnd, IDOK) != nullptr;
        });
    });
    if (dialog == nullptr) {
        std::fputs("solvane-install-probe: no folder dialog\n", stderr);
        return false;
    }
    SelectInTree(dialog, started.hProcess, folder);
    DWORD_PTR ignored = 0;
    SendMessageTimeoutW(edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(folder.c_str()),
                        SMTO_ABORTIFHUNG, kAnswerMs, &ignored);
    Press(GetDlgItem(dialog, IDOK));
    return true;
}

bool AnswerQuestion(DWORD process, bool recurse) {
    const HWND box = WaitFor([&] {
        return DialogOf(process, [](HWND hwnd) {
            for (const Control& c : ChildrenOf(hwnd)) {
                if (TextOf(c.hwnd) == L"Sollen auch Unterordner einbezogen werden?") {
                    return true;
                }
            }
            return false;
        });
    });
    const HWND button = box != nullptr ? GetDlgItem(box, recurse ? IDYES : IDNO) : nullptr;
    if (button == nullptr) {
        std::fputs("solvane-install-probe: no sub-folder question with Yes and No\n", stderr);
        return false;
    }
    PostMessageW(box, WM_COMMAND, MAKEWPARAM(recurse ? IDYES : IDNO, BN_CLICKED),
                 reinterpret_cast<LPARAM>(button));
    return true;
}

void PrintWindow(const MainControls& c) {
    Print(L"folder=" + TextOf(c.folderLabel));
    for (const std::wstring& line : LinesOf(TextOf(c.fileList))) {
        Print(L"file=" + line);
    }
    Print(L"total=" + TextOf(c.totalLabel));
    Print(L"result=" + TextOf(c.resultLabel));
    for (const std::wstring& line : LinesOf(TextOf(c.resultList))) {
        Print(L"differing=" + line);
    }
}

bool Drive(const PROCESS_INFORMATION& started, const std::wstring& folder, bool recurse) {
    WaitForInputIdle(started.hProcess, 10000);
    const HWND window = WaitFor([&]() -> HWND {
        for (HWND hwnd : TopWindowsOf(started.dwProcessId)) {
            if (GetWindow(hwnd, GW_OWNER) == nullptr && ClassOf(hwnd) != L"#32770") {
                return hwnd;
            }
        }
        return nullptr;
    });
    MainControls c;
    if (window == nullptr || !WaitUntil([&] { return FindControls(window, c); })) {
        std::fputs(window == nullptr ? "solvane-install-probe: no window\n"
                                     : "solvane-install-probe: the window's controls (folder and "
                                       "check button, two lists, three labels) were not found\n",
                   stderr);
        return false;
    }
    Press(c.folderButton);
    if (!ChooseFolder(started, folder) || !AnswerQuestion(started.dwProcessId, recurse)) {
        return false;
    }
    if (!WaitUntil([&] { return IsWindowEnabled(c.checkButton) != FALSE; })) {
        std::fputs("solvane-install-probe: the check button was not enabled\n", stderr);
        PrintWindow(c);
        return false;
    }
    Press(c.checkButton);
    const bool ended = WaitUntil([&] {
        const std::wstring text = TextOf(c.resultLabel);
        return text.starts_with(L"Bei: ") && text.ends_with(L"gefunden.");
    });
    if (!ended) {
        std::fputs("solvane-install-probe: the check pass did not end\n", stderr);
    }
    PrintWindow(c);
    PostMessageW(window, WM_CLOSE, 0, 0);
    return ended;
}

}  // namespace

bool RunCheckInWindow(const std::wstring& window, const std::wstring& folder, bool recurse) {
    const size_t slash = window.find_last_of(L"\\/");
    const std::wstring programFolder = slash == std::wstring::npos ? L"." : window.substr(0, slash);
    std::wstring commandLine = L"\"" + window + L"\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION started{};
    // Started in its own folder, as the Start menu entry starts it.
    if (!CreateProcessW(window.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                        programFolder.c_str(), &startup, &started)) {
        std::fprintf(stderr, "solvane-install-probe: can't start %ls (error %lu)\n", window.c_str(),
                     GetLastError());
        return false;
    }
    bool ok = Drive(started, folder, recurse);
    if (WaitForSingleObject(started.hProcess, 10000) != WAIT_OBJECT_0) {
        std::fputs("solvane-install-probe: the window did not close\n", stderr);
        TerminateProcess(started.hProcess, 1);
        ok = false;
    }
    CloseHandle(started.hThread);
    CloseHandle(started.hProcess);
    return ok;
}

}  // namespace solvane::probe
