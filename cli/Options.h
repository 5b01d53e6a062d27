// The options of solvane-cli, each written once: the parser takes their names from here,
// and --help lists them from here.
#pragma once

#include <span>
#include <string>
#include <string_view>

namespace solvane {

// The commands an option belongs to, as bits.
enum CommandBit : unsigned {
    kCheck = 1U << 0U,
    kRestore = 1U << 1U,
    kUndo = 1U << 2U,
    kJournals = 1U << 3U,
    kExplain = 1U << 4U,
    kEveryCommand = kCheck | kRestore | kUndo | kJournals | kExplain,
};

struct CommandLineOption {
    std::string_view shortName;  // "-r"; empty for a long option alone
    std::string_view longName;   // "--recurse"
    std::string_view value;      // what follows it in --help ("N", "DATEI"); empty: nothing
    unsigned commands;           // the CommandBits of the commands that take it
    std::string_view help;       // its lines in --help, a line break between them
};

// Every option, in the order --help lists them.
inline constexpr CommandLineOption kCommandLineOptions[] = {
    {"-r", "--recurse", "", kCheck | kRestore, "auch alle Unterordner durchsuchen"},
    {"-d", "--days", "N", kCheck | kRestore, "Anzahl Tage, ganze Zahl, auch negativ (Vorgabe: 0)"},
    {"-j", "--jobs", "N", kCheck | kRestore,
     "höchstens so viele Dateien und Ordner gleichzeitig lesen, 1 bis\n"
     "1024 (Vorgabe: 256); 1 liest eins nach dem anderen. Mehr als\n"
     "eins zugleich nur, solange das Lesen auf die Platte oder ein\n"
     "Netzlaufwerk wartet. Das Ergebnis ist dasselbe."},
    {"", "--report", "DATEI", kCheck | kRestore,
     "einen Bericht als CSV-Datei schreiben (UTF-8, RFC 4180): je Zeile\n"
     "der Dateiliste path,strategy,mail_date,file_date,days,verdict,reason;\n"
     "verdict ist no-date, within, differs (check), set oder not-set\n"
     "(restore, mit dem Grund in reason)"},
    {"", "--rfc5322", "", kCheck | kRestore | kExplain,
     "das Datum nach RFC 5322 bestimmen: aus dem Date-Feld des Mail-Kopfs,\n"
     "sonst aus dem obersten Received-Feld mit lesbarem Datum, mit\n"
     "Zeitzone; erst wenn beides fehlt, nach den klassischen Regeln.\n"
     "Ohne die Option gelten die klassischen Regeln (die ersten 5000\n"
     "Bytes, Received vor Date, die Uhrzeit ohne Zeitzone).\n"
     "explain zeigt dann auch mail_utc und reason, der Bericht in\n"
     "reason, warum eine Mail kein Datum hat (no-date-text, refused,\n"
     "unreadable)."},
    {"", "--no-journal", "", kRestore | kUndo,
     "kein Journal schreiben (dann lässt sich nichts rückgängig machen)"},
    {"", "--maildir", "", kCheck | kRestore | kExplain,
     "Maildir-Ordner (Dovecot, Courier, mutt, notmuch, mbsync): jede\n"
     "Datei in cur/ und new/ jedes Ordners mit cur/, new/ und tmp/ in\n"
     "und unter ORDNER ist eine Mail, ohne .eml; tmp/ und die Dateien des\n"
     "Servers bleiben unberührt, die Namen auch. Durchsucht immer alle\n"
     "Unterordner und datiert immer nach RFC 5322 (wie --rfc5322). Bei\n"
     "explain steht ein Ordner für seine Mails."},
    {"", "--dovecot-cache", "", kRestore,
     "nach restore --maildir Dovecots dovecot.index.cache in jedem\n"
     "Ordner entfernen, in dem ein Datum gesetzt wurde (sonst zeigt\n"
     "Dovecot die alten Daten weiter); steht im Journal, undo entfernt\n"
     "sie wieder"},
    {"", "--dovecot-index", "ORDNER", kRestore,
     "wo Dovecot die Indexdateien von ORDNER führt (INDEX= in\n"
     "mail_location); Vorgabe: bei den Mails"},
    {"", "--remove-before", "DATUM", kJournals,
     "journals: jedes Journal löschen, das vor diesem Tag (JJJJ-MM-TT)\n"
     "begann, auch offene, und jedes nennen"},
    {"-h", "--help", "", kEveryCommand, "diese Hilfe zeigen"},
    {"-V", "--version", "", kEveryCommand, "die Version zeigen"},
};

[[nodiscard]] inline std::span<const CommandLineOption> CommandLineOptions() {
    return kCommandLineOptions;
}

// The option named `longName`; looked up at compile time, so that the parser can name no
// option the table lacks.
[[nodiscard]] consteval const CommandLineOption& Option(std::string_view longName) {
    for (const CommandLineOption& option : kCommandLineOptions) {
        if (option.longName == longName) return option;
    }
    throw "no such option";  // not a constant expression: the build fails
}

// Whether `arg` is `option`, in its short or its long form.
[[nodiscard]] constexpr bool IsOptionWord(std::string_view arg, const CommandLineOption& option) {
    return arg == option.longName || (!option.shortName.empty() && arg == option.shortName);
}

// The option lines of --help: for each, two blanks, its names and value in a column of 18,
// and its text beside it (below it where the names fill the column), each further line of
// the text beneath its first.
[[nodiscard]] std::string OptionsHelp();

}  // namespace solvane
