/*
 * Lists the places where the help may lie and picks the first that holds it.
 * ui::HelpFileCandidates makes the list with the path joining and comparison handed to it here;
 * only FindHelpFile looks at the disk.
 */
#include "ui/qt/HelpFile.h"

#include <QDir>
#include <QFileInfo>
#include <functional>
#include <string>

#include "ui/qt/WorkTexts.h"
#include "ui/shared/HelpPlaces.h"

namespace solvane::qt {

QString InstalledDocFolder(const QString& programFolder) {
    return QDir::cleanPath(programFolder + u'/' + ToQString(ui::DocFolderFromProgram()));
}

QStringList HelpFileCandidates(const QString& startFolder, const QString& programFolder) {
    const auto join = [](std::u16string_view folder, std::u16string_view relative) {
        // Cleaned by text alone, so that "/usr/bin/../share" becomes "/usr/share" and two
        // spellings of one path compare equal.
        return QDir::cleanPath(ToQString(folder) + u'/' + ToQString(relative)).toStdU16String();
    };
    QStringList candidates;
    for (const std::u16string& path :
         ui::HelpFileCandidates(startFolder.toStdU16String(), programFolder.toStdU16String(), join,
                                std::equal_to<>())) {
        candidates.append(ToQString(path));
    }
    return candidates;
}

std::optional<QString> FindHelpFile(const QStringList& candidates) {
    for (const QString& path : candidates) {
        if (QFileInfo(path).isFile()) {
            return path;
        }
    }
    return std::nullopt;
}

}  // namespace solvane::qt
