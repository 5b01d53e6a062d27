#include "passes/Passes.h"

#include <array>
#include <string>

#include "engine/HeaderExcerpt.h"
#include "engine/MailDate.h"
#include "engine/Text.h"
#include "files/FileModDate.h"
#include "files/os/Os.h"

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

// The mail files of one pass, read and dated one after the other through one cursor: a
// file stays open from its reading to its dating, and the Received fallback reads the same
// file again rather than whatever the name names by then.
class MailFiles {
  public:
    MailFileReport Describe(std::u16string_view path) {
        MailFileReport report;
        const os::FileStart start = cursor_.Open(NarrowName(path), first_, kMaxExcerptReads);
        report.fileDate = FileModDateOf(start.lastWrite);
        // The excerpt stays in its bytes; only the date line is decoded.
        const std::string_view excerpt = KeepExcerptBytes(std::span(first_.data(), start.filled));
        const ExcerptBytesReader readAgain = [this](std::u16string_view) {
            const std::size_t filled = cursor_.ReadAgain(again_, kMaxExcerptReads);
            return KeepExcerptBytes(std::span(again_.data(), filled));
        };
        report.sendDate = ExtractSendDateFromWindows1252(path, excerpt, readAgain);
        if (!report.sendDate) return report;
        report.mailDate = ParseMailDate(report.sendDate->text);
        if (!report.mailDate) return report;
        report.days = DayDifference(report.fileDate, *report.mailDate);
        return report;
    }

    // Sets the last file described to `date`, as SetFileModDate does.
    bool SetDate(DateTimeValue date) {
        const std::optional<os::UtcTime> time = LastWriteForSetting(date);
        return time && cursor_.SetLastWrite(*time);
    }

  private:
    os::FileCursor cursor_;
    std::array<char, kExcerptLimit> first_;  // only the bytes read are looked at
    std::array<char, kExcerptLimit> again_;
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
        ResultsBracket bracket(host);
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
