/*
 * Runs the window in which a week's recipes are chosen and their shopping list is worked out.
 * Edits go to the database first; recompute then reads menu and ticks back, has the costing
 * functions build the list, and redraws both grids and the buttons, so the screen follows the file
 * rather than its own state. While the product name index is being built the list is a
 * placeholder, and the index's finished signal starts recompute again. The `filling` flag
 * separates the code's own changes to grid cells from the user's, because both raise itemChanged.
 * Purchases, print, copy and export all work from the list held in memory, not from the grid's
 * cells.
 */
#include "menu/frmmenu.h"

#include "binding/amounttext.h"
#include "binding/handlerscope.h"
#include "costing/nameindexbuild.h"
#include "costing/recipecosting.h"
#include "costing/topurchase.h"
#include "data/csvfield.h"
#include "data/csvrows.h"
#include "data/database.h"
#include "data/dataerror.h"
#include "data/regionalamount.h"
#include "data/statement.h"
#include "data/tabledescription.h"
#include "platform/clocktext.h"
#include "platform/fonts.h"
#include "platform/messagebox.h"
#include "platform/tablereport.h"
#include "platform/twips.h"

#include <QAction>
#include <QActionGroup>
#include <QClipboard>
#include <QCompleter>
#include <QDateTime>
#include <QFileDialog>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMap>
#include <QMenu>
#include <QPushButton>
#include <QStringListModel>
#include <QTableWidget>

using costing::ShoppingLine;
using platform::placeTwips;

namespace {

// Heading for failures of recompute, shared by the handlers that run it so that the user reads the
// same words whichever action led to it.
const QString listNotWorkedOut = QStringLiteral("The shopping list could not be worked out");

// Stands in for the product name and for the total until the name index is ready.
const QString pending = QStringLiteral("\u2026");
const QStringList menuHeaders = {QStringLiteral("Recipe"), QStringLiteral("Factor"), QStringLiteral("Note")};
const QStringList listHeaders = {QStringLiteral("Bought"),   QStringLiteral("Product"),
                                 QStringLiteral("Quantity"), QStringLiteral("Unit"),
                                 QStringLiteral("Price"),    QStringLiteral("Priced per"),
                                 QStringLiteral("Cost"),     QStringLiteral("Recipes")};
// Zero-based positions in the two header lists above: Factor is 1 in menuHeaders, Bought is 0 and
// Cost is 6 in listHeaders. Moving a header means changing these too, as well as the literal
// column numbers in showList.
constexpr int factorColumn = 1;
constexpr int boughtColumn = 0;
constexpr int costColumn = 6;

// Holds the one chooser that all windows share. A function-local static is built on first use, so
// it is ready whenever setFileChooser or an export asks for it, and the returned reference lets
// setFileChooser replace it in place.
frmmenu::FileChooser& fileChooser()
{
    static frmmenu::FileChooser chooser = [](QWidget* parent, const QString& proposed) {
        return QFileDialog::getSaveFileName(parent, QStringLiteral("Export the shopping list to"), proposed,
                                            QStringLiteral("CSV files (*.csv);;All files (*)"));
    };
    return chooser;
}

QPushButton* button(const QString& caption, const char* name, QWidget* parent)
{
    auto* made = new QPushButton(caption, parent);
    made->setObjectName(QString::fromLatin1(name));
    // Qt makes push buttons in a dialog auto-default, and Enter in a text box would then click one
    // of them. Here Enter in the recipe and factor boxes is handled by their returnPressed
    // connections alone.
    made->setAutoDefault(false);
    return made;
}

QLabel* label(const QString& caption, const char* name, QWidget* buddy, QWidget* parent)
{
    auto* made = new QLabel(caption, parent);
    made->setObjectName(QString::fromLatin1(name));
    // The buddy is what the caption's & key moves the focus to: Alt+F on "&Factor:" goes to
    // txtFactor.
    made->setBuddy(buddy);
    return made;
}

// Starts with no rows; showMenu and showList set the row count. Whether cells can be edited is
// left to the caller's edit triggers together with the flags of each cell.
QTableWidget* grid(const QStringList& headers, const char* name, const QString& accessibleName,
                   QWidget* parent)
{
    auto* made = new QTableWidget(0, static_cast<int>(headers.size()), parent);
    made->setObjectName(QString::fromLatin1(name));
    made->setAccessibleName(accessibleName);
    made->setHorizontalHeaderLabels(headers);
    made->setSelectionBehavior(QAbstractItemView::SelectRows);
    made->setSelectionMode(QAbstractItemView::SingleSelection);
    // Tab moves on to the next control instead of walking through the cells, so the keyboard user
    // is not held in the grid.
    made->setTabKeyNavigation(false);
    made->verticalHeader()->hide();
    made->horizontalHeader()->setStretchLastSection(true);
    return made;
}

// The flags leave out ItemIsEditable, so a cell is read-only unless its caller adds that flag, as
// showMenu does for the factor. The item belongs to the table once setItem has been called with
// it.
QTableWidgetItem* cell(const QString& text, bool number = false)
{
    auto* item = new QTableWidgetItem(text);
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    if (number)
        item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return item;
}

// The Cost column doubles as the place for the explanation: a line without a cost gives its reason
// instead of an amount. Callers that want an amount or nothing, such as printedList, have to test
// line.cost themselves.
QString costText(const ShoppingLine& line)
{
    return line.cost ? costing::centsText(*line.cost, true) : line.reason;
}

QString quantityText(const ShoppingLine& line)
{
    return line.quantity ? line.quantity->toRegionalText() : QString();
}

// How the price is taken: "kg" as the user set it, "kg (assumed)" from the line's unit.
QString priceKindShown(const ShoppingLine& line)
{
    if (!line.priceKind)
        return {};
    const QString kind = costing::priceKindText(*line.priceKind);
    return line.priceKindAssumed ? QStringLiteral("%1 (assumed)").arg(kind) : kind;
}

// The name as the list shows it: a line that could not be read as it is written.
QString shownName(const ShoppingLine& line)
{
    if (line.sort != ShoppingLine::Sort::AsWritten)
        return line.chosenByHand ? line.name + QStringLiteral(" (chosen)") : line.name;
    return line.text;
}

} // namespace

