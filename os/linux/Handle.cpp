// Linux: the descriptor a File or an OutputFile keeps, closed.
#include "os/Handle.h"

#include <unistd.h>

namespace solvane::os {

void SystemHandleTraits::Close(Value value) noexcept {
    ::close(static_cast<int>(value));
}

}  // namespace solvane::os
