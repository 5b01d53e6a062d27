#include "cli/Cli.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <memory>
#include <ostream>
#include <string>
#include <variant>
#include <vector>

#include "base/LineStore.h"
#include "base/Paths.h"
#include "base/Text.h"
#include "cli/Arguments.h"
#include "cli/DovecotCaches.h"
#include "cli/JournalCommands.h"
#include "cli/Json.h"
#include "cli/Options.h"
#include "cli/ProgressMeter.h"
#include "cli/Summary.h"
#include "files/Folders.h"
#include "files/MailFileCollection.h"
#include "files/MaildirCollection.h"
#include "os/File.h"
#include "os/Folders.h"
#include "os/OutputFile.h"
#include "passes/Journal.h"
#include "passes/Passes.h"
#include "passes/Report.h"
#include "solvane/Version.h"
#include "texts/Outcome.h"

namespace solvane {
namespace {

// --help up to the options (OptionsHelp).
constexpr std::string_view kHelpBeforeOptions =
    R"(Aufruf:
  solvane-cli check   [-r|--recurse] [-d|--days N] [-j|--jobs N] [--report DATEI]
                      [--rfc5322] [--maildir] ORDNER
  solvane-cli restore [-r|--recurse] [-d|--days N] [-j|--jobs N] [--report DATEI]
                      [--rfc5322] [--no-journal]
                      [--maildir [--dovecot-cache] [--dovecot-index ORDNER]] ORDNER
  solvane-cli undo [--no-journal] [JOURNAL]
  solvane-cli journals [--remove-before DATUM]
  solvane-cli explain [--maildir] DATEI... [--rfc5322]
  solvane-cli --help | --version

Stellt das Änderungsdatum gespeicherter E-Mails (.eml-Dateien) aus dem Sendedatum
im Mail-Kopf wieder her.

Befehle:
  check     Listet die EML-Dateien, deren Änderungsdatum mehr als N Tage nach dem
            Mail-Sende-Datum liegt. Ändert keine Datei.
  restore   Setzt das Änderungsdatum dieser Dateien auf das Mail-Sende-Datum und listet
            die Dateien, deren Datum aus einer "Date: "-Zeile stammt. Geändert werden nur
            Dateien im angegebenen Ordner: Dateien, zu denen eine Verknüpfung aus dem
            Ordner hinausführt, werden geprüft, aber nicht geändert. Vorher schreibt
            restore ein Journal mit dem bisherigen Datum jeder Datei, die es ändert.
  undo      Setzt die Dateien des neuesten noch nicht ganz rückgängig gemachten
            Journals von restore (oder von JOURNAL) auf ihr früheres Datum zurück,
            soweit sie noch das Datum tragen, das restore gesetzt hat; seither
            geänderte oder entfernte Dateien bleiben, wie sie sind, und werden genannt.
            undo schreibt ein eigenes Journal; dieses macht nur "undo JOURNAL"
            rückgängig.
  journals  Listet die Journale: Beginn, Art, Anzahl Dateien, offen oder rückgängig
            gemacht, Ordner, Journaldatei, bei undo das Journal, zu dem es gehört.
  explain   Zeigt je Datei eine JSON-Zeile: woher das Datum stammt, wie es lautet und
            wie viele Tage das Änderungsdatum davon abweicht.

Optionen:
)";
// After the options (OptionsHelp).
constexpr std::string_view kHelpAfterOptions = R"(
Journale liegen in $XDG_STATE_HOME/solvane/journals/ (sonst
~/.local/state/solvane/journals/), unter Windows in %LOCALAPPDATA%\Solvane\Journals\,
in Ordnern, die nur Ihnen gehören. Ein noch offenes Journal von restore wird nie von
selbst gelöscht, andere nur jenseits der neuesten 20. Lässt sich das Journal nicht
schreiben, ändert restore nichts.

check und restore schreiben die Ergebnisliste (ein Pfad je Zeile), danach die
Gesamtzahl und das Ergebnis. Was sich nicht setzen ließ, und was beim Durchsuchen
ausgelassen werden musste, steht mit dem Grund am Ende auf der Fehlerausgabe.
Exit-Status: 0 nach einem Durchlauf, 1 wenn die Ausgabe, das Journal oder der
Bericht sich nicht schreiben ließ oder der Prozess zu wenige Dateien zugleich öffnen
darf (ulimit -n), 2 bei falschem Aufruf, einem Ordner, den es nicht
gibt, einer Datei, die explain nicht findet, oder keinem Journal für undo, 3 wenn
restore oder undo das Datum von Dateien nicht setzen konnte.

Ohne --rfc5322 sagt eine Zeile auf der Fehlerausgabe, wie viele der Mails ohne Datum
sich nach RFC 5322 datieren ließen.
)";