// Replaces the chooser for every window of the program, including those already open, since it is
// looked up afresh at each export.
void frmmenu::setFileChooser(FileChooser chooser)
{
    fileChooser() = std::move(chooser);
}

// The order matters. Both parts must be built before recompute, which writes to their widgets;
// indexBuild must be set before it as well, because waitingForIndex dereferences it; and the
// recipe names must be read first, because showMenu compares the menu's entries with them.
frmmenu::frmmenu(QWidget* parent) : platform::Form(parent), database(std::make_unique<Database>())
{
    setObjectName(QStringLiteral("frmmenu"));
    setWindowTitle(QStringLiteral("Week's menu"));
    setFont(platform::sansFont(8));
    setInnerSizeTwips(10800, 8160);
    buildMenuPart();
    buildListPart();

    indexBuild = NameIndexBuild::forFile(*database);
    // With `this` as the context object, the connection goes away with the window, so an index
    // build that outlives it cannot call into a destroyed form.
    connect(indexBuild.get(), &NameIndexBuild::finished, this,
            [this] { attempt([this] { recompute(); }, showNotDone(listNotWorkedOut)); });
    readRecipeNames();
    recompute();
    txtRecipe->setFocus();
    centerOnScreen();
}

// Defined here and not in the header because Database is only forward-declared there, and
// unique_ptr needs the complete type to delete it.
frmmenu::~frmmenu() = default;

void frmmenu::buildMenuPart()
{
    txtRecipe = new QLineEdit(this);
    txtRecipe->setObjectName(QStringLiteral("txtRecipe"));
    lblRecipe = label(QStringLiteral("&Recipe:"), "lblRecipe", txtRecipe, this);
    placeTwips(lblRecipe, 120, 165, 900, 255);
    placeTwips(txtRecipe, 1020, 120, 4260, 315);
    // The completer starts with an empty model; readRecipeNames fills it and replaces its contents
    // on each reading.
    recipeNames = new QCompleter(new QStringListModel(this), this);
    recipeNames->setCaseSensitivity(Qt::CaseInsensitive);
    recipeNames->setFilterMode(Qt::MatchStartsWith);
    txtRecipe->setCompleter(recipeNames);

    txtFactor = new QLineEdit(QStringLiteral("1"), this);
    txtFactor->setObjectName(QStringLiteral("txtFactor"));
    // The example goes through Decimal so that it is written in the regional form the box is read
    // in by readRegionalAmount.
    txtFactor->setToolTip(QStringLiteral("How many times the recipe is made: 1, %1, 2, ...")
                              .arg(Decimal::parseStored("0.5")->toRegionalText()));
    lblFactor = label(QStringLiteral("&Factor:"), "lblFactor", txtFactor, this);
    placeTwips(lblFactor, 5460, 165, 700, 255);
    placeTwips(txtFactor, 6180, 120, 900, 315);

    cmdAdd = button(QStringLiteral("&Add to menu"), "cmdAdd", this);
    placeTwips(cmdAdd, 7260, 90, 1740, 375);

    grdMenu = grid(menuHeaders, "grdMenu", QStringLiteral("Recipes of the week"), this);
    // These triggers apply to the whole grid, but only the Factor cells carry the editable flag,
    // so typing on a recipe's name or note opens no editor.
    grdMenu->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                             QAbstractItemView::AnyKeyPressed);
    grdMenu->setColumnWidth(0, platform::twipsToPixels(4200));
    grdMenu->setColumnWidth(1, platform::twipsToPixels(900));
    lblMenu = label(QStringLiteral("&Menu:"), "lblMenu", grdMenu, this);
    placeTwips(lblMenu, 120, 570, 2000, 255);
    placeTwips(grdMenu, 120, 840, 8880, 1860);

    cmdRemove = button(QStringLiteral("Ta&ke off"), "cmdRemove", this);
    placeTwips(cmdRemove, 9120, 840, 1560, 375);
    cmdNewWeek = button(QStringLiteral("&New week"), "cmdNewWeek", this);
    placeTwips(cmdNewWeek, 9120, 1320, 1560, 375);

    connect(cmdAdd, &QPushButton::clicked, this, &frmmenu::cmdAdd_Click);
    // Enter on a name chosen in the type-ahead list only takes it; the next one adds the recipe.
    // (The completer hands that Enter on to the box while its list is still shown.)
    connect(txtRecipe, &QLineEdit::returnPressed, this, [this] {
        // When the list is open but no name in it is highlighted, Enter adds what was typed, just
        // as when the list is closed.
        if (!recipeNames->popup()->isVisible() || !recipeNames->popup()->currentIndex().isValid())
            cmdAdd_Click();
    });
    connect(txtFactor, &QLineEdit::returnPressed, this, &frmmenu::cmdAdd_Click);
    connect(cmdRemove, &QPushButton::clicked, this, &frmmenu::cmdRemove_Click);
    connect(cmdNewWeek, &QPushButton::clicked, this, &frmmenu::cmdNewWeek_Click);
    // Also raised by showMenu's own filling of the grid, which the handler recognises by
    // `filling`.
    connect(grdMenu, &QTableWidget::itemChanged, this, &frmmenu::grdMenu_Changed);
    connect(grdMenu, &QTableWidget::itemSelectionChanged, this, &frmmenu::enableButtons);
}

