// solvane-bench-window: one measured run of the real main window, offscreen, for
// solvane-bench. The window is driven as a person would drive it, through its buttons, with
// the folder chooser and the sub-folder question answered by script.
//
//   solvane-bench-window --child choose FOLDER   # "Ordner wählen": collect into the file list
//   solvane-bench-window --child check FOLDER    # the check pass after a folder choice
//
// The time of a run includes the events the click leaves behind (layout and painting of
// the lists), so it is what a person waits for.
#include <QApplication>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextBlock>
#include <QTextDocument>
#include <cstdio>
#include <cstring>

#include "bench/Measure.h"
#include "ui/MainForm.h"
#include "ui/ScriptedDialogs.h"

namespace solvane::bench {
namespace {

// True, after telling so, when the window showed a message or an error: the figures of such
// a run say nothing.
bool Complained(const ui::ScriptedDialogs& dialogs) {
    for (const QString& text : dialogs.messages + dialogs.errors) {
        std::fprintf(stderr, "window message: %s\n", text.toUtf8().constData());
    }
    return !dialogs.messages.isEmpty() || !dialogs.errors.isEmpty();
}

// The lines of a list: its blocks, less the empty one a final line break leaves.
std::size_t LineCount(const QPlainTextEdit& memo) {
    const QTextDocument* doc = memo.document();
    if (doc->isEmpty()) return 0;
    auto count = static_cast<std::size_t>(doc->blockCount());
    return doc->lastBlock().text().isEmpty() ? count - 1 : count;
}

// The offscreen platform's chatter about features it lacks says nothing about the window.
void QuietOffscreenNotes(QtMsgType type, const QMessageLogContext&, const QString& text) {
    if (type == QtDebugMsg || type == QtInfoMsg) return;
    if (text.contains("propagateSizeHints") || text.contains("XDG_RUNTIME_DIR")) return;
    std::fprintf(stderr, "%s\n", text.toUtf8().constData());
}

void Click(QPushButton& button) {
    button.click();
    QApplication::processEvents();
}

int Run(const QString& phase, const QString& folder) {
    ui::ScriptedDialogs dialogs;  // chooses `folder`, with its sub-folders
    dialogs.nextFolder = folder;
    dialogs.answerYes = true;
    ui::TMainForm form(dialogs);
    form.show();
    QApplication::processEvents();
    if (phase == "choose") {
        const Timer timer;
        Click(*form.OrdnerWaehlenButton);
        ReportRun(timer, LineCount(*form.TntMemo1));
    } else if (phase == "check") {
        Click(*form.OrdnerWaehlenButton);
        const Timer timer;
        Click(*form.UeberpruefenButton);
        const std::size_t listed = LineCount(*form.TntMemo2);
        ReportRun(timer, listed);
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
    QApplication app(argc, argv);
    return solvane::bench::Run(QString::fromUtf8(argv[2]), QString::fromLocal8Bit(argv[3]));
}
