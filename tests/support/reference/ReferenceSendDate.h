// The send-date rules written a second time, plainly and on the decoded text, step by step
// as they are stated: every TAB of the excerpt marked as "#tab#", positions found with
// searches over the whole text, the line copied out before it is cut. Slow and
// independent of the program's byte-level code, so that tests and the fuzz target can
// compare the two.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "engine/SendDate.h"

namespace solvane::testing {

// The fresh excerpt the Received fallback reads, as text.
using TextRereader = std::function<std::u16string()>;

// The strategy and date text of the mail whose excerpt is `excerpt`; nullopt for none. An
// empty `reread` reads nothing.
[[nodiscard]] std::optional<SendDateText> ReferenceSendDate(std::u16string_view excerpt,
                                                            const TextRereader& reread);

}  // namespace solvane::testing
