#pragma once

#include "costing/recipecosting.h"
#include "platform/form.h"

#include <memory>
#include <optional>

class Database;
struct DataError;
class NameIndexBuild;
class QAction;
class QLabel;
class QMenu;
class QPushButton;
class QTableWidget;
namespace platform {
class TableReport;
}

// What a recipe costs: each ingredient line with its matched product, price and cost, the total
// and the lines it leaves out. A product can be chosen by hand for a line of a stored recipe;
// the choice is kept in the file for that recipe and ingredient. "Priced per..." (or the grid's
// context menu) says how the selected line's product is priced, for every recipe; a price whose
// kind nobody set shows as assumed from the line's unit. The Recipe window opens it
// modal on its own connection:
//     frmcost window(database, recipeKey, name, ingredients, this);
//     window.showModal();
// The construction costs the recipe and throws the DataError when the file cannot be read for it.
// The first costing of a large file waits for the products' name index: the window shows the
// lines meanwhile, their products and costs as "…", and works them out once it is there.
class frmcost : public platform::Form
{
    Q_OBJECT
public:
    frmcost(const Database& database, qint64 recipeKey, QString recipeName, QString ingredients,
            QWidget* parent = nullptr);
    ~frmcost() override;

    // The costs wait for the name index.
    bool waitingForIndex() const;

    const costing::RecipeCost& cost() const { return costed; }
    // "The cost could not be worked out: " and why.
    static QString costFailureText(const DataError& error);
    // The document that Print prints: the lines, the total and what it leaves out.
    // Copy puts the same as tab-separated text on the clipboard, for a spreadsheet.
    QString copiedText() const;
    platform::TableReport printedCost() const;

private:
    void recompute();
    void enableButtons();
    void showLines();
    void cmdChoose_Click();
    void setPriceKind(std::optional<costing::PriceKind> kind);
    void cmdPrint_Click();
    void cmdCopy_Click();
    QString totalText() const;

    const Database& database;
    qint64 recipeKey;
    QString recipeName;
    QString ingredients;
    costing::RecipeCost costed;
    std::shared_ptr<NameIndexBuild> indexBuild;

    QLabel* lblTitle;
    QTableWidget* grdCost;
    QLabel* lblTotal;
    QPushButton* cmdChoose;
    QPushButton* cmdPricedPer;
    QMenu* mnuPricedPer;
    QAction* actPerKilogram;
    QAction* actPerLitre;
    QAction* actPerPiece;
    QAction* actKindNotSet;
    QPushButton* cmdCopy;
    QPushButton* cmdPrint;
    QPushButton* cmdClose;
};
