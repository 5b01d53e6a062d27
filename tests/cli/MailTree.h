// A tree of mails for the journal tests of solvane-cli: their contents and times before, to
// the nanosecond, and whether they still have them.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "os/File.h"
#include "tests/passes/SampleMail.h"
#include "tests/support/TempDir.h"

namespace solvane::testing {

// A file's content, read without touching its access time (where the system allows).
inline std::string ContentOf(const std::string& path) {
    os::FileOpener opener;
    const os::File file = opener.Open(path);
    std::string content(1 << 16, '\0');
    content.resize(file.Read(content, 64));
    return content;
}

inline bool SameTime(const struct timespec& a, const struct timespec& b) {
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

// A tree of mails with their times before, to the nanosecond (in 100 ns steps for Windows).
struct Tree {
    std::vector<std::string> paths;
    std::vector<FileTimes> before;
    std::vector<std::string> contents;

    Tree(const TempDir& dir, int files, const std::string& folder = "mail") {
        const SampleKind kinds[] = {SampleKind::Date, SampleKind::Received,
                                    SampleKind::ReceivedFallback, SampleKind::NoDate};
        for (int i = 0; i < files; ++i) {
            const std::string name = folder + "/" + std::to_string(i % 7) + "/m" +
                                     std::to_string(i) + (i % 5 == 0 ? " 50%.eml" : ".eml");
            paths.push_back(WriteSampleMail(dir, name, kinds[i % 4], HoursAfter(kMailDate, 500)));
            contents.push_back(ContentOf(paths.back()));
            SetTimes(paths.back(), {1'400'000'000 + i, 700 + 100L * (i % 9000)},
                     {LocalSeconds(HoursAfter(kMailDate, 500)) + i % 3,
                      999'999'900 - 100L * (i % 9000)});
            before.push_back(StatTimes(paths.back()));
        }
    }

    // Files whose modification time differs from the one they had.
    [[nodiscard]] std::size_t Changed() const {
        std::size_t changed = 0;
        for (std::size_t i = 0; i < paths.size(); ++i) {
            if (!SameTime(StatTimes(paths[i]).modified, before[i].modified)) ++changed;
        }
        return changed;
    }

    void ExpectAsBefore() const {
        for (std::size_t i = 0; i < paths.size(); ++i) {
            const FileTimes now = StatTimes(paths[i]);
            EXPECT_TRUE(SameTime(now.modified, before[i].modified)) << paths[i];
#ifndef _WIN32
            // Wine reads files as any Linux program does, and Windows may note each read:
            // the access time is kept where the system lets a reader leave it alone.
            EXPECT_TRUE(SameTime(now.accessed, before[i].accessed)) << paths[i];
#endif
            EXPECT_EQ(ContentOf(paths[i]), contents[i]) << paths[i];
        }
    }
};

}  // namespace solvane::testing
