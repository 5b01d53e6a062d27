// The window's restore writes a journal, "Letztes Wiederherstellen rückgängig machen …"
// puts the dates back from it, and "Bericht speichern …" writes the last pass's or undo's
// report.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "FakeView.h"
#include "base/Text.h"
#include "os/Folders.h"
#include "os/OutputFile.h"
#include "os/OwnFiles.h"
#include "passes/Journal.h"
#include "passes/Report.h"
#include "tests/support/Fixtures.h"
#include "tests/support/JournalFolder.h"
#include "tests/support/TempDir.h"
#include "tests/support/WindowMails.h"
#include "ui/shared/MainController.h"

namespace solvane::ui::testing {
namespace {

using solvane::testing::JournalsIn;
using solvane::testing::StatTimes;
using solvane::testing::TempDir;

std::u16string U(const std::string& utf8) {
    return WidenName(utf8);
}

std::int64_t Modified(const std::string& path) {
    const auto times = StatTimes(path).modified;
    return static_cast<std::int64_t>(times.tv_sec) * 1'000'000'000 + times.tv_nsec;
}

// A report's rows after its byte-order mark, without their CRLF; empty when it has no mark
// or a row no CRLF.
std::vector<std::string> RowsOf(const std::string& csv) {
    std::vector<std::string> rows;
    if (csv.substr(0, 3) != "\xEF\xBB\xBF") return rows;
    for (std::size_t at = 3; at < csv.size();) {
        const std::size_t end = csv.find("\r\n", at);
        if (end == std::string::npos) return {};
        rows.push_back(csv.substr(at, end - at));
        at = end + 2;
    }
    return rows;
}

class JournalTest : public ::testing::Test {
  protected:
    JournalTest() : journals_(state.path()), mails(solvane::testing::WriteWindowMails(dir)) {
        controller.FormCreate();
        dialogs.nextFolder = U(dir.path());
        controller.OrdnerWaehlenButtonClick();
        view.RunUntilIdle(controller);
        before = {Modified(mails.byDate), Modified(mails.byReceived), Modified(mails.unchanged)};
    }
    void Run(void (MainController::*command)()) {
        (controller.*command)();
        view.RunUntilIdle(controller);
    }
    [[nodiscard]] std::vector<std::int64_t> Times() const {
        return {Modified(mails.byDate), Modified(mails.byReceived), Modified(mails.unchanged)};
    }
    [[nodiscard]] std::vector<std::string> Journals() const {
        return ListJournals(os::JournalFolder());
    }
    // Saves the report under a second name of a mail and, where there are links, under a link
    // to a mail: each is replaced by the report (which holds `column`), the mail keeps its
    // content.
    void ExpectTheReportReplacesTheNameAndNoFileItLeadsTo(const std::string& column);

    TempDir state;
    TempDir dir;

  private:
    JournalsIn journals_;

