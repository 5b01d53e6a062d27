#include "ui/qt/Startup.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include "ui/qt/AppIcon.h"
#include "ui/qt/MainForm.h"
#include "ui/qt/QtDialogs.h"
#include "ui/qt/info/AboutBox.h"

namespace solvane::qt {

void PrepareApplication(QApplication& app) {
    QApplication::setApplicationName(QString::fromLatin1(kAppTitle));
    // Lets the desktop match the window to its menu entry and icon.
    QGuiApplication::setDesktopFileName(QStringLiteral(SOLVANE_APP_ID));
    QApplication::setWindowIcon(AppIcon());
    // The window is German whatever the desktop's language; Qt's own parts follow when
    // its translation is there and stay English otherwise.
    auto* translator = new QTranslator(&app);
    if (translator->load(QLocale(QLocale::German, QLocale::Germany), QStringLiteral("qtbase"),
                         QStringLiteral("_"), QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        QApplication::installTranslator(translator);
    }
}

int RunProgram(QApplication& app) {
    PrepareApplication(app);
    QtDialogs dialogs;
    TMainForm form(dialogs);
    dialogs.SetOwner(&form);
    TAboutBox about;
    dialogs.SetAboutBox(&about);
    form.show();
    return QApplication::exec();
}

}  // namespace solvane::qt
