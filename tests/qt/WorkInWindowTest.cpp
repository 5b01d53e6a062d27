// The window's long work on its worker thread: progress while it runs, stopping it in the
// middle, and results that are exactly those of the same work done in one go by the core.
#include <dirent.h>
#include <sys/stat.h>

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QProgressBar>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <condition_variable>
#include <map>
#include <mutex>

#include "WindowFixture.h"
#include "base/Text.h"
#include "tests/passes/SampleMail.h"
#include "tests/robustness/HostileArchive.h"
#include "tests/support/TempDir.h"
#include "texts/Outcome.h"
#include "ui/qt/SpinEdit.h"

namespace solvane::qt::testing {
namespace {

using solvane::testing::HoursAfter;
using solvane::testing::kMailDate;
using solvane::testing::ModifiedSeconds;
using solvane::testing::SampleKind;
using solvane::testing::TempDir;
using solvane::testing::WriteSampleMail;

// Holds the worker once it has done `holdAt` paths or files, until the test lets it go on.
class Gate {
  public:
    explicit Gate(std::size_t holdAt) : released_(holdAt - 1) {}
    ~Gate() { Release(static_cast<std::size_t>(-1)); }

    // On the worker's thread, after each path or file.
    void Reach(std::size_t done) {
        std::unique_lock<std::mutex> lock(mutex_);
        reached_ = done;
        changed_.notify_all();
        changed_.wait(lock, [&] { return done <= released_; });
    }
    // Waits, turning the event loop, until the worker is held at `done`.
    [[nodiscard]] bool WaitUntilHeldAt(std::size_t done) {
        return QTest::qWaitFor([&] {
            const std::lock_guard<std::mutex> lock(mutex_);
            return reached_ == done;
        });
    }
    // Lets the worker go on until it has done `done`, where it is held again.
    void Release(std::size_t done) {
        const std::lock_guard<std::mutex> lock(mutex_);
        released_ = done - 1;
        changed_.notify_all();
    }

  private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::size_t reached_ = 0;
    std::size_t released_;  // the worker goes on past this many
};

class WorkTest : public WindowTest {
  protected:
    // `count` mails dated by their "Date: " line, each modified 3 days after it, in the
    // folder itself and in two sub-folders.
    void WriteDifferingMails(int count) {
        for (int i = 0; i < count; ++i) {
            const std::string folder = i % 3 == 0 ? "" : (i % 3 == 1 ? "a/" : "b/");
            paths.push_back(WriteSampleMail(dir, folder + "m" + std::to_string(100 + i) + ".eml",
                                            SampleKind::Date, later));
        }
        // The collection lists a folder's own files before those of its sub-folders.
        std::sort(paths.begin(), paths.end(), [](const std::string& x, const std::string& y) {
            return std::make_pair(std::count(x.begin(), x.end(), '/'), x) <
                   std::make_pair(std::count(y.begin(), y.end(), '/'), y);
        });
    }
    void Hold(Gate& gate) {
        form->SetWorkerProbe([&gate](std::size_t done) { gate.Reach(done); });
    }
    QStringList Paths(std::size_t count) const {
        QStringList list;
        for (std::size_t i = 0; i < count; ++i) list.append(Q(paths[i]));
        return list;
    }
    // The bar counts the files of a pass; a collection shows its progress in the label only.
    void ExpectLocked(bool locked, bool collecting = false) {
        EXPECT_EQ(form->IsWorking(), locked);
        EXPECT_EQ(Button("OrdnerWaehlenButton").isEnabled(), !locked);
        EXPECT_EQ(Find<SpinEdit>("SpinEdit1").isEnabled(), !locked);
        EXPECT_EQ(Find<MemoBox>("TntMemo1").IsReadOnly(), locked);
        EXPECT_EQ(Find<MemoBox>("TntMemo2").IsReadOnly(), locked);
        EXPECT_EQ(Find<QProgressBar>("Fortschritt").isVisible(), locked && !collecting);
        if (locked) {
            EXPECT_FALSE(Button("UeberpruefenButton").isEnabled());
            EXPECT_FALSE(Button("DateiDatumAendernButton").isEnabled());
            EXPECT_TRUE(Button("AbbrechenButton").isEnabled());
        }
    }

