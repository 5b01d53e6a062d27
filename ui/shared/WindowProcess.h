// What a window's program sets for its own process, first thing in its start.
#pragma once

namespace solvane::ui {

// Before the toolkit exists and starts threads of its own: large blocks kept apart, so that
// the lists of a large archive grow without being copied, and the limit of open files
// raised, with room for them in the table of descriptors, which grows cheaply only while the
// process has one thread (a restore keeps thousands of files open while their journal
// entries go to the disk).
void PrepareWindowProcess();

}  // namespace solvane::ui
