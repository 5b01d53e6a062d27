// The RFC 5322 date rules over arbitrary mail starts: the header block, its fields and the
// date-time parser.
//
// The input is the start of a mail file. Its header block must lie inside it, hold no empty
// line, and split into fields whose continuation lines start with a blank. A date-time that
// parses must read back as the same moment when written in its plain form, with blanks and a
// comment around it; and the text the finder shows for a moment must parse as that moment. The
// fields walked by the block's index are the fields walked line by line.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/DateTimeValue.h"
#include "engine/HeaderBlock.h"
#include "engine/Rfc5322Date.h"
#include "engine/SendDate.h"
#include "fuzz/FuzzSupport.h"

namespace {

using solvane::UtcSeconds;
using solvane::fuzz::Require;

std::string TwoDigits(std::int64_t n) {
    return {static_cast<char>('0' + n / 10), static_cast<char>('0' + n % 10)};
}

// "19 Sep 2023 18:36:45 +0000"; empty when its year in UTC lies outside 1900-9999, which a
// zone can push a moment to and the form can't write.
std::string Plain(UtcSeconds moment) {
    static constexpr std::string_view kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                   "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    const std::int64_t day = moment >= 0 ? moment / 86'400 : (moment - 86'399) / 86'400;
    const std::int64_t second = moment - day * 86'400;
    int year = 0;
    int month = 0;
    int dayOfMonth = 0;
    solvane::CivilFromDays(day + solvane::kDaysTo1970, year, month, dayOfMonth);
    if (year < 1900 || year > 9999) return {};
    return std::to_string(dayOfMonth) + ' ' + std::string(kMonths[month - 1]) + ' ' +
           std::to_string(year) + ' ' + TwoDigits(second / 3600) + ':' +
           TwoDigits(second / 60 % 60) + ':' + TwoDigits(second % 60) + " +0000";
}

void CheckDate(std::string_view text) {
    const auto moment = solvane::ParseRfc5322DateTime(text);
    if (!moment) return;
    const std::string plain = Plain(*moment);
    if (plain.empty()) return;
    Require(solvane::ParseRfc5322DateTime(plain) == moment,
            "the plain form reads back as the same moment");
    Require(solvane::ParseRfc5322DateTime(" \t(a (b) c)\r\n " + plain + " (UTC) ") == moment,
            "blanks and comments around a date-time don't change it");
}

void CheckBlock(std::string_view bytes, bool more) {
    const std::string_view block = solvane::HeaderBlockOf(bytes, more);
    Require(block.empty() || (block.data() >= bytes.data() &&
                              block.data() + block.size() <= bytes.data() + bytes.size()),
            "the header block lies inside the file's start");
    for (const std::string_view empty : {"\n\n", "\n\r", "\r\r"}) {
        Require(block.find(empty) == std::string_view::npos, "the block holds no empty line");
    }
    // The walk by the index that the search for the block's end makes finds the same fields.
    std::vector<std::uint32_t> fieldStarts;
    const std::string_view indexedBlock = solvane::HeaderBlockOf(bytes, more, fieldStarts);
    Require(indexedBlock.data() == block.data() && indexedBlock.size() == block.size(),
            "the block is the same with its index");
    solvane::HeaderFields fields(block);
    solvane::HeaderFields indexed(block, fieldStarts);
    solvane::HeaderField field;
    solvane::HeaderField indexedField;
    solvane::HeaderFields initialed(block, fieldStarts);
    solvane::HeaderField initialedField;
    for (;;) {
        const bool another = fields.Next(field);
        Require(indexed.Next(indexedField) == another, "the index finds as many fields");
        if (!another) {
            Require(!initialed.Next(initialedField, "dr"), "no field with the initials is left");
            break;
        }
        Require(indexedField.name.data() == field.name.data() &&
                    indexedField.name.size() == field.name.size() &&
                    indexedField.value.data() == field.value.data() &&
                    indexedField.value.size() == field.value.size(),
                "the index finds the same fields");
        Require(!field.name.empty() && field.name.find(':') == std::string_view::npos,
                "a field has a name without a colon");
        const char initial = field.name.front() >= 'A' && field.name.front() <= 'Z'
                                 ? static_cast<char>(field.name.front() + 32)
                                 : field.name.front();
        if (initial == 'd' || initial == 'r') {
            Require(initialed.Next(initialedField, "dr") &&
                        initialedField.name.data() == field.name.data(),
                    "the fields with the initials asked for are those that begin with them");
        }
        for (std::size_t br = field.value.find_first_of("\r\n"); br != std::string_view::npos;
             br = field.value.find_first_of("\r\n", br + 1)) {
            const std::size_t next = field.value.substr(br, 2) == "\r\n" ? br + 2 : br + 1;
            Require(next < field.value.size() &&
                        (field.value[next] == ' ' || field.value[next] == '\t'),
                    "every line break inside a field is followed by a blank");
            br = next - 1;
        }
    }
    solvane::SendDateText found{solvane::Strategy::RfcDate, {}};
    UtcSeconds moment = 0;
    if (solvane::FindRfc5322Date(block, found, moment) != solvane::RfcFinding::Dated) return;
    // What parses is ASCII outside comments; inside them any character stands for any other.
    std::string shown;
    for (const char16_t c : found.text) shown += c < 0x80 ? static_cast<char>(c) : 'x';
    Require(solvane::ParseRfc5322DateTime(shown) == moment,
            "the text shown for a moment parses as that moment");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes = solvane::fuzz::AsBytes(data, size);
    CheckDate(bytes);
    CheckBlock(bytes, false);
    CheckBlock(bytes, true);
    return 0;
}
