// The program's one working window: folder choice, the file list, the day threshold, the
// two passes, the result list and the menu.
#pragma once

#include <QMainWindow>
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QSize>
#include <QString>
#include <array>
#include <memory>
#include <vector>

#include "passes/Passes.h"
#include "ui/qt/MemoBox.h"
#include "ui/qt/WorkTexts.h"
#include "ui/shared/Dialogs.h"
#include "ui/shared/MainController.h"
#include "ui/shared/MainControls.h"
#include "ui/shared/MainLayout.h"
#include "ui/shared/MainView.h"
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

class TMainForm : public QMainWindow, private ui::MainView {
    Q_OBJECT

  public:
    explicit TMainForm(ui::Dialogs& dialogs, QWidget* parent = nullptr);
    ~TMainForm() override;

    [[nodiscard]] QString StartFolder() const { return ToQString(controller_.StartFolder()); }
    [[nodiscard]] QString SelectedFolder() const;
    [[nodiscard]] const PassCounters& Counters() const { return controller_.Counters(); }

    // Collecting, the passes and an undo run on a thread of their own (see MainController).
    [[nodiscard]] bool IsWorking() const { return controller_.IsWorking(); }
    // Holds the worker at a known point (see WorkerProbe); for the tests and the screenshot.
    void SetWorkerProbe(ui::WorkerProbe probe) { controller_.SetWorkerProbe(std::move(probe)); }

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
    QAction* Rueckgaengig1;
    QAction* BerichtSpeichern1;
    QAction* Beenden1;
    QMenu* Optionen1;
    QMenu* Hilfe1;
    QAction* info;
    QAction* Hilfedatei1;
    QAction* WebsitevonVelmora1;
    QProgressBar* Fortschritt;  // the slim bar under the result label while a pass runs
    QLabel* HinweisLabel;       // a hint after a pass, below the buttons

  signals:
    // A collection, a pass or an undo has ended, stopped or not, and the window shows its
    // outcome.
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
        ui::layout::Control control;
    };

    void CreateControls();
    // The control made for `control`, as the type its kind makes.
    template <typename Widget>
    [[nodiscard]] Widget* Of(ui::layout::Control control) const {
        return static_cast<Widget*>(controls_[static_cast<std::size_t>(control)]);
    }
    void CreateMenus();
    void CreateOptionItems(QMenu& menu);
    void CreateWorkControls();
    void SetTabOrder();
    void ConnectKeys();

    void FormResize();
    void ApplyAnchors(QSize client);
    void PlaceStatusLabels();
    void KeepOuterSize();
    void PlaceOnScreen();
    [[nodiscard]] QRect AvailableArea() const;

    // ui::MainView (MainFormView.cpp).
    [[nodiscard]] QLabel* LabelOf(ui::Label label) const;
    [[nodiscard]] MemoBox* ListOf(ui::List list) const;
    [[nodiscard]] std::u16string LabelText(ui::Label label) const override;
    void SetLabelText(ui::Label label, std::u16string_view text) override;
    void ClearList(ui::List list) override;
    void AddLine(ui::List list, std::u16string_view line) override;
    void BeginFill(ui::List list) override;
    void AddLines(ui::List list, ui::LineList&& lines) override;
    void ShowFilled(ui::List list) override;
    void EndFill(ui::List list) override;
    [[nodiscard]] std::size_t LineCount(ui::List list) override;
    void MoveCaretToStart(ui::List list) override;
    void SetReadOnly(ui::List list, bool readOnly) override;
    [[nodiscard]] std::unique_ptr<ui::ListReader> ReadFileList() override;
    [[nodiscard]] std::int32_t Threshold() override;
    void SetEnabled(ui::Input input, bool enabled) override;
    void SetChecked(ui::Option option, bool checked) override;
    void KeepFocus() override;
    void FocusStopIfLocked() override;
    void RestoreFocus() override;
    void ShowProgressBar(bool shown) override;
    void SetProgress(int thousandths) override;
    void SetWorking(bool working) override;
    void StartPump(int intervalMs) override;
    void StopPump() override;
    void Wake() override;
    void CloseWindow() override;
    [[nodiscard]] std::u16string ProgramFolder() const override;
    [[nodiscard]] std::u16string ListSeparator() const override;

    std::array<QWidget*, ui::layout::kControlCount> controls_{};  // in the table's order
    std::array<QAction*, ui::layout::kCommandCount> actions_{};   // in the order of Command
    std::array<QAction*, ui::kOptionCount> options_{};            // in the order of Option
    std::vector<Anchored> anchored_;
    bool openingSizeFramed_ = false;
    QPointer<QWidget> focusBefore_;  // the focused control when work began
    QShortcut* escape_ = nullptr;
    QShortcut* menuKey_ = nullptr;
    QShortcut* helpKey_ = nullptr;
    QTimer* pump_ = nullptr;
    // Last, so that it is destroyed first: its worker must have ended before the controls go.
    ui::MainController controller_;
};

// Where a window whose outer rectangle is `window` goes on a screen whose free area is
// `available`: where it is when it fits, otherwise moved onto the area, and made smaller
// where it is larger than the area.
[[nodiscard]] QRect FitOnScreen(QRect window, QRect available);

// Sets a label's text and sizes the label to it, one line high.
void SetLabelText(QLabel& label, const QString& text);

}  // namespace solvane::qt
