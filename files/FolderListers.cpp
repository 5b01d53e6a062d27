// The folder listers as a pool: one lock, two condition variables, predicate waits.
//
// Who writes which shared value, and under what:
//
//   value                  written by                           guarded by
//   folders (the deque)    whoever completes a listing (adds    the lock
//                          its sub-folders)
//   Folder::stage          whoever takes the folder up          the lock
//                          (Listing), completes it (Listed);
//                          the walk as it takes it (Taken)
//   Folder::listing        the one thread that took the folder  the stage: written only while
//                          up; then the walk alone              it is Listing, read by the walk
//                                                               once it saw Listed under the lock
//   Folder::children       whoever completes the listing        the lock; read by the walk only
//                                                               after Listed
//   Folder::narrow, key    whoever adds the folder              the lock; constant afterwards
//   queue, seen, ahead     the listers and the walk             the lock
//   awaited                the walk                             the lock
//   pool.sleeping, .wanted the listers; whoever completes       the lock
//   stopping               the destructor                       the lock
//   pool.started, listers  whoever starts a lister: the walk    the lock
//                          or a lister that counts one more
//                          wanted
//   pool.most, filter      the constructor, before any lister   none: read-only once
//                          starts                               the listers run
//   walkScratch            the walk alone                       none: never shared
//
// Listing a folder (the system's calls) happens outside the lock, by the one thread that
// took it up; the identities it meets are checked against `seen` under the lock.
#include "files/FolderListers.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <set>
#include <system_error>
#include <thread>
#include <unordered_set>
#include <vector>

#include "base/WorkerCount.h"
#include "os/Folders.h"
#include "os/Process.h"

namespace solvane {
namespace {

// Longer than listing a small folder from the cache takes; shorter than one round trip to
// a disk or a share.
constexpr std::chrono::microseconds kSlowListing{100};

// Folders the listers get ahead of the walk at most: their names wait in memory.
constexpr std::size_t kMostAhead = 1024;

constexpr char kSeparator = os::kPathSeparator;

enum class Stage : std::uint8_t { Queued, Listing, Listed, Taken };

}  // namespace

struct FolderListers::Folder {
    std::string narrow;              // ending in the separator
    std::vector<std::uint32_t> key;  // where it stands in the walk: the indices from the root
    Stage stage = Stage::Queued;
    bool listedAhead = false;  // by a lister, so counted in `ahead` until taken
    FolderListing listing;
    std::vector<Folder*> children;  // its sub-folders, as its listing's `folders`
};

namespace {

// The walk's order: a folder before those below it, and everything below one sub-folder
// before the next sub-folder.
struct WalkOrder {
    bool operator()(const FolderListers::Folder* a, const FolderListers::Folder* b) const {
        return a->key < b->key;
    }
};

}  // namespace

struct FolderListers::State {
    explicit State(const EntryFilter& entryFilter) : filter(entryFilter) {}

    const EntryFilter& filter;
    std::mutex lock;
    std::condition_variable queued;  // listers wait here for folders to take up
    std::condition_variable listed;  // the walk waits here for folder `awaited`
    std::deque<Folder> folders;      // every folder met; their addresses stay
    std::set<Folder*, WalkOrder> queue;
    std::unordered_set<os::FolderId, FolderIdHash> seen;  // identities listed by anyone
    Folder* awaited = nullptr;
    std::size_t ahead = 0;  // folders listed ahead by the listers and not yet taken
    WorkerCount pool;       // the listers: how many may run, run, sleep and are wanted
    bool stopping = false;
    std::vector<std::thread> listers;
    std::u16string walkScratch;

    [[nodiscard]] bool Takeable() const { return !queue.empty() && ahead < kMostAhead; }
    [[nodiscard]] bool MoreListersWanted() const {
        return Takeable() && pool.Awake() < pool.wanted;
    }

    Folder& Add(std::string narrow, std::vector<std::uint32_t> key) {
        Folder& folder = folders.emplace_back();
        folder.narrow = std::move(narrow);
        folder.key = std::move(key);
        queue.insert(&folder);
        return folder;
    }

    // Under the lock: the first folder of the queue, taken up.
    Folder& TakeUpFirst() {
        Folder& folder = **queue.begin();
        queue.erase(queue.begin());
        folder.stage = Stage::Listing;
        return folder;
    }

    // Lists `folder`, which the calling thread took up, outside the lock; true when the
    // storage made it wait. A folder listed before under another path is passed over.
    bool List(Folder& folder, std::u16string& scratch) {
        const auto start = std::chrono::steady_clock::now();
        try {
            ListFolderInto(
                folder.narrow, filter,
                [this](const os::FolderId& id) {
                    const std::lock_guard<std::mutex> held(lock);
                    return !seen.insert(id).second;
                },
                folder.listing, scratch);
        } catch (...) {
            folder.listing.failure = std::current_exception();
        }
        return std::chrono::steady_clock::now() - start > kSlowListing;
    }

