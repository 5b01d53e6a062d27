#include "files/MailFileCollection.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

#include "base/Text.h"
#include "files/FolderListers.h"
#include "files/FolderListing.h"
#include "files/UpdateBracket.h"
#include "os/Folders.h"
#include "os/Process.h"

namespace solvane {
namespace {

// Appended to a folder text that lacks it, between folder and name, behind a sub-folder.
constexpr char kSeparator = os::kPathSeparator;
constexpr char16_t kWideSeparator = static_cast<char16_t>(os::kPathSeparator);

// Descriptors a collection leaves to the rest of the program; of the others, half at most
// go to its listers, one folder each.
constexpr std::size_t kHandlesKeptFree = 16;

// The listers a collection may start of the `asked`: none without sub-folders, where there
// is one folder to list.
int ListersFor(int asked, bool recurse) {
    if (!recurse || asked <= 1) return 0;
    const std::size_t spare = os::SpareHandles();
    const std::size_t free = spare > kHandlesKeptFree ? (spare - kHandlesKeptFree) / 2 : 0;
    const auto most = static_cast<int>(std::min<std::size_t>(free, 1024));
    return most >= 2 ? std::min(asked, most) : 0;
}

// One collection: the target, the folders already scanned and, when it has them, the
// listers that list folders ahead of it.
class Scanner {
  public:
    Scanner(const EntryFilter& filter, LineTarget& target, FolderListers* listers)
        : filter_(filter), target_(target), listers_(listers) {}

    // Scans the folder whose path ends in the separator in both its forms, once per folder
    // identity; `folder` is where the listers keep it, or nullptr without listers.
    void ScanOnce(const std::string& narrow, const std::u16string& wide,
                  FolderListers::Folder* folder) {
        const auto seen = [this](const os::FolderId& id) { return visited_.contains(id); };
        FolderListing own;
        FolderListing* listing = &own;
        if (folder == nullptr) {
            ListFolderInto(narrow, filter_, seen, own, scratch_);
        } else {
            listing = &listers_->Take(*folder);
            // A lister met it under another path first, which the walk has not come to.
            if (listing->passedOver && !seen(*listing->id)) {
                listing = &listers_->ListHere(*folder, seen);
            }
        }
        if (listing->id && !visited_.insert(*listing->id).second) return;  // scanned before
        if (!listing->listed) {
            LeaveOut(wide.substr(0, wide.size() - 1), LeftOutReason::Unreadable);
            return;
        }
        // Asked before each entry, as while the listing ran.
        for (std::size_t i = 0; i < listing->entries && !Stopping(); ++i) {
        }
        AddFiles(listing->files, narrow, wide);
        TellLeftOut(listing->lineBreaks, wide, LeftOutReason::LineBreak);
        TellLeftOut(listing->tooLong, wide, LeftOutReason::PathTooLong);
        listing->files.Release();
        const NameList& folders = listing->folders;
        for (std::size_t i = 0; i < folders.size(); ++i) {
            if (Stopping()) break;
            ScanSubfolder(narrow, wide, folders[i],
                          folder == nullptr ? nullptr : &listers_->Child(*folder, i));
        }
    }

  private:
    // Once the target asked to stop, it is not asked again and nothing more is done.
    bool Stopping() {
        if (!stopped_) stopped_ = target_.StopRequested();
        return stopped_;
    }

    void LeaveOut(std::u16string_view path, LeftOutReason reason) {
        if (!Stopping()) target_.LeftOut(path, reason);
    }

    void TellLeftOut(const NameList& names, const std::u16string& wide, LeftOutReason reason) {
        names.ForEach([&](std::string_view name) {
            std::u16string path = wide;
            AppendWidenedName(path, name);
            LeaveOut(path, reason);
        });
    }

    void AddFiles(const NameList& files, const std::string& narrow, const std::u16string& wide) {
        std::u16string line = wide;
        std::string narrowLine = narrow;
        files.ForEach([&](std::string_view name) {
            if (Stopping()) return;
            line.resize(wide.size());
            AppendWidenedName(line, name);
            narrowLine.resize(narrow.size());
            narrowLine.append(name);
            target_.AddPath({line, narrowLine});
        });
    }

    void ScanSubfolder(const std::string& narrow, const std::u16string& wide, std::string_view name,
                       FolderListers::Folder* folder) {
        std::string childNarrow;
        childNarrow.reserve(narrow.size() + name.size() + 1);
        childNarrow.append(narrow).append(name).push_back(kSeparator);
        std::u16string childWide = wide;
        AppendWidenedName(childWide, name);
        childWide.push_back(kWideSeparator);
        ScanOnce(childNarrow, childWide, folder);
    }

    const EntryFilter& filter_;
    LineTarget& target_;
    FolderListers* listers_;
    std::unordered_set<os::FolderId, FolderIdHash> visited_;
    std::u16string scratch_;  // the wide form of the entry being matched, reused
    bool stopped_ = false;
};

}  // namespace

bool MatchesMask(std::u16string_view name, std::u16string_view mask) {
    // Greedy match that backs up to the last '*' on a mismatch: linear for masks with one
    // star, and never worse than name length times mask length.
    std::size_t n = 0;
    std::size_t m = 0;
    std::size_t starMask = std::u16string_view::npos;
    std::size_t starName = 0;
    while (n < name.size()) {
        if (m < mask.size() && mask[m] == u'*') {
            starMask = m++;
            starName = n;
        } else if (m < mask.size() &&
                   (mask[m] == u'?' || FoldAscii(mask[m]) == FoldAscii(name[n]))) {
            ++m;
            ++n;
        } else if (starMask != std::u16string_view::npos) {
            m = starMask + 1;
            n = ++starName;
        } else {
            return false;
        }
    }
    while (m < mask.size() && mask[m] == u'*') ++m;
    return m == mask.size();
}

std::optional<ScannedFolder> CollectMailFiles(std::u16string_view folder, std::u16string_view mask,
                                              LineTarget& target, bool recurse, bool clearFirst,
                                              int listers) {
    const UpdateBracket bracket(target, &LineTarget::BeginUpdate, &LineTarget::EndUpdate);
    if (clearFirst) target.Clear();
    if (folder.empty()) return std::nullopt;
    ScannedFolder scanned{std::u16string(folder), recurse ? ScannedFolder::Walk::WithSubfolders
                                                          : ScannedFolder::Walk::Alone};
    std::u16string& text = scanned.folder;
    if (text.back() != kWideSeparator) text.push_back(kWideSeparator);
    // Every line would carry the chosen folder's line break and fall apart in the list.
    const std::string narrow = NarrowName(text);
    if (HoldsLineBreak(narrow)) {
        target.LeftOut(text.substr(0, text.size() - 1), LeftOutReason::LineBreak);
        return scanned;
    }
    const EntryFilter filter(mask, recurse);
    const int count = ListersFor(listers, recurse);
    if (count == 0) {
        Scanner scanner(filter, target, nullptr);
        scanner.ScanOnce(narrow, text, nullptr);
        return scanned;
    }
    FolderListers ahead(count, filter, narrow);
    Scanner scanner(filter, target, &ahead);
    scanner.ScanOnce(narrow, text, &ahead.Root());
    return scanned;
}

}  // namespace solvane
