#include "passes/Passes.h"

#include <string>

#include "engine/HeaderExcerpt.h"
#include "engine/MailDate.h"
#include "engine/Text.h"
#include "files/FileModDate.h"
#include "files/UpdateBracket.h"
#include "os/Os.h"

namespace solvane {
namespace {

std::u16string Decimal(std::int64_t n) {
    return FromAscii(std::to_string(n));
}

// What the engine finds out about a mail file that `file` holds open (or that the look-up
// found not to be one), whose excerpt is `excerpt`. The Received fallback reads the same
// open file again into `again`, whatever its name names by then.
MailFileReport DescribeOpenMail(const os::File& file, std::string_view excerpt,
                                ExcerptBuffer& again) {
    MailFileReport report;
    report.fileDate = GetFileModDate(file);
    const ExcerptRereader reread = [&file, &again] {
        return Textdatei_AnfangsTeil_Einlesen(file, again);
    };
    report.sendDate = ExtractSendDate(excerpt, reread);
    if (!report.sendDate) return report;
    report.mailDate = ParseMailDate(report.sendDate->text);
    if (!report.mailDate) return report;
    report.days = DayDifference(report.fileDate, *report.mailDate);
    return report;
}

// The mail files of one pass, read and dated one after the other: a file stays open from
// its reading to its dating.
class MailFiles {
  public:
    MailFileReport Describe(std::u16string_view path) {
        file_ = opener_.Open(NarrowName(path));
        return DescribeOpenMail(file_, Textdatei_AnfangsTeil_Einlesen(file_, first_), again_);
    }

    // Sets the last file described to `date`.
    bool SetDate(DateTimeValue date) { return SetFileModDate(file_, date); }

  private:
    os::FileOpener opener_;
    os::File file_;
    ExcerptBuffer first_;  // only the bytes read are looked at
    ExcerptBuffer again_;
};

// A differing file: what the pass does with it depends on where its date text came from.
void HandleDifferingFile(std::u16string_view path, PassKind pass, const SendDateText& sendDate,
                         DateTimeValue mailDate, MailFiles& files, PassHost& host,
                         PassCounters& counters) {
    ++counters.DifferingCount;
    if (pass == PassKind::Check) {
        host.AddResult(path);
        return;
    }
    // Only files dated from a "Date: " header are listed, whether or not setting succeeds.
    if (sendDate.strategy == Strategy::Date) host.AddResult(path);
    if (!files.SetDate(mailDate)) return;
    if (sendDate.strategy == Strategy::ReceivedFallback) {
        ++counters.SetCountFallback;
    } else {
        ++counters.SetCount;
    }
}

void Evaluate(std::u16string_view path, PassKind pass, MailFiles& files, PassHost& host,
              PassCounters& counters) {
    const MailFileReport report = files.Describe(path);
    if (!report.days) return;  // no date text, or one that doesn't parse: skipped silently
    // The threshold is read for every file, at the moment its difference is known.
    if (!Differs(*report.days, host.Threshold())) return;
    HandleDifferingFile(path, pass, *report.sendDate, *report.mailDate, files, host, counters);
}

}  // namespace

std::u16string TotalLabelText(std::int32_t totalCount) {
    return u"EML-Dateien gesamt: " + Decimal(totalCount);
}

std::u16string ResultLabelText(PassKind pass, const PassCounters& counters) {
    if (pass == PassKind::Check) {
        return u"Bei: " + Decimal(counters.DifferingCount) +
               u" EML-Dateien Unterschiede zum Mail-Sende-Datum gefunden.";
    }
    // Summed in 64 bits: two counters near their limit must not overflow.
    const std::int64_t set =
        std::int64_t{counters.SetCount} + std::int64_t{counters.SetCountFallback};
    return u"Bei " + Decimal(set) + u" EML-Dateien das original Mail-Sende-Datum gesetzt. ";
}

MailFileReport DescribeMailFile(std::u16string_view path) {
    MailFiles files;
    return files.Describe(path);
}

void RunPass(PassKind pass, PassHost& host, PassCounters& counters) {
    host.ClearResults();
    counters.DifferingCount = 0;
    counters.SetCount = 0;
    counters.SetCountFallback = 0;

    const std::size_t total = host.FileLineCount();
    if (total == 0) {
        host.ShowMessage(kNoFolderMessage);
        return;
    }
    {
        const UpdateBracket bracket(host, &PassHost::BeginResults, &PassHost::EndResults);
        MailFiles files;
        std::size_t done = 0;
        host.ForEachFileLine([&](std::u16string_view line) {
            Evaluate(line, pass, files, host, counters);
            host.Progress(++done, total);
        });
    }
    host.ResetResultCaret();
    host.SetTotalLabel(TotalLabelText(counters.TotalCount));
    host.SetResultLabel(ResultLabelText(pass, counters));
}

}  // namespace solvane
