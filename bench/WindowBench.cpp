// solvane-bench-window: one measured run of the real main window, offscreen, for
// solvane-bench. The window is driven as a person would drive it, through its buttons, with
// the folder chooser and the sub-folder question answered by script.
//
//   solvane-bench-window --child choose FOLDER   # "Ordner wählen": collect into the file list
//   solvane-bench-window --child check FOLDER    # the check pass after a folder choice
//
// The time of a run lasts from the click until the window has shown the outcome of the work
// the click started, events left behind included (layout and painting of the lists), so it
// is what a person waits for. Meanwhile a 1 ms timer in the window's process notes the
// longest time the event loop went without turning: how long the window at worst did not
// answer ("stall_ms").
#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QPushButton>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "bench/Measure.h"
#include "ui/qt/MainForm.h"
#include "ui/qt/WorkTexts.h"
#include "ui/shared/ScriptedDialogs.h"
#include "ui/shared/WindowProcess.h"

namespace solvane::bench {
namespace {

// True, after telling so, when the window showed a message or an error: the figures of such
// a run say nothing.
bool Complained(const ui::ScriptedDialogs& dialogs) {
    for (const auto* texts : {&dialogs.messages, &dialogs.errors}) {
        for (const std::u16string& text : *texts) {
            std::fprintf(stderr, "window message: %s\n", qt::ToQString(text).toUtf8().constData());
        }
    }
    return !dialogs.messages.empty() || !dialogs.errors.empty();
}

// The offscreen platform's chatter about features it lacks says nothing about the window.
void QuietOffscreenNotes(QtMsgType type, const QMessageLogContext&, const QString& text) {
    if (type == QtDebugMsg || type == QtInfoMsg) return;
    if (text.contains("propagateSizeHints") || text.contains("XDG_RUNTIME_DIR")) return;
    std::fprintf(stderr, "%s\n", text.toUtf8().constData());
}

// The longest gap between two turns of the event loop while it runs.
class StallMeter {
  public:
    StallMeter() {
        timer_.setTimerType(Qt::PreciseTimer);
        timer_.setInterval(1);
        QObject::connect(&timer_, &QTimer::timeout, [this] { Turn(); });
    }
    void Start() {
        clock_.start();
        last_ = 0;
        longest_ = 0;
        timer_.start();
    }
    [[nodiscard]] double StopMs() {
        Turn();
        timer_.stop();
        return static_cast<double>(longest_) / 1e6;
    }

  private:
    void Turn() {
        const qint64 now = clock_.nsecsElapsed();
        longest_ = std::max(longest_, now - last_);
        last_ = now;
    }
    QTimer timer_;
    QElapsedTimer clock_;
    qint64 last_ = 0;
    qint64 longest_ = 0;
};

// Clicks the button and turns the event loop until the work it started has ended.
void Click(qt::TMainForm& form, QPushButton& button) {
    QEventLoop loop;
    QObject::connect(&form, &qt::TMainForm::WorkFinished, &loop, &QEventLoop::quit);
    button.click();
    if (form.IsWorking()) loop.exec();
    QApplication::processEvents();
}

std::string Stall(double ms) {
    char text[64];
    std::snprintf(text, sizeof text, "stall_ms=%.3f", ms);
    return text;
}

int Run(const QString& phase, const QString& folder) {
    ui::ScriptedDialogs dialogs;  // chooses `folder`, with its sub-folders
    dialogs.nextFolder = folder.toStdU16String();
    dialogs.answerYes = true;
    qt::TMainForm form(dialogs);
    form.show();
    QApplication::processEvents();
    StallMeter stalls;
    if (phase == "choose") {
        stalls.Start();
        const Timer timer;
        Click(form, *form.OrdnerWaehlenButton);
        const std::size_t lines = form.TntMemo1->LineCount();
        ReportRun(timer, lines, Stall(stalls.StopMs()));
    } else if (phase == "check") {
        Click(form, *form.OrdnerWaehlenButton);
        stalls.Start();
        const Timer timer;
        Click(form, *form.UeberpruefenButton);
        const std::size_t listed = form.TntMemo2->LineCount();
        ReportRun(timer, listed, Stall(stalls.StopMs()));
        const auto differing = static_cast<std::size_t>(form.Counters().DifferingCount);
        if (listed != differing) {
            std::fprintf(stderr, "result list holds %zu lines for %zu differing files\n", listed,
                         differing);
            return 1;
        }
    } else {
        std::fprintf(stderr, "unknown phase\n");
        return 2;
    }
    return Complained(dialogs) ? 1 : 0;
}

}  // namespace
}  // namespace solvane::bench

int main(int argc, char** argv) {
    if (argc != 4 || std::strcmp(argv[1], "--child") != 0) {
        std::fprintf(stderr, "usage: solvane-bench-window --child choose|check FOLDER\n");
        return 2;
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    qInstallMessageHandler(solvane::bench::QuietOffscreenNotes);
    solvane::ui::PrepareWindowProcess();  // as the window's program does at its start
    QApplication app(argc, argv);
    return solvane::bench::Run(QString::fromUtf8(argv[2]), QString::fromLocal8Bit(argv[3]));
}
