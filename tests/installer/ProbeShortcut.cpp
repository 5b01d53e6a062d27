// A shortcut of the Start menu, read through the shell's own link object.
#include <shlobj.h>
#include <windows.h>

#include <cstdio>
#include <string>

#include "tests/installer/Probe.h"

namespace solvane::probe {

namespace {

// Loads a link file into an in-process shell link object and prints its target, arguments, working
// folder and description as Key=value lines; the COM pointers are held in a small owner that
// releases them at scope end.
template <typename Interface>
struct Released {
    Interface* p = nullptr;
    ~Released() {
        if (p != nullptr) p->Release();
    }
};

}  // namespace

bool PrintShortcut(const std::wstring& link) {
    // S_FALSE, for a thread already initialised, counts as success too and still needs the
    // CoUninitialize below; a failure must not reach it.
    if (FAILED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))) {
        return false;
    }
    bool ok = false;
    {
        // The inner block makes both pointers release before CoUninitialize runs.
        Released<IShellLinkW> shellLink;
        Released<IPersistFile> file;
        if (SUCCEEDED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER,
                                       IID_IShellLinkW, reinterpret_cast<void**>(&shellLink.p))) &&
            SUCCEEDED(
                shellLink.p->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file.p))) &&
            SUCCEEDED(file.p->Load(link.c_str(), STGM_READ))) {
            wchar_t text[MAX_PATH * 2] = {};
            // SLGP_RAWPATH leaves environment variables such as %ProgramFiles% unexpanded in the
            // printed target.
            shellLink.p->GetPath(text, MAX_PATH * 2, nullptr, SLGP_RAWPATH);
            Print(L"Target=" + std::wstring(text));
            // Emptied before each getter, so one that writes nothing prints an empty value, not
            // the previous field's text.
            text[0] = L'\0';
            shellLink.p->GetArguments(text, MAX_PATH * 2);
            Print(L"Arguments=" + std::wstring(text));
            text[0] = L'\0';
            shellLink.p->GetWorkingDirectory(text, MAX_PATH * 2);
            Print(L"WorkingDirectory=" + std::wstring(text));
            text[0] = L'\0';
            shellLink.p->GetDescription(text, MAX_PATH * 2);
            Print(L"Description=" + std::wstring(text));
            ok = true;
        } else {
            std::fprintf(stderr, "solvane-install-probe: can't read the shortcut %ls\n",
                         link.c_str());
        }
    }
    CoUninitialize();
    return ok;
}

}  // namespace solvane::probe
