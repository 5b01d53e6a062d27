/*
 * Keeps a single line on the stream and overwrites it in place. Update checks the time since the
 * start and since the last drawing before it writes; the length of the line on show drives both
 * its padding and the erasing in Finish.
 */
#include "cli/ProgressMeter.h"

#include <ostream>
#include <string>
#include <utility>

namespace solvane {
namespace {

constexpr auto kQuietTime = std::chrono::seconds(1);
constexpr auto kRedrawInterval = std::chrono::milliseconds(100);

}  // namespace

ProgressMeter::ProgressMeter(std::ostream& out, bool enabled, Now now)
    : out_(out), enabled_(enabled), now_(std::move(now)), start_(now_()) {}

void ProgressMeter::Update(std::size_t done, std::size_t total) {
    if (!enabled_) return;
    const Clock::time_point now = now_();
    if (now - start_ <= kQuietTime) return;
    // With nothing on the line, lastShown_ says nothing useful, so the interval counts only
    // between redraws.
    if (shownLength_ != 0 && now - lastShown_ < kRedrawInterval) return;
    const std::string line =
        std::to_string(done) + " von " + std::to_string(total) + " EML-Dateien bearbeitet";
    // Pad over a longer earlier line; only ASCII here, so bytes are columns.
    const std::size_t pad = shownLength_ > line.size() ? shownLength_ - line.size() : 0;
    out_ << '\r' << line << std::string(pad, ' ') << std::flush;
    shownLength_ = line.size();
    lastShown_ = now;
}

void ProgressMeter::Finish() {
    if (shownLength_ == 0) return;
    out_ << '\r' << std::string(shownLength_, ' ') << '\r' << std::flush;
    shownLength_ = 0;
}

}  // namespace solvane
