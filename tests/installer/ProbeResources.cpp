// The resources of an installed program, read with the calls Explorer and the loader use.
#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

#include "tests/installer/Probe.h"

namespace solvane::probe {

namespace {

// Prints a program's version information, first icon sizes and manifest settings as name=value
// lines. The version block is read by path, while icon and manifest come from the file mapped as a
// data module, which must stay loaded while they are read. Missing version, translation, icon or
// manifest data is printed as "none" or "(none)", so only a failed load makes the result false.
void PrintVersionInfo(const std::wstring& program) {
    DWORD ignored = 0;
    const DWORD size = GetFileVersionInfoSizeW(program.c_str(), &ignored);
    std::vector<char> block(size);
    if (size == 0 || !GetFileVersionInfoW(program.c_str(), 0, size, block.data())) {
        Print(L"version=none");
        return;
    }
    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT length = 0;
    if (VerQueryValueW(block.data(), L"\\", reinterpret_cast<void**>(&fixed), &length)) {
        // Each 32-bit half holds two 16-bit numbers, high one first: 0x00010002 and 0x00030004
        // print as 1.2.3.4.
        Print(L"FixedFileVersion=" + std::to_wstring(HIWORD(fixed->dwFileVersionMS)) + L"." +
              std::to_wstring(LOWORD(fixed->dwFileVersionMS)) + L"." +
              std::to_wstring(HIWORD(fixed->dwFileVersionLS)) + L"." +
              std::to_wstring(LOWORD(fixed->dwFileVersionLS)));
    }
    struct Translation {
        WORD language;
        WORD codePage;
    }* translation = nullptr;
    // Only the first language and code page pair is used. The length check makes sure a whole pair
    // is there before it is read.
    if (!VerQueryValueW(block.data(), L"\\VarFileInfo\\Translation",
                        reinterpret_cast<void**>(&translation), &length) ||
        length < sizeof(Translation)) {
        Print(L"Translation=none");
        return;
    }
    wchar_t prefix[64];
    swprintf(prefix, 64, L"\\StringFileInfo\\%04x%04x\\", translation->language,
             translation->codePage);
    // "\StringFileInfo\" is 16 characters long, so the eight hex digits start at index 16:
    // language 0x0409 with code page 0x04b0 prints 040904b0.
    Print(L"Translation=" + std::wstring(prefix + 16, 8));
    for (const wchar_t* name :
         {L"CompanyName", L"FileDescription", L"FileVersion", L"LegalCopyright",
          L"OriginalFilename", L"ProductName", L"ProductVersion"}) {
        wchar_t* value = nullptr;
        const bool found = VerQueryValueW(block.data(), (prefix + std::wstring(name)).c_str(),
                                          reinterpret_cast<void**>(&value), &length);
        Print(std::wstring(name) + L"=" + (found ? std::wstring(value) : L"(none)"));
    }
}

// The sizes of the first icon group: the icon Explorer shows for the file.
#pragma pack(push, 2)
struct GroupHeader {
    WORD reserved;
    WORD type;
    WORD count;
};
// With two-byte packing an entry takes 14 bytes, as in the resource. Default alignment would pad
// it to 16, and every entry after the first would be read from the wrong place.
struct GroupEntry {
    BYTE width;
    BYTE height;
    BYTE colours;
    BYTE reserved;
    WORD planes;
    WORD bitCount;
    DWORD bytes;
    WORD id;
};
#pragma pack(pop)

void PrintIcon(HMODULE module) {
    // The group is looked up by the id 1, not by its position in the file.
    HRSRC found = FindResourceW(module, MAKEINTRESOURCEW(1), RT_GROUP_ICON);
    const auto* header =
        found != nullptr
            ? static_cast<const GroupHeader*>(LockResource(LoadResource(module, found)))
            : nullptr;
    if (header == nullptr) {
        Print(L"Icon=none");
        return;
    }
    const auto* entries = reinterpret_cast<const GroupEntry*>(header + 1);
    std::wstring sizes;
    for (WORD i = 0; i < header->count; ++i) {
        // One byte can't hold 256, so the format stores that width as 0. The number after the "x"
        // in the output is the colour depth, not the height: 48 pixels at 32 bits print as 48x32.
        const int width = entries[i].width == 0 ? 256 : entries[i].width;
        sizes += (i == 0 ? L"" : L" ") + std::to_wstring(width) + L"x" +
                 std::to_wstring(entries[i].bitCount);
    }
    Print(L"Icon=" + sizes);
}

// The text between `open` and the next `close` after it in `text`, or "(none)".
std::string Between(const std::string& text, const std::string& open, const std::string& close) {
    const size_t start = text.find(open);
    if (start == std::string::npos) {
        return "(none)";
    }
    // The search starts behind `open`, because `open` may itself end in the closing character: in
    // level="asInvoker" the first quote belongs to `open` and the second ends the value.
    const size_t end = text.find(close, start + open.size());
    return text.substr(start + open.size(), end - start - open.size());
}

void PrintManifest(HMODULE module) {
    HRSRC found = FindResourceW(module, MAKEINTRESOURCEW(1), RT_MANIFEST);
    const void* data = found != nullptr ? LockResource(LoadResource(module, found)) : nullptr;
    if (data == nullptr) {
        Print(L"Manifest=none");
        return;
    }
    // The resource carries its own size and need not end in a NUL, so the length is passed along.
    const std::string text(static_cast<const char*>(data), SizeofResource(module, found));
    const std::string controls =
        Between(text, "name=\"Microsoft.Windows.Common-Controls\" version=\"", "\"");
    const std::string lines[] = {
        "ManifestCommonControls=" + controls,
        "ManifestExecutionLevel=" + Between(text, "requestedExecutionLevel level=\"", "\""),
        "ManifestDpiAware=" + Between(text, "2005/WindowsSettings\">", "</dpiAware>"),
        "ManifestDpiAwareness=" + Between(text, "2016/WindowsSettings\">", "</dpiAwareness>")};
    for (const std::string& line : lines) {
        Print(std::wstring(line.begin(), line.end()));
    }
}

}  // namespace

bool PrintResources(const std::wstring& program) {
    PrintVersionInfo(program);
    // Loading as data runs none of the program's code and resolves no imports.
    HMODULE module = LoadLibraryExW(program.c_str(), nullptr,
                                    LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
    if (module == nullptr) {
        std::fprintf(stderr, "solvane-install-probe: can't load %ls\n", program.c_str());
        return false;
    }
    PrintIcon(module);
    PrintManifest(module);
    // The resource pointers lead into the mapped module, so it is released only after both
    // printers are done.
    FreeLibrary(module);
    return true;
}

}  // namespace solvane::probe
