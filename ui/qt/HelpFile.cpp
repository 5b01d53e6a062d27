#include "ui/qt/HelpFile.h"

#include <QDir>
#include <QFileInfo>
#include <vector>

#include "ui/qt/WorkTexts.h"
#include "ui/shared/WindowTexts.h"

namespace solvane::qt {

namespace {

// From the program's folder to the documentation folder, as CMake's install folders give it
// (bin and share/doc/solvane: "../share/doc/solvane").
constexpr const char* kDocFolderFromProgram = SOLVANE_DOC_FROM_PROGRAM;

}  // namespace

QString InstalledDocFolder(const QString& programFolder) {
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
        const QString path = QDir::cleanPath(folder + u'/' + ToQString(ui::texts::kHelpFileName));
        if (!candidates.contains(path)) {
            candidates.append(path);
        }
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
