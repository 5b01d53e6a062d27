// The program's one working window on Windows: folder choice, the file list, the day
// threshold, the two passes, the result list and the menu, as native Win32 controls.
#pragma once

#include <windows.h>

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "passes/Passes.h"
#include "ui/shared/Dialogs.h"
#include "ui/shared/MainController.h"
#include "ui/shared/MainControls.h"
#include "ui/shared/MainLayout.h"
#include "ui/shared/MainView.h"
#include "ui/shared/WindowCommands.h"
#include "ui/shared/WindowPlace.h"
#include "ui/shared/Work.h"
#include "ui/win32/Fonts.h"
#include "ui/win32/Text.h"

namespace solvane::win32 {

class SpinEdit;

// The window's measures (ui/shared/MainLayout.h) as Win32's sizes and points; pixels at
// 96 dpi (see Scale).
inline constexpr SIZE kDesignClientSize{ui::layout::kDesignClientSize.width,
                                        ui::layout::kDesignClientSize.height};
inline constexpr SIZE kOpeningOuterSize{ui::layout::kOpeningOuterSize.width,
                                        ui::layout::kOpeningOuterSize.height};
inline constexpr SIZE kMinimumOuterSize{ui::layout::kMinimumOuterSize.width,
                                        ui::layout::kMinimumOuterSize.height};
inline constexpr POINT kOpeningPosition{ui::layout::kOpeningPosition.x,
                                        ui::layout::kOpeningPosition.y};
inline constexpr int kLabelHeight = ui::layout::kLabelHeight;

// Identifiers of the controls and menu commands (WM_COMMAND). 1 and 2 are left to IDOK and
// IDCANCEL, which the dialog keys send.
enum ControlId : int {
    kOrdnerWaehlenButtonId = 100,
    kDateiDatumAendernButtonId,
    kUeberpruefenButtonId,
    kAbbrechenButtonId,
    kTntMemo1Id,
    kTntMemo2Id,
    kSpinEdit1Id,
    kSpinButtonId,
    kProgressBarId,
    kLabelId,  // the labels, which send nothing
    // The menu commands, in the order of ui::layout::Command (see CommandId).
    kRueckgaengig1Id = 200,
    kBerichtSpeichern1Id,
    kBeenden1Id,
    kHilfedatei1Id,
    kInfoId,
    kWebsitevonVelmora1Id,
    // The options of "Optionen", in the order of ui::Option (see OptionId).
    kFirstOptionId = 300,
};

[[nodiscard]] constexpr int CommandId(ui::layout::Command command) {
    return kRueckgaengig1Id + static_cast<int>(command);
}
static_assert(CommandId(ui::layout::Command::WebsitevonVelmora1) == kWebsitevonVelmora1Id);
[[nodiscard]] constexpr int OptionId(ui::Option option) {
    return kFirstOptionId + static_cast<int>(option);
}

// The window's timer that looks for the worker's lines and progress, and the message by
// which the worker says that it has ended.
inline constexpr UINT_PTR kPumpTimer = 1;
inline constexpr UINT kWorkEndedMessage = WM_APP + 1;

class TMainForm : private ui::MainView {
  public:
    // Creates the window, hidden. `quitOnClose`: closing the window ends the message loop
    // (the program's window); the tests' windows just go.
    TMainForm(ui::Dialogs& dialogs, HINSTANCE instance, bool quitOnClose);
    ~TMainForm() override;
    TMainForm(const TMainForm&) = delete;
    TMainForm& operator=(const TMainForm&) = delete;

    [[nodiscard]] HWND Handle() const { return window_; }

    // Shows the window with the focus on the first control of the tab order.
    void Show(int showCommand);

    // Handles the keys of the window's controls as a dialog does (Tab, Shift+Tab, the arrow
    // keys between buttons); Enter presses the focused push button and Esc stops running
    // work. True when `message` was handled and must not be dispatched.
    bool PreTranslate(MSG& message);

    [[nodiscard]] std::wstring StartFolder() const { return Wide(controller_.StartFolder()); }
    [[nodiscard]] std::wstring SelectedFolder() const;
    [[nodiscard]] const PassCounters& Counters() const { return controller_.Counters(); }
    [[nodiscard]] SpinEdit& Spin() { return *spin_; }