  protected:
    solvane::testing::WindowMails mails;
    FakeView view;
    ScriptedDialogs dialogs;
    MainController controller{view, dialogs};
    std::vector<std::int64_t> before;
};

TEST_F(JournalTest, TheRestoreWritesAJournalThatTheMenuUndoes) {
    EXPECT_FALSE(view.enabled[Input::UndoCommand]);  // nothing to undo yet
    Run(&MainController::DateiDatumAendernButtonClick);
    const std::vector<std::int64_t> restored = Times();
    ASSERT_NE(restored, before);
    ASSERT_EQ(Journals().size(), 1u);
    const std::optional<Journal> journal = ParseJournal(*os::ReadWholeFile(Journals()[0]));
    ASSERT_TRUE(journal);
    EXPECT_EQ(journal->entries.size(), 2u);  // the two files whose date was set
    EXPECT_TRUE(journal->finished);
    EXPECT_TRUE(view.enabled[Input::UndoCommand]);
    // Other work locks the command while it runs, and leaves it as it was.
    Run(&MainController::UeberpruefenButtonClick);
    EXPECT_TRUE(view.enabled[Input::UndoCommand]);

    // Asked first, naming the folder and the number of files; "Nein" changes nothing.
    dialogs.answerYes = false;
    Run(&MainController::Rueckgaengig1Click);
    ASSERT_EQ(dialogs.questions.size(), 2u);  // the sub-folder question came first
    const std::u16string& question = dialogs.questions[1];
    EXPECT_EQ(question.rfind(u"Das letzte Wiederherstellen rückgängig machen?", 0), 0u);
    EXPECT_NE(question.find(u"Ordner: " + U(journal->folder)), std::u16string::npos);
    EXPECT_NE(question.find(u"Dateien: 2"), std::u16string::npos);
    EXPECT_EQ(Times(), restored);

    dialogs.answerYes = true;
    Run(&MainController::Rueckgaengig1Click);
    EXPECT_EQ(Times(), before);  // to the nanosecond
    EXPECT_EQ(view.labels[Label::Result],
              u"Rückgängig gemacht: bei 2 EML-Dateien das frühere Datum wieder gesetzt.");
    EXPECT_TRUE(view.Results().empty());
    EXPECT_TRUE(ParseJournal(*os::ReadWholeFile(Journals()[0]))->undone);
    // The undo wrote a journal of its own, which the command never takes: nothing is left
    // to undo.
    EXPECT_EQ(Journals().size(), 2u);
    EXPECT_FALSE(view.enabled[Input::UndoCommand]);
    EXPECT_TRUE(dialogs.messages.empty());
    EXPECT_TRUE(dialogs.errors.empty());
    view.enabled[Input::UndoCommand] = true;
    Run(&MainController::Rueckgaengig1Click);
    EXPECT_EQ(Times(), before);
    EXPECT_EQ(dialogs.messages.size(), 1u);
}

// An undo killed half-way left its journal and the restore's open: the command finishes the
// restore, and the killed undo's journal is no restore to undo.
TEST_F(JournalTest, TheCommandFinishesAnUndoThatWasKilled) {
    Run(&MainController::DateiDatumAendernButtonClick);
    ASSERT_EQ(Journals().size(), 1u);
    const std::string restore = Journals()[0];
    const std::optional<Journal> journal = ParseJournal(*os::ReadWholeFile(restore));
    ASSERT_TRUE(journal);
    ASSERT_EQ(journal->entries.size(), 2u);
    // What a killed undo leaves: its journal with the first file, set back, and no end.
    std::unique_ptr<JournalWriter> killed =
        JournalWriter::Start(os::JournalFolder(), JournalKind::Undo, journal->folder, restore);
    ASSERT_TRUE(killed);
    const JournalEntry& first = journal->entries[0];
    killed->Add(JournalEntry{first.path, first.set, first.before});
    ASSERT_TRUE(killed->Commit());
    killed.reset();
    solvane::testing::SetTimes(first.path, StatTimes(first.path).accessed,
                               {first.before.seconds, first.before.nanoseconds});

    EXPECT_TRUE(view.enabled[Input::UndoCommand]);
    dialogs.answerYes = true;
    Run(&MainController::Rueckgaengig1Click);
    EXPECT_EQ(Times(), before);
    EXPECT_FALSE(view.enabled[Input::UndoCommand]);
    EXPECT_TRUE(ParseJournal(*os::ReadWholeFile(restore))->undone);
}

// A file changed after the restore keeps that change; it is named in the result list.
TEST_F(JournalTest, TheUndoLeavesAFileAloneThatChangedSince) {
    Run(&MainController::DateiDatumAendernButtonClick);
    solvane::testing::SetLocalMTime(mails.byDate, {2020, 1, 2, 3, 4, 5});
    const std::int64_t touched = Modified(mails.byDate);
    dialogs.answerYes = true;
    Run(&MainController::Rueckgaengig1Click);
    EXPECT_EQ(Times(), (std::vector<std::int64_t>{touched, before[1], before[2]}));
    EXPECT_EQ(view.Results(), std::vector<std::u16string>{
                                  u"Seither geändert, nicht zurückgesetzt: " + U(mails.byDate)});
    EXPECT_EQ(view.labels[Label::Result],
              u"Rückgängig gemacht: bei 1 EML-Dateien das frühere Datum wieder gesetzt, 1 seither "
              u"geändert oder entfernt (belassen).");
}

// Where no journal can be written, the restore doesn't start and says why.
TEST_F(JournalTest, NoJournalNoRestore) {
    const std::string blocked = dir.Write("state-is-a-file", "x");
    JournalsIn unusable(blocked);
    view.labels[Label::Result] = u"vorher";
    controller.DateiDatumAendernButtonClick();
    EXPECT_FALSE(controller.IsWorking());
    EXPECT_EQ(Times(), before);
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].rfind(u"Das Journal lässt sich nicht anlegen in ", 0), 0u);
    EXPECT_NE(dialogs.messages[0].find(u"Es wurde keine Datei geändert."), std::u16string::npos);
    EXPECT_EQ(view.labels[Label::Result], u"vorher");
    EXPECT_TRUE(view.Results().empty());
    EXPECT_TRUE(view.enabled[Input::RestoreButton]);
}

