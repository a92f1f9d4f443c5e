#pragma once

#include "platform/form.h"
#include "purchases/producttotals.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;

// The totals window: the total of all products and its projections by month, by year and over
// ten years, on three tabs. It opens on its first tab; "&Close" (or Enter or Escape) unloads it.
class frmtotal : public platform::Form
{
    Q_OBJECT
public:
    explicit frmtotal(QWidget* parent = nullptr);

    // Writes the four figures in the plain regional form; one that could not be computed exactly says so.
    void writeFigures(const TotalFigures& figures);

    QTabWidget* SSTab1;
    QLabel* lblLabels[4];
    QLineEdit* Text1;
    QLineEdit* Text2;
    QLineEdit* Text3;
    QLineEdit* Text4;
    QLabel* lblLeftOut; // under the total: the totals it leaves out, when there are any
    QPushButton* cmdOK;

protected:
    void cmdOK_Click();
};
