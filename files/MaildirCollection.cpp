#include "files/MaildirCollection.h"

#include <string>

#include "base/Text.h"
#include "os/Folders.h"

namespace solvane {
namespace {

constexpr char kSeparator = os::kPathSeparator;

// The name after the last separator of `path`, and the folder text before it (with its
// separator).
struct Split {
    std::string_view folder;
    std::string_view name;
};
Split SplitLast(std::string_view path) {
    const std::size_t cut = path.rfind(kSeparator);
    if (cut == std::string_view::npos) return {{}, path};
    return {path.substr(0, cut + 1), path.substr(cut + 1)};
}

// Passes on the walk's lines that are mails of a Maildir folder. A Maildir folder's "cur"
// and "new" come one after the other in the walk, so remembering the last folder asked
// about costs one look at the disk per "cur" and "new" folder, not per mail.
class MaildirFilter : public LineTarget {
  public:
    explicit MaildirFilter(LineTarget& inner) : inner_(inner) {}

    void BeginUpdate() override { inner_.BeginUpdate(); }
    void EndUpdate() override { inner_.EndUpdate(); }
    void Clear() override { inner_.Clear(); }
    void Add(std::u16string_view line) override {
        if (IsMail(NarrowName(line))) inner_.Add(line);
    }
    void AddPath(PathPair path) override {
        if (IsMail(path.system)) inner_.AddPath(path);
    }
    bool StopRequested() override { return inner_.StopRequested(); }
    void LeftOut(std::u16string_view path, LeftOutReason reason) override {
        if (!InsideTmp(NarrowName(path))) inner_.LeftOut(path, reason);
    }

  private:
    bool IsMail(std::string_view path) {
        const std::string_view name = SplitLast(path).name;
        if (name.empty() || name.front() == '.' || IsServerFileName(name)) return false;
        const std::optional<std::string_view> folder = MaildirFolderOf(path);
        return folder && IsMaildir(*folder);
    }

    // A folder "tmp" of a Maildir folder, or anything in one.
    bool InsideTmp(std::string_view path) {
        for (Split split = SplitLast(path); !split.folder.empty();
             split = SplitLast(split.folder.substr(0, split.folder.size() - 1))) {
            if (split.name == "tmp" && IsMaildir(split.folder)) return true;
        }
        return false;
    }

    bool IsMaildir(std::string_view folder) {
        if (folder == lastFolder_) return lastIsMaildir_;
        lastFolder_ = folder;
        lastIsMaildir_ = true;
        std::string sub;
        for (const std::string_view part : {"cur", "new", "tmp"}) {
            sub.assign(folder).append(part);
            if (!os::IsFolder(sub)) lastIsMaildir_ = false;
        }
        return lastIsMaildir_;
    }

    LineTarget& inner_;
    std::string lastFolder_;
    bool lastIsMaildir_ = false;
};

}  // namespace

bool IsServerFileName(std::string_view name) {
    return name.starts_with("dovecot") || name.starts_with("courier") || name == "subscriptions" ||
           name == "maildirfolder";
}

std::optional<std::string_view> MaildirFolderOf(std::string_view mailPath) {
    const Split file = SplitLast(mailPath);
    if (file.folder.empty() || file.name.empty()) return std::nullopt;
    const Split sub = SplitLast(file.folder.substr(0, file.folder.size() - 1));
    if (sub.name != "cur" && sub.name != "new") return std::nullopt;
    if (sub.folder.empty()) return std::nullopt;
    return sub.folder;
}

std::optional<ScannedFolder> CollectMaildirFiles(std::u16string_view folder, LineTarget& target,
                                                 bool clearFirst, int listers) {
    MaildirFilter filter(target);
    std::optional<ScannedFolder> scanned =
        CollectMailFiles(folder, u"*", filter, true, clearFirst, listers);
    if (scanned) scanned->walk = ScannedFolder::Walk::Maildir;
    return scanned;
}

}  // namespace solvane
