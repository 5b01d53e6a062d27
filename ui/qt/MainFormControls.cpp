// Building the main window's controls and menu, and keeping them in place when the window
// changes size.
#include <QAction>
#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QResizeEvent>
#include <QScreen>
#include <algorithm>
#include <array>
#include <variant>
#include <vector>

#include "ui/qt/AppIcon.h"
#include "ui/qt/Fonts.h"
#include "ui/qt/MainForm.h"
#include "ui/qt/SpinEdit.h"
#include "ui/qt/WorkTexts.h"
#include "ui/shared/MainControls.h"
#include "ui/shared/MainLayout.h"
#include "ui/shared/WindowCommands.h"
#include "ui/shared/WindowPlace.h"
#include "ui/shared/WindowTexts.h"

namespace solvane::qt {

namespace layout = ui::layout;
using layout::Control;

namespace {

QRect Box(const layout::Place& place) {
    return {place.box.left, place.box.top, place.box.width, place.box.height};
}

QFont FontOf(layout::Font font) {
    const bool list = font == layout::Font::List;
    return UnicodeFont(list ? layout::kListFontPixels : layout::kTextFontPixels,
                       font == layout::Font::BoldText);
}

QLabel* MakeLabel(QWidget* client, const layout::ControlSpec& spec) {
    auto* label = new QLabel(client);
    label->setTextFormat(Qt::PlainText);  // folder names may hold '<' and '&'
    label->setWordWrap(false);
    label->setGeometry(Box(spec.place));
    label->setFont(FontOf(spec.font));
    SetLabelText(*label, ToQString(spec.text));
    return label;
}

QPushButton* MakeButton(QWidget* client, const layout::ControlSpec& spec) {
    auto* button = new QPushButton(ToQString(spec.text), client);
    button->setAutoDefault(false);
    return button;
}

// A list box, named for screen readers in both its forms.
MemoBox* MakeMemo(QWidget* client, const layout::ControlSpec& spec) {
    auto* memo = new MemoBox(client);
    memo->setAccessibleName(ToQString(spec.readerName));
    memo->Editor().setAccessibleName(ToQString(spec.readerName));
    return memo;
}

// A slim bar without a text, which takes no focus, hidden until work runs.
QProgressBar* MakeProgressBar(QWidget* client, const layout::ControlSpec& spec) {
    auto* bar = new QProgressBar(client);
    bar->setAccessibleName(ToQString(spec.readerName));
    bar->setTextVisible(false);
    bar->setFocusPolicy(Qt::NoFocus);
    bar->setRange(0, ui::kProgressSteps);
    bar->hide();
    return bar;
}

QWidget* MakeControl(QWidget* client, const layout::ControlSpec& spec) {
    QWidget* made = nullptr;
    switch (spec.kind) {
        case layout::Kind::Label:
            return MakeLabel(client, spec);
        case layout::Kind::Button:
            made = MakeButton(client, spec);
            break;
        case layout::Kind::List:
            made = MakeMemo(client, spec);
            break;
        case layout::Kind::DayField:
            made = new SpinEdit(client);
            break;
        case layout::Kind::ProgressBar:
            made = MakeProgressBar(client, spec);
            break;
    }
    made->setToolTip(ToQString(spec.toolTip));
    made->setGeometry(Box(spec.place));
    made->setFont(FontOf(spec.font));
    if (!spec.enabled) made->setEnabled(false);
    return made;
}

QRect Anchor(layout::Control control, QRect design, unsigned edges, QSize grow) {
    const ui::ScreenBox placed = layout::AnchorControl(
        control, {design.x(), design.y(), design.width(), design.height()}, edges,
        {grow.width(), grow.height()}, layout::GiveUpHeight(-grow.height(), layout::kUnscaled));
    return {placed.left, placed.top, placed.width, placed.height};
}

// Where each control of the table is kept, in the order of layout::Control.
using Slot = std::variant<QLabel * TMainForm::*, QPushButton * TMainForm::*, MemoBox * TMainForm::*,
                          SpinEdit * TMainForm::*, QProgressBar * TMainForm::*>;
const std::array<Slot, layout::kControlCount> kSlots{
    &TMainForm::Label3,
    &TMainForm::Label1,
    &TMainForm::Label5,
    &TMainForm::SpinEdit1,
    &TMainForm::Label4,
    &TMainForm::AusgewaehlterOrdnerLabel,
    &TMainForm::TntMemo1,
    &TMainForm::AnzahlEmlDateienLabel,
    &TMainForm::ErgebnisNachDatumsetzenLabel,
    &TMainForm::TntMemo2,
    &TMainForm::UeberpruefenButton,
    &TMainForm::DateiDatumAendernButton,
    &TMainForm::OrdnerWaehlenButton,
    &TMainForm::AbbrechenButton,
    &TMainForm::Fortschritt,
    &TMainForm::HinweisLabel,
};

// Keeps `made` in `member` as the type its kind makes; a table that pairs a member with a
// control of another kind leaves the member empty, which the window's tests show at once.
template <typename Widget>
void Keep(Widget*& member, QWidget* made) {
    member = qobject_cast<Widget*>(made);
}

// Where each menu and each menu command is kept, in the order of the shared tables.
constexpr std::array kMenuSlots{&TMainForm::Datei1, &TMainForm::Optionen1, &TMainForm::Hilfe1};
constexpr std::array<QAction * TMainForm::*, layout::kCommandCount> kCommandSlots{
    &TMainForm::Rueckgaengig1, &TMainForm::BerichtSpeichern1,
    &TMainForm::Beenden1,      &TMainForm::Hilfedatei1,
    &TMainForm::info,          &TMainForm::WebsitevonVelmora1};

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

