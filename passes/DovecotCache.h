// The cache in which Dovecot keeps the arrival dates of a Maildir folder's mails. Dovecot
// takes a mail file's modification time as its IMAP arrival date (INTERNALDATE), reads it
// once and keeps it in dovecot.index.cache; a later change of the time is not seen until
// that file is removed, which Dovecot then builds again by itself.
#pragma once

#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace solvane {

class JournalWriter;

inline constexpr std::string_view kDovecotCacheName = "dovecot.index.cache";

// The Maildir folders (with their trailing separator) in which a restore set the date of at
// least one mail, each once, in the order of their first such mail.
class SetMaildirFolders {
  public:
    // A mail whose date was set; a path that lies in no "cur" or "new" folder counts for none.
    void Note(std::string_view mailPath);
    [[nodiscard]] const std::vector<std::string>& Folders() const { return folders_; }

  private:
    std::vector<std::string> folders_;
    std::unordered_set<std::string> seen_;
    std::string last_;  // the folder of the last mail noted: most mails share their neighbour's
};

// Where Dovecot keeps the cache of the Maildir folder `maildir`, which lies in or below the
// chosen folder `root` (both with their trailing separator). With no `indexRoot` beside the
// mails; with one (Dovecot's INDEX=, naming the index folder of `root`) at the same place
// below it: "/idx/.Sent/dovecot.index.cache" for "/m/.Sent/" of root "/m/", and for `root`
// itself, the INBOX, "/idx/.INBOX/dovecot.index.cache" (where Dovecot puts it), or
// "/idx/dovecot.index.cache" when there is no such file.
[[nodiscard]] std::string DovecotCachePath(std::string_view maildir, std::string_view root,
                                           std::string_view indexRoot);

// The caches that exist of the Maildir folders of `folders` (see DovecotCachePath), in order.
// `root` may lack its trailing separator.
[[nodiscard]] std::vector<std::string> ExistingDovecotCaches(const SetMaildirFolders& folders,
                                                             std::string_view root,
                                                             std::string_view indexRoot);

enum class CacheOutcome {
    Removed,        // recorded in the journal (if any), then removed
    NotRemoved,     // recorded, but the system did not remove it; it is still there
    JournalFailed,  // the journal did not take it, so it was left as it was
};

struct CacheRemoval {
    std::string path;
    CacheOutcome outcome;
};

// Removes each of `caches` that is a regular file (a link is never followed: at most the link
// goes), each recorded in `journal` on the disk before it goes. Only those files: nothing else
// of Dovecot's index. Caches that are not there are passed over; the result names the rest, in
// order. After the journal failed once, nothing more is removed.
[[nodiscard]] std::vector<CacheRemoval> RemoveDovecotCaches(const std::vector<std::string>& caches,
                                                            JournalWriter* journal);

}  // namespace solvane
