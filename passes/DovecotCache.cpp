/*
 * Collects the Maildir folders of noted mails, works out where the Dovecot cache of each lies, and
 * removes the caches that exist. Paths flow from Note through ExistingDovecotCaches, which asks
 * DovecotCachePath for each folder, to RemoveDovecotCaches. That last step looks at each file
 * again and records it in the journal, when there is one, before deleting it.
 */
#include "passes/DovecotCache.h"

#include "files/MaildirCollection.h"
#include "os/Folders.h"
#include "os/OutputFile.h"
#include "passes/Journal.h"

namespace solvane {

void SetMaildirFolders::Note(std::string_view mailPath) {
    const std::optional<std::string_view> folder = MaildirFolderOf(mailPath);
    // A run of mails from one folder stops here, without a look into the set.
    if (!folder || *folder == last_) return;
    last_ = *folder;
    if (seen_.insert(last_).second) folders_.push_back(last_);
}

std::string DovecotCachePath(std::string_view maildir, std::string_view root,
                             std::string_view indexRoot) {
    // A folder outside `root` has no place below the index folder, so its cache is sought beside
    // the mails.
    if (indexRoot.empty() || !maildir.starts_with(root)) {
        return std::string(maildir) + std::string(kDovecotCacheName);
    }
    std::string base(indexRoot);
    if (!base.ends_with(os::kPathSeparator)) base += os::kPathSeparator;
    const std::string_view below = maildir.substr(root.size());
    if (!below.empty()) return base + std::string(below) + std::string(kDovecotCacheName);
    // The store's own folder is the INBOX, whose index Dovecot keeps in ".INBOX".
    std::string inbox = base + ".INBOX" + os::kPathSeparator + std::string(kDovecotCacheName);
    if (os::IsRegularFile(inbox)) return inbox;
    return base + std::string(kDovecotCacheName);
}

std::vector<std::string> ExistingDovecotCaches(const SetMaildirFolders& folders,
                                               std::string_view root, std::string_view indexRoot) {
    // DovecotCachePath cuts `root` off by length: "/m" would leave "/.Sent/" of "/m/.Sent/", and
    // would match "/mail/" too.
    std::string base(root);
    if (!base.ends_with(os::kPathSeparator)) base += os::kPathSeparator;
    std::vector<std::string> caches;
    for (const std::string& folder : folders.Folders()) {
        std::string cache = DovecotCachePath(folder, base, indexRoot);
        if (os::IsRegularFile(cache)) caches.push_back(std::move(cache));
    }
    return caches;
}

std::vector<CacheRemoval> RemoveDovecotCaches(const std::vector<std::string>& caches,
                                              JournalWriter* journal) {
    std::vector<CacheRemoval> removals;
    bool journalFailed = false;
    for (const std::string& cache : caches) {
        // A cache gone since the list was made gets neither a journal record nor a result.
        if (!os::IsRegularFile(cache)) continue;
        // Once set, `journalFailed` stays set, so later caches are reported without asking the
        // journal again.
        if (!journalFailed && journal != nullptr) journalFailed = !journal->RecordRemoval(cache);
        if (journalFailed) {
            removals.push_back({cache, CacheOutcome::JournalFailed});
        } else {
            removals.push_back(
                {cache, os::RemoveFile(cache) ? CacheOutcome::Removed : CacheOutcome::NotRemoved});
        }
    }
    return removals;
}

}  // namespace solvane
