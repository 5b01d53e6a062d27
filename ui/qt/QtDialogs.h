// The real boxes and dialogs of the desktop, behind the window's one seam for them
// (ui/shared/Dialogs.h).
#pragma once

#include <QString>
#include <memory>

#include "ui/shared/Dialogs.h"

class QDialog;
class QMessageBox;
class QWidget;

namespace solvane::qt {

class QtDialogs final : public ui::Dialogs {
  public:
    explicit QtDialogs(QWidget* owner = nullptr) : owner_(owner) {}
    void SetOwner(QWidget* owner) { owner_ = owner; }
    // The about box "Info über ..." shows; it belongs to the caller.
    void SetAboutBox(QDialog* box) { about_ = box; }

    bool ChooseFolder(std::u16string_view title, std::u16string_view root,
                      std::u16string& folder) override;
    std::optional<std::u16string> ChooseReportFile(std::u16string_view title,
                                                   std::u16string_view name) override;
    bool Confirm(std::u16string_view text) override;
    void Message(std::u16string_view text) override;
    void Error(std::u16string_view text) override;
    void ShowAbout() override;
    bool OpenFile(std::u16string_view path) override;
    bool OpenAddress(std::u16string_view address) override;

  private:
    QWidget* owner_;
    QDialog* about_ = nullptr;
};

// Title of the program's own message boxes.
inline constexpr const char* kAppTitle = "Solvane";

// The boxes QtDialogs shows, built but not shown. The question box: title "Bestätigung",
// question icon, "&Ja" (default) and "&Nein" (also the answer of Esc and the close box).
// The message box: one OK button. The error box: the error icon and one OK button. All
// are application-modal and, having no parent, centred on the screen.
[[nodiscard]] std::unique_ptr<QMessageBox> MakeConfirmBox(const QString& text);
[[nodiscard]] std::unique_ptr<QMessageBox> MakeMessageBox(const QString& text);
[[nodiscard]] std::unique_ptr<QMessageBox> MakeErrorBox(const QString& text);

}  // namespace solvane::qt