// Lines kept in their UTF-8 form, one after the other in blocks of 1 MiB: 100 000 paths
// cost about 10 MB and a few allocations rather than 25 MB in as many strings, and a
// growing list is never copied. The UTF-8 form of a listed path gives back the same path
// (see NarrowName).
class Utf8Lines {
  public:
    void Add(std::u16string_view line) {
        NarrowNameInto(narrow_, line);
        AddNarrow(narrow_);
    }
    void AddNarrow(std::string_view line) {
        if (blocks_.empty() || blocks_.back().room() < line.size()) {
            blocks_.emplace_back().Reserve(0, std::max(kBlockBytes, line.size()));
        }
        blocks_.back().Add(line);
        ++size_;
    }
    [[nodiscard]] std::size_t size() const { return size_; }
    [[nodiscard]] bool empty() const { return size_ == 0; }
    void clear() {
        blocks_.clear();
        size_ = 0;
    }
    // Reads the lines front to back, one at a time; valid while no line is added.
    class Reader {
      public:
        explicit Reader(const Utf8Lines& lines) : lines_(&lines) {}
        // The line the reader stands on; empty past the last.
        [[nodiscard]] std::string_view Current() const {
            if (block_ == lines_->blocks_.size()) return {};
            return lines_->blocks_[block_][line_];
        }
        void Next() {
            if (block_ == lines_->blocks_.size()) return;
            if (++line_ == lines_->blocks_[block_].size()) {
                ++block_;
                line_ = 0;
            }
        }

      private:
        const Utf8Lines* lines_;
        std::size_t block_ = 0;
        std::size_t line_ = 0;
    };

    template <typename Use>
    void ForEach(Use&& use) const {
        for (const LineStore<char>& block : blocks_) block.ForEach(use);
    }

  private:
    static constexpr std::size_t kBlockBytes = std::size_t{1} << 20;
    std::vector<LineStore<char>> blocks_;
    std::size_t size_ = 0;
    std::string narrow_;  // the line being added
};

class PathList : public LineTarget {
  public:
    Utf8Lines lines;
    LeftOutTally leftOut;
    void BeginUpdate() override {}
    void EndUpdate() override {}
    void Clear() override { lines.clear(); }
    void Add(std::u16string_view line) override { lines.Add(line); }
    void AddPath(PathPair path) override { lines.AddNarrow(path.system); }
    void LeftOut(std::u16string_view /*path*/, LeftOutReason reason) override {
        leftOut.Add(reason);
    }
};

// The window's file list and result list, as lines of text. The results go out as the pass
// finds them (the two labels follow once it has returned); while a progress line stands on
// the terminal they are kept and written once the pass has walked every file.
//
// The pass evaluates the lines in list order and names a result only for the file it is
// evaluating, before it reports that file evaluated: so a result is the list's line at
// `evaluating_`, written as the list keeps it rather than narrowed once more.
class CliHost : public PassHost {
  public:
    CliHost(Utf8Lines lines, std::int32_t days, std::ostream& out, ProgressMeter& meter,
            bool keepResults)
        : lines_(std::move(lines)),
          days_(days),
          out_(out),
          meter_(meter),
          keepResults_(keepResults) {}
    CliHost(const CliHost&) = delete;
    CliHost& operator=(const CliHost&) = delete;

