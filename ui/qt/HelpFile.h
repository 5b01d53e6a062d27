// Where the window finds its help, the PDF "Solvane-Hilfe.pdf", and what it says when it can't.
#pragma once

#include <QString>
#include <QStringList>
#include <optional>

namespace solvane::qt {

// The documentation folder of an installation, found from the folder the program lies in
// (/usr/bin gives /usr/share/doc/solvane), so that a package installed under any prefix
// finds its own help.
[[nodiscard]] QString InstalledDocFolder(const QString& programFolder);

// The paths the help is looked for at, in this order: the start folder (a copy placed where
// the program is started wins), beside the program (the build tree), and the installed
// documentation folder. Started from the desktop, the start folder is the home folder, so
// the later places are what finds the help there. A path that comes twice is given once;
// an empty folder gives none.
[[nodiscard]] QStringList HelpFileCandidates(const QString& startFolder,
                                             const QString& programFolder);

// The first of `candidates` that is a file, through links; a folder of that name doesn't
// count. nullopt when there is none.
[[nodiscard]] std::optional<QString> FindHelpFile(const QStringList& candidates);

}  // namespace solvane::qt
