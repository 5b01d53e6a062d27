// The texts the window shows while long work runs and after it was stopped, as Qt strings.
// The texts themselves are shared with the Windows window (ui/shared/WorkTexts.h).
#pragma once

#include <QString>
#include <cstddef>
#include <string_view>

#include "ui/shared/WorkTexts.h"

namespace solvane::ui {

inline QString ToQString(std::u16string_view text) {
    return QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size()));
}

inline QString CollectingText(std::size_t found) {
    return ToQString(texts::CollectingText(found));
}
inline QString CheckingText(std::size_t done, std::size_t total) {
    return ToQString(texts::CheckingText(done, total));
}
inline QString RestoringText(std::size_t done, std::size_t total) {
    return ToQString(texts::RestoringText(done, total));
}
inline QString StoppingText() {
    return ToQString(texts::StoppingText());
}
inline QString CollectionStoppedTotalText(std::size_t found) {
    return ToQString(texts::CollectionStoppedTotalText(found));
}
inline QString CollectionStoppedText() {
    return ToQString(texts::CollectionStoppedText());
}

}  // namespace solvane::ui
