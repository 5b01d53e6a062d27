// The program's one working window on Windows: folder choice, the file list, the day
// threshold, the two passes, the result list and the menu, as native Win32 controls.
#pragma once

#include <windows.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "passes/Passes.h"
#include "ui/shared/MainLayout.h"
#include "ui/shared/WindowPlace.h"
#include "ui/shared/Work.h"
#include "ui/win32/Dialogs.h"
#include "ui/win32/Fonts.h"

namespace solvane::win32 {

class SpinEdit;
class TAboutBox;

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
    kBeenden1Id = 200,
    kHilfedatei1Id,
    kInfoId,
    kWebsitevonVelmora1Id,
};

// The window's timer that looks for the worker's lines and progress, and the message by
// which the worker says that it has ended.
inline constexpr UINT_PTR kPumpTimer = 1;
inline constexpr UINT kWorkEndedMessage = WM_APP + 1;

class TMainForm {
  public:
    // Creates the window, hidden. `quitOnClose`: closing the window ends the message loop
    // (the program's window); the tests' windows just go.
    TMainForm(Dialogs& dialogs, HINSTANCE instance, bool quitOnClose);
    ~TMainForm();
    TMainForm(const TMainForm&) = delete;
    TMainForm& operator=(const TMainForm&) = delete;

    [[nodiscard]] HWND Handle() const { return window_; }
    // The about box shown by "Info über ..."; it belongs to the caller.
    void SetAboutBox(TAboutBox* box) { aboutBox_ = box; }

    // Shows the window with the focus on the first control of the tab order.
    void Show(int showCommand);

    // Handles the keys of the window's controls as a dialog does (Tab, Shift+Tab, the arrow
    // keys between buttons); Enter presses the focused push button and Esc stops running
    // work. True when `message` was handled and must not be dispatched.
    bool PreTranslate(MSG& message);

    [[nodiscard]] const std::wstring& StartFolder() const { return startFolder_; }
    [[nodiscard]] const std::wstring& SelectedFolder() const { return selectedFolder_; }
    [[nodiscard]] const PassCounters& Counters() const { return counters_; }
    [[nodiscard]] SpinEdit& Spin() { return *spin_; }

    // Collecting and the passes run on a thread of their own; while one runs, the controls
    // that would change its input or start other work are locked, the result label shows
    // the progress, and "Abbrechen", Esc and closing the window stop it.
    [[nodiscard]] bool IsWorking() const { return work_ != nullptr; }
    // Holds the worker at a known point (see WorkerProbe); for the tests and the screenshot.
    void SetWorkerProbe(ui::WorkerProbe probe) { workerProbe_ = std::move(probe); }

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
    HMENU Hilfe1 = nullptr;
    HWND Fortschritt = nullptr;  // the slim bar under the result label while a pass runs

  private:
    struct Anchored {
        HWND control;
        RECT design;
        unsigned edges;  // ui::layout::Edge
    };
    struct Work;

    static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT Handle(UINT message, WPARAM wParam, LPARAM lParam);
    void OnCommand(int id, int notification);
    LRESULT OnLabelColour(HDC dc, HWND control);

    // MainFormControls.cpp
    void CreateControls();
    void CreateMenus();
    void SetTabOrder();
    void FormResize();
    [[nodiscard]] ui::ScreenBox FreeArea() const;
    void ApplyAnchors(SIZE client);
    void PlaceStatusLabels();
    void PlaceProgressBar();
    HWND MakeLabel(int left, int top, std::u16string_view text, HFONT font);
    HWND MakeButton(int id, RECT rect, std::u16string_view text);
    HWND MakeMemo(int id, RECT rect);

    void FormCreate();
    void OrdnerWaehlenButtonClick();
    void UeberpruefenButtonClick();
    void DateiDatumAendernButtonClick();
    void AbbrechenButtonClick();
    void Beenden1Click();
    void Hilfedatei1Click();
    void infoClick();
    void WebsitevonVelmora1Click();
    void Close();

    // Runs a handler; an error that escapes it is shown, and the window stays usable.
    void Guarded(void (TMainForm::*handler)());
    void ShowFailure(std::exception_ptr failure);
    void SetPassButtonsEnabled(bool enabled);
    void SetLabel(HWND label, std::u16string_view text);

    // MainFormWork.cpp
    void StartCollection(const std::wstring& folder, bool recurse);
    void StartPass(PassKind pass);
    void StartWorker();
    void Lock(bool working);
    void Pump();
    void FillList();
    void ShowProgress(bool now);
    void FinishWork();
    void FinishCollection(Work& work);
    void FinishPass(Work& work);
    void RequestStop();

    Dialogs& dialogs_;
    HINSTANCE instance_;
    bool quitOnClose_;
    Scale px_;
    HWND window_ = nullptr;
    TAboutBox* aboutBox_ = nullptr;
    std::unique_ptr<SpinEdit> spin_;
    HWND toolTip_ = nullptr;
    HFONT fontL_ = nullptr, fontB_ = nullptr, fontM_ = nullptr;
    HBRUSH face_ = nullptr;
    std::vector<Anchored> anchored_;
    HWND focusBeforeDeactivation_ = nullptr;

    std::wstring startFolder_;
    std::wstring browseRoot_;
    std::wstring selectedFolder_;
    PassCounters counters_;

    std::unique_ptr<Work> work_;
    ui::WorkerProbe workerProbe_;
    bool passButtonsEnabled_ = false;  // as they were before the work locked them
    bool closeWhenDone_ = false;
};

}  // namespace solvane::win32
