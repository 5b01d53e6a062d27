/*
 * Edits a finished PDF as plain bytes, finding its parts by text search that relies on the
 * writer's exact layout. SetCreationDate replaces the date with one of equal length, so no byte
 * offset in the file shifts. AppendOutline leaves the existing bytes alone and adds an incremental
 * update: outline objects, a new catalog, then a cross-reference section and trailer that link
 * back to the earlier ones.
 */
#include "doc/PdfOutline.h"

#include <QTimeZone>
#include <optional>

namespace solvane::doc {

namespace {

// The whole number that follows `key` (and blanks or line ends) at or after `from`.
std::optional<qsizetype> NumberAfter(const QByteArray& pdf, QByteArrayView key, qsizetype from) {
    qsizetype at = pdf.indexOf(key, from);
    if (at < 0) return std::nullopt;
    at += key.size();
    while (at < pdf.size() && (pdf[at] == ' ' || pdf[at] == '\n' || pdf[at] == '\r')) ++at;
    qsizetype end = at;
    while (end < pdf.size() && pdf[end] >= '0' && pdf[end] <= '9') ++end;
    if (end == at) return std::nullopt;
    // For a reference such as "/Root 12 0 R" this is 12, the object number; the generation is left
    // unread.
    return pdf.mid(at, end - at).toLongLong();
}

// Where the dictionary of object `number` starts ("<<") and where it ends (">>" included).
std::optional<std::pair<qsizetype, qsizetype>> ObjectDictionary(const QByteArray& pdf,
                                                                qsizetype number) {
    // The leading line end keeps a search for object 1 from matching inside "11 0 obj".
    const QByteArray head = "\n" + QByteArray::number(number) + " 0 obj\n<<";
    const qsizetype start = pdf.indexOf(head);
    if (start < 0) return std::nullopt;
    // Searching for ">>" together with "endobj" passes over the ends of nested dictionaries.
    const qsizetype end = pdf.indexOf(">>\nendobj", start);
    if (end < 0) return std::nullopt;
    return std::pair{start + head.size() - 2, end + 2};
}

// A PDF text string in UTF-16 (big-endian, with its byte order mark), as hexadecimal.
QByteArray TextString(const QString& text) {
    QByteArray bytes("\xfe\xff", 2);
    // A QChar is one UTF-16 unit, so characters outside the basic plane arrive as the surrogate
    // pairs the format wants. "Ä" becomes <feff00c4>.
    for (const QChar c : text) {
        bytes.append(static_cast<char>(c.unicode() >> 8));
        bytes.append(static_cast<char>(c.unicode() & 0xff));
    }
    return "<" + bytes.toHex() + ">";
}

// What an update must carry over: size is one above the highest object number and so the first
// free one, root and info are object numbers, and xref is a byte offset.
struct Trailer {
    qsizetype size = 0;
    qsizetype root = 0;
    qsizetype info = 0;
    qsizetype xref = 0;
};

std::optional<Trailer> ReadTrailer(const QByteArray& pdf) {
    // The last trailer is the one in force if the file has already been updated.
    const qsizetype at = pdf.lastIndexOf("trailer");
    if (at < 0) return std::nullopt;
    const auto size = NumberAfter(pdf, "/Size", at);
    const auto root = NumberAfter(pdf, "/Root", at);
    const auto info = NumberAfter(pdf, "/Info", at);
    const auto xref = NumberAfter(pdf, "startxref", at);
    if (!size || !root || !info || !xref) return std::nullopt;
    return Trailer{*size, *root, *info, *xref};
}

// The page objects in their order, from the one page tree node the writer makes.
std::vector<qsizetype> PageObjects(const QByteArray& pdf, qsizetype pagesObject) {
    std::vector<qsizetype> pages;
    const auto dictionary = ObjectDictionary(pdf, pagesObject);
    if (!dictionary) return pages;
    const QByteArray body = pdf.mid(dictionary->first, dictionary->second - dictionary->first);
    const qsizetype open = body.indexOf("/Kids");
    const qsizetype close = body.indexOf(']', open);
    if (open < 0 || close < 0) return pages;
    // "4 0 R 7 0 R" yields 4 and 7: "R" is no number and the generation 0 is skipped. The opening
    // bracket must stand apart from the first number, or that page would be dropped.
    for (const QByteArray& word : body.mid(open + 5, close - open - 5).simplified().split(' ')) {
        bool number = false;
        const qsizetype object = word.toLongLong(&number);
        if (number && word != "0") pages.push_back(object);
    }
    return pages;
}

}  // namespace

bool SetCreationDate(QByteArray& pdf, const QDateTime& date) {
    const QByteArray key = "/CreationDate (D:";
    const qsizetype at = pdf.indexOf(key);
    // The writer's form: D:YYYYMMDDHHmmSSZ, in universal time.
    const QByteArray stamp =
        date.toTimeZone(QTimeZone::utc()).toString(u"yyyyMMddHHmmss").toLatin1() + "Z)";
    // The stamp is 14 digits and "Z)", so the old one must have "Z)" at the same place. A date in
    // another form is refused before anything changes.
    if (at < 0 || pdf.mid(at + key.size() + stamp.size() - 2, 2) != "Z)") return false;
    pdf.replace(at + key.size(), stamp.size(), stamp);
    return true;
}

bool AppendOutline(QByteArray& pdf, const std::vector<OutlineEntry>& entries) {
    const auto trailer = ReadTrailer(pdf);
    if (!trailer || entries.empty()) return false;
    const auto catalog = ObjectDictionary(pdf, trailer->root);
    if (!catalog) return false;
    const auto pagesObject = NumberAfter(pdf, "/Pages", catalog->first);
    const std::vector<qsizetype> pages =
        pagesObject ? PageObjects(pdf, *pagesObject) : std::vector<qsizetype>{};
    if (pages.empty()) return false;
    // Every page has the first page's size; its height is the last number of its box.
    const qsizetype box = pdf.indexOf("/MediaBox [0 0");
    if (box < 0) return false;
    // 14 is the length of the text searched for. A box "[0 0 595 842]" leaves 595 and 842, so the
    // height is 842.
    const QList<QByteArray> corner =
        pdf.mid(box + 14, pdf.indexOf(']', box) - box - 14).simplified().split(' ');
    const double height = corner.size() == 2 ? corner[1].toDouble() : 0;
    if (height <= 0) return false;

    if (!pdf.endsWith('\n')) pdf.append('\n');
    // New numbers start at the old size: with size 20 and three entries, the outline is 20, its
    // items are 21 to 23 and the new size is 24.
    const qsizetype outlines = trailer->size;
    const auto item = [outlines](std::size_t i) {
        return outlines + 1 + static_cast<qsizetype>(i);
    };
    std::vector<std::pair<qsizetype, qsizetype>> offsets;  // object, where it starts
    const auto ref = [](qsizetype object) { return QByteArray::number(object) + " 0 R"; };

    // Each offset is taken just before its object is appended, when the size of the data is where
    // the object will start.
    offsets.emplace_back(outlines, pdf.size());
    pdf += QByteArray::number(outlines) + " 0 obj\n<<\n/Type /Outlines\n/First " + ref(item(0)) +
           "\n/Last " + ref(item(entries.size() - 1)) + "\n/Count " +
           QByteArray::number(static_cast<qsizetype>(entries.size())) + "\n>>\nendobj\n";
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const OutlineEntry& entry = entries[i];
        if (entry.page < 0 || static_cast<std::size_t>(entry.page) >= pages.size()) return false;
        offsets.emplace_back(item(i), pdf.size());
        pdf += QByteArray::number(item(i)) + " 0 obj\n<<\n/Title " + TextString(entry.title) +
               "\n/Parent " + ref(outlines);
        if (i > 0) pdf += "\n/Prev " + ref(item(i - 1));
        if (i + 1 < entries.size()) pdf += "\n/Next " + ref(item(i + 1));
        // PDF measures upwards from the foot of the page, the entry downwards from its top: height
        // 842 and top 100 give 742. The final 0 keeps the viewer's zoom.
        pdf += "\n/Dest [" + ref(pages[static_cast<std::size_t>(entry.page)]) + " /XYZ 0 " +
               QByteArray::number(height - entry.top, 'f', 2) + " 0]\n>>\nendobj\n";
    }
    // The catalog again, with the outline, opened beside the pages.
    const QByteArray catalogBody =
        pdf.mid(catalog->first + 2, catalog->second - catalog->first - 4).trimmed();
    // The catalog must come last in offsets: the table below takes it from the back and treats the
    // rest as one consecutive run.
    offsets.emplace_back(trailer->root, pdf.size());
    // Reusing the catalog's number makes this definition replace the old one for readers of the
    // new table.
    pdf += QByteArray::number(trailer->root) + " 0 obj\n<<\n" + catalogBody + "\n/Outlines " +
           ref(outlines) + "\n/PageMode /UseOutlines\n>>\nendobj\n";

    const qsizetype xref = pdf.size();
    const auto line = [](qsizetype offset) {
        // The format fixes an entry at 20 bytes, line end included, hence the padding to ten
        // digits and the blank before the line end.
        return QByteArray::number(offset).rightJustified(10, '0') + " 00000 n \n";
    };
    // Three subsections follow: the free entry 0, the catalog alone, and the outline with its
    // items.
    pdf += "xref\n0 1\n0000000000 65535 f \n" + QByteArray::number(trailer->root) + " 1\n" +
           line(offsets.back().second) + QByteArray::number(outlines) + " " +
           QByteArray::number(static_cast<qsizetype>(offsets.size() - 1)) + "\n";
    for (std::size_t i = 0; i + 1 < offsets.size(); ++i) pdf += line(offsets[i].second);
    // /Prev leads readers to the earlier table for the objects not written again here.
    pdf += "trailer\n<<\n/Size " + QByteArray::number(item(entries.size())) + "\n/Root " +
           ref(trailer->root) + "\n/Info " + ref(trailer->info) + "\n/Prev " +
           QByteArray::number(trailer->xref) + "\n>>\nstartxref\n" + QByteArray::number(xref) +
           "\n%%EOF\n";
    return true;
}

}  // namespace solvane::doc
