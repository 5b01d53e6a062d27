#include "engine/HeaderBlock.h"

#include <algorithm>
#include <span>

#include "os/File.h"

namespace solvane {
namespace {

constexpr std::size_t kNone = std::string_view::npos;

// The first read covers the header of nearly every mail; each further one takes four times
// as much, up to the limit.
constexpr std::size_t kFirstHeaderRead = std::size_t{16} * 1024;
constexpr int kMostReadsPerStep = 64;

constexpr bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}
constexpr bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// Where the line starting at `start` ends (its CR or LF), or kNone when it runs to the end.
std::size_t LineEndFrom(std::string_view text, std::size_t start) {
    const std::size_t lf = text.find('\n', start);
    const std::size_t cr = text.substr(0, lf).find('\r', start);
    return std::min(lf, cr);
}

// Where the line after the line end at `end` starts: CR LF is one line end.
std::size_t NextLineStart(std::string_view text, std::size_t end) {
    return text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n' ? end + 2 : end + 1;
}

// Whether the first line of `text` (without its line end) is an .emlx file's count of the
// message's bytes: digits, blanks around them allowed.
bool IsByteCountLine(std::string_view line) {
    while (!line.empty() && IsBlank(line.front())) line.remove_prefix(1);
    while (!line.empty() && IsBlank(line.back())) line.remove_suffix(1);
    return !line.empty() && std::all_of(line.begin(), line.end(), IsDigit);
}

// `fileStart` past what stands in front of the header: a byte-order mark, then an mbox
// "From " line or an .emlx count line.
std::string_view PastLeadIn(std::string_view fileStart) {
    if (fileStart.starts_with("\xEF\xBB\xBF")) fileStart.remove_prefix(3);
    const std::size_t end = LineEndFrom(fileStart, 0);
    if (end == kNone) return fileStart;
    if (fileStart.starts_with("From ") || IsByteCountLine(fileStart.substr(0, end))) {
        return fileStart.substr(NextLineStart(fileStart, end));
    }
    return fileStart;
}

constexpr bool IsLineEnd(char c) {
    return c == '\r' || c == '\n';
}

// Where the first empty line of `text` starts, or kNone, when the caller knows that none
// starts before `from`. A line starts at the front and behind every line end; it is empty
// when a line end stands right there. Behind an LF that is another CR or LF; behind a CR,
// another CR (a CR LF is one line end). So each CR and LF is looked at once, with the byte
// behind it (a CR LF's LF with the byte behind it). Appends to `fieldStarts` where the lines
// before it start that begin with no blank, from `from` on (the front is always one).
std::size_t FirstEmptyLine(std::string_view text, std::size_t from,
                           std::vector<std::uint32_t>& fieldStarts) {
    if (from == 0) {
        if (text.empty()) return kNone;
        if (IsLineEnd(text.front())) return 0;
        fieldStarts.push_back(0);
        from = 1;
    }
    LineEnds ends(text, from - 1);
    for (std::size_t at = ends.From(from - 1); at != kNone && at + 1 < text.size();
         at = ends.From(at + 1)) {
        if (text[at] == '\r' && text[at + 1] == '\n') {
            // A CR LF ends where its LF stands; with nothing behind that, the next look starts
            // there.
            if (at + 2 == text.size()) break;
            ++at;
        }
        // Behind an LF, or a CR that no LF follows, a line starts.
        const char next = text[at + 1];
        if (IsLineEnd(next)) return at + 1;
        if (!IsBlank(next)) fieldStarts.push_back(static_cast<std::uint32_t>(at + 1));
    }
    return kNone;
}

// The header block within `text`, the file's start past its lead-in, whose first empty line
// starts at `empty` (kNone: it holds none); `fieldStarts` loses the starts behind it.
std::string_view BlockOf(std::string_view text, bool more, std::size_t empty,
                         std::vector<std::uint32_t>& fieldStarts) {
    std::string_view block = text;
    if (empty != kNone) {
        block = text.substr(0, empty);
    } else if (more) {
        const std::size_t lastEnd = text.find_last_of("\r\n");
        block = lastEnd == kNone ? std::string_view() : text.substr(0, lastEnd + 1);
    }
    while (!fieldStarts.empty() && fieldStarts.back() >= block.size()) fieldStarts.pop_back();
    return block;
}

}  // namespace

std::string_view HeaderBlockOf(std::string_view fileStart, bool more,
                               std::vector<std::uint32_t>& fieldStarts) {
    fieldStarts.clear();
    const std::string_view text = PastLeadIn(fileStart);
    return BlockOf(text, more, FirstEmptyLine(text, 0, fieldStarts), fieldStarts);
}

std::string_view HeaderBlockOf(std::string_view fileStart, bool more) {
    std::vector<std::uint32_t> fieldStarts;
    return HeaderBlockOf(fileStart, more, fieldStarts);
}