    // Under the lock: `folder` is listed; its sub-folders are queued, the listers wanted
    // counted, and whoever needs to hear of it woken.
    void Complete(Folder& folder, bool slow, bool byLister) {
        folder.stage = Stage::Listed;
        if (byLister) {
            folder.listedAhead = true;
            ++ahead;
        }
        if (folder.listing.listed && !folder.listing.failure) {
            const NameList& names = folder.listing.folders;
            folder.children.reserve(names.size());
            for (std::size_t i = 0; i < names.size(); ++i) {
                std::string narrow;
                narrow.reserve(folder.narrow.size() + names[i].size() + 1);
                narrow.append(folder.narrow).append(names[i]).push_back(kSeparator);
                std::vector<std::uint32_t> key = folder.key;
                key.push_back(static_cast<std::uint32_t>(i));
                folder.children.push_back(&Add(std::move(narrow), std::move(key)));
            }
        }
        // Listers are started as they are wanted: a tree in the cache needs one.
        if (pool.CountJob(slow) && MoreListersWanted()) StartLister();
        if (awaited == &folder) listed.notify_one();
        if (pool.sleeping > 0 && MoreListersWanted()) queued.notify_one();
    }

    // Under the lock: one more lister, unless the walk is ending. A thread the system won't
    // start leaves the walk with the listers it has (the walk lists what they don't).
    void StartLister() {
        if (stopping) return;
        pool.StartOne([this] { listers.emplace_back([this] { ListerLoop(); }); });
    }

    void ListerLoop() {
        std::u16string scratch;
        std::unique_lock<std::mutex> held(lock);
        for (;;) {
            ++pool.sleeping;
            queued.wait(held, [this] { return stopping || MoreListersWanted(); });
            --pool.sleeping;
            while (!stopping && Takeable()) {
                Folder& folder = TakeUpFirst();
                held.unlock();
                const bool slow = List(folder, scratch);
                held.lock();
                Complete(folder, slow, true);
                if (pool.Awake() > pool.wanted) break;
            }
            if (stopping) return;
        }
    }

    // No lister is started once `stopping` is set.
    void Stop() {
        std::vector<std::thread> started;
        {
            const std::lock_guard<std::mutex> held(lock);
            stopping = true;
            started.swap(listers);
        }
        queued.notify_all();
        for (std::thread& lister : started) {
            if (lister.joinable()) lister.join();
        }
    }
};

FolderListers::FolderListers(int listers, const EntryFilter& filter, const std::string& root)
    : state_(std::make_unique<State>(filter)) {
    os::ShareHeapsAmongThreads();
    State& s = *state_;
    const std::lock_guard<std::mutex> held(s.lock);
    s.Add(root, {});
    s.pool.most = std::max(listers, 1);
    s.listers.reserve(static_cast<std::size_t>(s.pool.most));
    s.StartLister();
}

FolderListers::~FolderListers() {
    state_->Stop();
    // What the listers' listings took: the readers of the pass that follows would otherwise
    // find their heaps' pages touched already and touch fresh ones besides.
    os::ReturnFreedMemory();
}

FolderListers::Folder& FolderListers::Root() const {
    return state_->folders.front();
}

FolderListing& FolderListers::Take(Folder& folder) {
    State& s = *state_;
    std::unique_lock<std::mutex> held(s.lock);
    while (folder.stage != Stage::Listed) {
        // Nobody has taken it up: the walk lists it itself.
        if (folder.stage == Stage::Queued) {
            s.queue.erase(&folder);
            folder.stage = Stage::Listing;
            held.unlock();
            const bool slow = s.List(folder, s.walkScratch);
            held.lock();
            s.Complete(folder, slow, false);
            break;
        }
        // A lister lists it: rather than wait, the walk lists the next folder nobody has
        // taken up yet, while there is one.
        if (!s.queue.empty()) {
            Folder& next = s.TakeUpFirst();
            held.unlock();
            const bool slow = s.List(next, s.walkScratch);
            held.lock();
            s.Complete(next, slow, true);
            continue;
        }
        s.awaited = &folder;
        s.listed.wait(held, [&folder] { return folder.stage == Stage::Listed; });
        s.awaited = nullptr;
    }
    folder.stage = Stage::Taken;
    if (folder.listedAhead) --s.ahead;
    held.unlock();
    if (folder.listing.failure) std::rethrow_exception(folder.listing.failure);
    return folder.listing;
}

FolderListing& FolderListers::ListHere(Folder& folder,
                                       const std::function<bool(const os::FolderId&)>& seen) {
    State& s = *state_;
    folder.listing = FolderListing();
    ListFolderInto(folder.narrow, s.filter, seen, folder.listing, s.walkScratch);
    {
        const std::lock_guard<std::mutex> held(s.lock);
        s.Complete(folder, false, false);
        folder.stage = Stage::Taken;
    }
    return folder.listing;
}

FolderListers::Folder& FolderListers::Child(Folder& folder, std::size_t i) const {
    return *folder.children[i];
}

}  // namespace solvane
