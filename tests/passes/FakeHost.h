// A pass owner that records what a pass does to it, in order.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "base/Text.h"
#include "passes/Passes.h"

namespace solvane::testing {

class FakeHost : public PassHost {
  public:
    std::vector<std::u16string> lines;
    std::u16string folder;  // the chosen folder the pass is given
    // One value per read; the last one is repeated.
    std::vector<std::int32_t> thresholds{0};
    int thresholdReads = 0;
    std::vector<std::string> calls;  // what the pass did, in order (progress left out)
    std::vector<std::string> results;
    std::vector<std::pair<std::string, os::SetResult>> notSet;
    std::vector<std::pair<std::size_t, std::size_t>> progress;
    // StopRequested answers true once this many files are done.
    std::size_t stopAfter = static_cast<std::size_t>(-1);
    std::size_t stopAsks = 0;
    std::string totalLabel = "--";
    std::string resultLabel = "--";

    std::size_t FileLineCount() override { return lines.size(); }
    void ForEachFileLine(const std::function<void(std::u16string_view)>& use) override {
        for (const std::u16string& line : lines) use(line);
    }
    std::int32_t Threshold() override {
        const auto i = static_cast<std::size_t>(thresholdReads++);
        return thresholds[std::min(i, thresholds.size() - 1)];
    }
    void ClearResults() override {
        results.clear();
        calls.push_back("Clear");
    }
    void BeginResults() override { calls.push_back("Begin"); }
    void AddResult(std::u16string_view path) override {
        results.push_back(NarrowName(path));
        calls.push_back("Add " + NarrowName(path));
    }
    void EndResults() override { calls.push_back("End"); }
    void ResetResultCaret() override { calls.push_back("Caret"); }
    void SetTotalLabel(std::u16string_view text) override {
        totalLabel = NarrowName(text);
        calls.push_back("Total " + totalLabel);
    }
    void SetResultLabel(std::u16string_view text) override {
        resultLabel = NarrowName(text);
        calls.push_back("Result " + resultLabel);
    }
    void ShowMessage(std::u16string_view text) override {
        calls.push_back("Message " + NarrowName(text));
    }
    void NotSet(std::u16string_view path, os::SetResult reason) override {
        notSet.emplace_back(NarrowName(path), reason);
        calls.push_back("NotSet " + NarrowName(path) + " " +
                        std::to_string(static_cast<int>(reason)));
    }
    void Progress(std::size_t done, std::size_t total) override {
        progress.emplace_back(done, total);
    }
    bool StopRequested() override {
        ++stopAsks;
        return progress.size() >= stopAfter;
    }

    // The lines, and the folder they were collected from.
    void SetLines(const std::vector<std::string>& paths, const std::string& chosen = {}) {
        lines.clear();
        for (const auto& p : paths) lines.push_back(WidenName(p));
        folder = WidenName(chosen);
    }
};

}  // namespace solvane::testing
