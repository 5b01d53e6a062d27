// The three mail files both windows' pass tests choose as their folder.
#pragma once

#include <string>

#include "tests/support/TempDir.h"

namespace solvane::testing {

struct WindowMails {
    std::string byDate;      // dated by its "Date: " line, modified 3 days later
    std::string byReceived;  // dated by its Received header, modified 3 days later
    std::string unchanged;   // modified exactly at its mail date
};

inline WindowMails WriteWindowMails(const TempDir& dir) {
    WindowMails mails;
    mails.byDate =
        dir.Write("a-date.eml", "Date: Tue, 15 Mar 2005 10:20:30 +0100\r\n\r\nHallo\r\n");
    SetLocalMTime(mails.byDate, {2005, 3, 18, 10, 20, 30});
    mails.byReceived = dir.Write("b-received.eml",
                                 "Received: from mx.example.org by mail.example.net\r\n"
                                 "\tfor <a@example.org>; Wed, 16 Mar 2005 11:00:00 +0100\r\n"
                                 "Date: Wed, 16 Mar 2005 10:59:00 +0100\r\n\r\nHallo\r\n");
    SetLocalMTime(mails.byReceived, {2005, 3, 19, 11, 0, 0});
    mails.unchanged = dir.Write("c-same.eml", "Date: Thu, 17 Mar 2005 09:00:00 +0100\r\n\r\n");
    SetLocalMTime(mails.unchanged, {2005, 3, 17, 9, 0, 0});
    return mails;
}

}  // namespace solvane::testing
