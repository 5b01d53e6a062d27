// Mail headers in the shapes today's providers write them, made up for the tests: how each
// folds its lines and where it puts the date.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace solvane::testing {

// Filler that makes a header long: signature fields as the big providers write them.
inline std::string Signatures(std::size_t bytes, std::string_view fold = "        ") {
    std::string text = "ARC-Message-Signature: i=1; a=rsa-sha256; c=relaxed/relaxed;\r\n";
    while (text.size() < bytes) {
        text += std::string(fold) + "b=Qm9yaW5nIGJ1dCB0eXBpY2FsIHNpZ25hdHVyZSBieXRlcyBoZXJl\r\n";
    }
    return text;
}

inline constexpr std::string_view kGmailReceived =
    "Received: from mail-sor-f41.google.com (mail-sor-f41.google.com. [192.0.2.41])\r\n"
    "        by mx.google.com with SMTPS id q12sor9876543pfa.12.2023.09.19.11.36.46\r\n"
    "        for <anna@example.net>\r\n"
    "        (Google Transport Security);\r\n"
    "        Tue, 19 Sep 2023 11:36:46 -0700 (PDT)\r\n";

inline constexpr std::string_view kGmailTop =
    "Delivered-To: anna@example.net\r\n"
    "Received: by 2002:a05:6a10:9f01:b0:4a3:1c2d:1234 with SMTP id abc;\r\n"
    "        Tue, 19 Sep 2023 11:36:47 -0700 (PDT)\r\n"
    "X-Received: by 2002:a17:902:f54c:b0:1c5:9d0a:5678 with SMTP id x12;\r\n"
    "        Tue, 19 Sep 2023 11:36:46 -0700 (PDT)\r\n";

inline constexpr std::string_view kOutlookReceived =
    "Received: from AM0PR01MB1234.eurprd01.prod.exchangelabs.com\r\n"
    " (2603:10a6:208:1::1) by DB9PR01MB5678.eurprd01.prod.exchangelabs.com with\r\n"
    " HTTPS; Tue, 19 Sep\r\n"
    " 2023 18:36:45 +0000\r\n";

inline constexpr std::string_view kGmxReceived =
    "Received: from mout.gmx.net ([192.0.2.22]) by mx.example.net\r\n"
    " with ESMTPS id 1a2b3c4d for\r\n"
    " <anna@example.net>; Wed, 20 Sep 2023 09:15:02 +0200\r\n";

inline constexpr std::string_view kYahooReceived =
    "Received: from sonic301-3.consmr.mail.ne1.yahoo.com by mx.example.net\r\n"
    "  with HTTP; Thu, 21 Sep 2023 14:02:11 +0000\r\n";

inline constexpr std::string_view kTail =
    "From: Bert <bert@example.org>\r\nTo: anna@example.net\r\nSubject: Gruss\r\n"
    "MIME-Version: 1.0\r\n\r\nHallo Anna\r\n";

inline std::string Replaced(std::string text, std::string_view from, std::string_view to) {
    for (std::size_t at = text.find(from); at != std::string::npos;
         at = text.find(from, at + to.size())) {
        text.replace(at, from.size(), to);
    }
    return text;
}

inline std::string Str(std::string_view a) {
    return std::string(a);
}

// A mail as Gmail delivers it, long signatures and all, sent at 2023-09-19T18:36:33Z.
inline std::string GmailMail() {
    return Str(kGmailTop) + Signatures(6000) + Str(kGmailReceived) +
           "Date: Tue, 19 Sep 2023 20:36:33 +0200\r\n" + Str(kTail);
}

// A mail as Outlook.com delivers it, without a Date field: its Received field's date, split
// over two lines, says 2023-09-19T18:36:45Z.
inline std::string OutlookMailWithoutDate() {
    return Str(kOutlookReceived) + Str(kTail);
}

}  // namespace solvane::testing
