// The about box: product, version, publisher. Fixed texts, fixed size.
#pragma once

#include <QDialog>

class QFrame;
class QLabel;
class QPushButton;

namespace solvane::qt {

class TAboutBox : public QDialog {
    Q_OBJECT

  public:
    explicit TAboutBox(QWidget* parent = nullptr);

    QFrame* Panel1;
    QLabel* ProductName;
    QLabel* Version;
    QLabel* Copyright;
    QPushButton* OKButton;
    QLabel* Label1;
    QLabel* Label2;
    QLabel* Label3;
    QLabel* Label4;

  protected:
    void hideEvent(QHideEvent* event) override;
};

}  // namespace solvane::qt
