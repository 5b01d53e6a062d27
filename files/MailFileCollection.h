// Collecting the paths of the mail files in a folder, and optionally in every folder below.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "base/Paths.h"
#include "base/Tally.h"

namespace solvane {

// The mask of the mail files the programs collect.
inline constexpr std::u16string_view kMailFileMask = u"*.eml";

// How many threads may list folders ahead of a collection unless told otherwise: on a share
// each listing waits for the round trips of its requests, and an archive has hundreds of
// folders. As many as a pass has readers; started only as listings wait for the storage.
inline constexpr int kDefaultListers = 256;

// Why the collection left out a mail file or a folder it met.
enum class LeftOutReason {
    LineBreak,    // its name holds a line break, which a list of lines can't hold
    PathTooLong,  // its path is longer than the system takes
    Unreadable,   // a folder that could not be listed (no permission, gone, a read error)
};

// Mail files and folders the collection left out, counted by reason.
using LeftOutTally = Tally<LeftOutReason, LeftOutReason::Unreadable>;

// The folder a collection scanned, as the label that names it says it (texts/Outcome.h):
// the folder text as given, with the platform's separator at its end, and how it was walked.
struct ScannedFolder {
    enum class Walk { Alone, WithSubfolders, Maildir };
    std::u16string folder;
    Walk walk = Walk::Alone;
};

// The list that receives the paths, one per line. Updates nest: while one is open the
// owner need not show the list, and ending the last one shows it once.
class LineTarget {
  public:
    virtual ~LineTarget() = default;
    virtual void BeginUpdate() = 0;
    virtual void EndUpdate() = 0;
    virtual void Clear() = 0;
    virtual void Add(std::u16string_view line) = 0;
    // The same with the line's narrow form, which the collection has at hand: a target
    // that keeps its lines narrow overrides it and spares itself narrowing every line.
    // Add(path.shown) by default.
    virtual void AddPath(PathPair path) { Add(path.shown); }
    // Asked before each further entry, file or folder: true ends the collection there. The
    // lines added so far stay; they are the beginning of the complete result, in its order.
    // It is asked only while something is left to do: a target that never answered true got
    // the complete list, one that did may have got less. Never true by default.
    virtual bool StopRequested() { return false; }
    // A mail file or folder the collection had to leave out, with its path as far as it
    // could be built (a folder's without the trailing separator); within a folder in name
    // order, after its files. Does nothing by default.
    virtual void LeftOut(std::u16string_view path, LeftOutReason reason) {
        (void)path, (void)reason;
    }
};

// True when `name` matches `mask`: '*' any run of characters, '?' any one character,
// ASCII letters compared without regard to case ("Brief.EML" matches "*.eml").
[[nodiscard]] bool MatchesMask(std::u16string_view name, std::u16string_view mask);

// Adds to `target` the full path of every regular file in `folder` whose name matches
// `mask`, sorted by name, then, when `recurse`, the complete result of each sub-folder in
// name order. Folders are paths with the platform's separator (os::kPathSeparator: "\" on
// Windows, "/" elsewhere); one is appended to `folder` when missing. Returns the scanned folder
// with its separator, walked WithSubfolders or Alone as `recurse` says, for the label that
// names it, or nullopt when `folder` is empty (nothing scanned; the label keeps its text).
//
// Links to folders are followed but each folder (device and inode) is scanned once, so link
// cycles end (on Windows: volume serial number and file index, so junctions too); a folder reached
// first through a link is listed under the link's path only. Folders that can't be listed, entries
// that are neither files nor folders (FIFOs, sockets, devices, dangling links) are passed over
// silently. Folders that can't be listed, and mail files and folders whose names hold a line
// break (LF, CR, U+2028, U+2029) or whose paths are longer than the system takes, are left out
// and told to LineTarget::LeftOut; when `folder` itself holds a line break, the folder is
// returned and nothing is listed. Names that are not UTF-8 reach the lines through
// WidenName, so NarrowName of a line gives back the file's own path.
//
// With `listers` above 1 and `recurse`, up to that many threads list the folders ahead of the
// walk (see files/FolderListers.h), as many as the storage rewards and at most half of the
// descriptors the process has spare; the target is still called on the calling thread alone,
// and the lines, the left-out paths and the questions whether to stop are exactly those of
// the walk with 1, which lists one folder after the other itself.
[[nodiscard]] std::optional<ScannedFolder> CollectMailFiles(std::u16string_view folder,
                                                            std::u16string_view mask,
                                                            LineTarget& target, bool recurse,
                                                            bool clearFirst,
                                                            int listers = kDefaultListers);

}  // namespace solvane