void frmmenu::buildListPart()
{
    grdList = grid(listHeaders, "grdList", QStringLiteral("Shopping list"), this);
    grdList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Seven widths for eight columns: the last one, Recipes, takes whatever room is left because
    // grid() stretches the last section.
    const int widths[] = {700, 2100, 900, 650, 800, 1400, 1500};
    for (int column = 0; column < 7; ++column)
        grdList->setColumnWidth(column, platform::twipsToPixels(widths[column]));
    lblList = label(QStringLiteral("&Shopping list:"), "lblList", grdList, this);
    placeTwips(lblList, 120, 2820, 3000, 255);
    placeTwips(grdList, 120, 3090, 10560, 3660);

    lblTotal = new QLabel(this);
    lblTotal->setObjectName(QStringLiteral("lblTotal"));
    lblTotal->setFont(platform::sansFont(10));
    lblTotal->setTextInteractionFlags(Qt::TextSelectableByMouse);
    placeTwips(lblTotal, 120, 6810, 10560, 300);
    lblNotes = new QLabel(this);
    lblNotes->setObjectName(QStringLiteral("lblNotes"));
    lblNotes->setWordWrap(true);
    lblNotes->setStyleSheet(QStringLiteral("color: #a00000"));
    placeTwips(lblNotes, 120, 7110, 10560, 450);

    cmdPurchase = button(QStringLiteral("&To purchase..."), "cmdPurchase", this);
    placeTwips(cmdPurchase, 120, 7620, 1800, 420);
    cmdPrint = button(QStringLiteral("&Print"), "cmdPrint", this);
    placeTwips(cmdPrint, 2040, 7620, 1300, 420);
    cmdCopy = button(QStringLiteral("Cop&y"), "cmdCopy", this);
    placeTwips(cmdCopy, 3460, 7620, 1300, 420);
    cmdExport = button(QStringLiteral("E&xport as CSV..."), "cmdExport", this);
    placeTwips(cmdExport, 4880, 7620, 1900, 420);
    // Called at this point for two reasons: grdList must already exist to receive the actions, and
    // Qt's default tab order follows creation, which puts this button between Export and Close.
    buildPricedPer();
    cmdClose = button(QStringLiteral("&Close"), "cmdClose", this);
    placeTwips(cmdClose, 9120, 7620, 1560, 420);
    setCancelButton(cmdClose);

    connect(cmdPurchase, &QPushButton::clicked, this, &frmmenu::cmdPurchase_Click);
    connect(cmdPrint, &QPushButton::clicked, this, &frmmenu::cmdPrint_Click);
    connect(cmdCopy, &QPushButton::clicked, this, &frmmenu::cmdCopy_Click);
    connect(cmdExport, &QPushButton::clicked, this, &frmmenu::cmdExport_Click);
    connect(cmdClose, &QPushButton::clicked, this, &frmmenu::unload);
    connect(grdList, &QTableWidget::itemChanged, this, &frmmenu::grdList_Changed);
    connect(grdList, &QTableWidget::currentCellChanged, this, &frmmenu::enableButtons);
}

