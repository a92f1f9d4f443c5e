/*
 * Two ready-made windows over BoundWindow that tests create and then drive through their public
 * widgets. Each constructor builds its widgets, ties them to the inherited datPrimaryRS, names the
 * record source and calls open() last, so loading has already succeeded or been reported when the
 * constructor returns. Tests then judge the layer by the table, the caption, the recorded validate
 * actions and the grid's error count.
 */
#pragma once

#include "binding/boundwindow.h"
#include "binding/datacontrol.h"
#include "binding/datagrid.h"
#include "binding/recordsetmodel.h"
#include "platform/twips.h"

#include <QLineEdit>
#include <QPushButton>

// Small bound windows for the tests: the layer as the real windows use it.

// A record window over "recipes" with two bound boxes and the standard buttons.
class RecordTestWindow : public BoundWindow
{
public:
    // nameLimit caps the first box only. The two column names bound below stay the same whatever
    // source is passed.
    explicit RecordTestWindow(int nameLimit = 32767, const QString& source = QStringLiteral("recipes"))
        : BoundWindow(QStringLiteral("Recipes: "), PositionCaption::Written)
    {
        setInnerSizeTwips(6000, 4000);
        for (int i = 0; i < 2; ++i) {
            txtFields[i] = new QLineEdit(this);
            txtFields[i]->setObjectName(QStringLiteral("txtFields(%1)").arg(i));
        }
        txtFields[0]->setMaxLength(nameLimit);
        datPrimaryRS->bind(bindLineEdit(txtFields[0], QStringLiteral("Recipe Name")));
        datPrimaryRS->bind(bindLineEdit(txtFields[1], QStringLiteral("Date")));
        datPrimaryRS->setRecordSource(source);
        // One string serves as both label and object name; the window, as parent, owns the button.
        auto button = [this](const char* name, auto handler) {
            auto* b = new QPushButton(QString::fromLatin1(name), this);
            b->setObjectName(QString::fromLatin1(name));
            connect(b, &QPushButton::clicked, this, handler);
            return b;
        };
        cmdDelete = button("cmdDelete", [this] { cmdDelete_Click(); });
        cmdRefresh = button("cmdRefresh", [this] { cmdRefresh_Click(); });
        cmdUpdate = button("cmdUpdate", [this] { cmdUpdate_Click(); });
        cmdClose = button("cmdClose", [this] { cmdClose_Click(); });
        datPrimaryRS->open();
    }
    DataControl* data() const { return datPrimaryRS; }
    QLineEdit* txtFields[2];
    QPushButton *cmdDelete, *cmdRefresh, *cmdUpdate, *cmdClose;
    // Action codes in order of arrival: the arrows give 1 for first, 2 for previous, 3 for next
    // and 4 for last.
    QList<int> validateActions;

protected:
    void datPrimaryRS_Validate(int action, int& save) override
    {
        // Recorded before the base handler runs, so the action is kept whatever that handler
        // decides about save.
        validateActions << action;
        BoundWindow::datPrimaryRS_Validate(action, save);
    }
};

// A grid window over "balance": an editable grid with its new-record row, numbers in the
// regional form, the button bar below it.
class GridTestWindow : public BoundWindow
{
public:
    GridTestWindow() : BoundWindow(QStringLiteral("Record: "), PositionCaption::Written)
    {
        setInnerSizeTwips(8220, 5010);
        grdDataGrid = new DataGrid(this);
        grdDataGrid->setObjectName(QStringLiteral("grdDataGrid"));
        picButtons = new QWidget(this);
        picButtons->setObjectName(QStringLiteral("picButtons"));
        // The bar (4350 + 660) and the data control (4710 + 300) both end at the inner height of
        // 5010; the grid stops at 4215, 135 twips above the bar.
        platform::placeTwips(picButtons, 0, 4350, 8220, 660);
        platform::placeTwips(datPrimaryRS, 0, 4710, 7140, 300);
        platform::placeTwips(grdDataGrid, 0, 0, 8220, 4215);
        datPrimaryRS->setRecordSource(QStringLiteral("balance"));
        grdDataGrid->setDataControl(datPrimaryRS);
        grdDataGrid->model()->setNumericColumns({3, 4, 5});
        grdDataGrid->setAllowAddNew(true);
        grdDataGrid->setReadOnly(false);
        grdDataGrid->setTabStaysInRow(true);
        grdDataGrid->Error = [this](int, int& response) {
            gridErrors++;
            response = 0;
        };
        datPrimaryRS->open();
    }
    DataControl* data() const { return datPrimaryRS; }
    DataGrid* grid() const { return grdDataGrid; }
    void add() { gridAdd(); }
    int gridErrors = 0;
};
