// The generated archive's mails once more as a Maildir store, for the Maildir row: every
// folder that holds mail files becomes a Maildir folder (Maildir++ below the root), each mail
// a hard link to the same file under a Maildir name, so that both trees read the same bytes
// from the same page cache.
#pragma once

#include <cstddef>
#include <string>

namespace solvane::bench {

// Fills `maildirRoot` with the mails of `archiveRoot`; returns how many, 0 (with `error`
// set) when the tree can't be written.
[[nodiscard]] std::size_t MirrorAsMaildir(const std::string& archiveRoot,
                                          const std::string& maildirRoot, std::string& error);

}  // namespace solvane::bench
