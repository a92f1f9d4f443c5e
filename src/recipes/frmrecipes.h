#pragma once

#include "binding/boundwindow.h"

#include <functional>
#include <memory>

class LimitedPlainTextEdit;
class MenuNote;
class NameIndexBuild;
class QFrame;
class QGroupBox;
class QLabel;
class QPushButton;
class QTabWidget;
struct Recipe;
namespace platform {
class TextReport;
}

// The Recipe window: one recipe of the table at a time, with the navigation bar and the buttons
// Add, Delete, Refresh, Print, List, Update and Close. The main window opens it modal:
//     frmrecipes window(mainWindow);
//     window.showModal();
class frmrecipes : public BoundWindow
{
    Q_OBJECT
public:
    explicit frmrecipes(QWidget* parent = nullptr);
    ~frmrecipes() override;

    // The document that Print prints: the recipe as its boxes show it.
    platform::TextReport printedRecipe() const;

private:
    void buildTab();
    void buildBoxes();
    void buildNavigationBar();
    void buildButtons();
    void cmdAdd_Click();
    void printRecipeButton_Click(); // Print
    void listRecipesButton_Click(); // List
    void mnuCost_Click();           // Ctrl+K: what the recipe shown costs
    void mnuAddToMenu_Click();      // Ctrl+M: the recipe shown goes on the week's menu
    void txtFields_OpenWhole(int index);
    Recipe shownRecipe() const;
    QString boxText(int index) const;
    void keepIndexBuild();

    QTabWidget* SSTab1;
    QGroupBox* Frame1;
    QGroupBox* Frame4;
    QFrame* Frame2;
    QFrame* Frame3;
    QLabel* lblLabels[5];
    QWidget* txtFields[5];                 // 0 to 2 one-line boxes, 3 and 4 multi-line
    std::function<QString()> boxValues[5]; // what each box holds, as its field stores it
    QPushButton* cmdAdd;
    QPushButton* cmdDelete;
    QPushButton* cmdRefresh;
    QPushButton* printRecipeButton;
    QPushButton* listRecipesButton;
    QPushButton* cmdUpdate;
    QPushButton* cmdClose;
    MenuNote* lblMenuNote; // "Added to the week's menu", for a few seconds
    // The products' name index that the list and the cost window wait for on a large file: kept
    // while this window is open, so that closing them does not lose the part already made.
    std::shared_ptr<NameIndexBuild> indexBuild;
};