// How the selected line's product is priced, for every recipe and list: the button's menu, or the
// list's context menu.
void frmmenu::buildPricedPer()
{
    cmdPricedPer = button(QStringLiteral("Priced p&er..."), "cmdPricedPer", this);
    cmdPricedPer->setToolTip(
        QStringLiteral("Say how the product's price is meant: per kilogram, per litre or per piece"));
    placeTwips(cmdPricedPer, 6900, 7620, 2100, 420);
    mnuPricedPer = new QMenu(this);
    mnuPricedPer->setObjectName(QStringLiteral("mnuPricedPer"));
    // An action group is exclusive by default, so checking one kind unchecks the others.
    auto* kinds = new QActionGroup(this);
    // Each action is added to both the button's menu and the grid, so the two menus share one
    // checked and enabled state. A kind of nullopt stands for "not set".
    const auto addKind = [this, kinds](const QString& text, const char* name,
                                       std::optional<costing::PriceKind> kind) {
        auto* action = new QAction(text, kinds);
        action->setObjectName(QString::fromLatin1(name));
        action->setCheckable(true);
        // Connected to triggered, not toggled: enableButtons calls setChecked to show the current
        // kind, and that must not write the kind back to the file.
        connect(action, &QAction::triggered, this, [this, kind] { setPriceKind(kind); });
        mnuPricedPer->addAction(action);
        grdList->addAction(action);
        return action;
    };
    actPerKilogram =
        addKind(QStringLiteral("Priced per &kilogram"), "actPerKilogram", costing::PriceKind::PerKilogram);
    actPerLitre = addKind(QStringLiteral("Priced per &litre"), "actPerLitre", costing::PriceKind::PerLitre);
    actPerPiece = addKind(QStringLiteral("Priced per &piece"), "actPerPiece", costing::PriceKind::PerPiece);
    actKindNotSet = addKind(QStringLiteral("&Not set: from each line's unit"), "actKindNotSet", std::nullopt);
    cmdPricedPer->setMenu(mnuPricedPer);
    // Makes the right-click menu out of the actions added to grdList above.
    grdList->setContextMenuPolicy(Qt::ActionsContextMenu);
}

// Keeps the kind under the line's product, not under the line, so other lines of the same product
// can change as well; hence the full recompute. A nullopt passes "not set" on to the costing
// function.
void frmmenu::setPriceKind(std::optional<costing::PriceKind> kind)
{
    const int row = grdList->currentRow();
    // During the index build the grid shows one placeholder row while shopping.lines is empty, so
    // row 0 can be current without a line behind it.
    if (waitingForIndex() || row < 0 || row >= shopping.lines.size() || shopping.lines[row].product.isEmpty())
        return;
    if (attempt([&] { costing::setPriceKind(*database, shopping.lines[row].product, kind); },
                showNotDone(QStringLiteral("The price kind could not be kept"))))
        attempt([this] { recompute(); }, showNotDone(listNotWorkedOut));
}

// While this is true, recompute keeps the shopping list empty, and enableButtons turns off the
// actions that need it.
bool frmmenu::waitingForIndex() const
{
    return !indexBuild->ready();
}

// A purchase made meanwhile, a recipe changed or a product chosen by hand in another window:
// the list is worked out again each time the window comes back to the front.
void frmmenu::Form_Activate()
{
    attempt(
        [this] {
            readRecipeNames();
            recompute();
        },
        showNotDone(listNotWorkedOut));
}

// Fills two collections with different rules: `recipes` keeps every named row, while the completer
// gets each spelling once, ignoring case. With "Soup" under key 3 and "soup" under key 7, both
// stay in `recipes` but only "Soup" is suggested.
void frmmenu::readRecipeNames()
{
    recipes.clear();
    // Column 0 is the row key and column 1 the name, whatever the order of the arg() calls
    // suggests. Sorting by key makes the first of several recipes with the same name the one with
    // the lowest key, which is the one cmdAdd_Click finds.
    Statement rows(database->handle(),
                   QStringLiteral("SELECT %3, %1 FROM %2 ORDER BY %3")
                       .arg(tables::recipes.quoted(tables::RecipeName), tables::recipes.quoted(),
                            QString::fromLatin1(database->handle().rowKey())));
    QStringList names;
    while (rows.step()) {
        const QString name = rows.text(1).trimmed();
        if (name.isEmpty())
            continue;
        recipes.append({rows.integer(0), name});
        if (!names.contains(name, Qt::CaseInsensitive))
            names << name;
    }
    names.sort(Qt::CaseInsensitive);
    static_cast<QStringListModel*>(recipeNames->model())->setStringList(names);
}

// The common last step of changes to the menu, the price kinds and the purchases. Menu and ticks
// are read before the list is built from them, and enableButtons comes last because it looks at
// both the new data and the grids' current rows.
void frmmenu::recompute()
{
    menu = costing::readMenu(*database);
    bought = costing::boughtLines(*database);
    // Clears the list rather than keeping an earlier one, so that nothing can be purchased,
    // printed or exported from lines the grid does not show.
    if (waitingForIndex()) {
        shopping = costing::ShoppingList();
    } else {
        costing::ProductLookup products(*database);
        shopping = costing::shoppingList(products, menu);
    }
    showMenu();
    showList();
    enableButtons();
}