    TempDir dir;
    const CivilDateTime later = HoursAfter(kMailDate, 72);
    std::vector<std::string> paths;  // in the order the collection lists them
};

// The result label of a check of four files, `done` of them done.
QString Checking(std::size_t done) {
    return QStringLiteral("Überprüfung läuft: %1 von 4 Dateien … (Esc oder „Abbrechen“ hält an)")
        .arg(done);
}

TEST_F(WorkTest, ProgressChangesWhileAPassRunsAndTheEventLoopTurns) {
    WriteDifferingMails(4);
    Choose(dir.path(), true);
    ASSERT_EQ(Lines("TntMemo1"), Paths(4));
    Gate gate(1);
    Hold(gate);
    int ticks = 0;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&ticks] { ++ticks; });
    ticker.start(1);
    Button("UeberpruefenButton").setFocus();
    Button("UeberpruefenButton").click();
    QStringList seen;
    std::vector<int> bar;
    for (std::size_t done = 1; done <= 4; ++done) {
        ASSERT_TRUE(gate.WaitUntilHeldAt(done));
        const int before = ticks;
        // The progress is shown anew on the pump's timer while the worker is held, and the
        // event loop turns meanwhile: waited for, as a busy system may let the timers come
        // late.
        EXPECT_TRUE(QTest::qWaitFor(
            [&] {
                return ticks > before + 10 &&
                       LabelText("ErgebnisNachDatumsetzenLabel") == Checking(done);
            },
            60'000));
        EXPECT_GT(ticks, before + 10) << "the event loop stood still at file " << done;
        ExpectLocked(true);
        // The focused button was locked: "Abbrechen" has the focus, not a list.
        EXPECT_EQ(QApplication::focusWidget(), &Button("AbbrechenButton"));
        seen.append(LabelText("ErgebnisNachDatumsetzenLabel"));
        bar.push_back(Find<QProgressBar>("Fortschritt").value());
        gate.Release(done + 1);
    }
    WaitForWork();
    for (std::size_t done = 1; done <= 4; ++done) {
        EXPECT_EQ(seen[static_cast<qsizetype>(done - 1)], Checking(done));
    }
    EXPECT_EQ(bar, (std::vector<int>{250, 500, 750, 1000}));
    ExpectLocked(false);
    EXPECT_TRUE(Button("UeberpruefenButton").isEnabled());
    EXPECT_EQ(QApplication::focusWidget(), &Button("UeberpruefenButton"));
    EXPECT_EQ(LabelText("ErgebnisNachDatumsetzenLabel"),
              QStringLiteral("Bei: 4 EML-Dateien Unterschiede zum Mail-Sende-Datum gefunden."));
}

// How the person stops the work.
enum class StopBy { Button, Escape };

TEST_F(WorkTest, StopInTheMiddleKeepsWhatWasDoneAndSaysSo) {
    WriteDifferingMails(9);
    struct Case {
        const char* work;
        StopBy by;
    };
    const std::vector<Case> cases = {
        {"OrdnerWaehlenButton", StopBy::Button},     {"OrdnerWaehlenButton", StopBy::Escape},
        {"UeberpruefenButton", StopBy::Button},      {"UeberpruefenButton", StopBy::Escape},
        {"DateiDatumAendernButton", StopBy::Button},
    };
    QApplication::setActiveWindow(form.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    for (const Case& c : cases) {
        const std::string work = c.work;
        SCOPED_TRACE(work + (c.by == StopBy::Button ? " / Abbrechen" : " / Esc"));
        form->SetWorkerProbe({});
        Choose(dir.path(), true);
        ASSERT_EQ(Lines("TntMemo1"), Paths(9));
        std::vector<std::time_t> before;
        for (const std::string& path : paths) before.push_back(ModifiedSeconds(path));

        Gate gate(4);
        Hold(gate);
        dialogs.nextFolder = U(Q(dir.path()));
        Button(c.work).click();
        ASSERT_TRUE(gate.WaitUntilHeldAt(4));
        ExpectLocked(true, work == "OrdnerWaehlenButton");
        if (work == "OrdnerWaehlenButton") {
            // Shown anew on the pump's timer, whenever the busy system lets that come.
            const QString progress = QStringLiteral(
                "Suche läuft: 4 EML-Dateien gefunden … (Esc oder „Abbrechen“ hält an)");
            EXPECT_TRUE(QTest::qWaitFor(
                [&] { return LabelText("ErgebnisNachDatumsetzenLabel") == progress; }, 60'000));
            EXPECT_EQ(LabelText("ErgebnisNachDatumsetzenLabel"), progress);
        }
        if (c.by == StopBy::Button) {
            Button("AbbrechenButton").click();
        } else {
            QTest::keyClick(form.get(), Qt::Key_Escape);
        }
        QApplication::processEvents();
        EXPECT_EQ(LabelText("ErgebnisNachDatumsetzenLabel"), QStringLiteral("Wird abgebrochen …"));
        gate.Release(100);
        WaitForWork();
        EXPECT_TRUE(form->isVisible());  // stopping the work doesn't end the program
        ExpectLocked(false);
        EXPECT_TRUE(Button("UeberpruefenButton").isEnabled());

        if (work == "OrdnerWaehlenButton") {
            EXPECT_EQ(Lines("TntMemo1"), Paths(4));
            EXPECT_EQ(LabelText("AnzahlEmlDateienLabel"),
                      QStringLiteral("Eml-Dateien bis zum Abbruch: 4"));
            EXPECT_EQ(LabelText("ErgebnisNachDatumsetzenLabel"),
                      QStringLiteral("Suche abgebrochen: die Dateiliste ist unvollständig."));
            EXPECT_EQ(form->Counters().TotalCount, 4);
            continue;
        }
        const bool restore = work == "DateiDatumAendernButton";
        // A restore finishes the files whose dates were being set when it was stopped and
        // counts them: the first ones after the fourth, if any.
        const int done = restore ? form->Counters().SetCount : 4;
        EXPECT_GE(done, 4);
        EXPECT_EQ(Lines("TntMemo1"), Paths(9));
        EXPECT_EQ(Lines("TntMemo2"), Paths(static_cast<std::size_t>(done)));
        EXPECT_EQ(LabelText("AnzahlEmlDateienLabel"), QStringLiteral("EML-Dateien gesamt: 9"));
        EXPECT_EQ(LabelText("ErgebnisNachDatumsetzenLabel"),
                  (restore ? QStringLiteral("Abgebrochen nach %1 von 9 Dateien: bei %1 EML-Dateien "
                                            "das Datum gesetzt.")
                           : QStringLiteral("Abgebrochen nach %1 von 9 Dateien: bei %1 EML-Dateien "
                                            "Unterschiede gefunden."))
                      .arg(done));
        EXPECT_EQ(form->Counters().DifferingCount, done);
        for (std::size_t i = 0; i < paths.size(); ++i) {
            const bool set = restore && i < static_cast<std::size_t>(done);
            EXPECT_EQ(ModifiedSeconds(paths[i]),
                      set ? solvane::testing::LocalSeconds(kMailDate) : before[i])
                << paths[i];
        }
    }
    EXPECT_TRUE(dialogs.messages.empty());
    EXPECT_TRUE(dialogs.errors.empty());
}

// "Abbrechen" and Esc stop the work only while one runs: otherwise "Abbrechen" closes the
// window and Esc does nothing. Closing the window while work runs stops it, then closes.
TEST_F(WorkTest, ClosingTheWindowStopsTheWorkThenCloses) {
    WriteDifferingMails(6);
    Choose(dir.path(), true);
    QApplication::setActiveWindow(form.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    QTest::keyClick(form.get(), Qt::Key_Escape);
    EXPECT_TRUE(form->isVisible());

    for (const char* how : {"close box", "Beenden"}) {
        SCOPED_TRACE(how);
        form->show();
        Gate gate(2);
        Hold(gate);
        Button("DateiDatumAendernButton").click();
        ASSERT_TRUE(gate.WaitUntilHeldAt(2));
        if (std::string(how) == "Beenden") {
            Find<QAction>("Beenden1").trigger();
        } else {
            EXPECT_FALSE(form->close());  // refused until the work has stopped
        }
        EXPECT_TRUE(form->isVisible());
        gate.Release(100);
        WaitForWork();
        EXPECT_FALSE(form->isVisible());
        // Stopped after the second file, and the files whose dates were being set then.
        const QString label = LabelText("ErgebnisNachDatumsetzenLabel");
        const QRegularExpressionMatch stopped =
            QRegularExpression(QStringLiteral("^Abgebrochen nach (\\d) von 6 ")).match(label);
        ASSERT_TRUE(stopped.hasMatch()) << label.toStdString();
        EXPECT_GE(stopped.captured(1).toInt(), 2);
        form->SetWorkerProbe({});
    }
}

TEST_F(WorkTest, EnterPressesTheFocusedButton) {
    WriteDifferingMails(2);
    dialogs.nextFolder = U(Q(dir.path()));
    dialogs.answerYes = true;
    QApplication::setActiveWindow(form.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    struct Case {
        const char* button;
        Qt::Key key;
    };
    for (const Case& c :
         {Case{"OrdnerWaehlenButton", Qt::Key_Return}, Case{"UeberpruefenButton", Qt::Key_Enter},
          Case{"DateiDatumAendernButton", Qt::Key_Return}}) {
        SCOPED_TRACE(c.button);
        Button(c.button).setFocus();
        const QString before = LabelText("ErgebnisNachDatumsetzenLabel");
        QTest::keyClick(&Button(c.button), c.key);
        WaitForWork();
        EXPECT_NE(LabelText("ErgebnisNachDatumsetzenLabel"), before);
    }
    EXPECT_EQ(dialogs.choices.size(), 1u);
    EXPECT_EQ(LabelText("ErgebnisNachDatumsetzenLabel"),
              QStringLiteral("Bei 2 EML-Dateien das original Mail-Sende-Datum gesetzt. "));
    Button("AbbrechenButton").setFocus();
    QTest::keyClick(&Button("AbbrechenButton"), Qt::Key_Return);
    EXPECT_FALSE(form->isVisible());
}

// The same work done in one go by the core, on the window's thread: the collection into a
// list, then the passes over it, at threshold 0.
struct InOneGo {
    std::vector<std::u16string> files;
    std::u16string folder;
    std::u16string folderLabel;
    std::vector<std::u16string> results;
    std::u16string totalLabel, resultLabel;
    PassCounters counters;
};

class ListTarget final : public LineTarget {
  public:
    void BeginUpdate() override {}
    void EndUpdate() override {}
    void Clear() override { lines.clear(); }
    void Add(std::u16string_view line) override { lines.emplace_back(line); }
    std::vector<std::u16string> lines;
};

class ListHost final : public PassHost {
  public:
    explicit ListHost(InOneGo& run) : run_(run) {}
    std::size_t FileLineCount() override { return run_.files.size(); }
    void ForEachFileLine(const std::function<void(std::u16string_view)>& use) override {
        for (const std::u16string& line : run_.files) use(line);
    }
    std::int32_t Threshold() override { return 0; }
    void ClearResults() override { run_.results.clear(); }
    void BeginResults() override {}
    void AddResult(std::u16string_view path) override { run_.results.emplace_back(path); }
    void EndResults() override {}

  private:
    InOneGo& run_;
};

InOneGo CollectInOneGo(const TempDir& root) {
    InOneGo run;
    run.folder = WidenName(root.path());
    ListTarget target;
    run.folderLabel = FolderLabelText(
        *CollectMailFiles(WidenName(root.path()), kMailFileMask, target, true, true));
    run.files = std::move(target.lines);
    run.counters.TotalCount = static_cast<std::int32_t>(run.files.size());
    return run;
}

void PassInOneGo(PassKind pass, InOneGo& run) {
    ListHost host(run);
    // The labels as both front ends word what the pass returned; it ran over a list.
    const PassOutcome outcome = RunPass(pass, host, run.counters, run.folder, 1);
    if (outcome.end == PassEnd::NoFiles) ADD_FAILURE() << "message";
    run.totalLabel = TotalLabelText(outcome.counters.TotalCount);
    run.resultLabel = ResultLabelText(outcome);
}

// Lines with the path of `root` taken out, so that two copies of a tree compare.
QStringList Relative(QStringList lines, const TempDir& root) {
    for (QString& line : lines) line.replace(Q(root.path()), QStringLiteral("<root>"));
    return lines;
}
QStringList Relative(const std::vector<std::u16string>& lines, const TempDir& root) {
    QStringList list;
    for (const std::u16string& line : lines) list.append(QString::fromStdU16String(line));
    return Relative(list, root);
}

// Modification times of every file below `root`, by relative path.
std::map<std::string, std::pair<std::time_t, long>> Dates(const TempDir& root) {
    std::map<std::string, std::pair<std::time_t, long>> dates;
    std::vector<std::string> folders = {""};
    while (!folders.empty()) {
        const std::string folder = folders.back();
        folders.pop_back();
        DIR* listing = ::opendir((root / folder).c_str());
        if (listing == nullptr) continue;
        while (const dirent* entry = ::readdir(listing)) {
            const std::string name = entry->d_name;
            if (name == "." || name == "..") continue;
            const std::string relative = folder + name;
            struct stat st {};
            if (::lstat((root / relative).c_str(), &st) != 0) continue;
            // Folders, links and the like carry the times the tree was made at.
            if (S_ISREG(st.st_mode)) dates[relative] = {st.st_mtim.tv_sec, st.st_mtim.tv_nsec};
            if (S_ISDIR(st.st_mode)) folders.push_back(relative + "/");
        }
        ::closedir(listing);
    }
    return dates;
}

// A generated tree: mails of every kind over several folders, modified at, before and
// after their mail dates, some of them read-only.
void GenerateTree(const TempDir& root) {
    const SampleKind kinds[] = {SampleKind::Received, SampleKind::ReceivedFallback,
                                SampleKind::Date, SampleKind::UnparsableDate, SampleKind::NoDate};
    const int hours[] = {72, 0, -48, 240, 13};
    for (int i = 0; i < 240; ++i) {
        const std::string folder = "Konto " + std::to_string(i % 3) + "/Ordner " +
                                   std::to_string(i % 4) + (i % 7 == 0 ? "/Alt/" : "/");
        const std::string path =
            WriteSampleMail(root, folder + "Mail " + std::to_string(i) + ".eml", kinds[i % 5],
                            HoursAfter(kMailDate, hours[(i / 5) % 5]));
        if (i % 11 == 0) solvane::testing::MakeReadOnly(path);
    }
}

// Without a stop, the window's lists, labels and counters and the file dates it leaves are
// exactly those of the same work done in one go.
TEST_F(WindowTest, UnstoppedWorkGivesTheResultsOfTheWorkInOneGo) {
    using Build = void (*)(const TempDir&);
    const std::vector<std::pair<const char*, Build>> trees = {
        {"generated tree", GenerateTree},
        {"hostile folder", solvane::testing::BuildArchive},
    };
    for (const auto& [name, build] : trees) {
        SCOPED_TRACE(name);
        TempDir inWindow;
        TempDir oneGo;
        build(inWindow);
        build(oneGo);
        InOneGo run = CollectInOneGo(oneGo);
        Choose(inWindow.path(), true);
        EXPECT_EQ(Relative(Lines("TntMemo1"), inWindow), Relative(run.files, oneGo));
        EXPECT_EQ(Relative(QStringList{LabelText("AusgewaehlterOrdnerLabel")}, inWindow),
                  Relative(QStringList{QString::fromStdU16String(run.folderLabel)}, oneGo));
        EXPECT_EQ(LabelText("AnzahlEmlDateienLabel"),
                  QStringLiteral("Eml-Dateien gesamt: %1").arg(run.files.size()));
        EXPECT_EQ(form->Counters().TotalCount, run.counters.TotalCount);

        for (const PassKind pass : {PassKind::Check, PassKind::Restore, PassKind::Restore}) {
            PassInOneGo(pass, run);
            Click(pass == PassKind::Check ? "UeberpruefenButton" : "DateiDatumAendernButton");
            EXPECT_EQ(Relative(Lines("TntMemo2"), inWindow), Relative(run.results, oneGo));
            EXPECT_EQ(LabelText("AnzahlEmlDateienLabel"),
                      QString::fromStdU16String(run.totalLabel));
            EXPECT_EQ(LabelText("ErgebnisNachDatumsetzenLabel"),
                      QString::fromStdU16String(run.resultLabel));
            EXPECT_EQ(form->Counters().DifferingCount, run.counters.DifferingCount);
            EXPECT_EQ(form->Counters().SetCount, run.counters.SetCount);
            EXPECT_EQ(form->Counters().SetCountFallback, run.counters.SetCountFallback);
            EXPECT_EQ(Dates(inWindow), Dates(oneGo));
        }
        EXPECT_GT(run.counters.DifferingCount, 0);
    }
    // The only boxes: a restore's one box on the files whose date stayed.
    for (const std::u16string& message : dialogs.messages) {
        EXPECT_NE(message.find(u"ließ sich das Datum nicht setzen:"), std::u16string::npos)
            << QString::fromStdU16String(message).toStdString();
    }
    EXPECT_TRUE(dialogs.errors.empty());
}

// The pass works on the list and the threshold as they stood when it started.
TEST_F(WorkTest, ThePassTakesItsInputWhenItStarts) {
    WriteDifferingMails(3);
    Choose(dir.path(), true);
    Gate gate(1);
    Hold(gate);
    Button("UeberpruefenButton").click();
    ASSERT_TRUE(gate.WaitUntilHeldAt(1));
    // Locked controls take no input; programs could still change them.
    QTest::keyClicks(&Find<MemoBox>("TntMemo1"), "getippt");
    QTest::keyClick(Find<SpinEdit>("SpinEdit1").findChild<QLineEdit*>(), Qt::Key_Up);
    gate.Release(100);
    WaitForWork();
    EXPECT_EQ(Lines("TntMemo1"), Paths(3));
    EXPECT_EQ(Find<SpinEdit>("SpinEdit1").Value(), 0);
    EXPECT_EQ(Lines("TntMemo2"), Paths(3));
}

}  // namespace
}  // namespace solvane::qt::testing