    std::size_t FileLineCount() override { return lines_.size(); }
    void ForEachFileLine(const std::function<void(std::u16string_view)>& use) override {
        ForEachFilePath([&use](PathPair path) { use(path.shown); });
    }
    void ForEachFilePath(const std::function<void(PathPair)>& use) override {
        std::u16string wide;
        lines_.ForEach([&](std::string_view line) {
            wide.clear();
            AppendWidenedName(wide, line);
            use({wide, line});
        });
    }
    // The list is the folder's listing, which nobody edits here.
    [[nodiscard]] bool LinesFromListing() const override { return true; }
    // Nothing stops a pass of the command line halfway.
    [[nodiscard]] bool MayStop() const override { return false; }
    std::int32_t Threshold() override { return days_; }
    void ClearResults() override {
        results_.clear();
        evaluating_ = Utf8Lines::Reader(lines_);
    }
    void BeginResults() override {}
    void AddResult(std::u16string_view /*path*/) override {
        const std::string_view line = evaluating_.Current();
        if (keepResults_) {
            results_.AddNarrow(line);
        } else {
            out_ << line << '\n';
        }
    }
    void EndResults() override {
        meter_.Finish();
        results_.ForEach([this](std::string_view path) { out_ << path << '\n'; });
        results_.clear();
    }
    void Evaluated(std::u16string_view path, const MailFileReport& report, Verdict verdict,
                   os::SetResult reason) override {
        if (report_ != nullptr) report_->Add(path, report, verdict, reason);
        if (verdict == Verdict::Set) setFolders.Note(evaluating_.Current());
        evaluating_.Next();
    }
    void WriteReportTo(ReportWriter* report) { report_ = report; }

    SetMaildirFolders setFolders;  // the Maildir folders of the mails set
    void Progress(std::size_t done, std::size_t total) override { meter_.Update(done, total); }

  private:
    Utf8Lines lines_;
    Utf8Lines::Reader evaluating_{lines_};  // the line of the file being evaluated
    Utf8Lines results_;
    std::int32_t days_;
    std::ostream& out_;
    ProgressMeter& meter_;
    bool keepResults_;
    ReportWriter* report_ = nullptr;
};

// Returns the status so that a caller can report and leave in one statement.
int ReportUsageError(std::ostream& err, std::string_view message) {
    err << "solvane-cli: " << message << "\nHilfe: solvane-cli --help\n";
    return kExitUsage;
}

// Compares the last four bytes with ".eml" and folds only ASCII letters, independent of the
// locale: "A.EML" ends in ".EML", which becomes ".eml" and matches. An empty name is too short, so
// a run without --report passes the check.
bool IsMailFileName(std::string_view path) {
    if (path.size() < 4) return false;
    std::string end(path.substr(path.size() - 4));
    for (char& c : end) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    return end == ".eml";
}

