#pragma once

#include "costing/shoppinglist.h"
#include "platform/form.h"

#include <QSet>
#include <functional>
#include <memory>
#include <optional>

class Database;
class NameIndexBuild;
class QCompleter;
class QLabel;
class QLineEdit;
class QMenu;
class QAction;
class QPushButton;
class QTableWidget;
class QTableWidgetItem;
namespace platform {
class TableReport;
}

// The week's menu and its shopping list. The user picks recipes of the book (type-ahead on the
// name) and how many times each is made; the list below adds up what they need, priced from the
// purchases, and follows every change at once. Its lines can be ticked as bought and sent to the
// purchases, printed, copied and exported. The menu and the ticks are kept in the file. The main
// window opens it modal:
//     frmmenu window(mainWindow);
//     window.showModal();
class frmmenu : public platform::Form
{
    Q_OBJECT
public:
    explicit frmmenu(QWidget* parent = nullptr);
    ~frmmenu() override;

    // Asks where Export as CSV writes (a file dialog); tests give their own.
    using FileChooser = std::function<QString(QWidget* parent, const QString& proposed)>;
    static void setFileChooser(FileChooser chooser);

    const costing::ShoppingList& list() const { return shopping; }
    bool waitingForIndex() const;
    // What Print prints: the lines grouped by category, a box to tick before each.
    platform::TableReport printedList() const;
    // What Copy puts on the clipboard: a header row and the lines, tab-separated.
    QString copiedText() const;

protected:
    void Form_Activate() override;

private:
    void buildMenuPart();
    void buildListPart();
    void buildPricedPer();
    void readRecipeNames();
    void recompute();
    void showMenu();
    void showList();
    void enableButtons();
    QString totalText() const;
    QList<costing::ShoppingLine> tickedLines() const;

    void cmdAdd_Click();
    void cmdRemove_Click();
    void cmdNewWeek_Click();
    void cmdPurchase_Click();
    void cmdPrint_Click();
    void cmdCopy_Click();
    void cmdExport_Click();
    void grdMenu_Changed(QTableWidgetItem* item);
    void grdList_Changed(QTableWidgetItem* item);
    void setPriceKind(std::optional<costing::PriceKind> kind);

    std::unique_ptr<Database> database;
    std::shared_ptr<NameIndexBuild> indexBuild;
    QList<costing::MenuEntry> menu;
    costing::ShoppingList shopping;
    QSet<QString> bought;
    QList<QPair<qint64, QString>> recipes; // the book: row key, name
    bool filling = false;                  // the grids are being filled, not edited

    QLabel* lblRecipe;
    QLineEdit* txtRecipe;
    QCompleter* recipeNames;
    QLabel* lblFactor;
    QLineEdit* txtFactor;
    QPushButton* cmdAdd;
    QLabel* lblMenu;
    QTableWidget* grdMenu;
    QPushButton* cmdRemove;
    QPushButton* cmdNewWeek;
    QLabel* lblList;
    QTableWidget* grdList;
    QLabel* lblTotal;
    QLabel* lblNotes;
    QPushButton* cmdPurchase;
    QPushButton* cmdPrint;
    QPushButton* cmdCopy;
    QPushButton* cmdExport;
    QPushButton* cmdPricedPer;
    QMenu* mnuPricedPer;
    QAction* actPerKilogram;
    QAction* actPerLitre;
    QAction* actPerPiece;
    QAction* actKindNotSet;
    QPushButton* cmdClose;
};
