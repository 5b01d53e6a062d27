#include "ui/shared/WindowProcess.h"

#include "os/Os.h"

namespace solvane::ui {

void PrepareWindowProcess() {
    os::KeepLargeBlocksApart();
    os::RaiseHandleLimit();
}

}  // namespace solvane::ui
