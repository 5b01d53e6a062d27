// Building the main window's controls and menu, and keeping them in place when the window
// changes size.
#include <QAction>
#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QResizeEvent>
#include <QScreen>
#include <algorithm>

#include "ui/qt/AppIcon.h"
#include "ui/qt/Fonts.h"
#include "ui/qt/MainForm.h"
#include "ui/qt/SpinEdit.h"
#include "ui/qt/WorkTexts.h"
#include "ui/shared/WindowPlace.h"
#include "ui/shared/WindowTexts.h"

namespace solvane::qt {

namespace {

constexpr Qt::Edges kLeftTop = Qt::LeftEdge | Qt::TopEdge;

template <typename Widget>
Widget* Place(Widget* widget, const char* name, QRect rect, const QFont& font) {
    widget->setObjectName(QString::fromLatin1(name));
    widget->setGeometry(rect);
    widget->setFont(font);
    return widget;
}

QLabel* MakeLabel(QWidget* client, const char* name, QPoint at, const QString& text,
                  const QFont& font) {
    auto* label = Place(new QLabel(client), name, QRect(at, QSize(8, kLabelHeight)), font);
    label->setTextFormat(Qt::PlainText);  // folder names may hold '<' and '&'
    label->setWordWrap(false);
    SetLabelText(*label, text);
    return label;
}

QPushButton* MakeButton(QWidget* client, const char* name, QRect rect, const QString& text) {
    auto* button = Place(new QPushButton(text, client), name, rect, UnicodeFont(13, true));
    button->setAutoDefault(false);
    return button;
}

// A list box, named for screen readers in both its forms.
MemoBox* MakeMemo(QWidget* client, const char* name, QRect rect, const QString& readerName) {
    MemoBox* memo = Place(new MemoBox(client), name, rect, UnicodeFont(12));
    memo->setAccessibleName(readerName);
    memo->Editor().setAccessibleName(readerName);
    return memo;
}

// The new place of a control that keeps its distances to the anchored edges.
QRect Anchor(QRect design, Qt::Edges edges, QSize grow) {
    int x = design.x(), y = design.y(), w = design.width(), h = design.height();
    if (edges & Qt::RightEdge) {
        if (edges & Qt::LeftEdge) {
            w += grow.width();
        } else {
            x += grow.width();
        }
    }
    if (edges & Qt::BottomEdge) {
        if (edges & Qt::TopEdge) {
            h += grow.height();
        } else {
            y += grow.height();
        }
    }
    return QRect(x, y, std::max(w, 0), std::max(h, 0));
}

}  // namespace

void SetLabelText(QLabel& label, const QString& text) {
    label.setText(text);
    label.resize(label.sizeHint().width(), kLabelHeight);
}

void TMainForm::CreateControls() {
    auto* client = new QWidget(this);
    client->setObjectName(QStringLiteral("ClientArea"));
    setCentralWidget(client);
    client->installEventFilter(this);

    const QFont l = UnicodeFont(13);
    Label3 = MakeLabel(client, "Label3", {14, 8}, ToQString(ui::texts::kLabel3), l);
    Label1 = MakeLabel(client, "Label1", {14, 25}, ToQString(ui::texts::kLabel1), l);
    Label5 = MakeLabel(client, "Label5", {14, 43}, ToQString(ui::texts::kLabel5), l);
    SpinEdit1 = Place(new SpinEdit(client), "SpinEdit1", {14, 70, 71, 26}, UnicodeFont(12));
    SpinEdit1->setToolTip(ToQString(ui::texts::kSpinEditTip));
    Label4 = MakeLabel(client, "Label4", {94, 73}, ToQString(ui::texts::kLabel4), l);
    Label4->setBuddy(SpinEdit1);  // a screen reader names the box by the sentence beside it
    AusgewaehlterOrdnerLabel =
        MakeLabel(client, "AusgewaehlterOrdnerLabel", {14, 103}, ToQString(ui::texts::kNoValue), l);
    TntMemo1 =
        MakeMemo(client, "TntMemo1", {14, 126, 598, 74}, ToQString(ui::texts::kFileListName));
    AnzahlEmlDateienLabel =
        MakeLabel(client, "AnzahlEmlDateienLabel", {14, 205}, ToQString(ui::texts::kNoValue), l);
    ErgebnisNachDatumsetzenLabel = MakeLabel(client, "ErgebnisNachDatumsetzenLabel", {14, 229},
                                             ToQString(ui::texts::kNoValue), l);
    QPalette purple = ErgebnisNachDatumsetzenLabel->palette();
    purple.setColor(QPalette::WindowText, kPurple);
    ErgebnisNachDatumsetzenLabel->setPalette(purple);
    TntMemo2 =
        MakeMemo(client, "TntMemo2", {14, 258, 598, 74}, ToQString(ui::texts::kResultListName));
    UeberpruefenButton = MakeButton(client, "UeberpruefenButton", {14, 339, 598, 25},
                                    ToQString(ui::texts::kUeberpruefenButton));
    DateiDatumAendernButton = MakeButton(client, "DateiDatumAendernButton", {14, 379, 598, 25},
                                         ToQString(ui::texts::kDateiDatumAendernButton));
    OrdnerWaehlenButton = MakeButton(client, "OrdnerWaehlenButton", {14, 418, 126, 25},
                                     ToQString(ui::texts::kOrdnerWaehlenButton));
    AbbrechenButton = MakeButton(client, "AbbrechenButton", {485, 418, 126, 25},
                                 ToQString(ui::texts::kAbbrechenButton));
    UeberpruefenButton->setEnabled(false);
    DateiDatumAendernButton->setEnabled(false);

    const Qt::Edges lrb = Qt::LeftEdge | Qt::RightEdge | Qt::BottomEdge;
    anchored_ = {
        {TntMemo1, TntMemo1->geometry(), kLeftTop | Qt::RightEdge | Qt::BottomEdge},
        {TntMemo2, TntMemo2->geometry(), lrb},
        {UeberpruefenButton, UeberpruefenButton->geometry(), lrb},
        {DateiDatumAendernButton, DateiDatumAendernButton->geometry(), lrb},
        {OrdnerWaehlenButton, OrdnerWaehlenButton->geometry(), Qt::LeftEdge | Qt::BottomEdge},
        {AbbrechenButton, AbbrechenButton->geometry(), Qt::RightEdge | Qt::BottomEdge},
    };
}

void TMainForm::CreateMenus() {
    MainMenu1 = menuBar();
    MainMenu1->setObjectName(QStringLiteral("MainMenu1"));
    // The menu stays in the window, also on desktops with a global menu bar: the layout
    // counts it in the window's outer height.
    MainMenu1->setNativeMenuBar(false);
    auto add = [](QMenu* menu, const char* name, const QString& text) {
        QAction* action = menu->addAction(text);
        action->setObjectName(QString::fromLatin1(name));
        return action;
    };
    Datei1 = MainMenu1->addMenu(ToQString(ui::texts::kMenuDatei));
    Datei1->setObjectName(QStringLiteral("Datei1"));
    Beenden1 = add(Datei1, "Beenden1", ToQString(ui::texts::kMenuBeenden));
    Hilfe1 = MainMenu1->addMenu(ToQString(ui::texts::kMenuHilfe));
    Hilfe1->setObjectName(QStringLiteral("Hilfe1"));
    Hilfedatei1 = add(Hilfe1, "Hilfedatei1", ToQString(ui::texts::kMenuHilfethemen));
    info = add(Hilfe1, "info", ToQString(ui::texts::kMenuInfo));
    WebsitevonVelmora1 = add(Hilfe1, "WebsitevonVelmora1", ToQString(ui::texts::kMenuWebsite));
}

void TMainForm::SetTabOrder() {
    // Each list box is followed by the editor that takes its lines when somebody edits them.
    QWidget* const chain[] = {OrdnerWaehlenButton,
                              DateiDatumAendernButton,
                              UeberpruefenButton,
                              TntMemo1,
                              &TntMemo1->Editor(),
                              AbbrechenButton,
                              TntMemo2,
                              &TntMemo2->Editor(),
                              SpinEdit1};
    for (std::size_t i = 0; i + 1 < std::size(chain); ++i) {
        setTabOrder(chain[i], chain[i + 1]);
    }
    OrdnerWaehlenButton->setFocus();
}

void TMainForm::ApplyAnchors(QSize client) {
    const QSize grow = client - kDesignClientSize;
    for (const Anchored& a : anchored_) {
        a.widget->setGeometry(Anchor(a.design, a.edges, grow));
    }
}

// The two labels between the lists follow the file list, whose height changes with the
// window's.
void TMainForm::PlaceStatusLabels() {
    AnzahlEmlDateienLabel->move(AnzahlEmlDateienLabel->x(), TntMemo1->y() + TntMemo1->height() + 5);
    ErgebnisNachDatumsetzenLabel->move(
        ErgebnisNachDatumsetzenLabel->x(),
        AnzahlEmlDateienLabel->y() + AnzahlEmlDateienLabel->height() + 10);
}

// The outer size counts the frame that the window manager draws around the window; it is
// known only once the window is shown, and it is 0 where no window manager runs.
void TMainForm::KeepOuterSize() {
    const QSize frame = frameGeometry().size() - size();
    // A screen too small for the window (a small one, or a large scale factor) makes the
    // least size smaller, so that the whole window fits on it.
    const QSize minimum = kMinimumOuterSize.boundedTo(AvailableArea().size()) - frame;
    if (minimumSize() != minimum) {
        setMinimumSize(minimum);  // also grows a window that is smaller
    }
    // Where no window manager holds the window to its minimum, a size can still come from
    // outside; it springs back.
    if (width() < minimum.width() || height() < minimum.height()) {
        resize(size().expandedTo(minimum));
    }
    if (!openingSizeFramed_ && !frame.isNull()) {
        openingSizeFramed_ = true;
        PlaceOnScreen();
    }
}

QRect TMainForm::AvailableArea() const {
    const QScreen* shown = screen();
    return shown != nullptr ? shown->availableGeometry() : QRect(QPoint(0, 0), kOpeningOuterSize);
}

// The window opens at its place and size, frame included, where that lies on the screen's
// free area (the area less the desktop's panels).
void TMainForm::PlaceOnScreen() {
    const QSize frame = frameGeometry().size() - size();
    const QRect outer = FitOnScreen(QRect(kOpeningPosition, kOpeningOuterSize), AvailableArea());
    move(outer.topLeft());
    resize(outer.size() - frame);
}

QRect FitOnScreen(QRect window, QRect available) {
    const ui::ScreenBox placed = FitOnScreen(
        ui::ScreenBox{window.x(), window.y(), window.width(), window.height()},
        ui::ScreenBox{available.x(), available.y(), available.width(), available.height()});
    return {placed.left, placed.top, placed.width, placed.height};
}

void TMainForm::FormResize() {
    KeepOuterSize();
}

void TMainForm::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    FormResize();
}

void TMainForm::moveEvent(QMoveEvent* event) {
    QMainWindow::moveEvent(event);
    KeepOuterSize();
}

bool TMainForm::eventFilter(QObject* watched, QEvent* event) {
    if (watched == centralWidget() && event->type() == QEvent::Resize) {
        ApplyAnchors(static_cast<QResizeEvent*>(event)->size());
        PlaceStatusLabels();
        PlaceProgressBar();
    }
    // Enter and Return press the focused push button, as on the desktop the window was
    // drawn for; no button is the window's default button.
    if (event->type() == QEvent::KeyPress) {
        auto* button = qobject_cast<QPushButton*>(watched);
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (button != nullptr && (key == Qt::Key_Return || key == Qt::Key_Enter)) {
            if (button->isEnabled()) button->click();
            return true;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

}  // namespace solvane::qt