// Redraws the rows in place from `menu`, so row n of the grid is menu[n]. The click and edit
// handlers rely on that match.
void frmmenu::showMenu()
{
    filling = true;
    const int current = grdMenu->currentRow();
    // Membership is tested by row key, not by name, so a renamed recipe still counts as being in
    // the book.
    QSet<qint64> inBook;
    for (const auto& [key, name] : recipes)
        inBook.insert(key);
    grdMenu->setRowCount(static_cast<int>(menu.size()));
    for (int row = 0; row < menu.size(); ++row) {
        const costing::MenuEntry& entry = menu[row];
        grdMenu->setItem(row, 0, cell(entry.name));
        auto* factor = cell(entry.factor.toRegionalText(), true);
        // Adds back the flag that cell() leaves out, making this the only column that can be typed
        // into.
        factor->setFlags(factor->flags() | Qt::ItemIsEditable);
        factor->setToolTip(QStringLiteral("How many times the recipe is made; type to change it."));
        grdMenu->setItem(row, factorColumn, factor);
        auto* note =
            cell(inBook.contains(entry.recipe) ? QString()
                                               : QStringLiteral("deleted from the book: not on the list"));
        note->setForeground(QColor(160, 0, 0));
        grdMenu->setItem(row, 2, note);
    }
    // Restored by position, not by recipe: if row 1 of three is taken off, the recipe that
    // followed it is now row 1 and becomes selected. That lets several be taken off one after
    // another.
    if (current >= 0 && current < grdMenu->rowCount())
        grdMenu->selectRow(current);
    filling = false;
}

// Keeps row n of the grid equal to shopping.lines[n], except during the index build, when a single
// row with an ellipsis under Product stands for the whole list.
void frmmenu::showList()
{
    filling = true;
    const int current = grdList->currentRow();
    if (waitingForIndex()) {
        grdList->setRowCount(1);
        for (int column = 0; column < listHeaders.size(); ++column)
            grdList->setItem(0, column, cell(column == 1 ? pending : QString()));
    } else {
        grdList->setRowCount(static_cast<int>(shopping.lines.size()));
        for (int row = 0; row < shopping.lines.size(); ++row) {
            const ShoppingLine& line = shopping.lines[row];
            // Ticks are looked up by the line's key, so they stay with their line when a change to
            // the menu moves it to another row.
            const bool ticked = bought.contains(line.key);
            auto* box = cell(QString());
            // The tick box works although the grid has no edit triggers: a click on it needs only
            // the user-checkable flag.
            box->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
            box->setCheckState(ticked ? Qt::Checked : Qt::Unchecked);
            // The cell has no text, so this gives screen readers something to say. grdList_Changed
            // must keep it in step with the check state.
            box->setData(Qt::AccessibleTextRole,
                         ticked ? QStringLiteral("bought") : QStringLiteral("not bought"));
            grdList->setItem(row, boughtColumn, box);
            // Without a product, or for a line that is not summed, the Price cell is left blank
            // rather than showing a missing price.
            const bool hasPrice = line.sort == ShoppingLine::Sort::Summed && !line.product.isEmpty();
            const QStringList cells = {shownName(line),
                                       quantityText(line),
                                       line.unit,
                                       hasPrice ? amounttext::shownPrice(line.price) : QString(),
                                       priceKindShown(line),
                                       costText(line),
                                       line.recipes.join(QStringLiteral("; "))};
            // `cells` leaves out the Bought column, so the index is one less than the column: Cost
            // is column 6 and cells[5].
            for (int column = 1; column <= cells.size(); ++column) {
                // Quantity and Price are aligned as numbers at all times, Cost only when there is
                // an amount; otherwise it holds the reason, which reads better from the left.
                const bool number = column == 2 || column == 4 || (column == costColumn && line.cost);
                auto* item = cell(cells[column - 1], number);
                // The reason can be longer than the column is wide, so the tooltip repeats it in
                // full.
                if (!line.cost && column == costColumn) {
                    item->setForeground(QColor(160, 0, 0));
                    item->setToolTip(line.reason);
                } else if (column == costColumn - 1 && line.priceKindAssumed) {
                    item->setToolTip(
                        QStringLiteral("Taken from the line's unit: \"Priced per...\" says how the "
                                       "product's price is meant."));
                }
                grdList->setItem(row, column, item);
            }
        }
    }
    // Again by position, and only if that row still exists. A column of -1 means that no cell was
    // current, and the first one is used then.
    if (current >= 0 && current < grdList->rowCount())
        grdList->setCurrentCell(current, grdList->currentColumn() < 0 ? 0 : grdList->currentColumn());
    lblTotal->setText(totalText());
    lblNotes->setText(shopping.notes.join(u'\n'));
    filling = false;
}

// Used for the label, the printed footer and the copied text, so the three agree. The count is
// added even when the total is too large: 0 unpriced lines add nothing, 1 adds "(1 line without a
// price)" and 3 add "(3 lines without a price)".
QString frmmenu::totalText() const
{
    if (waitingForIndex())
        return QStringLiteral(
                   "Total: %1 (being worked out: the product names are being indexed, once for this "
                   "file)")
            .arg(pending);
    QString text = shopping.totalTooLarge
                       ? QStringLiteral("Total: too large to be added up exactly")
                       : QStringLiteral("Total: %1").arg(costing::centsText(shopping.total, true));
    if (shopping.unpricedCount == 1)
        text += QStringLiteral(" (1 line without a price)");
    else if (shopping.unpricedCount > 1)
        text += QStringLiteral(" (%1 lines without a price)").arg(shopping.unpricedCount);
    return text;
}

