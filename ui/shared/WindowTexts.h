// The fixed texts of the main window, its menu and the about box, for both windows.
#pragma once

#include <cstdint>
#include <exception>
#include <string>
#include <string_view>
#include <vector>

namespace solvane::ui::texts {

inline constexpr std::u16string_view kWindowTitle = u"\"Solvane\" - Freeware von Velmora";

inline constexpr std::u16string_view kLabel3 =
    u"Windows ändert ständig im Explorer das originale Änderungsdatum von E-Mails in das "
    u"aktuelle Datum. ";
inline constexpr std::u16string_view kLabel1 =
    u"\"Solvane\"  kann das originale Mail-Sende-Datum benutzen zum Wiederherstellen des "
    u"Datums ";
inline constexpr std::u16string_view kLabel5 = u"gespeicherter E-Mails. ";
inline constexpr std::u16string_view kLabel4 =
    u"Nur Datum ändern wenn die Differenz größer als die eingestellte Anzahl Tage ist.";
inline constexpr std::u16string_view kSpinEditTip = u"Stellen Sie hier die Anzahl Tage ein.";
inline constexpr std::u16string_view kNoValue = u"--";
// What a screen reader calls the two lists.
inline constexpr std::u16string_view kFileListName = u"Dateiliste";
inline constexpr std::u16string_view kResultListName = u"Ergebnisliste";
inline constexpr std::u16string_view kProgressName = u"Fortschritt";

inline constexpr std::u16string_view kUeberpruefenButton =
    u"Überprüfe bei wie viel E-Mail-Dateien das Datum von Windows geändert wurde. ";
inline constexpr std::u16string_view kDateiDatumAendernButton =
    u"Original Datum der E-Mail-Dateien wieder herstellen.";
inline constexpr std::u16string_view kOrdnerWaehlenButton = u"Ordner wählen";
inline constexpr std::u16string_view kAbbrechenButton = u"Abbrechen";

inline constexpr std::u16string_view kMenuDatei = u"Datei";
inline constexpr std::u16string_view kMenuRueckgaengig =
    u"Letztes Wiederherstellen rückgängig machen …";
inline constexpr std::u16string_view kMenuBericht = u"Bericht speichern …";
inline constexpr std::u16string_view kMenuBeenden = u"Beenden";
inline constexpr std::u16string_view kMenuOptionen = u"Optionen";
inline constexpr std::u16string_view kMenuRfc5322 =
    u"Datum nach RFC 5322 bestimmen (Date-Feld, mit Zeitzone)";
inline constexpr std::u16string_view kMenuMaildir =
    u"Maildir-Ordner (Dateien ohne .eml in cur/ und new/)";
// How the hint after a pass with the classic rules says to switch (see RfcHintText).
inline constexpr std::u16string_view kRfcHintSwitch = u"Menü „Optionen“";
inline constexpr std::u16string_view kMenuHilfe = u"Hilfe";
inline constexpr std::u16string_view kMenuHilfethemen = u"Hilfethemen";
inline constexpr std::u16string_view kMenuInfo = u"Info über ...";
inline constexpr std::u16string_view kMenuWebsite = u"Website von Velmora";

// The folder choice: the chooser's title, the root its tree starts at, the question.
inline constexpr std::u16string_view kChooserTitle = u"Ordner wählen";
inline constexpr std::u16string_view kBrowseRoot = u"d:";
inline constexpr std::u16string_view kSubfolderQuestion =
    u"Sollen auch Unterordner einbezogen werden?";
// The question box: its title and its two buttons.
inline constexpr std::u16string_view kConfirmTitle = u"Bestätigung";
inline constexpr std::u16string_view kYesButton = u"&Ja";
inline constexpr std::u16string_view kNoButton = u"&Nein";

// The total label after a folder choice that found files.
[[nodiscard]] std::u16string CollectedTotalText(std::int32_t totalCount);

// The message of an error that carries no text of its own.
inline constexpr std::u16string_view kUnknownError = u"Unbekannter Fehler";

// The about box.
inline constexpr std::u16string_view kAboutTitle = u"Info";
inline constexpr std::u16string_view kAboutProduct = u"Solvane Version ";  // + the version
inline constexpr std::u16string_view kAboutLabel3 = u"Stellt das Datum von auf Festplatte ";
inline constexpr std::u16string_view kAboutLabel4 = u"gespeicherten E-Mails wieder her.";
inline constexpr std::u16string_view kAboutVersion = u"Freeware";
inline constexpr std::u16string_view kAboutCopyright = u"Copyright © 2005 Velmora";
inline constexpr std::u16string_view kAboutMail = u"E-Mail: info@velmora.example";
inline constexpr std::u16string_view kAboutInternet = u"Internet: www.velmora.example";
inline constexpr std::u16string_view kOk = u"OK";

// The publisher's web site and the help document.
inline constexpr std::u16string_view kPublisherAddress = u"https://www.velmora.example/";
inline constexpr std::u16string_view kHelpFileName = u"Solvane-Hilfe.pdf";

// The message when the help is nowhere to be found, naming the folders looked in.
[[nodiscard]] std::u16string HelpNotFoundText(const std::vector<std::u16string>& folders);
// The message when the desktop could start no program for the help file at `path`.
[[nodiscard]] std::u16string HelpNotOpenedText(std::u16string_view path);
// The message when the desktop could start no program for the publisher's web site.
[[nodiscard]] std::u16string WebsiteNotOpenedText();
// The message of an error that ended a command or a piece of work: its text read as UTF-8,
// as the program's own messages and the file names in them are written (a byte that is no
// part of a valid sequence shows as U+FFFD), or kUnknownError for an error that is no
// std::exception.
[[nodiscard]] std::u16string FailureText(const std::exception_ptr& failure);

}  // namespace solvane::ui::texts
