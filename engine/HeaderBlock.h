// The header block of a mail file as the Internet Message Format lays it out: fields, one or
// more lines each, up to the first empty line.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "os/File.h"

namespace solvane {

// Bytes of a header block read at most, counted from the start of the file. Real headers are
// about 10 KB; a block that goes on beyond this is cut at its last whole line within it.
inline constexpr std::size_t kHeaderBlockLimit = std::size_t{256} * 1024;

// Room for one header block, kept by a reader from mail to mail: it grows to the longest block
// its reader has met, so that many readers of ordinary mails keep little room each.
// With it the fields' index of the last block read: where its fields start, as the search for
// its end finds them.
struct HeaderBuffer {
    std::vector<char> bytes;
    std::size_t filled = 0;  // bytes of the file's start the last read holds
    std::string_view block;  // the header block the last read found in `bytes`
    // Where the lines of `block` start that begin with no blank, its front first: the starts
    // of its fields (HeaderFields).
    std::vector<std::uint32_t> fieldStarts;
};

// The header block within `fileStart`, the first bytes of a mail file: past a UTF-8 byte-order
// mark and then a leading mbox "From " line or the byte-count line of an .emlx file, up to the
// first empty line (not included). Lines end at CR LF, LF or a lone CR. Without an empty line
// the block is all of `fileStart`, or, when `more` says the file goes on behind it, all of it
// up to its last line end, so that no field is taken cut short.
[[nodiscard]] std::string_view HeaderBlockOf(std::string_view fileStart, bool more);
// The same, and the starts of its lines that begin with no blank into `fieldStarts`, as
// HeaderBuffer holds them.
[[nodiscard]] std::string_view HeaderBlockOf(std::string_view fileStart, bool more,
                                             std::vector<std::uint32_t>& fieldStarts);

// Reads the header block of the open mail file `file` into `buffer`, with its fields' index:
// the file's first bytes, more of them only as long as no empty line ends the block, up to
// kHeaderBlockLimit. Empty when the file is empty or not open. Never reports an error.
// `known`, when not empty, holds the file's first bytes as read a moment before, which are
// taken rather than read again.
[[nodiscard]] std::string_view ReadHeaderBlock(const os::File& file, HeaderBuffer& buffer,
                                               std::string_view known = {});

// Finds the line ends of a text front to back: each CR and each LF. The search for either
// goes on from its last find only once that find lies behind, so that a file without CRs
// (or without LFs) is searched for them once, not once a line.
class LineEnds {
  public:
    // The line ends of `text` from `start` on.
    explicit LineEnds(std::string_view text, std::size_t start = 0)
        : text_(text), lf_(text.find('\n', start)), cr_(text.find('\r', start)) {}
    // The first CR or LF at or behind `from`, which is never before the `from` asked for
    // before it (or `start`); std::string_view::npos when none follows.
    [[nodiscard]] std::size_t From(std::size_t from) {
        if (lf_ < from) lf_ = text_.find('\n', from);
        if (cr_ < from) cr_ = text_.find('\r', from);
        return lf_ < cr_ ? lf_ : cr_;
    }

  private:
    std::string_view text_;
    // The first LF and CR at or behind where they were last looked for; npos for none.
    std::size_t lf_;
    std::size_t cr_;
};

// One field of a header block: its name as written (without the colon and blanks before it)
// and its value from behind the colon to the end of its last line, folded as it stands: every
// line break inside it is followed by a blank or TAB.
struct HeaderField {
    std::string_view name;
    std::string_view value;
};

// Walks the fields of a header block from the top. A line that starts with a blank or TAB
// continues the field above it; a line without a colon, or with a character in its name that
// no field name holds, is no field and is passed over.
class HeaderFields {
  public:
    explicit HeaderFields(std::string_view block) : block_(block) {}
    // The fields of `block` by its index `fieldStarts` (HeaderBuffer): no line end is looked
    // for again.
    HeaderFields(std::string_view block, std::span<const std::uint32_t> fieldStarts)
        : block_(block), starts_(fieldStarts), indexed_(true) {}
    // The fields of `block`, by the index in `buffer` when that was made for this very block.
    [[nodiscard]] static HeaderFields Of(std::string_view block, const HeaderBuffer& buffer);

    // The next field into `field`; false when the block holds no more. With `initials`
    // (lower-case ASCII letters), only the next field whose name begins with one of them, in
    // any case: the others are passed over without a look at their names.
    [[nodiscard]] bool Next(HeaderField& field, std::string_view initials = {});

  private:
    // Where the line that starts at `start` ends (its CR or LF), or the block's size.
    [[nodiscard]] std::size_t LineEnd(std::size_t start);
    // Where the line behind the line end at `end` starts: CR LF is one line end.
    [[nodiscard]] std::size_t NextLine(std::size_t end) const;
    // Where the line ends whose line end stands right before `next`, a line's start or the
    // block's end behind a line end.
    [[nodiscard]] std::size_t EndBefore(std::size_t next) const;
    // The field that `whole` is, its lines from the first to the end of the last, if any.
    [[nodiscard]] static bool TakeField(std::string_view whole, HeaderField& field);

    std::string_view block_;
    std::size_t at_ = 0;  // where the next line starts; with the index, the next of its starts
    LineEnds ends_{block_};
    std::span<const std::uint32_t> starts_;
    bool indexed_ = false;
};

// True when `name` is `wanted` (ASCII letters, case ignored).
[[nodiscard]] bool IsFieldName(std::string_view name, std::string_view wanted);

}  // namespace solvane
