// Collecting the mails of a Maildir store: Dovecot's, Courier's, mutt's, notmuch's, mbsync's.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "files/MailFileCollection.h"

namespace solvane {

// True for the names of the files a mail server keeps beside the mails of a Maildir folder
// ("dovecot*", "courier*", "subscriptions", "maildirfolder"): never a mail.
[[nodiscard]] bool IsServerFileName(std::string_view name);

// The Maildir folder a mail's path lies in, with its trailing separator ("/m/.Sent/" of
// "/m/.Sent/cur/1.host:2,S"), when the path names a file directly in a "cur" or "new"
// folder; nullopt otherwise. Only the text is looked at.
[[nodiscard]] std::optional<std::string_view> MaildirFolderOf(std::string_view mailPath);

// Adds to `target` every mail of every Maildir folder in and below `folder`: every regular
// file directly in the "cur" and "new" folders of a folder that holds "cur", "new" and "tmp"
// (links followed), whatever its name, except a mail server's own files and names that begin
// with a dot (a Maildir mail's name never does). `folder` itself may be a Maildir folder, and
// so may its Maildir++ sub-folders (".Sent", ".Archiv.2019"). Nothing in "tmp", where mails are
// being delivered, is listed or opened, nor told to LineTarget::LeftOut. The walk is
// CollectMailFiles' with every folder below: the same order, links, visited folders, left-out
// reasons and `listers`. Returns the scanned folder with its separator, walked as a Maildir
// store, or nullopt when `folder` is empty.
[[nodiscard]] std::optional<ScannedFolder> CollectMaildirFiles(std::u16string_view folder,
                                                               LineTarget& target, bool clearFirst,
                                                               int listers = kDefaultListers);

}  // namespace solvane
