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
#include "ui/Dialogs.h"
#include "ui/MainForm.h"

namespace solvane::bench {
namespace {

// Chooses `folder`, answers yes to the sub-folder question, and notes anything else.
class ScriptedDialogs final : public ui::Dialogs {
public:
    explicit ScriptedDialogs(QString folder) : folder_(std::move(folder)) {}

    bool ChooseFolder(const QString&, const QString&, QString& folder) override {
        folder = folder_;
        return true;
    }
    bool Confirm(const QString&) override { return true; }
    void Message(const QString& text) override { Complain("message", text); }
    void Error(const QString& text) override { Complain("error", text); }
    int ExecModal(QDialog&) override { return 0; }
    void OpenExternal(const QUrl&) override {}

    [[nodiscard]] bool complained() const { return complained_; }

private:
    void Complain(const char* kind, const QString& text) {
        std::fprintf(stderr, "window %s: %s\n", kind, text.toUtf8().constData());
        complained_ = true;
    }

    QString folder_;
    bool complained_ = false;
};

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
    ScriptedDialogs dialogs(folder);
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
    return dialogs.complained() ? 1 : 0;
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
