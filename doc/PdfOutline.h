// Finishing touches on a PDF that Qt's PDF writer made: a fixed creation date and an
// outline (bookmarks), appended as an incremental update so that no byte offset of the
// writer's own objects moves.
#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <vector>

namespace solvane::doc {

struct OutlineEntry {
    QString title;
    int page = 0;    // counted from 0
    double top = 0;  // distance of the entry's top from the page's top edge, in points
};

// Sets the creation date that the writer stamps with the current time; false when the PDF
// holds none in the form the writer uses.
[[nodiscard]] bool SetCreationDate(QByteArray& pdf, const QDateTime& date);

// Appends `entries` as the document's outline, in their order, one level deep, and has a
// viewer show it when it opens the file; false when the PDF's catalog, pages or
// cross-reference table are not where the writer puts them.
[[nodiscard]] bool AppendOutline(QByteArray& pdf, const std::vector<OutlineEntry>& entries);

}  // namespace solvane::doc
