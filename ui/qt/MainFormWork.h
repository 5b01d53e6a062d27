// One piece of long work of the main window while it runs: what it took from the window,
// what its worker shares with the window, and the lines on their way into a list. Only the
// main window's own files see it.
#pragma once

#include <QElapsedTimer>
#include <QPointer>
#include <QString>
#include <memory>
#include <optional>
#include <string>

#include "ui/qt/MainForm.h"
#include "ui/qt/MemoBox.h"
#include "ui/shared/Work.h"

namespace solvane::qt {

struct TMainForm::Work {
    using Kind = ui::WorkKind;

    explicit Work(Kind k) : kind(k) {}

    Kind kind;
    ui::WorkShared shared;
    MemoBox* list = nullptr;    // the list the worker's lines go into
    QString resultLabelBefore;  // the result label shows the progress meanwhile
    QPointer<QWidget> focusBefore;
    bool stopping = false;

    // A collection: the folder and the answer to the sub-folder question, the target on the
    // worker's side and the label text it returned. A pass: the folder last chosen, the only
    // one whose files a restore changes.
    std::u16string folder;
    bool recurse = false;
    std::unique_ptr<ui::HandoverTarget> target;
    std::optional<std::u16string> label;

    // A pass: the file list is read a slice at a time first, then the worker runs.
    std::optional<MemoLineReader> reader;
    ui::LineBlock fileLines;
    std::int32_t threshold = 0;
    std::unique_ptr<ui::HandoverHost> host;
    PassCounters counters;

    QElapsedTimer sinceProgress;
    QElapsedTimer sinceListPaint;
    QString progressShown;

    // Last, so that it is destroyed first: the worker must have ended before what it uses.
    ui::WorkerThread thread;
};

}  // namespace solvane::qt