#ifndef _WIN32
// A journal folder others may write to: the restore doesn't start, and the message names
// the folder.
TEST_F(JournalTest, AJournalFolderOthersMayWriteToIsRefused) {
    ASSERT_TRUE(os::MakeFolders(os::JournalFolder()));
    const std::string open = state / "solvane";
    solvane::testing::ChangeMode(open, 0777);
    controller.DateiDatumAendernButtonClick();
    EXPECT_FALSE(controller.IsWorking());
    EXPECT_EQ(Times(), before);
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].rfind(
                  u"Der Ordner " + U(open) + u" der Journale gehört nicht Ihnen allein", 0),
              0u)
        << NarrowName(dialogs.messages[0]);
    EXPECT_NE(dialogs.messages[0].find(u"Es wurde keine Datei geändert."), std::u16string::npos);
    EXPECT_TRUE(Journals().empty());
}
#endif

TEST_F(JournalTest, WithNothingToUndoTheCommandSaysSo) {
    view.enabled[Input::UndoCommand] = true;  // as if a journal had gone meanwhile
    Run(&MainController::Rueckgaengig1Click);
    EXPECT_EQ(dialogs.messages, std::vector<std::u16string>{
                                    u"Es gibt kein Wiederherstellen, das sich noch rückgängig "
                                    u"machen lässt."});
    EXPECT_FALSE(view.enabled[Input::UndoCommand]);
    EXPECT_TRUE(dialogs.questions.size() == 1u);  // only the sub-folder question
}

// The report of the last pass: one row per line of the file list, as the command-line
// program writes it; a mail file's name is refused, a cancelled dialog writes nothing.
TEST_F(JournalTest, TheReportOfThePassIsSavedAsCsv) {
    const std::string report = dir / "bericht.csv";
    dialogs.nextReportFile = U(report);
    Run(&MainController::BerichtSpeichern1Click);  // no pass yet: nothing to save
    EXPECT_TRUE(dialogs.saves.empty());

    Run(&MainController::UeberpruefenButtonClick);
    ASSERT_TRUE(view.enabled[Input::ReportCommand]);
    Run(&MainController::BerichtSpeichern1Click);
    ASSERT_EQ(dialogs.saves.size(), 1u);
    EXPECT_EQ(dialogs.saves[0].title, u"Bericht speichern");
    EXPECT_EQ(dialogs.saves[0].name, u"Solvane-Bericht.csv");
    const std::optional<std::string> csv = os::ReadWholeFile(report);
    ASSERT_TRUE(csv);
    // What a spreadsheet of the desktop's locale opens by a double click: UTF-8 with its
    // byte-order mark, and the locale's list separator (the fake's is German, ";").
    ASSERT_EQ(csv->substr(0, 3), "\xEF\xBB\xBF");
    std::vector<std::string> rows;
    for (std::size_t at = 3; at < csv->size();) {
        const std::size_t end = csv->find("\r\n", at);
        ASSERT_NE(end, std::string::npos);
        rows.push_back(csv->substr(at, end - at));
        at = end + 2;
    }
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[0], "path;strategy;mail_date;file_date;days;verdict;reason");
    const std::vector<std::string> expected = {
        mails.byDate + ";date;2005-03-15T10:20:30;2005-03-18T10:20:30;3;differs;",
        mails.byReceived + ";received;2005-03-16T11:00:00;2005-03-19T11:00:00;3;differs;",
        mails.unchanged + ";date;2005-03-17T09:00:00;2005-03-17T09:00:00;0;within;",
    };
    EXPECT_EQ(std::vector<std::string>(rows.begin() + 1, rows.end()), expected);

    const std::string mail = dir / "a-date.eml";
    for (const std::optional<std::u16string>& answer :
         {std::optional<std::u16string>(U(mail)), std::optional<std::u16string>()}) {
        dialogs.nextReportFile = answer;
        Run(&MainController::BerichtSpeichern1Click);
    }
    EXPECT_EQ(dialogs.messages,
              std::vector<std::u16string>{u"Der Bericht darf keine .eml-Datei sein: " + U(mail)});
    EXPECT_EQ(Modified(mail), before[0]);
}

