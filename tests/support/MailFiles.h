// The program's file routines reached by path, as a pass reaches them: the file is looked
// up and opened through os::FileOpener, then read, dated or set. And the Windows-1252 text
// form of excerpt bytes, for writing test cases as text.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "engine/DateTimeValue.h"
#include "engine/SendDate.h"
#include "os/File.h"

namespace solvane::testing {

// Textdatei_AnfangsTeil_Einlesen of the file at `path` (NarrowName of it), as bytes and
// decoded.
[[nodiscard]] std::string ExcerptBytesAt(std::u16string_view path);
[[nodiscard]] std::u16string ExcerptAt(std::u16string_view path);

// GetFileModDate and SetFileModDate of the file at `path`; SetFileModDateAt with the folder
// the path names it in as the chosen folder, SetFileModDateIn with `folder`.
[[nodiscard]] DateTimeValue FileModDateAt(std::u16string_view path);
[[nodiscard]] bool SetFileModDateAt(std::u16string_view path, DateTimeValue date);
[[nodiscard]] os::SetResult SetFileModDateIn(std::u16string_view folder, std::u16string_view path,
                                             DateTimeValue date);

// ExtractSendDate of the mail at `path`: its excerpt, and the fallback's fresh read of the
// same open file.
[[nodiscard]] std::optional<SendDateText> SendDateAt(std::u16string_view path);

// Windows-1252, written here on its own so that the program's decoding is checked against
// an independent table. Encoding turns a character the code page lacks into '?'.
[[nodiscard]] std::u16string DecodeWindows1252(std::string_view bytes);
[[nodiscard]] std::string EncodeWindows1252(std::u16string_view text);

}  // namespace solvane::testing
