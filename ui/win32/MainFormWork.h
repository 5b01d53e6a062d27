// One piece of long work of the main window while it runs: what it took from the window,
// what its worker shares with the window. Only the main window's own files see it.
#pragma once

#include <windows.h>

#include <memory>
#include <optional>
#include <string>

#include "ui/shared/Work.h"
#include "ui/win32/MainForm.h"

namespace solvane::win32 {

struct TMainForm::Work {
    using Kind = ui::WorkKind;

    explicit Work(Kind k) : kind(k) {}

    Kind kind;
    ui::WorkShared shared;
    HWND list = nullptr;             // the list the worker's lines go into
    std::wstring resultLabelBefore;  // the result label shows the progress meanwhile
    HWND focusBefore = nullptr;
    bool stopping = false;

    // A collection: the folder and the answer to the sub-folder question, the target on the
    // worker's side and the label text it returned. A pass: the folder last chosen, the only
    // one whose files a restore changes.
    std::u16string folder;
    bool recurse = false;
    std::unique_ptr<ui::HandoverTarget> target;
    std::optional<std::u16string> label;

    // A pass: the file list and the threshold as they stood at its start.
    std::int32_t threshold = 0;
    std::unique_ptr<ui::HandoverHost> host;
    PassCounters counters;

    ULONGLONG lastProgress = 0;
    ULONGLONG lastListPaint = 0;
    std::u16string progressShown;

    // Last, so that it is destroyed first: the worker must have ended before what it uses.
    ui::WorkerThread thread;
};

}  // namespace solvane::win32
