/*
 * Runs the main window: its buttons and menu entries lead through Guarded to handlers that collect
 * mail files, start passes over them, open the help file or website, or close the window. Choosing
 * a folder fills the file list, resets the counters and decides whether the pass buttons can be
 * used. A pass is given the form itself, whose small methods hand out the file lines and the
 * threshold and take results, label texts and messages. Questions and messages to the user go
 * through dialogs_.
 */
#include "ui/MainForm.h"

#include <QAction>
#include <QCoreApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextCursor>
#include <QUrl>
#include <exception>

#include "engine/Text.h"
#include "files/Folders.h"
#include "files/MailFileCollection.h"
#include "ui/AppIcon.h"
#include "ui/HelpFile.h"
#include "ui/SpinEdit.h"
#include "ui/info/AboutBox.h"

namespace solvane::ui {

namespace {

QString ToQString(std::u16string_view text) {
    // The length is passed along because a string view need not end in a null character.
    return QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size()));
}

QString WebsiteNotOpenedText() {
    return QStringLiteral(
               "Die Website \"%1\" ließ sich nicht öffnen. Ist ein Web-Browser eingerichtet?")
        .arg(QString::fromLatin1(kPublisherAddress));
}

}  // namespace

TMainForm::TMainForm(Dialogs& dialogs, QWidget* parent) : QMainWindow(parent), dialogs_(dialogs) {
    setObjectName(QStringLiteral("MainForm"));
    setWindowTitle(QStringLiteral("\"Solvane\" - Freeware von Velmora"));
    setWindowIcon(AppIcon());
    CreateControls();
    CreateMenus();
    SetTabOrder();
    // The buttons and menu actions must exist by now, as connect needs the objects themselves.
    ConnectHandlers();
    move(kOpeningPosition);
    resize(kOpeningOuterSize);
    FormCreate();
}

TMainForm::~TMainForm() = default;

void TMainForm::ConnectHandlers() {
    auto hook = [this](QPushButton* button, void (TMainForm::*handler)()) {
        // The handler is captured by value, since hook has long returned when the click comes.
        // With this as the context object, the connection ends with the form.
        connect(button, &QPushButton::clicked, this, [this, handler] { Guarded(handler); });
    };
    hook(OrdnerWaehlenButton, &TMainForm::OrdnerWaehlenButtonClick);
    hook(UeberpruefenButton, &TMainForm::UeberpruefenButtonClick);
    hook(DateiDatumAendernButton, &TMainForm::DateiDatumAendernButtonClick);
    hook(AbbrechenButton, &TMainForm::AbbrechenButtonClick);
    auto hookMenu = [this](QAction* action, void (TMainForm::*handler)()) {
        connect(action, &QAction::triggered, this, [this, handler] { Guarded(handler); });
    };
    hookMenu(Beenden1, &TMainForm::Beenden1Click);
    hookMenu(Hilfedatei1, &TMainForm::Hilfedatei1Click);
    hookMenu(info, &TMainForm::infoClick);
    hookMenu(WebsitevonVelmora1, &TMainForm::WebsitevonVelmora1Click);
}

// Qt's event loop must not see an exception; one that ends a command is shown here, and
// the window goes on taking input.
void TMainForm::Guarded(void (TMainForm::*handler)()) {
    try {
        (this->*handler)();
    } catch (const std::exception& e) {
        dialogs_.Error(QString::fromUtf8(e.what()));
    } catch (...) {
        dialogs_.Error(QStringLiteral("Unbekannter Fehler"));
    }
}

// The start folder is the first place the help file is looked for: the working folder the
// program was started in, not the program's own folder.
void TMainForm::FormCreate() {
    startFolder_ = ToQString(CurrentFolder());
    // An empty folder stays empty: a slash added to it would name the root, whereas
    // HelpFileCandidates leaves an empty start folder out. "/home/user" becomes "/home/user/", and
    // "/" stays as it is.
    if (!startFolder_.isEmpty() && !startFolder_.endsWith(u'/')) {
        startFolder_ += u'/';
    }
}

void TMainForm::SetPassButtonsEnabled(bool enabled) {
    UeberpruefenButton->setEnabled(enabled);
    DateiDatumAendernButton->setEnabled(enabled);
}