    // Collecting, the passes and an undo run on a thread of their own (see MainController).
    [[nodiscard]] bool IsWorking() const { return controller_.IsWorking(); }
    // Holds the worker at a known point (see WorkerProbe); for the tests and the screenshot.
    void SetWorkerProbe(ui::WorkerProbe probe) { controller_.SetWorkerProbe(std::move(probe)); }

    HWND OrdnerWaehlenButton = nullptr;
    HWND DateiDatumAendernButton = nullptr;
    HWND AnzahlEmlDateienLabel = nullptr;
    HWND UeberpruefenButton = nullptr;
    HWND ErgebnisNachDatumsetzenLabel = nullptr;
    HWND AusgewaehlterOrdnerLabel = nullptr;
    HWND TntMemo1 = nullptr;
    HWND AbbrechenButton = nullptr;
    HWND Label1 = nullptr;
    HWND Label3 = nullptr;
    HWND TntMemo2 = nullptr;
    HWND SpinEdit1 = nullptr;  // the spin box's edit field; its buttons are Spin().Buttons()
    HWND Label4 = nullptr;
    HWND Label5 = nullptr;
    HMENU MainMenu1 = nullptr;
    HMENU Datei1 = nullptr;
    HMENU Optionen1 = nullptr;
    HMENU Hilfe1 = nullptr;
    HWND Fortschritt = nullptr;   // the slim bar under the result label while a pass runs
    HWND HinweisLabel = nullptr;  // a hint after a pass, below the buttons

  private:
    struct Slot {
        HWND TMainForm::*member;
        int id;
    };
    static const std::array<Slot, ui::layout::kControlCount> kSlots;

    struct Anchored {
        HWND control;
        ui::ScreenBox design;
        unsigned edges;  // ui::layout::Edge
        ui::layout::Control role;
    };

    static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT Handle(UINT message, WPARAM wParam, LPARAM lParam);
    [[nodiscard]] static std::optional<ui::WindowCommand> CommandOf(int id);
    void OnCommand(int id, int notification);
    LRESULT OnLabelColour(HDC dc, HWND control);

    // MainFormControls.cpp
    void CreateControls();
    void CreateMenus();
    void SetTabOrder();
    void FormResize();
    [[nodiscard]] ui::ScreenBox OpeningPlace() const;
    [[nodiscard]] ui::ScreenBox FreeArea() const;
    void ApplyAnchors(SIZE client);
    void PlaceStatusLabels();
    HWND MakeControl(const ui::layout::ControlSpec& spec);
    [[nodiscard]] HFONT FontOf(ui::layout::Font font) const {
        return fonts_[static_cast<std::size_t>(font)].get();
    }
    [[nodiscard]] HWND HandleOf(ui::layout::Control control) const {
        return this->*kSlots[static_cast<std::size_t>(control)].member;
    }
    void SetLabel(HWND label, std::u16string_view text);

    // ui::MainView (MainFormView.cpp).
    [[nodiscard]] HWND LabelOf(ui::Label label) const;
    [[nodiscard]] HWND ListOf(ui::List list) const;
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
    void SetWorking(bool /*working*/) override {}
    void StartPump(int intervalMs) override;
    void StopPump() override;
    void Wake() override;
    void CloseWindow() override;
    [[nodiscard]] std::u16string ProgramFolder() const override;
    [[nodiscard]] std::u16string ListSeparator() const override;

    HINSTANCE instance_;
    bool quitOnClose_;
    Scale px_;
    HWND window_ = nullptr;
    std::unique_ptr<SpinEdit> spin_;
    HWND toolTip_ = nullptr;
    std::array<OwnedFont, 3> fonts_;  // in the order of ui::layout::Font
    HBRUSH face_ = nullptr;
    std::vector<Anchored> anchored_;
    HWND focusBeforeDeactivation_ = nullptr;
    HWND focusBeforeWork_ = nullptr;
    // Last, so that it is destroyed first: its worker must have ended before the window goes.
    ui::MainController controller_;
};

}  // namespace solvane::win32
