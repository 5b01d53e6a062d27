#include "files/FolderListing.h"

#include "base/Text.h"
#include "files/MailFileCollection.h"
#include "os/Folders.h"

namespace solvane {
namespace {

// For a mask of a star and plain ASCII characters (the usual "*.eml"), the characters the
// name must end with; nullopt for any other mask. Such a mask can be matched on the UTF-8
// bytes: an ASCII byte always stands for itself, and every other character of the wide form
// (also the U+DC80 + byte of a byte that isn't UTF-8) is no ASCII character.
std::optional<std::string> AsciiSuffixOf(std::u16string_view mask) {
    if (mask.empty() || mask[0] != u'*') return std::nullopt;
    std::string suffix;
    for (const char16_t c : mask.substr(1)) {
        if (c >= 0x80 || c == u'*' || c == u'?') return std::nullopt;
        suffix += static_cast<char>(c);
    }
    return suffix;
}

bool EndsWithIgnoringAsciiCase(std::string_view name, std::string_view suffix) {
    if (name.size() < suffix.size()) return false;
    const std::string_view tail = name.substr(name.size() - suffix.size());
    return std::equal(tail.begin(), tail.end(), suffix.begin(), [](char a, char b) {
        return FoldAscii(static_cast<unsigned char>(a)) == FoldAscii(static_cast<unsigned char>(b));
    });
}

}  // namespace

bool HoldsLineBreak(std::string_view name) {
    // One pass over the name: this runs for every entry of every folder.
    for (std::size_t i = 0; i < name.size(); ++i) {
        const char c = name[i];
        if (c == '\n' || c == '\r') return true;
        if (c == '\xE2' && i + 2 < name.size() && name[i + 1] == '\x80' &&
            (name[i + 2] == '\xA8' || name[i + 2] == '\xA9')) {
            return true;
        }
    }
    return false;
}

EntryFilter::EntryFilter(std::u16string_view mask, bool recurse)
    : mask_(mask), asciiSuffix_(AsciiSuffixOf(mask)), recurse_(recurse) {}

bool EntryFilter::Matches(std::string_view name, std::u16string& scratch) const {
    if (asciiSuffix_) return EndsWithIgnoringAsciiCase(name, *asciiSuffix_);
    scratch.clear();
    AppendWidenedName(scratch, name);
    return MatchesMask(scratch, mask_);
}

void ListFolderInto(const std::string& narrow, const EntryFilter& filter,
                    const std::function<bool(const os::FolderId&)>& seen, FolderListing& listing,
                    std::u16string& scratch) {
    const auto admit = [&](const os::FolderId& id) {
        listing.id = id;
        listing.passedOver = seen(id);
        return !listing.passedOver;
    };
    listing.listed = os::ListFolder(narrow, admit, [&](const os::FolderEntry& entry) {
        ++listing.entries;
        if (entry.kind == os::EntryKind::Other) return;
        const bool folder = entry.kind == os::EntryKind::Folder;
        if (folder ? !filter.recurse() : !filter.Matches(entry.name, scratch)) return;
        if (HoldsLineBreak(entry.name)) {
            listing.lineBreaks.Add(entry.name);
        } else if (os::PathTooLong(narrow, entry.name, folder)) {
            listing.tooLong.Add(entry.name);
        } else if (folder) {
            listing.folders.Add(entry.name);
        } else {
            listing.files.Add(entry.name);
        }
    });
    if (!listing.listed) return;
    listing.files.Sort();
    listing.folders.Sort();
    listing.lineBreaks.Sort();
    listing.tooLong.Sort();
}

}  // namespace solvane
