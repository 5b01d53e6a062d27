// The texts the window shows while long work runs and after it was stopped, as Qt strings.
// The texts themselves are shared with the Windows window (ui/shared/WorkTexts.h).
#pragma once

#include <QString>
#include <cstddef>
#include <string_view>

#include "ui/shared/WorkTexts.h"

namespace solvane::qt {

inline QString ToQString(std::u16string_view text) {
    return QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace solvane::qt
