#pragma once

#include "platform/form.h"

#include <array>

class QFrame;
class QLabel;
class QPushButton;
class QWidget;

// The About window: the product's name, version and year with its logo. OK, Enter and Escape
// close it, whichever control has the focus.
class frmAbout : public platform::Form
{
    Q_OBJECT
public:
    explicit frmAbout(QWidget* owner);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void buildControls();
    void cmdOK_Click();

    QFrame* Picture1 = nullptr;
    QLabel* Label3 = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* lblTitle = nullptr;
    QLabel* lblVersion = nullptr;
    QLabel* lblDescription = nullptr;
    std::array<QWidget*, 2> Line1{};
    QLabel* lblDisclaimer = nullptr;
    QPushButton* cmdOK = nullptr;
};
