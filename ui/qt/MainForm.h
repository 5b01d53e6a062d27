// The program's one working window: folder choice, the file list, the day threshold, the
// two passes, the result list and the menu.
#pragma once

#include <QMainWindow>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>
#include <memory>
#include <vector>

#include "passes/Passes.h"
#include "ui/qt/Dialogs.h"
#include "ui/qt/MemoBox.h"
#include "ui/shared/MainLayout.h"
#include "ui/shared/Work.h"

class QAction;
class QLabel;
class QMenu;
class QMenuBar;
class QProgressBar;
class QPushButton;
class QShortcut;
class QTimer;

namespace solvane::qt {

class SpinEdit;
class TAboutBox;

// The window's measures (ui/shared/MainLayout.h) as Qt's sizes and points.
inline constexpr QSize kDesignClientSize{ui::layout::kDesignClientSize.width,
                                         ui::layout::kDesignClientSize.height};
inline constexpr QSize kOpeningOuterSize{ui::layout::kOpeningOuterSize.width,
                                         ui::layout::kOpeningOuterSize.height};
inline constexpr QSize kMinimumOuterSize{ui::layout::kMinimumOuterSize.width,
                                         ui::layout::kMinimumOuterSize.height};
inline constexpr QPoint kOpeningPosition{ui::layout::kOpeningPosition.x,
                                         ui::layout::kOpeningPosition.y};
inline constexpr int kLabelHeight = ui::layout::kLabelHeight;

class TMainForm : public QMainWindow {
    Q_OBJECT

  public:
    explicit TMainForm(Dialogs& dialogs, QWidget* parent = nullptr);
    ~TMainForm() override;

    // The about box shown by "Info über ..."; it belongs to the caller.
    void SetAboutBox(TAboutBox* box) { aboutBox_ = box; }

    [[nodiscard]] const QString& StartFolder() const { return startFolder_; }
    [[nodiscard]] const QString& SelectedFolder() const { return selectedFolder_; }
    [[nodiscard]] const PassCounters& Counters() const { return counters_; }

    // Collecting and the passes run on a thread of their own; while one runs, the controls
    // that would change its input or start other work are locked, the result label shows
    // the progress, and "Abbrechen", Esc and closing the window stop it.
    [[nodiscard]] bool IsWorking() const { return work_ != nullptr; }
    // Holds the worker at a known point (see WorkerProbe); for the tests and the screenshot.
    void SetWorkerProbe(ui::WorkerProbe probe) { workerProbe_ = std::move(probe); }

    QPushButton* OrdnerWaehlenButton;
    QPushButton* DateiDatumAendernButton;
    QLabel* AnzahlEmlDateienLabel;
    QPushButton* UeberpruefenButton;
    QLabel* ErgebnisNachDatumsetzenLabel;
    QLabel* AusgewaehlterOrdnerLabel;
    MemoBox* TntMemo1;
    QPushButton* AbbrechenButton;
    QLabel* Label1;
    QLabel* Label3;
    MemoBox* TntMemo2;
    SpinEdit* SpinEdit1;
    QLabel* Label4;
    QLabel* Label5;
    QMenuBar* MainMenu1;
    QMenu* Datei1;
    QAction* Beenden1;
    QMenu* Hilfe1;
    QAction* info;
    QAction* Hilfedatei1;
    QAction* WebsitevonVelmora1;

  signals:
    // A collection or a pass has ended, stopped or not, and the window shows its outcome.
    void WorkFinished();

  protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    struct Anchored {
        QWidget* widget;
        QRect design;
        unsigned edges;  // ui::layout::Edge
    };

    void CreateControls();
    void CreateMenus();
    void SetTabOrder();
    void ConnectHandlers();

    void FormCreate();
    void FormResize();
    void ApplyAnchors(QSize client);
    void PlaceStatusLabels();
    void KeepOuterSize();
    void PlaceOnScreen();
    [[nodiscard]] QRect AvailableArea() const;

    void OrdnerWaehlenButtonClick();
    void UeberpruefenButtonClick();
    void DateiDatumAendernButtonClick();
    void AbbrechenButtonClick();
    void Beenden1Click();
    void Hilfedatei1Click();
    void infoClick();
    void WebsitevonVelmora1Click();

    // Runs a handler; an error that escapes it is shown, and the window stays usable.
    void Guarded(void (TMainForm::*handler)());
    void SetPassButtonsEnabled(bool enabled);

    // The long work (MainFormWork.cpp).
    struct Work;
    void CreateWorkControls();
    void StartCollection(const QString& folder, bool recurse);
    void StartPass(PassKind pass);
    void StartWorker();
    void Lock(bool working);
    void Pump();
    bool ReadFileListSlice();
    void FillList();
    void ShowProgress(bool now);
    void ShowListNowAndThen();
    void FinishWork();
    void FinishCollection(Work& work);
    void FinishPass(Work& work);
    void RequestStop();
    void ShowFailure(std::exception_ptr failure);
    void PlaceProgressBar();

    Dialogs& dialogs_;
    TAboutBox* aboutBox_ = nullptr;
    QString startFolder_;
    QString browseRoot_;
    QString selectedFolder_;
    PassCounters counters_;
    std::vector<Anchored> anchored_;
    bool openingSizeFramed_ = false;

    std::unique_ptr<Work> work_;
    ui::WorkerProbe workerProbe_;
    QProgressBar* progressBar_ = nullptr;
    QShortcut* escape_ = nullptr;
    QShortcut* menuKey_ = nullptr;
    QShortcut* helpKey_ = nullptr;
    QTimer* pump_ = nullptr;
    bool passButtonsEnabled_ = false;  // as they were before the work locked them
    bool closeWhenDone_ = false;
};

// Where a window whose outer rectangle is `window` goes on a screen whose free area is
// `available`: where it is when it fits, otherwise moved onto the area, and made smaller
// where it is larger than the area.
[[nodiscard]] QRect FitOnScreen(QRect window, QRect available);

// Sets a label's text and sizes the label to it, one line high.
void SetLabelText(QLabel& label, const QString& text);

}  // namespace solvane::qt
