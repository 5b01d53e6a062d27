#include "bench/CoreWork.h"

#include "engine/Text.h"

namespace solvane::bench {

std::vector<std::u16string> ListTarget::Lines() const {
    std::vector<std::u16string> lines;
    lines.reserve(ends_.size());
    std::size_t start = 0;
    for (const std::size_t end : ends_) {
        lines.emplace_back(text_, start, end - start);
        start = end;
    }
    return lines;
}

void CollectWithCore(const std::string& root, ListTarget& target) {
    (void)CollectMailFiles(WidenName(root), u"*.eml", target, true, true);
}

}  // namespace solvane::bench
