/*
 * Groups the archive's mails by parent folder in one walk, then makes one Maildir folder per group
 * and hard-links its mails into it. A running count keeps the link names distinct within a run,
 * but names left by an earlier run can collide and stop the work. Hard links also need both trees
 * on one file system.
 */
#include "bench/MaildirMirror.h"

#include <cctype>
#include <filesystem>
#include <map>
#include <system_error>
#include <vector>

namespace solvane::bench {
namespace fs = std::filesystem;

namespace {

// "Privat/2005/Posteingang" becomes the Maildir++ folder ".Privat.2005.Posteingang".
std::string FolderName(const fs::path& relative) {
    std::string name;
    for (const fs::path& part : relative) {
        name += '.';
        name += part.string();
    }
    return name;
}

bool MakeMaildir(const fs::path& folder, std::error_code& ec) {
    for (const char* part : {"cur", "new", "tmp"}) {
        fs::create_directories(folder / part, ec);
        if (ec) return false;
    }
    return true;
}

}  // namespace

std::size_t MirrorAsMaildir(const std::string& archiveRoot, const std::string& maildirRoot,
                            std::string& error) {
    std::error_code ec;
    std::map<fs::path, std::vector<fs::path>> mailsByFolder;  // sorted: the same tree each time
    for (const auto& entry : fs::recursive_directory_iterator(archiveRoot, ec)) {
        // Lower-cased below so that "A.EML" counts too; a file named just ".eml" has no extension
        // and is passed over.
        std::string extension = entry.path().extension().string();
        for (char& ch : extension)
            ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
        if (entry.is_regular_file() && extension == ".eml") {
            mailsByFolder[entry.path().parent_path()].push_back(entry.path());
        }
    }
    std::size_t count = 0;
    const fs::path root(maildirRoot);
    // The walk's error is tested first, because a successful MakeMaildir would clear it.
    if (ec || !MakeMaildir(root, ec)) {
        error = "cannot write " + maildirRoot + ": " + ec.message();
        return 0;
    }
    for (auto& [folder, mails] : mailsByFolder) {
        const fs::path relative = fs::relative(folder, archiveRoot, ec);
        // Mails directly in the archive root give ".", which FolderName would turn into "..", the
        // parent of the store.
        const fs::path target = relative == "." ? root : root / FolderName(relative);
        if (ec || !MakeMaildir(target, ec)) break;
        for (const fs::path& mail : mails) {
            // Most mails have been read (cur/, with the flag "seen"); every tenth is new.
            const std::string name = "1110882030.M" + std::to_string(count) +
                                     "P1.bench,S=" + std::to_string(fs::file_size(mail, ec));
            const fs::path link =
                count % 10 == 0 ? target / "new" / name : target / "cur" / (name + ":2,S");
            fs::create_hard_link(mail, link, ec);
            if (ec) break;
            ++count;
        }
        // The inner break leaves only the mail loop; links made so far stay on disk although 0 is
        // returned.
        if (ec) break;
    }
    if (ec) {
        error = "cannot write " + maildirRoot + ": " + ec.message();
        return 0;
    }
    return count;
}

}  // namespace solvane::bench