    for (const layout::ControlSpec& spec : layout::kControls) {
        QWidget* made = MakeControl(client, spec);
        made->setObjectName(QString::fromLatin1(spec.name));
        controls_[static_cast<std::size_t>(spec.control)] = made;
        std::visit([&](auto member) { Keep(this->*member, made); },
                   kSlots[static_cast<std::size_t>(spec.control)]);
        if (spec.kind == layout::Kind::Button) {
            connect(static_cast<QPushButton*>(made), &QPushButton::clicked, this,
                    [this, control = spec.control] { ui::RunCommand(controller_, control); });
        }
        if (layout::Anchored(spec)) {
            anchored_.push_back({made, made->geometry(), spec.place.edges, spec.control});
        }
    }
    Of<QLabel>(layout::kDayFieldLabel)->setBuddy(SpinEdit1);
    HinweisLabel->hide();  // until there is a hint
    QPalette purple = ErgebnisNachDatumsetzenLabel->palette();
    purple.setColor(QPalette::WindowText, kPurple);
    ErgebnisNachDatumsetzenLabel->setPalette(purple);
}

void TMainForm::CreateMenus() {
    MainMenu1 = menuBar();
    MainMenu1->setObjectName(QStringLiteral("MainMenu1"));
    // The menu stays in the window, also on desktops with a global menu bar: the layout
    // counts it in the window's outer height.
    MainMenu1->setNativeMenuBar(false);
    for (std::size_t m = 0; m < layout::kMenus.size(); ++m) {
        QMenu* menu = MainMenu1->addMenu(ToQString(layout::kMenus[m].text));
        menu->setObjectName(QString::fromLatin1(layout::kMenus[m].name));
        this->*kMenuSlots[m] = menu;
        if (layout::kMenus[m].options) CreateOptionItems(*menu);
        for (const layout::MenuItem& item : layout::kMenus[m].items) {
            if (item.separatorBefore) menu->addSeparator();
            QAction* action = menu->addAction(ToQString(item.text));
            action->setObjectName(QString::fromLatin1(item.name));
            actions_[static_cast<std::size_t>(item.command)] = action;
            this->*kCommandSlots[static_cast<std::size_t>(item.command)] = action;
            connect(action, &QAction::triggered, this,
                    [this, command = item.command] { ui::RunCommand(controller_, command); });
        }
    }
}

// The checkable commands of "Optionen"; the controller sets their check marks.
void TMainForm::CreateOptionItems(QMenu& menu) {
    for (const layout::OptionItem& item : layout::kOptionItems) {
        QAction* action = menu.addAction(ToQString(item.text));
        action->setObjectName(QString::fromLatin1(item.name));
        action->setCheckable(true);
        options_[static_cast<std::size_t>(item.option)] = action;
        connect(action, &QAction::triggered, this,
                [this, option = item.option] { ui::RunCommand(controller_, option); });
    }
}

void TMainForm::SetTabOrder() {
    std::vector<QWidget*> chain;
    for (const layout::Control control : layout::kTabOrder) {
        chain.push_back(controls_[static_cast<std::size_t>(control)]);
        // A list box is followed by the editor that takes its lines when somebody edits them.
        if (auto* memo = qobject_cast<MemoBox*>(chain.back())) chain.push_back(&memo->Editor());
    }
    for (std::size_t i = 0; i + 1 < chain.size(); ++i) setTabOrder(chain[i], chain[i + 1]);
    chain.front()->setFocus();
}

void TMainForm::ApplyAnchors(QSize client) {
    const QSize grow = client - kDesignClientSize;
    for (const Anchored& a : anchored_) {
        QRect place = Anchor(a.control, a.design, a.edges, grow);
        // A label keeps the width of its text.
        if (qobject_cast<QLabel*>(a.widget) != nullptr) place.setWidth(a.widget->width());
        a.widget->setGeometry(place);
    }
}

// The two labels between the lists follow the file list, whose height changes with the
// window's.
void TMainForm::PlaceStatusLabels() {
    const layout::StatusLabelTops tops =
        layout::StatusLabelsBelow(TntMemo1->y() + TntMemo1->height(), layout::kUnscaled);
    AnzahlEmlDateienLabel->move(AnzahlEmlDateienLabel->x(), tops.total);
    ErgebnisNachDatumsetzenLabel->move(ErgebnisNachDatumsetzenLabel->x(), tops.result);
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
