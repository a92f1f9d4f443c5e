#pragma once

#include "binding/boundwindow.h"
#include "data/recordset.h"
#include "recipes/recipecostcolumn.h"

#include <optional>

class FilterLine;
class MenuNote;
class QLabel;
class QPushButton;
class QTabWidget;
namespace platform {
class TableReport;
}

// The recipe list: every recipe of the table in a read-only grid with what each costs, and their
// number. Only the
// Recipe window opens it: it builds the window (which opens the list's record set), refreshes the
// grid, saves and repositions the list's data control, and shows it modal.
class frmlist2 : public BoundWindow
{
    Q_OBJECT
public:
    explicit frmlist2(QWidget* parent = nullptr);

    // What the Recipe window uses of this window. Each throws its DataError.
    void refreshGrid();        // the grid fetches its rows again from the file
    void updateRecord();       // saves the current record of datPrimaryRS
    void moveToLastModified(); // makes the record saved last current

    // The document that Print prints.
    platform::TableReport printedList() const;

    // How many recipes the Cost column has worked out since the list opened.
    qint64 recipesCosted() const { return costColumn.recipesCosted(); }

protected:
    void Form_Activate() override;
    // The list has no Resize handler: the grid keeps its place on the tab.
    void Form_Resize() override {}

private:
    void buildGrid();
    void buildButtonBar();
    void buildFinding();
    void Command1_Click();
    // Opens the current cell's whole text; with onlyShownInPart, only a cell shown in part.
    void grdDataGrid_OpenWhole(bool onlyShownInPart);
    void mnuAddToMenu_Click(); // Ctrl+M: the current row's recipe goes on the week's menu
    void applyFilter();
    bool filtered() const;
    void nameCount();

    FilterLine* filterLine;
    QTabWidget* SSTab1;
    QLabel* Label1;
    QLabel* Label2;
    MenuNote* lblMenuNote; // "Added to the week's menu", for a few seconds
    QPushButton* Command1;
    QPushButton* cmdClose;
    std::optional<RecordSet::Bookmark> savedRecord;
    RecipeCostColumn costColumn;
};
