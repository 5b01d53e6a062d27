// The main window's logic, once for both windows: the handlers of TMainForm, the work cycle
// (a collection or a pass on a worker thread, taken over a piece at a time on the window's
// thread), locking the inputs meanwhile, progress, stop, the end of a collection and of a
// pass, the restore's journal, undo, the report, the help and the messages. It sees the
// window through MainView and the person through Dialogs; it holds no toolkit.
//
// Every call comes on the window's thread. A handler runs to its end; an error that escapes
// it is shown (Dialogs::Error) and the window stays usable.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "passes/Journal.h"
#include "passes/Passes.h"
#include "texts/Outcome.h"
#include "ui/shared/Dialogs.h"
#include "ui/shared/MainView.h"
#include "ui/shared/Settings.h"
#include "ui/shared/Work.h"

namespace solvane::ui {

class MainController {
  public:
    // Touches neither until FormCreate.
    MainController(MainView& view, Dialogs& dialogs);
    // Stops running work and waits for its worker.
    ~MainController();
    MainController(const MainController&) = delete;
    MainController& operator=(const MainController&) = delete;

    // The window's controls exist: the commands that depend on what went before follow it,
    // and the working folder the program was started in becomes the start folder.
    void FormCreate();

    // The handlers of TMainForm.
    void OrdnerWaehlenButtonClick();
    void UeberpruefenButtonClick();
    void DateiDatumAendernButtonClick();
    // While work runs, "Abbrechen" stops it; otherwise it closes the window.
    void AbbrechenButtonClick();
    void Beenden1Click();
    void Hilfedatei1Click();
    void infoClick();
    void WebsitevonVelmora1Click();
    // "Datei" → "Letztes Wiederherstellen rückgängig machen …" and "Bericht speichern …".
    void Rueckgaengig1Click();
    void BerichtSpeichern1Click();
    // "Optionen": switches the option and keeps the choice in the settings file.
    void OptionClick(Option option);
    // The options as the settings file gave them at FormCreate and the menu changed them since.
    [[nodiscard]] const Options& CurrentOptions() const { return options_; }

    // The window is asked to close (its close box, the system's keys): true when it may go
    // now. While work runs the work is stopped instead, and the window closed once it ended.
    [[nodiscard]] bool MayClose();
    // Esc: stops running work; nothing when there is none.
    void RequestStop();
    // Takes over what the worker produced; called by the window's pump and after Wake.
    void Pump();

    // Collecting, a pass and an undo run on a thread of their own; while one runs, the inputs
    // that would change its input or start other work are locked, the result label shows the
    // progress, and "Abbrechen", Esc and closing the window stop it.
    [[nodiscard]] bool IsWorking() const { return work_ != nullptr; }
    [[nodiscard]] const PassCounters& Counters() const { return counters_; }
    [[nodiscard]] const std::u16string& SelectedFolder() const { return selectedFolder_; }
    // The first place the help file is looked for: the working folder the program was
    // started in (not the program's own folder), with a separator at its end; empty when it
    // can't be had.
    [[nodiscard]] const std::u16string& StartFolder() const { return startFolder_; }
    // Holds the worker at a known point (see WorkerProbe); for the tests and the screenshots.
    void SetWorkerProbe(WorkerProbe probe) { workerProbe_ = std::move(probe); }

    // How often the window's thread looks for the worker's lines and progress (StartPump).
    static constexpr int kPumpMs = 40;

  private:
    struct Work;
    class UndoCounter;
    using Clock = std::chrono::steady_clock;

    void Guarded(const std::function<void()>& handler);
    void ShowFailure(const std::exception_ptr& failure);
    void Close();
    void SetPassButtonsEnabled(bool enabled);

    void StartCollection(bool recurse);
    void StartPass(PassKind pass);
    void StartUndo();
    // Starts the journal of `work` (naming its date rules); false, having said why, when it
    // can't be written.
    bool StartJournal(Work& work, JournalKind kind, const std::string& mailFolder,
                      const std::string& spared = {});
    void StartWorker();
    void Lock(bool working);
    bool ReadFileListSlice();
    void FillList();
    void ShowProgress(bool now);
    void FinishWork();
    void FinishCollection(Work& work);
    void FinishPass(Work& work);
    void ShowRfcHint(const PassOutcome& outcome, DateRules rules);
    void FinishUndo(Work& work);
    void OfferToRemoveCaches(Work& work);
    void UpdateUndoCommand();

    MainView& view_;
    Dialogs& dialogs_;
    std::u16string startFolder_;
    std::u16string browseRoot_;
    std::u16string selectedFolder_;
    PassCounters counters_;
    LeftOutTally leftOut_;  // what the last collection left out
    Options options_;
    std::unique_ptr<SavedReport> report_;  // the last pass's or undo's, for "Bericht speichern …"
    std::unique_ptr<Work> work_;
    WorkerProbe workerProbe_;
    bool passButtonsEnabled_ = false;  // as the last folder choice left them
    bool undoEnabled_ = false;         // a journal waits to be undone
    bool closeWhenDone_ = false;
    // Option::MaildirOrdner as it stood when the file list was collected: a folder choice
    // then takes the mails of the Maildir folders in and below the folder (every sub-folder,
    // without the question), a pass dates them by the RFC 5322 rules, and after a restore that
    // set mails the person is asked before Dovecot's caches of the old dates are removed.
    bool listMaildir_ = false;
};

}  // namespace solvane::ui
