#include "ui/qt/info/AboutBox.h"

#include <QFrame>
#include <QHideEvent>
#include <QLabel>
#include <QPushButton>

#include "solvane/Version.h"
#include "ui/qt/Fonts.h"
#include "ui/qt/WorkTexts.h"
#include "ui/shared/WindowTexts.h"

namespace solvane::qt {

namespace {

QLabel* MakeLabel(QWidget* panel, const char* name, const QString& text, const QFont& font,
                  QPoint at) {
    auto* label = new QLabel(text, panel);
    label->setObjectName(QString::fromLatin1(name));
    label->setTextFormat(Qt::PlainText);
    label->setFont(font);
    label->move(at);
    label->resize(label->sizeHint());
    return label;
}

QFont TitleFont(int pixels) {
    return DialogFont(pixels, /*bold=*/true);
}

}  // namespace

TAboutBox::TAboutBox(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint) {
    setObjectName(QStringLiteral("AboutBox"));
    setWindowTitle(ToQString(ui::texts::kAboutTitle));
    setFont(DialogFont(11));
    setFixedSize(kAboutClientSize);

    Panel1 = new QFrame(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFrameStyle(QFrame::Box | QFrame::Sunken);  // lowered outer, raised inner edge
    Panel1->setGeometry(8, 8, 321, 193);

    ProductName = MakeLabel(Panel1, "ProductName",
                            ToQString(ui::texts::kAboutProduct) + QString::fromLatin1(kVersion),
                            TitleFont(16), {34, 17});
    Label3 =
        MakeLabel(Panel1, "Label3", ToQString(ui::texts::kAboutLabel3), TitleFont(13), {35, 50});
    Label4 =
        MakeLabel(Panel1, "Label4", ToQString(ui::texts::kAboutLabel4), TitleFont(13), {39, 75});
    Version = MakeLabel(Panel1, "Version", ToQString(ui::texts::kAboutVersion), TitleFont(13),
                        {127, 106});
    Copyright =
        MakeLabel(Panel1, "Copyright", ToQString(ui::texts::kAboutCopyright), font(), {52, 139});
    Label2 = MakeLabel(Panel1, "Label2", ToQString(ui::texts::kAboutMail), font(), {97, 156});
    Label1 = MakeLabel(Panel1, "Label1", ToQString(ui::texts::kAboutInternet), font(), {103, 171});

    // The three lower lines stand centred on the middles of the widths they were drawn with,
    // whatever the widths of their texts.
    const struct {
        QLabel* label;
        int left, width;
    } centred[] = {{Copyright, 52, 218}, {Label2, 97, 134}, {Label1, 103, 118}};
    for (const auto& c : centred) {
        c.label->move(c.left + (c.width - c.label->width()) / 2, c.label->y());
    }

    OKButton = new QPushButton(ToQString(ui::texts::kOk), this);
    OKButton->setObjectName(QStringLiteral("OKButton"));
    OKButton->setGeometry(131, 206, 75, 25);
    OKButton->setDefault(true);
    connect(OKButton, &QPushButton::clicked, this, &QDialog::accept);

    Panel1->setFocusPolicy(Qt::NoFocus);
    OKButton->setFocus();
}

// Later showings open where the box was closed; only the first one centres it.
void TAboutBox::hideEvent(QHideEvent* event) {
    if (!event->spontaneous()) {
        move(pos());
    }
    QDialog::hideEvent(event);
}

}  // namespace solvane::qt