std::string_view ReadHeaderBlock(const os::File& file, HeaderBuffer& buffer,
                                 std::string_view known) {
    buffer.filled = 0;
    buffer.block = {};
    buffer.fieldStarts.clear();
    if (!file.IsOpen()) return {};
    std::vector<char>& bytes = buffer.bytes;
    std::size_t filled = 0;
    if (known.size() <= kFirstHeaderRead) {
        if (bytes.size() < kFirstHeaderRead) bytes.resize(kFirstHeaderRead);
        std::copy(known.begin(), known.end(), bytes.begin());
        filled = known.size();
    }
    // Each read after the first looks for the empty line only in what it added: the text
    // before it held none. The lead-in is taken anew each time, as it ends with its line.
    std::size_t textStart = kNone;  // where the text past the lead-in began at the last look
    std::size_t clear = 0;          // no empty line of that text starts before this
    for (std::size_t want = kFirstHeaderRead;; want = std::min(want * 4, kHeaderBlockLimit)) {
        if (bytes.size() < want) bytes.resize(want);
        filled += file.Read(std::span<char>(bytes.data() + filled, want - filled),
                            kMostReadsPerStep, filled);
        const std::string_view all(bytes.data(), filled);
        const bool more = filled == want;
        const std::string_view text = PastLeadIn(all);
        const auto start = static_cast<std::size_t>(text.data() - all.data());
        if (start != textStart) {
            textStart = start;
            clear = 0;
            buffer.fieldStarts.clear();
        }
        const std::size_t empty = FirstEmptyLine(text, clear, buffer.fieldStarts);
        if (!more || want == kHeaderBlockLimit || empty != kNone) {
            buffer.filled = filled;
            buffer.block = BlockOf(text, more, empty, buffer.fieldStarts);
            return buffer.block;
        }
        clear = text.size();
    }
}

std::size_t HeaderFields::LineEnd(std::size_t start) {
    return std::min(ends_.From(start), block_.size());
}

std::size_t HeaderFields::NextLine(std::size_t end) const {
    return end == block_.size() ? end : NextLineStart(block_, end);
}

std::size_t HeaderFields::EndBefore(std::size_t next) const {
    return next >= 2 && block_[next - 1] == '\n' && block_[next - 2] == '\r' ? next - 2 : next - 1;
}

HeaderFields HeaderFields::Of(std::string_view block, const HeaderBuffer& buffer) {
    if (block.data() == buffer.block.data() && block.size() == buffer.block.size()) {
        return HeaderFields(block, buffer.fieldStarts);
    }
    return HeaderFields(block);
}

bool HeaderFields::TakeField(std::string_view whole, HeaderField& field) {
    const std::size_t colon = whole.find(':');
    if (colon == kNone || colon == 0 || IsBlank(whole.front())) return false;
    std::string_view name = whole.substr(0, colon);
    while (!name.empty() && IsBlank(name.back())) name.remove_suffix(1);
    // Printable ASCII but the colon; blanks before the colon are an old form.
    if (name.empty() ||
        !std::all_of(name.begin(), name.end(), [](char c) { return c > ' ' && c < '\x7f'; })) {
        return false;
    }
    field.name = name;
    field.value = whole.substr(colon + 1);
    return true;
}

bool HeaderFields::Next(HeaderField& field, std::string_view initials) {
    // Whether `whole` is worth the look: every field's name begins at its first byte.
    const auto wanted = [initials](std::string_view whole) {
        if (initials.empty()) return true;
        const char c = whole.empty() ? '\0' : whole.front();
        const char lower = c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c;
        // A loop rather than a search: the initials are one or two letters.
        return lower != '\0' && std::any_of(initials.begin(), initials.end(),
                                            [lower](char initial) { return initial == lower; });
    };
    if (indexed_) {
        // A field ends where the next one starts, but for the line end before it; the last
        // one at the block's end, but for a line end there.
        while (at_ < starts_.size()) {
            const std::size_t start = starts_[at_++];
            std::size_t end = block_.size();
            if (at_ < starts_.size()) {
                end = EndBefore(starts_[at_]);
            } else if (!block_.empty() && IsLineEnd(block_.back())) {
                end = EndBefore(block_.size());
            }
            const std::string_view whole = block_.substr(start, end - start);
            if (wanted(whole) && TakeField(whole, field)) return true;
        }
        return false;
    }
    while (at_ < block_.size()) {
        // The field's first line, then every line behind it that starts with a blank.
        const std::size_t start = at_;
        std::size_t end = LineEnd(start);
        std::size_t next = NextLine(end);
        while (next < block_.size() && IsBlank(block_[next])) {
            end = LineEnd(next);
            next = NextLine(end);
        }
        at_ = next;
        const std::string_view whole = block_.substr(start, end - start);
        if (wanted(whole) && TakeField(whole, field)) return true;
    }
    return false;
}

bool IsFieldName(std::string_view name, std::string_view wanted) {
    const auto fold = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
    return name.size() == wanted.size() &&
           std::equal(name.begin(), name.end(), wanted.begin(),
                      [&](char a, char b) { return fold(a) == fold(b); });
}

}  // namespace solvane
