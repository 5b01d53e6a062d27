// The header block of a mail file as the Internet Message Format lays it out: fields, one or
// more lines each, up to the first empty line.
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

#include "os/Os.h"

namespace solvane {

// Bytes of a header block read at most, counted from the start of the file. Real headers are
// about 10 KB; a block that goes on beyond this is cut at its last whole line within it.
inline constexpr std::size_t kHeaderBlockLimit = std::size_t{256} * 1024;

// Room for one header block, kept by a reader from mail to mail: it grows to the longest block
// its reader has met, so that many readers of ordinary mails keep little room each.
using HeaderBuffer = std::vector<char>;

// The header block within `fileStart`, the first bytes of a mail file: past a UTF-8 byte-order
// mark and then a leading mbox "From " line or the byte-count line of an .emlx file, up to the
// first empty line (not included). Lines end at CR LF, LF or a lone CR. Without an empty line
// the block is all of `fileStart`, or, when `more` says the file goes on behind it, all of it
// up to its last line end, so that no field is taken cut short.
[[nodiscard]] std::string_view HeaderBlockOf(std::string_view fileStart, bool more);

// Reads the header block of the open mail file `file` into `buffer`: the file's first bytes,
// more of them only as long as no empty line ends the block, up to kHeaderBlockLimit. Empty
// when the file is empty or not open. Never reports an error.
[[nodiscard]] std::string_view ReadHeaderBlock(const os::File& file, HeaderBuffer& buffer);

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
    // The next field into `field`; false when the block holds no more.
    [[nodiscard]] bool Next(HeaderField& field);

  private:
    // Where the line that starts at `start` ends (its CR or LF), or the block's size.
    [[nodiscard]] std::size_t LineEnd(std::size_t start);

    std::string_view block_;
    std::size_t at_ = 0;  // where the next line starts
    // The first LF at or behind `at_`, kept: a file with lone CRs holds none, and looking for
    // one from every line would read the rest of the block again for each.
    std::size_t lf_ = 0;
    bool lfKnown_ = false;
};

// True when `name` is `wanted` (ASCII letters, case ignored).
[[nodiscard]] bool IsFieldName(std::string_view name, std::string_view wanted);

}  // namespace solvane
