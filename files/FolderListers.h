// Listing the folders of a collection ahead of it, on threads of their own.
//
// The collection walks the tree depth first, one folder after the other, and on a network
// share each listing is several round trips (the look-up, the open, the reads, the close)
// that it waits for. So listers list the folders it will come to while it works on those
// before: a folder's sub-folders are queued as soon as the folder is listed, and the
// listers always take the queued folder that comes first in the walk's order. The walk
// takes the listings over strictly in its own order on its own thread, and does everything
// that decides what the list holds itself (which folders it enters, which it has seen,
// when to stop), so the list comes out as without listers.
//
// A lister passes over a folder it has listed before under another path, so that link
// cycles end for it too; the walk lists such a folder itself when its own visited set says
// it must. As with the readers of a pass, only as many listers work as the storage rewards:
// a listing that had to wait for it wakes one more (or starts one, while all work), a quick
// one sends one back to sleep.
#pragma once

#include <cstddef>
#include <memory>
#include <string>

#include "files/FolderListing.h"
#include "os/Folders.h"

namespace solvane {

class FolderListers {
  public:
    // A folder of the walk: its listing and, once listed, its sub-folders. Owned by the
    // listers; valid while they live.
    struct Folder;

    // Queues the folder `root` (ending in the separator) and starts one lister, for the
    // entries `filter` keeps (which outlives the listers); more are started as listings wait
    // for the storage, up to `listers` (at least 1). Each keeps one folder open at a time.
    FolderListers(int listers, const EntryFilter& filter, const std::string& root);
    // Stops the listers after the folders they are listing and waits for them, also when an
    // exception leaves the walk.
    ~FolderListers();
    FolderListers(const FolderListers&) = delete;
    FolderListers& operator=(const FolderListers&) = delete;

    [[nodiscard]] Folder& Root() const;
    // The listing of `folder`, once listed: by a lister, or by the calling thread when none
    // has taken it up yet (or while it waits, others). Rethrows what failed on a lister's
    // thread. The walk's alone from then on.
    [[nodiscard]] FolderListing& Take(Folder& folder);
    // Lists `folder` again on the calling thread, after a lister passed it over, with `seen`
    // asked for its identity; queues its sub-folders.
    FolderListing& ListHere(Folder& folder, const std::function<bool(const os::FolderId&)>& seen);
    // Sub-folder `i` of a taken folder, in the order of its listing's `folders`.
    [[nodiscard]] Folder& Child(Folder& folder, std::size_t i) const;

  private:
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace solvane