// Runs after each recompute and whenever the selection in either grid moves. It tests the rows
// against `menu` and `shopping.lines`, not only against the grids, because the placeholder row has
// no line behind it.
void frmmenu::enableButtons()
{
    const bool listShown = !waitingForIndex();
    cmdRemove->setEnabled(grdMenu->currentRow() >= 0 && grdMenu->currentRow() < menu.size());
    cmdNewWeek->setEnabled(!menu.isEmpty());
    cmdPurchase->setEnabled(listShown && !shopping.lines.isEmpty());
    cmdPrint->setEnabled(listShown);
    cmdCopy->setEnabled(listShown);
    cmdExport->setEnabled(listShown);
    const int row = grdList->currentRow();
    const bool priced = listShown && row >= 0 && row < shopping.lines.size() &&
                        shopping.lines[row].sort == ShoppingLine::Sort::Summed &&
                        !shopping.lines[row].product.isEmpty();
    cmdPricedPer->setEnabled(priced);
    // Disabling the button is not enough: the same actions are in the grid's context menu, which
    // does not go through the button.
    for (QAction* action : {actPerKilogram, actPerLitre, actPerPiece, actKindNotSet})
        action->setEnabled(priced);
    // An assumed kind checks "Not set" and not the kind itself. A line taken as per kilogram only
    // because of its unit shows "Not set"; once the user chooses per kilogram, that action is
    // checked instead.
    if (priced) {
        const ShoppingLine& line = shopping.lines[row];
        actKindNotSet->setChecked(line.priceKindAssumed);
        actPerKilogram->setChecked(!line.priceKindAssumed &&
                                   line.priceKind == costing::PriceKind::PerKilogram);
        actPerLitre->setChecked(!line.priceKindAssumed && line.priceKind == costing::PriceKind::PerLitre);
        actPerPiece->setChecked(!line.priceKindAssumed && line.priceKind == costing::PriceKind::PerPiece);
    }
}

// Checks the name, then the factor, and returns with the focus on the box at fault before anything
// is written. The whole name must match, ignoring case, and the menu is given the book's spelling:
// "soup" typed for "Soup" adds "Soup".
void frmmenu::cmdAdd_Click()
{
    const QString typed = txtRecipe->text().trimmed();
    qint64 recipeKey = -1;
    QString name;
    for (const auto& [key, recipeName] : recipes) {
        if (recipeName.compare(typed, Qt::CaseInsensitive) == 0) {
            recipeKey = key;
            name = recipeName;
            break;
        }
    }
    if (recipeKey < 0) {
        platform::showMessage(
            typed.isEmpty()
                ? QStringLiteral("Type the beginning of a recipe's name and choose the recipe from the list.")
                : QStringLiteral(
                      "No recipe of the book is named \"%1\". Type the beginning of a recipe's name "
                      "and choose the recipe from the list.")
                      .arg(typed));
        txtRecipe->setFocus();
        return;
    }
    const auto factor = readRegionalAmount(txtFactor->text());
    // readRegionalAmount gives nothing for text it cannot read, so this refuses unreadable text,
    // negative numbers and zero alike; 0.5 passes.
    if (!factor || factor->isNegative() || factor->isZero()) {
        platform::showMessage(
            QStringLiteral("The factor says how many times the recipe is made: a number above 0, "
                           "such as 1, %1 or 2.")
                .arg(Decimal::parseStored("0.5")->toRegionalText()));
        txtFactor->setFocus();
        txtFactor->selectAll();
        return;
    }
    // If the write fails, both boxes keep their text, so the user can try again without retyping.
    if (!attempt([&] { costing::addToMenu(*database, recipeKey, name, *factor); },
                 showNotDone(QStringLiteral("The recipe could not be added to the menu"))))
        return;
    attempt([this] { recompute(); }, showNotDone(listNotWorkedOut));
    // Takes the last row for the entry just added and brings it into view.
    grdMenu->selectRow(grdMenu->rowCount() - 1);
    txtRecipe->clear();
    txtFactor->setText(QStringLiteral("1"));
    txtRecipe->setFocus();
}

// Passes the menu entry's own key, which is distinct from the key of the recipe it refers to. The
// list is worked out again only if the entry was really taken off.
void frmmenu::cmdRemove_Click()
{
    const int row = grdMenu->currentRow();
    if (row < 0 || row >= menu.size())
        return;
    if (attempt([&] { costing::removeFromMenu(*database, menu[row].key); },
                showNotDone(QStringLiteral("The recipe could not be taken off the menu"))))
        attempt([this] { recompute(); }, showNotDone(listNotWorkedOut));
    grdMenu->setFocus();
}

