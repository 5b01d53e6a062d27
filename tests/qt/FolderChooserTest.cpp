// The folder chooser, built from Qt's own folder dialog.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QTimer>
#include <QToolButton>
#include <filesystem>
#include <functional>

#include "tests/support/TempDir.h"
#include "ui/qt/FolderChooser.h"

namespace solvane::qt {
namespace {

using solvane::testing::TempDir;

QString Q(const std::string& s) {
    return QString::fromStdString(s);
}

TEST(FolderChooser, TreeStartsAtTheRootWhenItNamesAFolder) {
    TempDir dir;
    const std::string file = dir.Write("file.eml", "x");
    struct Case {
        QString root;
        QString top;
    };
    const std::vector<Case> cases = {
        {"d:", "/"},  // a drive letter means nothing here
        {"", "/"},
        {Q(dir.path()), Q(dir.path())},
        {Q(dir.path()) + "/", Q(dir.path())},
        {Q(dir.path()) + "/missing", "/"},
        {Q(file), "/"},
        {"relative/path", "/"},
    };
    // In these cases a root that names no existing folder, a plain file included, gives "/"; a
    // trailing slash is dropped, so dir + "/" resolves to dir.
    for (const Case& c : cases) {
        EXPECT_EQ(ResolveBrowseRoot(c.root), c.top) << c.root.toStdString();
    }
}

TEST(FolderChooser, DialogOffersFoldersOnlyWithAnEditFieldAndNoNewFolderButton) {
    TempDir dir;
    const auto dialog = MakeFolderDialog(nullptr, QStringLiteral("Ordner wählen"), Q(dir.path()),
                                         QString(), ui::kFolderChooser);
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Ordner wählen"));
    EXPECT_EQ(dialog->windowModality(), Qt::ApplicationModal);
    EXPECT_TRUE(dialog->testOption(QFileDialog::DontUseNativeDialog));
    EXPECT_TRUE(dialog->testOption(QFileDialog::ShowDirsOnly));
    EXPECT_TRUE(dialog->testOption(QFileDialog::ReadOnly));
    EXPECT_EQ(dialog->fileMode(), QFileDialog::Directory);
    EXPECT_EQ(dialog->directory().absolutePath(), Q(dir.path()));
    // This object name and "fileNameEdit" below are Qt's own, for widgets inside its non-native
    // dialog; with a native dialog there would be nothing to find.
    auto* newFolder = dialog->findChild<QToolButton*>(QStringLiteral("newFolderButton"));
    ASSERT_NE(newFolder, nullptr);
    // The dialog is never shown in this test, so isVisible() would be false for every child;
    // isHidden() tells whether the button itself was hidden.
    EXPECT_TRUE(newFolder->isHidden());
    auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    ASSERT_NE(edit, nullptr);
    EXPECT_FALSE(edit->isHidden());
}

TEST(FolderChooser, PreviousFolderIsPreselected) {
    TempDir dir;
    const std::string previous = dir.MakeFolder("Mail/2005");
    const auto dialog = MakeFolderDialog(nullptr, QStringLiteral("Ordner wählen"),
                                         QStringLiteral("d:"), Q(previous), ui::kFolderChooser);
    // The dialog opens in the parent and selects the previous folder there: for Mail/2005 it lists
    // Mail, with 2005 selected.
    EXPECT_EQ(dialog->directory().absolutePath(), Q(dir / "Mail"));
    EXPECT_EQ(dialog->selectedFiles(), QStringList{Q(previous)});
}

// Runs `answer` on the dialog once it is open, and the chooser around it.
bool Browse(QString& folder, std::function<void(QFileDialog&)> answer) {
    // BrowseForFolder blocks until the dialog closes, so the answer has to be queued first. The
    // zero timer fires once the dialog's event loop runs, and by then the dialog is the active
    // modal widget.
    QTimer::singleShot(0, [answer] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        answer(*dialog);
    });
    return BrowseForFolder(nullptr, QStringLiteral("Ordner wählen"), QStringLiteral("d:"), folder,
                           ui::kFolderChooser);
}

TEST(FolderChooser, ConfirmGivesTheFullPathAndCancelKeepsTheFolder) {
    TempDir dir;
    const std::string chosen = dir.MakeFolder("Mail");
    QString folder;
    EXPECT_TRUE(Browse(folder, [&](QFileDialog& d) {
        d.selectFile(Q(chosen));
        // accept() is protected in QFileDialog but public in QDialog; as it is virtual, the call
        // through the base class still runs the file dialog's override.
        static_cast<QDialog&>(d).accept();  // the dialog's own accept checks the folder
    }));
    EXPECT_EQ(folder, Q(chosen));

    // Starts with the folder chosen above, so a cancelled dialog that cleared or replaced it would
    // fail the next check.
    EXPECT_FALSE(Browse(folder, [](QFileDialog& d) { d.reject(); }));
    EXPECT_EQ(folder, Q(chosen));
}

TEST(FolderChooser, AFolderThatVanishedIsForgottenBeforeTheDialogOpens) {
    TempDir dir;
    QString folder = Q(dir.MakeFolder("gone"));
    std::filesystem::remove(dir / "gone");
    QString selectedWhenOpen;
    EXPECT_FALSE(Browse(folder, [&](QFileDialog& d) {
        // Read inside the callback, while the dialog is still open; an empty field shows that the
        // vanished folder was dropped before the user could answer.
        selectedWhenOpen = d.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->text();
        d.reject();
    }));
    // This dialog is cancelled too, but here the folder doesn't survive, because it no longer
    // exists on disk.
    EXPECT_TRUE(folder.isEmpty());
    EXPECT_TRUE(selectedWhenOpen.isEmpty());
}

}  // namespace
}  // namespace solvane::qt
