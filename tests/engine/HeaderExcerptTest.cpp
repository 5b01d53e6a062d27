#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/Text.h"
#include "engine/HeaderExcerpt.h"
#include "tests/support/Fixtures.h"
#include "tests/support/MailFiles.h"
#include "tests/support/TempDir.h"

namespace solvane {
namespace {

using testing::DecodeWindows1252;
using testing::EncodeWindows1252;
using testing::ExcerptAt;
using testing::TempDir;

// `size` printable bytes that differ from their neighbours, so a shifted or repeated chunk
// shows.
std::string Filler(std::size_t size) {
    std::string bytes(size, ' ');
    for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>('A' + i % 26);
    return bytes;
}

std::string WithZeros(std::string bytes, std::vector<std::size_t> offsets) {
    for (const std::size_t at : offsets) bytes[at] = '\0';
    return bytes;
}

// The same bytes as the excerpt decodes them: ASCII only, so each byte is one character.
std::u16string Chars(const std::string& bytes, std::size_t from, std::size_t to) {
    return FromAscii(std::string_view(bytes).substr(from, to - from));
}

struct ExcerptCase {
    const char* name;
    std::string bytes;
    std::u16string expected;
};

std::vector<ExcerptCase> ExcerptCases() {
    const std::string f600 = Filler(600);
    const std::string f5000 = Filler(5000);
    const std::string f6000 = Filler(6000);
    return {
        {"empty file", "", u""},
        {"100 bytes, nothing behind them", Filler(100), Chars(Filler(100), 0, 100)},
        {"exactly 5000 bytes", f5000, Chars(f5000, 0, 5000)},
        {"6000 bytes give the first 5000", f6000, Chars(f6000, 0, 5000)},
        {"zero at 10 drops the rest of the first chunk only", WithZeros(f600, {10}),
         Chars(f600, 0, 10) + Chars(f600, 256, 600)},
        {"each chunk is cut at its own first zero", WithZeros(f600, {10, 20, 300, 310}),
         Chars(f600, 0, 10) + Chars(f600, 256, 300) + Chars(f600, 512, 600)},
        {"zero as the last byte of a chunk", WithZeros(f600, {255}),
         Chars(f600, 0, 255) + Chars(f600, 256, 600)},
        {"zero as the first byte of a chunk", WithZeros(f600, {256}),
         Chars(f600, 0, 256) + Chars(f600, 512, 600)},
        {"zero at the start of the file", WithZeros(f600, {0}), Chars(f600, 256, 600)},
        {"zero in the last, short chunk below the limit", WithZeros(f6000, {4999}),
         Chars(f6000, 0, 4999)},
        {"zero in the chunk that starts at 4864", WithZeros(f6000, {4900}), Chars(f6000, 0, 4900)},
        {"zero behind the limit is never seen", WithZeros(f6000, {5000}), Chars(f6000, 0, 5000)},
        {"zeros as the first bytes of the first and the third chunk", WithZeros(f600, {0, 512}),
         Chars(f600, 256, 512)},
        {"zeros at the end of every chunk", WithZeros(f600, {255, 511, 599}),
         Chars(f600, 0, 255) + Chars(f600, 256, 511) + Chars(f600, 512, 599)},
        {"zero as the first byte of the last chunk", WithZeros(f6000, {4864}),
         Chars(f6000, 0, 4864)},
        {"only zeros", std::string(600, '\0'), u""},
        {"a chunk dropped whole between two kept ones", WithZeros(Filler(768), {256, 300, 511}),
         Chars(Filler(768), 0, 256) + Chars(Filler(768), 512, 768)},
        {"CR LF and bare LF stay as they are", "Date: x\r\nTo: y\nZ\r", u"Date: x\r\nTo: y\nZ\r"},
        {"Western bytes", "\x80\x81\x8d\x9f\xa0\xc4\xe4\xdf\xff",
         u"\u20ac\u0081\u008d\u0178\u00a0\u00c4\u00e4\u00df\u00ff"},
    };
}

TEST(HeaderExcerpt, ReadsTheFirstBytesChunkByChunk) {
    const TempDir dir;
    for (const ExcerptCase& c : ExcerptCases()) {
        SCOPED_TRACE(c.name);
        const std::string path = dir.Write("mail.eml", c.bytes);
        EXPECT_EQ(ExcerptAt(WidenName(path)), c.expected);
    }
}

// The rules applied in place keep exactly the bytes whose decoding is the excerpt, in order.
// Non-ASCII bytes stay as they are: only their decoding differs from their value.
TEST(HeaderExcerpt, AppliesTheRulesToTheBytesInPlace) {
    std::vector<ExcerptCase> cases = ExcerptCases();
    cases.push_back(
        {"Western bytes across a chunk border with zeros",
         WithZeros(
             std::string(250, 'a') + "\xe4\x80\x81\xff\xa0\x9d\x8d\xc4x" + std::string(300, '\xfc'),
             {258, 262}),
         std::u16string(250, u'a') + u"\u00e4\u20ac\u0081\u00ff\u00a0\u009d\u008d\u00c4" +
             std::u16string(250 + 9 + 300 - 512, u'\u00fc')});
    for (const ExcerptCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::string bytes = c.bytes;
        const std::string_view result = KeepExcerptBytes(bytes);
        ASSERT_EQ(result.data(), bytes.data());
        ASSERT_LE(result.size(), bytes.size());
        EXPECT_EQ(DecodeWindows1252(result), c.expected);
        EXPECT_EQ(result, EncodeWindows1252(c.expected));
    }
}

TEST(HeaderExcerpt, FindsFilesWhoseNamesAreNoUtf8) {
#ifdef _WIN32
    GTEST_SKIP() << "Windows names are UTF-16, so every one has a UTF-8 form";
#endif
    const TempDir dir;
    // A Latin-1 name copied from an old archive: the byte 0xE4 alone is no UTF-8.
    const std::string path = dir.Write("K\xe4se.eml", "Date: 1 Jan 2005\r\n");
    EXPECT_EQ(ExcerptAt(WidenName(path)), u"Date: 1 Jan 2005\r\n");
}

// Things named like mail files that are no regular files must give an empty excerpt at once:
// reading a FIFO without a writer would block the pass forever.
TEST(HeaderExcerpt, GivesNothingForWhatIsNoRegularFile) {
    const TempDir dir;
    const std::string folder = dir.MakeFolder("folder.eml");
    const std::string target = dir.Write("real.eml", "Date: x");
    std::vector<std::string> paths = {folder, dir / "missing.eml", std::string()};
    if (testing::CanMakeFifos()) {  // not on Windows
        const std::string fifo = dir / "pipe.eml";
        testing::MakeFifo(fifo);
        testing::MakeLink(fifo, dir / "link.eml");
        paths.push_back(fifo);
        paths.push_back(dir / "link.eml");
    }

    for (const std::string& path : paths) {
        SCOPED_TRACE(path);
        EXPECT_EQ(ExcerptAt(WidenName(path)), u"");
    }
    EXPECT_EQ(ExcerptAt(WidenName(target)), u"Date: x");
}

}  // namespace
}  // namespace solvane
