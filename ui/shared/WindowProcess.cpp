/*
 * Makes two process-wide settings, for memory blocks and open handles.
 */
#include "ui/shared/WindowProcess.h"

#include "os/Process.h"

namespace solvane::ui {

void PrepareWindowProcess() {
    os::KeepLargeBlocksApart();
    os::RaiseHandleLimit();
}

}  // namespace solvane::ui