// Asks first, since the menu and the ticks are both given up. The recompute afterwards reads the
// two back from the file, so neither is cleared by hand here.
void frmmenu::cmdNewWeek_Click()
{
    if (platform::showMessage(
            QStringLiteral("Start a new week? Every recipe is taken off the menu and every tick "
                           "of the shopping list is cleared."),
            platform::MessageButtons::YesNo) != platform::MessageAnswer::Yes)
        return;
    if (attempt([this] { costing::clearMenu(*database); },
                showNotDone(QStringLiteral("The menu could not be emptied"))))
        attempt([this] { recompute(); }, showNotDone(listNotWorkedOut));
    txtRecipe->setFocus();
}

// A factor typed into the menu's grid: kept when it is a number above 0, else put back.
void frmmenu::grdMenu_Changed(QTableWidgetItem* item)
{
    // Passes over the grid's own filling, other columns, and rows with no entry behind them.
    if (filling || item->column() != factorColumn || item->row() >= menu.size())
        return;
    const costing::MenuEntry entry = menu[item->row()];
    // Both outcomes end in the queued recompute. After a refused or unsaved factor it redraws the
    // cell from the file, which is how the old value comes back.
    const auto factor = readRegionalAmount(item->text());
    if (!factor || factor->isNegative() || factor->isZero()) {
        platform::showMessage(
            QStringLiteral("The factor says how many times the recipe is made: a number above 0, "
                           "such as 1, %1 or 2.")
                .arg(Decimal::parseStored("0.5")->toRegionalText()));
    } else {
        attempt([&] { costing::setMenuFactor(*database, entry.key, *factor); },
                showNotDone(QStringLiteral("The factor could not be kept")));
    }
    // Queued: the grid is still inside the commit of its editor.
    QMetaObject::invokeMethod(
        this, [this] { attempt([this] { recompute(); }, showNotDone(listNotWorkedOut)); },
        Qt::QueuedConnection);
}

// A tick changes no quantity or cost, so the list is not worked out again; only `bought` is
// updated, and only after the file has taken the change.
void frmmenu::grdList_Changed(QTableWidgetItem* item)
{
    if (filling || item->column() != boughtColumn || item->row() >= shopping.lines.size())
        return;
    const QString key = shopping.lines[item->row()].key;
    const bool ticked = item->checkState() == Qt::Checked;
    if (attempt([&] { costing::setBought(*database, key, ticked); },
                showNotDone(QStringLiteral("The tick could not be kept")))) {
        if (ticked)
            bought.insert(key);
        else
            bought.remove(key);
    }
    // The box is set from `bought`, not from what was clicked: if keeping a new tick failed, the
    // key is missing from the set and the box goes back to empty. The flag is needed because both
    // calls below raise itemChanged and would enter this handler again.
    filling = true;
    item->setCheckState(bought.contains(key) ? Qt::Checked : Qt::Unchecked);
    item->setData(Qt::AccessibleTextRole,
                  bought.contains(key) ? QStringLiteral("bought") : QStringLiteral("not bought"));
    filling = false;
}

// Goes through the lines and not through the set, so the result is in list order and a tick whose
// line is no longer on the list is left out.
QList<ShoppingLine> frmmenu::tickedLines() const
{
    QList<ShoppingLine> ticked;
    for (const ShoppingLine& line : shopping.lines) {
        if (bought.contains(line.key))
            ticked << line;
    }
    return ticked;
}

// Shows exactly what will be added and writes the same `records` once the user agrees, so the
// preview and the purchases cannot differ.
void frmmenu::cmdPurchase_Click()
{
    const QList<ShoppingLine> ticked = tickedLines();
    if (ticked.isEmpty()) {
        platform::showMessage(QStringLiteral("Tick the lines bought first: the box in the Bought column."));
        grdList->setFocus();
        return;
    }
    // records[i] must belong to ticked[i]: the loop below takes the name and price from one and
    // the quantity and unit from the other.
    const QList<costing::PurchaseRecord> records = costing::purchaseRecords(ticked, QDate::currentDate());
    QStringList priced;
    QStringList unpriced;
    for (qsizetype i = 0; i < ticked.size(); ++i) {
        // The leading space belongs to the quantity, so a line without one ends cleanly after its
        // name: "- Flour 2 kg", but "- Salt".
        const QString quantity = ticked[i].quantity
                                     ? QStringLiteral(" %1 %2").arg(quantityText(ticked[i]), ticked[i].unit)
                                     : QString();
        (records[i].price.isEmpty() ? unpriced : priced)
            << QStringLiteral("- %1%2").arg(records[i].name, quantity);
    }
    QString preview = QStringLiteral("These %1 lines go to the purchases, dated today:").arg(ticked.size());
    if (ticked.size() == 1)
        preview = QStringLiteral("This line goes to the purchases, dated today:");
    // Priced lines come first, then the unpriced ones, which are named a second time below under
    // their own heading. With three lines ticked and one unpriced, the first block has three names
    // and the second has one.
    preview += u'\n' + (priced + unpriced).join(u'\n');
    if (!unpriced.isEmpty())
        preview +=
            QStringLiteral("\n\nStill without a price (added with price and total empty, to fill in the "
                           "Purchase window):\n") +
            unpriced.join(u'\n');
    preview += QStringLiteral("\n\nAdd them?");
    if (platform::showMessage(preview, platform::MessageButtons::YesNo) != platform::MessageAnswer::Yes)
        return;
    if (!attempt([&] { costing::addPurchases(*database, records); },
                 showNotDone(QStringLiteral("Nothing was added to the purchases"))))
        return;
    // Their ticks went with them (the same transaction): the list shows what is still to buy.
    recompute();
    // The count comes from the local copy `ticked`, because recompute has just replaced the lines
    // and ticks it was taken from.
    platform::showMessage(
        ticked.size() == 1 ? QStringLiteral("1 line was added to the purchases; its tick was cleared.")
                           : QStringLiteral("%1 lines were added to the purchases; their ticks were cleared.")
                                 .arg(ticked.size()));
}

