/*
 * Builds the about box from the shared layout table: a framed panel with its labels, and an OK
 * button that closes the dialog. Each table entry becomes a label, which is stored in the public
 * member that the slot table assigns to it. Positions and sizes are fixed when the box is built,
 * and hiding it keeps its place for the next showing.
 */
#include "ui/qt/info/AboutBox.h"

#include <QFrame>
#include <QHideEvent>
#include <QLabel>
#include <QPushButton>
#include <array>

#include "ui/qt/Fonts.h"
#include "ui/qt/WorkTexts.h"
#include "ui/shared/AboutLayout.h"
#include "ui/shared/WindowTexts.h"

namespace solvane::qt {

namespace {

namespace layout = ui::layout;

QRect Box(const ui::ScreenBox& box) {
    return {box.left, box.top, box.width, box.height};
}

// Where each label of the table is kept, in the order of layout::AboutLabel.
constexpr std::array<QLabel * TAboutBox::*, layout::kAboutLabelCount> kLabelSlots{
    &TAboutBox::ProductName, &TAboutBox::Label3, &TAboutBox::Label4, &TAboutBox::Version,
    &TAboutBox::Copyright,   &TAboutBox::Label2, &TAboutBox::Label1};

// Each label sizes itself to its text.
QLabel* MakeLabel(QWidget* panel, const layout::AboutLabelSpec& spec) {
    // The steps depend on each other: the size hint needs text and font, and the left edge is
    // worked out from the resulting width.
    auto* label = new QLabel(ToQString(layout::AboutText(spec)), panel);
    label->setObjectName(QString::fromLatin1(spec.name));
    label->setTextFormat(Qt::PlainText);
    label->setFont(DialogFont(layout::kAboutFontPixels[static_cast<std::size_t>(spec.font)],
                              layout::IsBold(spec.font)));
    label->resize(label->sizeHint());
    label->move(layout::AboutLabelLeft(spec, label->width(), layout::kUnscaled), spec.at.y);
    return label;
}

}  // namespace

TAboutBox::TAboutBox(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint) {
    setObjectName(QStringLiteral("AboutBox"));
    setWindowTitle(ToQString(ui::texts::kAboutTitle));
    setFont(DialogFont(layout::kAboutFontPixels[static_cast<std::size_t>(layout::AboutFont::Box)]));
    setFixedSize(layout::kAboutClientSize.width, layout::kAboutClientSize.height);

    Panel1 = new QFrame(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFrameStyle(QFrame::Box | QFrame::Sunken);  // lowered outer, raised inner edge
    Panel1->setGeometry(Box(layout::kAboutPanel));
    // The label's enum value is the index into `kLabelSlots`, so the order of entries in
    // `kAboutLabels` does not matter, but the slots must follow the enum.
    for (const layout::AboutLabelSpec& spec : layout::kAboutLabels) {
        this->*kLabelSlots[static_cast<std::size_t>(spec.label)] = MakeLabel(Panel1, spec);
    }

    OKButton = new QPushButton(ToQString(ui::texts::kOk), this);
    OKButton->setObjectName(QStringLiteral("OKButton"));
    OKButton->setGeometry(Box(layout::kAboutOkButton));
    OKButton->setDefault(true);
    connect(OKButton, &QPushButton::clicked, this, &QDialog::accept);

    Panel1->setFocusPolicy(Qt::NoFocus);
    OKButton->setFocus();
}

// Later showings open where the box was closed; only the first one centres it.
void TAboutBox::hideEvent(QHideEvent* event) {
    // Spontaneous hides come from the window system, as when the window is minimised. On others,
    // the move to the same place marks the dialog as explicitly positioned, which stops `QDialog`
    // from centring it again.
    if (!event->spontaneous()) {
        move(pos());
    }
    QDialog::hideEvent(event);
}

}  // namespace solvane::qt
