// Small mail files for the pass and command-line tests: one for each way the engine finds
// (or fails to find) a send date, all sent on 2005-03-15 10:20:30.
#pragma once

#include <ctime>
#include <stdexcept>
#include <string>
#include <string_view>

#include "engine/DateTimeValue.h"
#include "tests/support/Fixtures.h"
#include "tests/support/TempDir.h"
#include "tests/support/reference/DecodeDateTime.h"

namespace solvane::testing {

inline constexpr CivilDateTime kMailDate{2005, 3, 15, 10, 20, 30, 0};

enum class SampleKind {
    Received,          // a TAB continuation line "for <...>; <date>"
    ReceivedFallback,  // "for <...>; <date>" on the Received line itself
    Date,              // no Received header, a "Date: " header
    UnparsableDate,    // a "Date: " header whose month no parser reads
    NoDate,            // neither Received nor Date
};

// The bytes of a sample mail. The Received mails carry a "Date: " header a day earlier than
// their Received date, so a test sees which header the date came from.
inline std::string SampleMailBytes(SampleKind kind) {
    constexpr std::string_view kTail =
        "From: Bert <bert@example.org>\r\nTo: anna@example.net\r\n"
        "Date: Mon, 14 Mar 2005 08:00:00 +0100\r\nSubject: Gruss\r\n\r\nHallo Anna\r\n";
    constexpr std::string_view kHeadTail =
        "From: Bert <bert@example.org>\r\nTo: anna@example.net\r\nSubject: Gruss\r\n";
    switch (kind) {
        case SampleKind::Received:
            return "Received: from mx.example.org by mail.example.net with ESMTP id 42\r\n"
                   "\tfor <anna@example.net>; Tue, 15 Mar 2005 10:20:30 +0100 (CET)\r\n" +
                   std::string(kTail);
        case SampleKind::ReceivedFallback:
            return "Received: from mx.example.org by mail.example.net for <anna@example.net>; "
                   "Tue, 15 Mar 2005 10:20:30 +0100\r\n" +
                   std::string(kTail);
        case SampleKind::Date:
            return std::string(kHeadTail) +
                   "Date: Tue, 15 Mar 2005 10:20:30 +0100\r\n\r\nHallo Anna\r\n";
        case SampleKind::UnparsableDate:
            return std::string(kHeadTail) +
                   "Date: Tue, 15 Foo 2005 10:20:30 +0100\r\n\r\nHallo Anna\r\n";
        case SampleKind::NoDate:
            return std::string(kHeadTail) + "\r\nHallo Anna\r\n";
    }
    return {};
}

// `t` moved by a whole number of hours.
inline CivilDateTime HoursAfter(const CivilDateTime& t, int hours) {
    return DecodeDateTime(EncodeDateTime(t) + hours / 24.0);
}

// Writes a sample mail to `relative` below `dir`, gives it the modification date `fileDate`
// and returns its full path.
inline std::string WriteSampleMail(const TempDir& dir, std::string_view relative, SampleKind kind,
                                   const CivilDateTime& fileDate) {
    const std::string path = dir.Write(relative, SampleMailBytes(kind));
    SetLocalMTime(path, fileDate);
    return path;
}

// Takes every write permission bit away (root too is then refused by the core); on
// Windows sets the read-only attribute.
inline void MakeReadOnly(const std::string& path) {
    ChangeMode(path, 0444);
}

}  // namespace solvane::testing
