// Lines kept one after the other in a single buffer, each found by where it starts and how
// long it is: a list of 100 000 names or paths costs a few allocations rather than one per
// line. The names of a folder's listing (UTF-8), the command line's lists of paths (UTF-8,
// in blocks), the lines read from a window's list and the chunks of the lines that come
// into it (UTF-16) are kept in it.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace solvane {

// `Text` holds the characters: a string by default; anything with append(Line), size(),
// capacity(), reserve(n) and data() serves, such as room taken once that never grows.
template <typename Char, typename Text = std::basic_string<Char>>
class LineStore {
  public:
    using Line = std::basic_string_view<Char>;

    // Past 4 Gi characters in one store (more than a folder's names, a block of paths or a
    // window's list come to) it throws std::length_error, as a string does past its limit.
    void Add(Line line) {
        if (line.size() > kMostCharacters - text_.size()) {
            throw std::length_error("LineStore: too many characters");
        }
        spans_.push_back(
            {static_cast<std::uint32_t>(text_.size()), static_cast<std::uint32_t>(line.size())});
        text_.append(line);
    }
    [[nodiscard]] std::size_t size() const { return spans_.size(); }
    [[nodiscard]] bool empty() const { return spans_.empty(); }
    // The characters of all lines together.
    [[nodiscard]] std::size_t characters() const { return text_.size(); }
    // How many characters more fit before the buffer must grow (and move).
    [[nodiscard]] std::size_t room() const { return text_.capacity() - text_.size(); }
    [[nodiscard]] Line operator[](std::size_t i) const { return View(spans_[i]); }
    // Every line in order.
    template <typename Use>
    void ForEach(Use&& use) const {
        for (const Span& span : spans_) use(View(span));
    }
    void Reserve(std::size_t lines, std::size_t characters) {
        spans_.reserve(lines);
        text_.reserve(characters);
    }
    // The lines in the order of their code units' values (for UTF-8: byte order), so that a
    // folder's names come out the same on every file system. Only the spans move.
    void Sort() {
        std::sort(spans_.begin(), spans_.end(),
                  [this](const Span& a, const Span& b) { return View(a) < View(b); });
    }
    // Drops every line and the room they took.
    void Release() { *this = LineStore(); }

  private:
    static constexpr std::size_t kMostCharacters = std::numeric_limits<std::uint32_t>::max();
    struct Span {
        std::uint32_t offset;
        std::uint32_t length;
    };
    [[nodiscard]] Line View(const Span& span) const {
        return Line(text_.data() + span.offset, span.length);
    }
    Text text_;
    std::vector<Span> spans_;
};

}  // namespace solvane
