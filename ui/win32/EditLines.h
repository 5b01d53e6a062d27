// The two lists of the main window are multi-line edit fields whose lines are the items.
// These helpers read and write them as lists of lines.
#pragma once

#include <windows.h>

#include <cstddef>
#include <string>
#include <string_view>

#include "ui/shared/Work.h"

namespace solvane::win32 {

// The lines of an edit field's text, as a list of lines counts them: an empty text has
// none, and a line break at the very end starts no further line. CR LF, CR and LF each
// end a line.
[[nodiscard]] ui::LineBlock SplitLines(std::u16string_view text);

// The lines of the edit field `edit`.
[[nodiscard]] ui::LineBlock ReadLines(HWND edit);

// Adds lines [from, to) of `lines` at the end of `edit`, in one change of its text.
void AppendLines(HWND edit, const ui::LineBlock& lines, std::size_t from, std::size_t to);
void AppendLines(HWND edit, const ui::LineList& lines);
void AppendLine(HWND edit, std::u16string_view line);

}  // namespace solvane::win32
