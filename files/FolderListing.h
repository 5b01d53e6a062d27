// One listing of a folder as the collection of mail files uses it: the entries it keeps,
// sorted, and what it had to leave out. Made by the collection's own thread or, ahead of it,
// by the listers of files/FolderListers.h; read by the collection alone.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/LineStore.h"
#include "os/Folders.h"

namespace solvane {

// The list splits its text on LF, CR, U+2028 and U+2029, so a name holding one of them
// would come back as two lines that name no file. True for such a name, checked on its
// UTF-8 bytes.
[[nodiscard]] bool HoldsLineBreak(std::string_view name);

// The names one listing of a folder yields, kept in a single buffer so that a folder of
// 100 000 mails costs a few allocations rather than one per name; sorted in byte order.
using NameList = LineStore<char>;

// Which entries of a folder the collection keeps: the files whose names match the mask,
// and, when it recurses, the folders. Its state doesn't change after it is made, so several
// threads may use one filter at once.
class EntryFilter {
  public:
    EntryFilter(std::u16string_view mask, bool recurse);
    [[nodiscard]] bool recurse() const { return recurse_; }
    // `scratch` is the caller's room for the wide form of a name, reused.
    [[nodiscard]] bool Matches(std::string_view name, std::u16string& scratch) const;

  private:
    std::u16string mask_;
    std::optional<std::string> asciiSuffix_;
    bool recurse_;
};

struct FolderIdHash {
    std::size_t operator()(const os::FolderId& id) const {
        return std::hash<std::uint64_t>{}(id.inode * 0x9E3779B97F4A7C15ULL ^ id.device);
    }
};

// The listing of one folder.
struct FolderListing {
    // The identity of the opened folder; nullopt when it could not be opened.
    std::optional<os::FolderId> id;
    bool listed = false;         // the listing is complete
    bool passedOver = false;     // not listed: the one who listed it was told the folder was seen
    std::size_t entries = 0;     // entries the listing delivered, kept or not
    NameList files;              // mail files, sorted
    NameList folders;            // sub-folders when recursing, sorted
    NameList lineBreaks;         // mail files and folders left out for a line break, sorted
    NameList tooLong;            // ... for a path longer than the system takes, sorted
    std::exception_ptr failure;  // what went wrong on a lister's thread, if anything
};

// Lists the folder `narrow` (ending in the separator) into `listing`, which must be fresh.
// `seen` is asked with the folder's identity before anything is listed: true passes the folder
// over. A failure to keep a name (memory) passes through.
void ListFolderInto(const std::string& narrow, const EntryFilter& filter,
                    const std::function<bool(const os::FolderId&)>& seen, FolderListing& listing,
                    std::u16string& scratch);

}  // namespace solvane