// After an undo, the report says what the undo did with each file of the restore's journal:
// the date the restore set, the date put back, and what became of it; written as the pass's
// report is, and the pass's report is gone.
TEST_F(JournalTest, AfterAnUndoTheReportSaysWhatTheUndoDid) {
    Run(&MainController::DateiDatumAendernButtonClick);
    ASSERT_TRUE(view.enabled[Input::ReportCommand]);
    solvane::testing::SetLocalMTime(mails.byDate, {2020, 1, 2, 3, 4, 5});
    dialogs.answerYes = true;
    Run(&MainController::Rueckgaengig1Click);
    ASSERT_EQ(Times()[1], before[1]);
    EXPECT_TRUE(view.enabled[Input::ReportCommand]);

    const std::string report = dir / "rueckgaengig.csv";
    dialogs.nextReportFile = U(report);
    Run(&MainController::BerichtSpeichern1Click);
    const std::optional<std::string> csv = os::ReadWholeFile(report);
    ASSERT_TRUE(csv);
    const std::vector<std::string> expected = {
        "path;date_set;date_before;outcome;reason",
        mails.byDate + ";2005-03-15T10:20:30;2005-03-18T10:20:30;changed;",
        mails.byReceived + ";2005-03-16T11:00:00;2005-03-19T11:00:00;put-back;",
    };
    EXPECT_EQ(RowsOf(*csv), expected);

    // A mail file's name is refused, as after a pass.
    const std::string mail = dir / "a-date.eml";
    const std::int64_t mailTime = Modified(mail);
    dialogs.nextReportFile = U(mail);
    Run(&MainController::BerichtSpeichern1Click);
    EXPECT_EQ(dialogs.messages,
              std::vector<std::u16string>{u"Der Bericht darf keine .eml-Datei sein: " + U(mail)});
    EXPECT_EQ(Modified(mail), mailTime);

    // The next folder choice clears the results, and the report with them.
    dialogs.nextFolder.reset();
    Run(&MainController::OrdnerWaehlenButtonClick);
    EXPECT_FALSE(view.enabled[Input::ReportCommand]);
}

// The report takes the place of what stands under the name chosen: a mail with a second name
// there keeps its content, and so does the mail a link there leads to (the link is replaced).
TEST_F(JournalTest, TheSavedReportReplacesTheNameAndNoFileItLeadsTo) {
    Run(&MainController::UeberpruefenButtonClick);
    ExpectTheReportReplacesTheNameAndNoFileItLeadsTo("verdict");
}

// The same after an undo: its report is written as safely.
TEST_F(JournalTest, TheSavedReportOfAnUndoReplacesTheNameAndNoFileItLeadsTo) {
    Run(&MainController::DateiDatumAendernButtonClick);
    dialogs.answerYes = true;
    Run(&MainController::Rueckgaengig1Click);
    ASSERT_EQ(Times(), before);
    ExpectTheReportReplacesTheNameAndNoFileItLeadsTo("outcome");
}

void JournalTest::ExpectTheReportReplacesTheNameAndNoFileItLeadsTo(const std::string& column) {
    const std::string content = solvane::testing::ReadAll(mails.byDate);
    const std::string hard = dir / "second-name.csv";
    std::error_code error;
    std::filesystem::create_hard_link(solvane::testing::PathOf(mails.byDate),
                                      solvane::testing::PathOf(hard), error);
    if (error) GTEST_SKIP() << "no hard links here: " << error.message();
    std::vector<std::string> names = {hard};
#ifndef _WIN32
    const std::string link = dir / "link.csv";
    std::filesystem::create_symlink(mails.byDate, link);
    names.push_back(link);
#endif
    for (const std::string& name : names) {
        dialogs.nextReportFile = U(name);
        Run(&MainController::BerichtSpeichern1Click);
        EXPECT_EQ(solvane::testing::ReadAll(mails.byDate), content) << name;
        EXPECT_NE(solvane::testing::ReadAll(name).find(column), std::string::npos) << name;
        EXPECT_FALSE(std::filesystem::is_symlink(solvane::testing::PathOf(name))) << name;
    }
    EXPECT_TRUE(dialogs.messages.empty());
}

}  // namespace
}  // namespace solvane::ui::testing
