/*
 * Widens the narrow root and hands it to the core's collection, ignoring the return value.
 */
#include "bench/CoreWork.h"

#include "base/Text.h"

namespace solvane::bench {

void CollectWithCore(const std::string& root, LineTarget& target) {
    (void)CollectMailFiles(WidenName(root), u"*.eml", target, true, true);
}

}  // namespace solvane::bench