// Built from `shopping` and `bought` without touching the grid or the printer, so the content can
// be examined without printing.
platform::TableReport frmmenu::printedList() const
{
    platform::TableContent content;
    content.title = QStringLiteral("Shopping list");
    const QDateTime now = QDateTime::currentDateTime();
    content.dateText = platform::shortDateText(now.date()) + u' ' + platform::longTimeText(now.time());
    content.headers = {QString(),
                       QStringLiteral("Product"),
                       QStringLiteral("Quantity"),
                       QStringLiteral("Unit"),
                       QStringLiteral("Cost"),
                       QStringLiteral("Recipes")};
    // One width for each of the six headers. The aligned and wrapped columns below are zero-based
    // positions in the same list: 2 and 4 are Quantity and Cost, 1 and 5 are Product and Recipes.
    content.columnWidths = {0.3, 2.6, 0.9, 0.6, 1.2, 2.4};
    content.rightAlignedColumns = {2, 4};
    // A long product name goes on over further lines of its row rather than being cut.
    content.wrappedColumns = {1, 5};
    // By category in the order of their names, the lines of no category last; a heading row
    // before each group.
    QMap<QString, QList<QStringList>> groups;
    QList<QStringList> uncategorised;
    for (const ShoppingLine& line : shopping.lines) {
        // A ticked or an empty ballot box, so lines already bought still appear on paper.
        const QString box = bought.contains(line.key) ? QStringLiteral("\u2611") : QStringLiteral("\u2610");
        // On paper a line without a price shows no cost; the total below counts such lines.
        const QStringList row = {box,
                                 shownName(line),
                                 quantityText(line),
                                 line.unit,
                                 line.cost ? costText(line) : QString(),
                                 line.recipes.join(QStringLiteral("; "))};
        // Trimmed both here and for the key, so stray spaces neither split a category nor make one
        // out of a blank.
        if (line.category.trimmed().isEmpty())
            uncategorised << row;
        else
            groups[line.category.trimmed()] << row;
    }
    QList<QStringList> rows;
    for (auto group = groups.cbegin(); group != groups.cend(); ++group) {
        // A heading is an ordinary row with its text under Product; it needs all six cells like
        // the others.
        rows << QStringList{QString(), group.key().toUpper(), QString(), QString(), QString(), QString()};
        rows << group.value();
    }
    // The "OTHER" heading is there only to set these lines apart from the categories. If no line
    // has a category, the list is printed without headings.
    if (!uncategorised.isEmpty()) {
        if (!groups.isEmpty())
            rows << QStringList{QString(), QStringLiteral("OTHER"), QString(), QString(), QString(),
                                QString()};
        rows << uncategorised;
    }
    content.rowCount = rows.size();
    // The rows are captured by value because the report asks for them after this function's local
    // variables are gone.
    content.row = [rows](qint64 row) { return rows[row]; };
    content.footerLines << totalText();
    content.footerLines << shopping.notes;
    return platform::TableReport(content);
}

void frmmenu::cmdPrint_Click()
{
    platform::printReport(printedList(), QStringLiteral("Shopping list"), this);
}

// Tabs between the cells let the text be pasted into a spreadsheet as columns. The total follows
// as a last line of its own, and the text ends with a newline.
QString frmmenu::copiedText() const
{
    QStringList lines;
    for (const QStringList& row : costing::shoppingListRows(shopping, true))
        lines << row.join(u'\t');
    lines << totalText();
    return lines.join(u'\n') + u'\n';
}

void frmmenu::cmdCopy_Click()
{
    QGuiApplication::clipboard()->setText(copiedText());
}

void frmmenu::cmdExport_Click()
{
    const QString path = fileChooser()(this, QStringLiteral("shopping-list.csv"));
    // The file dialog returns an empty path when it is cancelled, and nothing is written then.
    if (path.isEmpty())
        return;
    // Written as `vorn --export shopping-list` writes it: the same rows, the same bytes.
    const CsvRowsWritten written = writeCsvRows(
        database->filePath(), path, costing::shoppingListRows(shopping, false), proposedDelimiter());
    // An empty failure text means the file was written, and the window says nothing in that case.
    if (!written.failure.isEmpty())
        platform::showMessage(written.failure);
}
