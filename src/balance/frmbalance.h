#pragma once

#include "balance/balancegeneration.h"
#include "binding/boundwindow.h"
#include "platform/tablereport.h"

class QPushButton;

// The Personal balance window: the table balance in a grid (Date, Descriptions, F*, Debit, Credit,
// Balance, and a new-record row), the button bar below it, and the covered data control behind the
// bar. The main window opens it modal:
//     frmbalance window;
//     window.showModal();
class frmbalance : public BoundWindow
{
    Q_OBJECT
public:
    explicit frmbalance(QWidget* parent = nullptr);

    // The balance sheet that Print sends to the printer: the rows as the grid shows them, printed today.
    platform::TableContent balanceSheetContent() const;

private:
    void buildGrid();
    void buildButtons();
    void setColumnWidths();

    void cmdUpdate_Click() override;
    void cmdRefresh_Click() override;
    bool Form_Closing() override;
    void cmdAdd_Click();
    void printBalanceButton_Click();
    void generateBalanceButton_Click();
    void grdDataGrid_Error(int dataErr, int& response);

    void closeCellEditor();
    void nameBalanceOrder();
    // Stores the row being edited in the grid; false, after telling the user, when it cannot be.
    bool storeEditedRow();
    BalanceRun runGeneration();

    QPushButton* cmdAdd;
    QPushButton* printBalanceButton;
    QPushButton* generateBalanceButton;
    QPushButton* cmdDelete;
    QPushButton* cmdRefresh;
    QPushButton* cmdUpdate;
    QPushButton* cmdClose;
};
