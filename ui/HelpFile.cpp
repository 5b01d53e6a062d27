/*
 * Builds the ordered list of paths where the help file may lie, picks the first that exists, and
 * words the messages for a file that is missing or won't open. The same candidate list serves the
 * search and the message, so the folders named are those searched.
 */
#include "ui/HelpFile.h"

#include <QDir>
#include <QFileInfo>

namespace solvane::ui {

namespace {

// From the program's folder to the documentation folder, as CMake's install folders give it
// (bin and share/doc/solvane: "../share/doc/solvane").
constexpr const char* kDocFolderFromProgram = SOLVANE_DOC_FROM_PROGRAM;

}  // namespace

QString InstalledDocFolder(const QString& programFolder) {
    // cleanPath resolves the "..": with "../share/doc/solvane", "/opt/app/bin" gives
    // "/opt/app/share/doc/solvane".
    return QDir::cleanPath(programFolder + u'/' + QString::fromUtf8(kDocFolderFromProgram));
}

QStringList HelpFileCandidates(const QString& startFolder, const QString& programFolder) {
    QStringList folders;
    if (!startFolder.isEmpty()) {
        folders.append(startFolder);
    }
    if (!programFolder.isEmpty()) {
        folders.append(programFolder);
        folders.append(InstalledDocFolder(programFolder));
    }
    QStringList candidates;
    for (const QString& folder : folders) {
        // Cleaning also removes doubled slashes, so a start folder ending in '/' and the same
        // program folder without it give one candidate.
        const QString path = QDir::cleanPath(folder + u'/' + QString::fromLatin1(kHelpFileName));
        if (!candidates.contains(path)) {
            candidates.append(path);
        }
    }
    return candidates;
}

std::optional<QString> FindHelpFile(const QStringList& candidates) {
    for (const QString& path : candidates) {
        // A folder with the help file's name doesn't count.
        if (QFileInfo(path).isFile()) {
            return path;
        }
    }
    return std::nullopt;
}

QString HelpNotFoundText(const QStringList& candidates) {
    QString text = QStringLiteral("Die Hilfedatei \"%1\" wurde nicht gefunden. Gesucht in:")
                       .arg(QString::fromLatin1(kHelpFileName));
    for (const QString& path : candidates) {
        // path() drops the file name, leaving the folder.
        text += u'\n' + QFileInfo(path).path();
    }
    return text;
}

QString HelpNotOpenedText(const QString& path) {
    return QStringLiteral(
               "Die Hilfedatei \"%1\" ließ sich nicht öffnen. Ist ein Programm zum Anzeigen "
               "von PDF-Dateien eingerichtet?")
        .arg(path);
}

}  // namespace solvane::ui