int RunPassCommand(const PassRequest& request, std::ostream& out, std::ostream& err,
                   bool showProgress) {
    std::string current;
    if (!IsAbsoluteFolder(request.folder)) {
        current = NarrowName(CurrentFolder());
        if (current.empty()) {
            return ReportUsageError(err, "Der aktuelle Ordner lässt sich nicht bestimmen.");
        }
    }
    const std::string folder = AbsoluteFolder(request.folder, current);
    const std::string indexRoot =
        request.indexRoot.empty() ? std::string() : AbsoluteFolder(request.indexRoot, current);
    if (!IsFolder(WidenName(folder))) {
        if (os::Exists(folder)) {
            return ReportUsageError(err, "Das ist kein Ordner: " + request.folder);
        }
        return ReportUsageError(err, "Den Ordner gibt es nicht: " + request.folder);
    }

    if (!EnoughHandles(err)) return kExitFailed;
    PathList list;
    const int listers = request.jobs > 0 ? request.jobs : kDefaultListers;
    if (request.maildir) {
        (void)CollectMaildirFiles(WidenName(folder), list, true, listers);
    } else {
        (void)CollectMailFiles(WidenName(folder), kMailFileMask, list, request.recurse, true,
                               listers);
    }
    if (list.lines.empty()) {
        out << NarrowName(request.maildir ? kNoMaildirMailsText : kNoMailFilesText) << '\n';
        err << Summary(LeftOutText(list.leftOut));
        return kExitOk;
    }
    // The report replaces what stands under its name: never a mail file.
    if (IsMailFileName(request.report)) {
        return ReportUsageError(err, "Der Bericht darf keine .eml-Datei sein: " + request.report);
    }
    // Nor anything but a file: a FIFO or device under the name is left alone.
    if (!request.report.empty() && !os::MayReplace(request.report)) {
        return ReportUsageError(
            err, "Der Bericht darf nur eine gewöhnliche Datei ersetzen: " + request.report);
    }
    // Written beside its name and put in its place when the pass is done: a pass that
    // doesn't run leaves an old report as it was.
    ReportWriter report;
    if (!request.report.empty() &&
        !report.Open(request.report, request.rules == DateRules::Rfc5322)) {
        err << "solvane-cli: Der Bericht lässt sich nicht schreiben: " << request.report << '\n';
        return kExitFailed;
    }
    std::unique_ptr<JournalWriter> journal;
    if (request.restore && request.journal) {
        journal = StartJournal(JournalKind::Restore, folder, err, {}, request.rules);
        if (!journal) return kExitFailed;
    }
    PassCounters counters;
    counters.TotalCount = static_cast<std::int32_t>(
        std::min<std::size_t>(list.lines.size(), std::numeric_limits<std::int32_t>::max()));
    ProgressMeter meter(err, showProgress);
    CliHost host(std::move(list.lines), request.days, out, meter, showProgress);
    if (!request.report.empty()) host.WriteReportTo(&report);
    const PassOutcome outcome = RunPass(
        request.restore ? PassKind::Restore : PassKind::Check, host, counters, WidenName(folder),
        request.jobs > 0 ? request.jobs : kDefaultReaders, journal.get(), request.rules);
    const PassEnd end = outcome.end;
    // The two labels follow the list.
    if (end == PassEnd::NoFiles) {
        err << NarrowName(kNoFolderMessage) << '\n';
    } else {
        out << NarrowName(TotalLabelText(counters.TotalCount)) << '\n'
            << NarrowName(ResultLabelText(outcome)) << '\n';
    }
    // The list goes out before the words on what went wrong.
    (void)out.flush();
    err << Summary(LeftOutText(list.leftOut)) << Summary(NotSetLines(outcome.notSet));
    if (const std::u16string hint = RfcHintText(counters, u"--rfc5322"); !hint.empty()) {
        err << "solvane-cli: Hinweis: " << NarrowName(hint) << '\n';
    }
    int status = outcome.notSet.Total() > 0 ? kExitNotSet : kExitOk;
    if (request.maildir && !host.setFolders.Folders().empty() &&
        !TellOrRemoveCaches(host.setFolders, MaildirCaches{folder, indexRoot, request.removeCaches},
                            journal.get(), err)) {
        status = kExitFailed;
    }
    if (journal && !EndJournal(*journal, end == PassEnd::JournalFailed, err)) status = kExitFailed;
    if (end == PassEnd::OutOfHandles) {
        SayOutOfHandles(err);
        status = kExitFailed;
    }
    if (!request.report.empty() && !report.Finish()) {
        err << "solvane-cli: Der Bericht ließ sich nicht vollständig schreiben: " << request.report
            << '\n';
        status = kExitFailed;
    }
    return status;
}

