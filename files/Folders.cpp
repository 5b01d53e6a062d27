#include "files/Folders.h"

#include "base/Text.h"
#include "os/Folders.h"

namespace solvane {

std::u16string CurrentFolder() {
    return WidenName(os::CurrentFolder());
}

bool IsFolder(std::u16string_view path) {
    // Narrowing restores a non-UTF-8 name's original bytes.
    return os::IsFolder(NarrowName(path));
}

}  // namespace solvane
