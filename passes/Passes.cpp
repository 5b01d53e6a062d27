#include "passes/Passes.h"

#include <string>

#include "engine/HeaderExcerpt.h"
#include "engine/MailDate.h"
#include "engine/Text.h"
#include "files/FileModDate.h"

namespace solvane {
namespace {

// Closes the result list's update on every way out of a pass, also when a host's own
// exception or a failed allocation passes through.
class ResultsBracket {
  public:
    explicit ResultsBracket(PassHost& host) : host_(host) { host_.BeginResults(); }
    ~ResultsBracket() { host_.EndResults(); }
    ResultsBracket(const ResultsBracket&) = delete;
    ResultsBracket& operator=(const ResultsBracket&) = delete;

  private:
    PassHost& host_;
};

std::u16string Decimal(std::int64_t n) {
    return FromAscii(std::to_string(n));
}

// A differing file: what the pass does with it depends on where its date text came from.
void HandleDifferingFile(std::u16string_view path, PassKind pass, const SendDateText& sendDate,
                         DateTimeValue mailDate, PassHost& host, PassCounters& counters) {
    ++counters.DifferingCount;
    if (pass == PassKind::Check) {
        host.AddResult(path);
        return;
    }
    // Only files dated from a "Date: " header are listed, whether or not setting succeeds.
    if (sendDate.strategy == Strategy::Date) host.AddResult(path);
    if (!SetFileModDate(path, mailDate)) return;
    if (sendDate.strategy == Strategy::ReceivedFallback) {
        ++counters.SetCountFallback;
    } else {
        ++counters.SetCount;
    }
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
    MailFileReport report;
    // One look-up of the file gives both its date and its excerpt: the same values as
    // GetFileModDate and Textdatei_AnfangsTeil_Einlesen, with one stat less per file.
    const DatedExcerpt read = ReadDatedExcerpt(NarrowName(path));
    report.fileDate = FileModDateOf(read.lastWrite);
    report.sendDate = ExtractSendDate(path, read.excerpt);
    if (!report.sendDate) return report;
    report.mailDate = ParseMailDate(report.sendDate->text);
    if (!report.mailDate) return report;
    report.days = DayDifference(report.fileDate, *report.mailDate);
    return report;
}

void EvaluateMailFile(std::u16string_view path, PassKind pass, PassHost& host,
                      PassCounters& counters) {
    const MailFileReport report = DescribeMailFile(path);
    if (!report.days) return;  // no date text, or one that doesn't parse: skipped silently
    // The threshold is read for every file, at the moment its difference is known.
    if (!Differs(*report.days, host.Threshold())) return;
    HandleDifferingFile(path, pass, *report.sendDate, *report.mailDate, host, counters);
}

void RunPass(PassKind pass, PassHost& host, PassCounters& counters) {
    host.ClearResults();
    counters.DifferingCount = 0;
    counters.SetCount = 0;
    counters.SetCountFallback = 0;

    const std::vector<std::u16string> lines = host.FileLines();
    if (lines.empty()) {
        host.ShowMessage(kNoFolderMessage);
        return;
    }
    {
        ResultsBracket bracket(host);
        for (std::size_t i = 0; i < lines.size(); ++i) {
            EvaluateMailFile(lines[i], pass, host, counters);
            host.Progress(i + 1, lines.size());
        }
    }
    host.ResetResultCaret();
    host.SetTotalLabel(TotalLabelText(counters.TotalCount));
    host.SetResultLabel(ResultLabelText(pass, counters));
}

}  // namespace solvane
