#include "bench/CoreWork.h"

#include "engine/Text.h"

namespace solvane::bench {

std::vector<std::u16string> CollectWithCore(const std::string& root) {
    ListTarget target;
    (void)CollectMailFiles(WidenName(root), u"*.eml", target, true, true);
    return std::move(target.lines());
}

}  // namespace solvane::bench