// With the RFC 5322 rules (`rules`), also the mail's moment in UTC and why it has no date.
std::string ExplainLine(std::string_view file, const MailFileReport& report, DateRules rules) {
    const std::u16string path = WidenName(file);
    std::string line = "{\"path\":" + JsonString(path) + ",\"strategy\":";
    if (report.sendDate) {
        line += '"' + std::string(StrategyName(report.sendDate->strategy)) + '"';
        line += ",\"date_text\":" + JsonString(report.sendDate->text);
    } else {
        line += "null,\"date_text\":null";
    }
    line += ",\"mail_date\":" + (report.mailDate ? JsonNumber(*report.mailDate) : "null");
    line += ",\"file_date\":" + JsonNumber(report.fileDate);
    line += ",\"days\":" + (report.days ? std::to_string(*report.days) : "null");
    if (rules == DateRules::Rfc5322) {
        line += ",\"mail_utc\":" +
                (report.mailUtc ? '"' + UtcIsoTime(*report.mailUtc) + '"' : std::string("null"));
        line += ",\"reason\":";
        line += report.reason == NoDateReason::None
                    ? std::string("null")
                    : '"' + std::string(NoDateReasonName(report.reason)) + '"';
    }
    return line + '}';
}

// A path that leads to no regular file still gets its line (file date 0), and is named on
// `err` once the line is out; the status is then 2.
// The files to explain: with --maildir a folder stands for the mails of its Maildir folders.
std::vector<std::string> ExplainedFiles(const ExplainRequest& request) {
    if (!request.maildir) return request.files;
    std::vector<std::string> files;
    for (const std::string& given : request.files) {
        if (!IsFolder(WidenName(given))) {
            files.push_back(given);
            continue;
        }
        PathList list;
        (void)CollectMaildirFiles(WidenName(given), list, true);
        list.lines.ForEach([&files](std::string_view line) { files.emplace_back(line); });
    }
    return files;
}

int RunExplain(const ExplainRequest& request, std::ostream& out, std::ostream& err) {
    int status = kExitOk;
    for (const std::string& file : ExplainedFiles(request)) {
        const MailFileReport report = DescribeMailFile(WidenName(file), request.rules);
        out << ExplainLine(file, report, request.rules) << '\n';
        if (report.found) continue;
        (void)out.flush();
        if (IsFolder(WidenName(file))) {
            err << "solvane-cli: Das ist ein Ordner, keine Datei: " << file << '\n';
        } else if (os::Exists(file)) {
            err << "solvane-cli: Das ist keine gewöhnliche Datei: " << file << '\n';
        } else {
            err << "solvane-cli: Die Datei gibt es nicht: " << file << '\n';
        }
        status = kExitUsage;
    }
    return status;
}

int Dispatch(const Request& request, std::ostream& out, std::ostream& err, bool showProgress) {
    if (std::holds_alternative<HelpRequest>(request)) {
        out << kHelpBeforeOptions << OptionsHelp() << kHelpAfterOptions;
        return kExitOk;
    }
    if (std::holds_alternative<VersionRequest>(request)) {
        out << "solvane-cli " << kVersion << '\n';
        return kExitOk;
    }
    if (const auto* usage = std::get_if<UsageError>(&request)) {
        return ReportUsageError(err, usage->message);
    }
    if (const auto* pass = std::get_if<PassRequest>(&request)) {
        return RunPassCommand(*pass, out, err, showProgress);
    }
    if (const auto* undo = std::get_if<UndoRequest>(&request)) return RunUndo(*undo, out, err);
    if (const auto* journals = std::get_if<JournalsRequest>(&request)) {
        return RunJournals(*journals, out, err);
    }
    return RunExplain(std::get<ExplainRequest>(request), out, err);
}

}  // namespace

int RunCli(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
           bool showProgress) {
    // A stream keeps its error state after a failed write, so the commands write without checking
    // and the one test below catches a failure from earlier in the run. Its status 1 replaces
    // whatever the command returned, 2 and 3 included.
    const int status = Dispatch(ParseArguments(args), out, err, showProgress);
    // A full disk or a closed pipe must not pass for success: the list would be incomplete.
    if (!out.flush()) {
        err << "solvane-cli: Die Ausgabe ließ sich nicht schreiben.\n";
        return kExitFailed;
    }
    return status;
}

}  // namespace solvane
