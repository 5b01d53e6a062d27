#include "files/MailFileCollection.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

#include "engine/Text.h"
#include "files/UpdateBracket.h"
#include "os/Os.h"

namespace solvane {
namespace {

constexpr std::u16string_view kWithSubfolders = u"Auch Unterordner von: ";
constexpr std::u16string_view kWithoutSubfolders = u"Ohne Unterordner: ";
// Appended to a folder text that lacks it, between folder and name, behind a sub-folder.
constexpr char kSeparator = os::kPathSeparator;
constexpr char16_t kWideSeparator = static_cast<char16_t>(os::kPathSeparator);

// The list splits its text on LF, CR, U+2028 and U+2029, so a name holding one of them
// would come back as two lines that name no file. Checked on the UTF-8 bytes.
// One pass over the name: this runs for every entry of every folder.
bool HoldsLineBreak(std::string_view name) {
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

struct FolderIdHash {
    std::size_t operator()(const os::FolderId& id) const {
        return std::hash<std::uint64_t>{}(id.inode * 0x9E3779B97F4A7C15ULL ^ id.device);
    }
};

// The names one listing of a folder yields, kept in a single buffer so that a folder of
// 100 000 mails costs a few allocations rather than one per name.
class NameList {
  public:
    void Add(std::string_view name) {
        refs_.push_back({buffer_.size(), name.size()});
        buffer_.append(name);
    }
    // Byte order of the UTF-8 names, so the list comes out the same on every file system.
    void Sort() {
        std::sort(refs_.begin(), refs_.end(),
                  [this](const Ref& a, const Ref& b) { return View(a) < View(b); });
    }
    template <typename Fn>
    void ForEach(Fn&& fn) const {
        for (const Ref& ref : refs_) fn(View(ref));
    }

  private:
    struct Ref {
        std::size_t offset;
        std::size_t length;
    };
    [[nodiscard]] std::string_view View(const Ref& ref) const {
        return std::string_view(buffer_).substr(ref.offset, ref.length);
    }
    std::string buffer_;
    std::vector<Ref> refs_;
};

// One collection: the mask, the target and the folders already scanned.
class Scanner {
  public:
    Scanner(std::u16string_view mask, LineTarget& target, bool recurse)
        : mask_(mask), asciiSuffix_(AsciiSuffixOf(mask)), target_(target), recurse_(recurse) {}

    // Scans the folder whose path ends in the separator in both its forms, once per folder
    // identity.
    void ScanOnce(const std::string& narrow, const std::u16string& wide) {
        NameList files;
        NameList folders;
        NameList lineBreaks;
        NameList tooLong;
        bool refused = false;
        const auto admit = [&](const os::FolderId& id) {
            refused = !visited_.insert(id).second;
            return !refused;
        };
        const bool listed = os::ListFolder(narrow, admit, [&](const os::FolderEntry& entry) {
            if (Stopping()) return;  // the listing runs out; nothing more is kept
            if (entry.kind == os::EntryKind::Other) return;
            if (entry.kind == os::EntryKind::Folder ? !recurse_ : !Matches(entry.name)) return;
            if (HoldsLineBreak(entry.name)) {
                lineBreaks.Add(entry.name);
            } else if (os::PathTooLong(narrow, entry.name, entry.kind == os::EntryKind::Folder)) {
                tooLong.Add(entry.name);
            } else if (entry.kind == os::EntryKind::Folder) {
                folders.Add(entry.name);
            } else {
                files.Add(entry.name);
            }
        });
        if (!listed) {
            if (!refused) LeaveOut(wide.substr(0, wide.size() - 1), LeftOutReason::Unreadable);
            return;
        }
        files.Sort();
        AddFiles(files, narrow, wide);
        TellLeftOut(lineBreaks, wide, LeftOutReason::LineBreak);
        TellLeftOut(tooLong, wide, LeftOutReason::PathTooLong);
        folders.Sort();
        folders.ForEach([&](std::string_view name) {
            if (!Stopping()) ScanSubfolder(narrow, wide, name);
        });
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

    void TellLeftOut(NameList& names, const std::u16string& wide, LeftOutReason reason) {
        names.Sort();
        names.ForEach([&](std::string_view name) {
            std::u16string path = wide;
            AppendWidenedName(path, name);
            LeaveOut(path, reason);
        });
    }

    bool Matches(std::string_view name) {
        if (asciiSuffix_) return EndsWithIgnoringAsciiCase(name, *asciiSuffix_);
        scratch_.clear();
        AppendWidenedName(scratch_, name);
        return MatchesMask(scratch_, mask_);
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
            target_.AddWithNarrow(line, narrowLine);
        });
    }

    void ScanSubfolder(const std::string& narrow, const std::u16string& wide,
                       std::string_view name) {
        std::string childNarrow;
        childNarrow.reserve(narrow.size() + name.size() + 1);
        childNarrow.append(narrow).append(name).push_back(kSeparator);
        std::u16string childWide = wide;
        AppendWidenedName(childWide, name);
        childWide.push_back(kWideSeparator);
        ScanOnce(childNarrow, childWide);
    }

    std::u16string_view mask_;
    std::optional<std::string> asciiSuffix_;
    LineTarget& target_;
    bool recurse_;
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

std::optional<std::u16string> CollectMailFiles(std::u16string_view folder, std::u16string_view mask,
                                               LineTarget& target, bool recurse, bool clearFirst) {
    const UpdateBracket bracket(target, &LineTarget::BeginUpdate, &LineTarget::EndUpdate);
    if (clearFirst) target.Clear();
    if (folder.empty()) return std::nullopt;
    std::u16string text(folder);
    if (text.back() != kWideSeparator) text.push_back(kWideSeparator);
    std::u16string label(recurse ? kWithSubfolders : kWithoutSubfolders);
    label += text;
    // Every line would carry the chosen folder's line break and fall apart in the list.
    const std::string narrow = NarrowName(text);
    if (HoldsLineBreak(narrow)) {
        target.LeftOut(text.substr(0, text.size() - 1), LeftOutReason::LineBreak);
        return label;
    }
    Scanner scanner(mask, target, recurse);
    scanner.ScanOnce(narrow, text);
    return label;
}

}  // namespace solvane
