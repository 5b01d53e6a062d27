// Windows: the handle a File or an OutputFile keeps, closed.
#include "os/Handle.h"

#include "os/windows/Shared.h"

namespace solvane::os {

void SystemHandleTraits::Close(Value value) noexcept {
    ::CloseHandle(HandleOf(value));
}

}  // namespace solvane::os
