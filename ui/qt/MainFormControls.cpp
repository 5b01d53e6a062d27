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
#include <array>
#include <vector>

#include "ui/qt/AppIcon.h"
#include "ui/qt/Fonts.h"
#include "ui/qt/MainForm.h"
#include "ui/qt/SpinEdit.h"
#include "ui/qt/WorkTexts.h"
#include "ui/shared/MainLayout.h"
#include "ui/shared/WindowPlace.h"
#include "ui/shared/WindowTexts.h"

namespace solvane::qt {

namespace {

namespace layout = ui::layout;

QPoint At(layout::Point at) {
    return {at.x, at.y};
}

QRect Box(const layout::Place& place) {
    return {place.box.left, place.box.top, place.box.width, place.box.height};
}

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
    auto* button = Place(new QPushButton(text, client), name, rect,
                         UnicodeFont(layout::kTextFontPixels, true));
    button->setAutoDefault(false);
    return button;
}

// A list box, named for screen readers in both its forms.
MemoBox* MakeMemo(QWidget* client, const char* name, QRect rect, const QString& readerName) {
    MemoBox* memo = Place(new MemoBox(client), name, rect, UnicodeFont(layout::kListFontPixels));
    memo->setAccessibleName(readerName);
    memo->Editor().setAccessibleName(readerName);
    return memo;
}

QRect Anchor(QRect design, unsigned edges, QSize grow) {
    const ui::ScreenBox placed =
        layout::Anchor({design.x(), design.y(), design.width(), design.height()}, edges,
                       {grow.width(), grow.height()});
    return {placed.left, placed.top, placed.width, placed.height};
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

    const QFont l = UnicodeFont(layout::kTextFontPixels);
    Label3 = MakeLabel(client, "Label3", At(layout::kLabel3), ToQString(ui::texts::kLabel3), l);
    Label1 = MakeLabel(client, "Label1", At(layout::kLabel1), ToQString(ui::texts::kLabel1), l);
    Label5 = MakeLabel(client, "Label5", At(layout::kLabel5), ToQString(ui::texts::kLabel5), l);
    SpinEdit1 = Place(new SpinEdit(client), "SpinEdit1", Box(layout::kSpinEdit1),
                      UnicodeFont(layout::kListFontPixels));
    SpinEdit1->setToolTip(ToQString(ui::texts::kSpinEditTip));
    Label4 = MakeLabel(client, "Label4", At(layout::kLabel4), ToQString(ui::texts::kLabel4), l);
    Label4->setBuddy(SpinEdit1);  // a screen reader names the box by the sentence beside it
    AusgewaehlterOrdnerLabel =
        MakeLabel(client, "AusgewaehlterOrdnerLabel", At(layout::kAusgewaehlterOrdnerLabel),
                  ToQString(ui::texts::kNoValue), l);
    TntMemo1 =
        MakeMemo(client, "TntMemo1", Box(layout::kTntMemo1), ToQString(ui::texts::kFileListName));
    AnzahlEmlDateienLabel =
        MakeLabel(client, "AnzahlEmlDateienLabel", At(layout::kAnzahlEmlDateienLabel),
                  ToQString(ui::texts::kNoValue), l);
    ErgebnisNachDatumsetzenLabel =
        MakeLabel(client, "ErgebnisNachDatumsetzenLabel", At(layout::kErgebnisNachDatumsetzenLabel),
                  ToQString(ui::texts::kNoValue), l);
    QPalette purple = ErgebnisNachDatumsetzenLabel->palette();
    purple.setColor(QPalette::WindowText, kPurple);
    ErgebnisNachDatumsetzenLabel->setPalette(purple);
    TntMemo2 =
        MakeMemo(client, "TntMemo2", Box(layout::kTntMemo2), ToQString(ui::texts::kResultListName));
    UeberpruefenButton = MakeButton(client, "UeberpruefenButton", Box(layout::kUeberpruefenButton),
                                    ToQString(ui::texts::kUeberpruefenButton));
    DateiDatumAendernButton =
        MakeButton(client, "DateiDatumAendernButton", Box(layout::kDateiDatumAendernButton),
                   ToQString(ui::texts::kDateiDatumAendernButton));
    OrdnerWaehlenButton =
        MakeButton(client, "OrdnerWaehlenButton", Box(layout::kOrdnerWaehlenButton),
                   ToQString(ui::texts::kOrdnerWaehlenButton));
    AbbrechenButton = MakeButton(client, "AbbrechenButton", Box(layout::kAbbrechenButton),
                                 ToQString(ui::texts::kAbbrechenButton));
    UeberpruefenButton->setEnabled(false);
    DateiDatumAendernButton->setEnabled(false);

    anchored_ = {
        {TntMemo1, TntMemo1->geometry(), layout::kTntMemo1.edges},
        {TntMemo2, TntMemo2->geometry(), layout::kTntMemo2.edges},
        {UeberpruefenButton, UeberpruefenButton->geometry(), layout::kUeberpruefenButton.edges},
        {DateiDatumAendernButton, DateiDatumAendernButton->geometry(),
         layout::kDateiDatumAendernButton.edges},
        {OrdnerWaehlenButton, OrdnerWaehlenButton->geometry(), layout::kOrdnerWaehlenButton.edges},
        {AbbrechenButton, AbbrechenButton->geometry(), layout::kAbbrechenButton.edges},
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
    Rueckgaengig1 = add(Datei1, "Rueckgaengig1", ToQString(ui::texts::kMenuRueckgaengig));
    BerichtSpeichern1 = add(Datei1, "BerichtSpeichern1", ToQString(ui::texts::kMenuBericht));
    Datei1->addSeparator();
    Beenden1 = add(Datei1, "Beenden1", ToQString(ui::texts::kMenuBeenden));
    Hilfe1 = MainMenu1->addMenu(ToQString(ui::texts::kMenuHilfe));
    Hilfe1->setObjectName(QStringLiteral("Hilfe1"));
    Hilfedatei1 = add(Hilfe1, "Hilfedatei1", ToQString(ui::texts::kMenuHilfethemen));
    info = add(Hilfe1, "info", ToQString(ui::texts::kMenuInfo));
    WebsitevonVelmora1 = add(Hilfe1, "WebsitevonVelmora1", ToQString(ui::texts::kMenuWebsite));
}

void TMainForm::SetTabOrder() {
    // In the order of layout::Control.
    const std::array<QWidget*, 7> controls{OrdnerWaehlenButton,
                                           DateiDatumAendernButton,
                                           UeberpruefenButton,
                                           TntMemo1,
                                           AbbrechenButton,
                                           TntMemo2,
                                           SpinEdit1};
    std::vector<QWidget*> chain;
    for (const layout::Control control : layout::kTabOrder) {
        chain.push_back(controls[static_cast<std::size_t>(control)]);
        // A list box is followed by the editor that takes its lines when somebody edits them.
        if (auto* memo = qobject_cast<MemoBox*>(chain.back())) chain.push_back(&memo->Editor());
    }
    for (std::size_t i = 0; i + 1 < chain.size(); ++i) setTabOrder(chain[i], chain[i + 1]);
    chain.front()->setFocus();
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
    AnzahlEmlDateienLabel->move(AnzahlEmlDateienLabel->x(),
                                TntMemo1->y() + TntMemo1->height() + layout::kTotalLabelGap);
    ErgebnisNachDatumsetzenLabel->move(
        ErgebnisNachDatumsetzenLabel->x(),
        AnzahlEmlDateienLabel->y() + AnzahlEmlDateienLabel->height() + layout::kResultLabelGap);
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
