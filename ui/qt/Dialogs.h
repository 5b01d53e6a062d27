// Everything the main window asks of a person or hands to the desktop goes through this
// interface, so that the window can be driven without anybody at the screen.
#pragma once

#include <QString>
#include <QUrl>
#include <memory>

class QDialog;
class QMessageBox;
class QWidget;

namespace solvane::qt {

class Dialogs {
  public:
    virtual ~Dialogs() = default;

    // The folder chooser. `folder` holds the previous choice on entry (emptied when it names
    // no folder any more) and the confirmed folder's full path when the result is true.
    virtual bool ChooseFolder(const QString& title, const QString& root, QString& folder) = 0;
    // A yes/no question; true only for an explicit yes.
    virtual bool Confirm(const QString& text) = 0;
    // A plain modal message with one OK button.
    virtual void Message(const QString& text) = 0;
    // The message of an error that ended a command.
    virtual void Error(const QString& text) = 0;
    // Shows `dialog` modally and returns its result.
    virtual int ExecModal(QDialog& dialog) = 0;
    // Hands a document or web address to the desktop's associated program without waiting.
    // False when the desktop could not start a program for it; what that program then does
    // (a viewer that fails on the file, say) is not known here.
    [[nodiscard]] virtual bool OpenExternal(const QUrl& url) = 0;
};

// The real boxes and dialogs of the desktop.
class QtDialogs final : public Dialogs {
  public:
    explicit QtDialogs(QWidget* owner = nullptr) : owner_(owner) {}
    void SetOwner(QWidget* owner) { owner_ = owner; }

    bool ChooseFolder(const QString& title, const QString& root, QString& folder) override;
    bool Confirm(const QString& text) override;
    void Message(const QString& text) override;
    void Error(const QString& text) override;
    int ExecModal(QDialog& dialog) override;
    bool OpenExternal(const QUrl& url) override;

  private:
    QWidget* owner_;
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
