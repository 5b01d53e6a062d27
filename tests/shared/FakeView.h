// A window for the window's logic without a toolkit: it keeps what the controller shows
// (labels, lists, enabled inputs, the progress bar, the focus, the pump) as plain values,
// and drives the controller's pump as a window's event loop would.
#pragma once

#include <gtest/gtest.h>

#include <condition_variable>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "ui/shared/MainController.h"
#include "ui/shared/MainView.h"
#include "ui/shared/ScriptedDialogs.h"

namespace solvane::ui::testing {

// The controls a focus can be on.
enum class Focus { FolderButton, CheckButton, RestoreButton, Threshold, Stop, FileList };

class FakeView final : public MainView {
  public:
    // As a window starts: three labels at "--", empty lists, the pass buttons disabled.
    FakeView();

    std::map<Label, std::u16string> labels;
    std::vector<std::u16string> lists[2];
    bool readOnly[2] = {false, false};
    int filling[2] = {0, 0};  // open BeginFill calls
    bool caretAtStart[2] = {true, true};
    std::map<Input, bool> enabled;
    std::map<Option, bool> checked;
    std::int32_t threshold = 0;
    Focus focus = Focus::FolderButton;
    bool barShown = false;
    int progress = 0;
    bool working = false;
    int workEnded = 0;  // SetWorking(false) calls
    int pumpMs = -1;    // -1: no pump
    bool closed = false;
    std::u16string programFolder;
    std::u16string listSeparator = u";";  // as a German desktop has it
    bool everHeld = false;                // any fill or reader was still open when the work ended

    std::vector<std::u16string>& Files() { return lists[0]; }
    std::vector<std::u16string>& Results() { return lists[1]; }

    // Pumps the controller as the window's event loop does, until its work has ended.
    void RunUntilIdle(MainController& controller);

    [[nodiscard]] std::u16string LabelText(Label label) const override { return labels.at(label); }
    void SetLabelText(Label label, std::u16string_view text) override {
        labels[label] = std::u16string(text);
    }
    void ClearList(List list) override { lists[Index(list)].clear(); }
    void AddLine(List list, std::u16string_view line) override {
        lists[Index(list)].emplace_back(line);
    }
    void BeginFill(List list) override { ++filling[Index(list)]; }
    void AddLines(List list, LineList&& lines) override;
    void ShowFilled(List /*list*/) override {}
    void EndFill(List list) override { --filling[Index(list)]; }
    [[nodiscard]] std::size_t LineCount(List list) override { return lists[Index(list)].size(); }
    void MoveCaretToStart(List list) override { caretAtStart[Index(list)] = true; }
    void SetReadOnly(List list, bool on) override { readOnly[Index(list)] = on; }
    [[nodiscard]] std::unique_ptr<ListReader> ReadFileList() override;
    [[nodiscard]] std::int32_t Threshold() override { return threshold; }
    void SetEnabled(Input input, bool on) override { enabled[input] = on; }
    void SetChecked(Option option, bool on) override { checked[option] = on; }
    void KeepFocus() override { focusBefore_ = focus; }
    void FocusStopIfLocked() override;
    void RestoreFocus() override;
    void ShowProgressBar(bool shown) override {
        barShown = shown;
        progress = 0;
    }
    void SetProgress(int thousandths) override { progress = thousandths; }
    void SetWorking(bool on) override {
        working = on;
        if (!on) ++workEnded;
    }
    void StartPump(int intervalMs) override { pumpMs = intervalMs; }
    void StopPump() override { pumpMs = -1; }
    void Wake() override;
    void CloseWindow() override { closed = true; }
    [[nodiscard]] std::u16string ProgramFolder() const override { return programFolder; }
    [[nodiscard]] std::u16string ListSeparator() const override { return listSeparator; }

  private:
    static std::size_t Index(List list) { return list == List::Files ? 0 : 1; }
    [[nodiscard]] bool FocusLocked(Focus focus) const;

    Focus focusBefore_ = Focus::FolderButton;
    std::mutex mutex_;
    std::condition_variable woken_;
    bool wake_ = false;
};

// Holds the worker at its `at`-th file until released (a WorkerProbe).
class Gate {
  public:
    explicit Gate(std::size_t at) : at_(at) {}
    [[nodiscard]] WorkerProbe Probe();
    // Waits until the worker is held.
    void WaitHeld();
    void Release();

  private:
    std::size_t at_;
    std::mutex mutex_;
    std::condition_variable changed_;
    bool held_ = false;
    bool released_ = false;
};

}  // namespace solvane::ui::testing