void TMainForm::OrdnerWaehlenButtonClick() {
    resultLines_->Clear();
    SetLabelText(*ErgebnisNachDatumsetzenLabel, QString());
    counters_ = PassCounters{};
    browseRoot_ = QStringLiteral("d:");
    // Results, result label and counters are already cleared here, so cancelling loses them, while
    // the file list, its labels and the state of the pass buttons stay.
    if (!dialogs_.ChooseFolder(QStringLiteral("Ordner wählen"), browseRoot_, selectedFolder_)) {
        return;
    }
    const bool recurse =
        dialogs_.Confirm(QStringLiteral("Sollen auch Unterordner einbezogen werden?"));
    MemoLineTarget target(*fileLines_);
    const std::optional<std::u16string> label = CollectMailFiles(
        selectedFolder_.toStdU16String(), kMailFileMask, target, recurse, /*clearFirst=*/true);
    // Without a label from the collection, the folder label keeps its earlier text.
    if (label) {
        SetLabelText(*AusgewaehlterOrdnerLabel, ToQString(*label));
    }
    // The total is the number of lines in the list, and it must be taken before the notice below
    // is added, or that notice would count as a file.
    counters_.TotalCount = static_cast<std::int32_t>(CountLines(*TntMemo1));
    if (counters_.TotalCount == 0) {
        fileLines_->Add(ToQString(kNoMailFilesText));
        // The list now holds a notice instead of a path, so no pass may be started on it from the
        // buttons.
        SetPassButtonsEnabled(false);
        return;
    }
    SetPassButtonsEnabled(true);
    SetLabelText(*AnzahlEmlDateienLabel,
                 QStringLiteral("Eml-Dateien gesamt: ") + QString::number(counters_.TotalCount));
}

void TMainForm::UeberpruefenButtonClick() {
    // Both passes share counters_, which the folder choice sets to zero before filling in
    // TotalCount; the kind alone tells them apart.
    RunPass(PassKind::Check, *this, counters_);
}

void TMainForm::DateiDatumAendernButtonClick() {
    RunPass(PassKind::Restore, *this, counters_);
}

void TMainForm::AbbrechenButtonClick() {
    // Like the menu's Beenden1, this goes through close(), so the window gets a close event and
    // can still refuse it.
    close();
}

void TMainForm::Beenden1Click() {
    close();
}

void TMainForm::Hilfedatei1Click() {
    // Built anew at each call from the folder noted at start-up, so a later change of the working
    // folder doesn't move the search.
    const QStringList candidates =
        HelpFileCandidates(startFolder_, QCoreApplication::applicationDirPath());
    const std::optional<QString> help = FindHelpFile(candidates);
    if (!help) {
        dialogs_.Message(HelpNotFoundText(candidates));
        return;
    }
    // fromLocalFile turns the path into a file URL, which a path with spaces or special characters
    // needs.
    if (!dialogs_.OpenExternal(QUrl::fromLocalFile(*help))) {
        dialogs_.Message(HelpNotOpenedText(*help));
    }
}

void TMainForm::infoClick() {
    if (aboutBox_ != nullptr) {
        dialogs_.ExecModal(*aboutBox_);
    }
}

void TMainForm::WebsitevonVelmora1Click() {
    if (!dialogs_.OpenExternal(QUrl(QString::fromLatin1(kPublisherAddress)))) {
        dialogs_.Message(WebsiteNotOpenedText());
    }
}

std::size_t TMainForm::FileLineCount() {
    return CountLines(*TntMemo1);
}

void TMainForm::ForEachFileLine(const std::function<void(std::u16string_view)>& use) {
    ForEachLineU16(*TntMemo1, use);
}

std::int32_t TMainForm::Threshold() {
    return SpinEdit1->Value();
}

void TMainForm::ClearResults() {
    resultLines_->Clear();
}

void TMainForm::BeginResults() {
    resultLines_->BeginUpdate();
}

void TMainForm::AddResult(std::u16string_view path) {
    // The view only points at the characters of path, so nothing is copied on the way to Add.
    resultLines_->Add(QStringView(path.data(), static_cast<qsizetype>(path.size())));
}

void TMainForm::EndResults() {
    resultLines_->EndUpdate();
}

void TMainForm::ResetResultCaret() {
    QTextCursor cursor = TntMemo2->textCursor();
    cursor.setPosition(0);
    // textCursor() returned a copy, so the move to the start takes effect only when the cursor is
    // set back.
    TntMemo2->setTextCursor(cursor);
}

void TMainForm::SetTotalLabel(std::u16string_view text) {
    SetLabelText(*AnzahlEmlDateienLabel, ToQString(text));
}

void TMainForm::SetResultLabel(std::u16string_view text) {
    SetLabelText(*ErgebnisNachDatumsetzenLabel, ToQString(text));
}

void TMainForm::ShowMessage(std::u16string_view text) {
    dialogs_.Message(ToQString(text));
}

}  // namespace solvane::ui
