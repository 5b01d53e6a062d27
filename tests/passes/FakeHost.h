// A pass owner that records what a pass does to it, in order, and what a front end shows of
// what the pass returned.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "base/Text.h"
#include "os/File.h"
#include "passes/Passes.h"
#include "texts/Outcome.h"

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

    // What both front ends show once a pass has returned `outcome`, in their order: the
    // result list's caret at its start and the two labels, or the message of an empty list.
    void Show(const PassOutcome& outcome) {
        if (outcome.end == PassEnd::NoFiles) {
            calls.push_back("Message " + NarrowName(kNoFolderMessage));
            return;
        }
        calls.push_back("Caret");
        totalLabel = NarrowName(TotalLabelText(outcome.counters.TotalCount));
        calls.push_back("Total " + totalLabel);
        resultLabel = NarrowName(ResultLabelText(outcome));
        calls.push_back("Result " + resultLabel);
    }

    // The lines, and the folder they were collected from.
    void SetLines(const std::vector<std::string>& paths, const std::string& chosen = {}) {
        lines.clear();
        for (const auto& p : paths) lines.push_back(WidenName(p));
        folder = WidenName(chosen);
    }
};

// RunPass as a front end runs it: the pass, then what it returned shown (FakeHost::Show). An
// exception from the host leaves the labels as they were.
inline PassEnd RunPass(PassKind pass, FakeHost& host, PassCounters& counters,
                       std::u16string_view folder, int readers = kDefaultReaders,
                       JournalWriter* journal = nullptr, DateRules rules = DateRules::Classic,
                       SecondLook look = SecondLook::AtUndated) {
    const PassOutcome outcome =
        solvane::RunPass(pass, host, counters, folder, readers, journal, rules, look);
    host.Show(outcome);
    return outcome.end;
}

}  // namespace solvane::testing
