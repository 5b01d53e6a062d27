// The core's side of the benchmark: a file list and a pass host as plain as a front end can
// make them, so that what is measured is the collection and the passes themselves.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "files/MailFileCollection.h"
#include "passes/Passes.h"
#include "ui/shared/Work.h"

namespace solvane::bench {

// A file list as lean as a front end can keep one: the window's own list of lines, in chunks
// that are never moved and lie in huge pages, so that what the collection costs is the
// collection's own work rather than one allocation per line, copying the list each time it
// outgrows its buffer, or touching some 20 MB of fresh memory a 4 KB page at a time.
class ListTarget final : public LineTarget {
  public:
    void BeginUpdate() override { ++updates_; }
    void EndUpdate() override { --updates_; }
    void Clear() override { lines_.Release(); }
    void Add(std::u16string_view line) override { lines_.Add(line); }

    [[nodiscard]] std::size_t size() const { return lines_.size(); }
    [[nodiscard]] int openUpdates() const { return updates_; }
    [[nodiscard]] const ui::LineList& lines() const { return lines_; }

  private:
    ui::LineList lines_;
    int updates_ = 0;
};

// A target that only counts the lines and their characters: the collection without the
// cost of keeping its result.
class CountingTarget final : public LineTarget {
  public:
    void BeginUpdate() override {}
    void EndUpdate() override {}
    void Clear() override { lines_ = chars_ = 0; }
    void Add(std::u16string_view line) override {
        ++lines_;
        chars_ += line.size();
    }
    [[nodiscard]] std::size_t lines() const { return lines_; }
    [[nodiscard]] std::size_t chars() const { return chars_; }

  private:
    std::size_t lines_ = 0;
    std::size_t chars_ = 0;
};

// A pass host over a fixed file list at threshold 0, keeping the results in a list of the
// same kind.
class ListHost final : public PassHost {
  public:
    explicit ListHost(ListTarget lines) : lines_(std::move(lines)) {}

    std::size_t FileLineCount() override { return lines_.size(); }
    void ForEachFileLine(const std::function<void(std::u16string_view)>& use) override {
        lines_.lines().ForEach(use);
    }
    // The list is a folder's listing, as for the command-line program.
    [[nodiscard]] bool LinesFromListing() const override { return true; }
    std::int32_t Threshold() override { return 0; }
    void ClearResults() override { results_.Clear(); }
    void BeginResults() override { results_.BeginUpdate(); }
    void AddResult(std::u16string_view path) override { results_.Add(path); }
    void EndResults() override { results_.EndUpdate(); }

    [[nodiscard]] std::size_t resultCount() const { return results_.size(); }

  private:
    ListTarget lines_;
    ListTarget results_;
};

// Collects the mail files below `root` (narrow path) as the program does it: recursively,
// with the mask "*.eml", into the cleared `target`.
void CollectWithCore(const std::string& root, LineTarget& target);

}  // namespace solvane::bench
