#pragma once

#include "binding/boundwindow.h"
#include "purchases/priceroutines.h"

#include <QPair>
#include <optional>

class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;

// The Purchase window: the heading of the shopping trip (table infoinventaire, through the hidden
// data control Data1) and one product per record (table product, through datPrimaryRS and its
// navigation bar). Price times quantity is kept in the locked total box by the buttons and,
// live, by every mouse and key event of the text boxes. Open it with
//     frmproduct window; window.showModal();
class frmproduct : public BoundWindow
{
    Q_OBJECT
public:
    explicit frmproduct(QWidget* parent = nullptr);

    QFrame* Picture1;
    QLabel* Label1;
    QLabel* Label2;
    QLabel* lblLabels[11];
    QLineEdit* txtFields[10];
    // The boxes of txtFields that the handlers work on.
    enum BoxIndex { PriceBox = 5, QuantityBox = 6, TotalBox = 7, StoreBox = 8 };
    QLineEdit* g1;
    DataControl* Data1;
    QPushButton* totalOfAllButton;
    QPushButton* cmdAdd;
    QPushButton* cmdDelete;
    QPushButton* cmdRefresh;
    QPushButton* Command1;
    QPushButton* cmdUpdate;
    QPushButton* cmdClose;

protected:
    void cmdAdd_Click();
    void cmdRefresh_Click() override;
    void cmdUpdate_Click() override;
    void cmdClose_Click() override;
    void Command1_Click();
    void totalOfAllButton_Click();

    void datPrimaryRS_Reposition() override;
    void Form_Activate() override;
    void Form_Unload(int& cancel) override;
    bool Form_Closing() override;

    // The live recomputation of the total.
    void Form_Click();
    void Form_KeyDown();
    void Form_KeyPress();
    void Form_MouseUp();
    void txtFields_Click(int index);
    void txtFields_KeyDown(int index);
    void txtFields_KeyPress(int index);
    void txtFields_KeyUp(int index);
    void txtFields_MouseDown(int index);
    void txtFields_MouseMove(int index);
    void txtFields_MouseUp(int index);

    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    enum class Warning { Shown, Quiet };

    void buildHeading();
    void buildProduct();
    void buildButtons();
    void buildDecoration();

    PriceBoxes prices() const
    {
        return PriceBoxes{txtFields[PriceBox], txtFields[QuantityBox], txtFields[TotalBox]};
    }
    bool onUntouchedNewProduct() const;
    void startWithZeroTotal();
    bool saveProduct();
    bool buttonSignCheck();
    bool amountsReadable();
    bool liveSignCheck(Warning warning);
    void recomputeLive(bool withSignCheck, Warning warning);
    void prepareEmptySetForSaving();
    void saveHeading();

    // The price and quantity texts the sign message was last shown for.
    std::optional<QPair<QString, QString>> warnedPair;
    // Whether the window that had the focus before this one was a message box.
    bool returningFromMessage = false;
    bool backgroundPressed = false;
};
