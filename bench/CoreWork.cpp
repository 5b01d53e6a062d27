#include "bench/CoreWork.h"

#include <sys/mman.h>

#include <algorithm>
#include <cstdlib>
#include <new>

#include "engine/Text.h"

namespace solvane::bench {

namespace {
constexpr std::size_t kHugePage = std::size_t{2} << 20;
}  // namespace

void ListTarget::Free::operator()(char16_t* p) const {
    std::free(p);
}

void ListTarget::Add(std::u16string_view line) {
    if (blocks_.empty() || blocks_.back().capacity - blocks_.back().used < line.size()) {
        const std::size_t bytes =
            (line.size() * sizeof(char16_t) + kHugePage - 1) / kHugePage * kHugePage;
        void* memory = std::aligned_alloc(kHugePage, bytes);
        if (memory == nullptr) throw std::bad_alloc();
        (void)::madvise(memory, bytes, MADV_HUGEPAGE);  // a hint; without it 4 KB pages
        blocks_.push_back({std::unique_ptr<char16_t[], Free>(static_cast<char16_t*>(memory)), 0,
                           bytes / sizeof(char16_t)});
    }
    Block& block = blocks_.back();
    char16_t* start = block.chars.get() + block.used;
    std::copy(line.begin(), line.end(), start);
    block.used += line.size();
    lines_.emplace_back(start, line.size());
}

void CollectWithCore(const std::string& root, LineTarget& target) {
    (void)CollectMailFiles(WidenName(root), u"*.eml", target, true, true);
}

}  // namespace solvane::bench
