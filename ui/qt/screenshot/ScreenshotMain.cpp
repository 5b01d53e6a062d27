// Starts the real window on the current display, fills it from a sample folder, runs the
// check pass and saves pictures of the window (also in the middle of the pass) and its
// dialogs, for a person to look at. With --help-pictures it saves only the five pictures
// the help shows, each drawn by the window itself rather than taken from the screen, so
// that they come out the same on every display, also on none (offscreen).
//
//   solvane-screenshot [--help-pictures] SAMPLE_FOLDER OUTPUT_FOLDER
#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <condition_variable>
#include <cstdio>
#include <mutex>

#include "ui/qt/FolderChooser.h"
#include "ui/qt/MainForm.h"
#include "ui/qt/QtDialogs.h"
#include "ui/qt/Startup.h"
#include "ui/qt/WorkTexts.h"
#include "ui/qt/info/AboutBox.h"
#include "ui/shared/ScriptedDialogs.h"

namespace {

bool fromScreen = true;

// Takes the picture from the screen, so it shows what the display really shows, frame and
// all; or, for the help, has the window draw itself.
bool Save(QWidget& window, const QString& path) {
    if (!QTest::qWaitForWindowExposed(&window)) {
        return false;
    }
    QTest::qWait(300);  // lets the window manager and the first paint settle
    const QPixmap shot =
        fromScreen ? window.screen()->grabWindow(0).copy(window.frameGeometry()) : window.grab();
    const bool saved = shot.save(path);
    std::fprintf(stderr, "%s %s\n", saved ? "saved" : "could not save", qPrintable(path));
    return saved;
}

// Holds the window's worker after its second file until the picture is taken.
class Hold {
  public:
    void Reach(std::size_t done) {
        std::unique_lock<std::mutex> lock(mutex_);
        if (done != 2) return;
        held_ = true;
        changed_.notify_all();
        changed_.wait(lock, [this] { return released_; });
    }
    bool WaitHeld() {
        return QTest::qWaitFor([this] {
            const std::lock_guard<std::mutex> lock(mutex_);
            return held_;
        });
    }
    void Release() {
        const std::lock_guard<std::mutex> lock(mutex_);
        released_ = true;
        changed_.notify_all();
    }

  private:
    std::mutex mutex_;
    std::condition_variable changed_;
    bool held_ = false;
    bool released_ = false;
};

bool WaitForWork(const solvane::qt::TMainForm& form) {
    return QTest::qWaitFor([&form] { return !form.IsWorking(); }, 60'000);
}

// The folder dialog lists its folder on a thread of its own; the picture waits for the list.
bool WaitForListing(QFileDialog& dialog) {
    const auto* model = dialog.findChild<QFileSystemModel*>();
    return model != nullptr && QTest::qWaitFor([&] {
               return model->rowCount(model->index(dialog.directory().absolutePath())) > 0;
           });
}

// The menu "Optionen" opened below its title, its option switched on for the picture and off
// again afterwards, so that the settings stay as they were.
bool SaveOptionsMenu(solvane::qt::TMainForm& form, const QString& path) {
    auto* option = form.findChild<QAction*>(QStringLiteral("DatumNachRfc5322"));
    if (option == nullptr) return false;
    const bool wasOn = option->isChecked();
    if (!wasOn) option->trigger();
    const QRect title = form.MainMenu1->actionGeometry(form.Optionen1->menuAction());
    form.Optionen1->popup(form.MainMenu1->mapToGlobal(title.bottomLeft()));
    const bool saved = Save(*form.Optionen1, path);
    form.Optionen1->hide();
    if (!wasOn) option->trigger();
    return saved;
}

}  // namespace

int main(int argc, char** argv) {
    // The pictures for the help are made in the build: the same every time.
    QHashSeed::setDeterministicGlobalSeed();
    QApplication app(argc, argv);
    const bool forHelp = argc == 4 && QByteArrayView(argv[1]) == "--help-pictures";
    if (argc != 3 && !forHelp) {
        std::fprintf(stderr,
                     "usage: solvane-screenshot [--help-pictures] SAMPLE_FOLDER OUTPUT_FOLDER\n");
        return 2;
    }
    fromScreen = !forHelp;
    solvane::qt::PrepareApplication(app);
    if (forHelp) {
        QApplication::setCursorFlashTime(0);  // a caret that blinks is there or not by chance
    }
    const QString sample = QString::fromLocal8Bit(argv[argc - 2]);
    const QDir out(QString::fromLocal8Bit(argv[argc - 1]));
    // Answers the window's questions as a person would for the pictures.
    solvane::ui::ScriptedDialogs dialogs;
    dialogs.nextFolder = sample.toStdU16String();
    dialogs.answerYes = true;
    solvane::qt::TAboutBox about;
    dialogs.onAbout = [&about] { about.exec(); };
    solvane::qt::TMainForm form(dialogs);
    form.show();
    bool ok = forHelp || Save(form, out.filePath(QStringLiteral("window-start.png")));

    form.OrdnerWaehlenButton->click();
    ok = WaitForWork(form) && ok;
    Hold hold;
    if (!forHelp) {
        form.SetWorkerProbe([&hold](std::size_t done) { hold.Reach(done); });
    }
    form.UeberpruefenButton->click();
    if (!forHelp) {
        ok = hold.WaitHeld() && ok;
        ok = Save(form, out.filePath(QStringLiteral("window-mid-pass.png"))) && ok;
        hold.Release();
    }
    ok = WaitForWork(form) && ok;
    form.SetWorkerProbe({});
    ok = Save(form, out.filePath(QStringLiteral("window-checked.png"))) && ok;
    ok = SaveOptionsMenu(form, out.filePath(QStringLiteral("options-menu.png"))) && ok;
    // The restore, and what the line below the buttons says after it.
    form.DateiDatumAendernButton->click();
    ok = WaitForWork(form) && ok;
    ok = Save(form, out.filePath(QStringLiteral("window-restored.png"))) && ok;

    about.show();
    ok = Save(about, out.filePath(QStringLiteral("about-box.png"))) && ok;
    about.hide();

    const auto confirm =
        solvane::qt::MakeConfirmBox(QStringLiteral("Sollen auch Unterordner einbezogen werden?"));
    confirm->show();
    ok = Save(*confirm, out.filePath(QStringLiteral("confirm-box.png"))) && ok;
    confirm->hide();

    const auto chooser =
        solvane::qt::MakeFolderDialog(&form, QStringLiteral("Ordner wählen"), QStringLiteral("d:"),
                                      sample, solvane::ui::kFolderChooser);
    chooser->show();
    ok = WaitForListing(*chooser) && ok;
    ok = Save(*chooser, out.filePath(QStringLiteral("folder-dialog.png"))) && ok;
    chooser->hide();
    for (const auto* texts : {&dialogs.messages, &dialogs.errors}) {
        for (const std::u16string& text : *texts) {
            std::fprintf(stderr, "%s\n", qPrintable(solvane::qt::ToQString(text)));
        }
    }
    return ok ? 0 : 1;
}
