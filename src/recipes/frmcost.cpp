/*
 * Shows what a recipe costs, ingredient by ingredient, and lets the user change a line's product
 * and how that product is priced. recompute is the centre: it fills costed from the recipe's text,
 * and showLines and enableButtons then work from it, grid row n being costed.lines[n]. A change is
 * stored through the costing functions first and the whole recipe is costed again, rather than one
 * line patched. Until the index of product names is ready, the lines are read but not costed; its
 * finished signal brings the recompute that fills them in.
 */
#include "recipes/frmcost.h"

#include "binding/amounttext.h"
#include "binding/handlerscope.h"
#include "costing/nameindexbuild.h"
#include "data/dataerror.h"
#include "platform/clocktext.h"
#include "platform/fonts.h"
#include "platform/messagebox.h"
#include "platform/tablereport.h"
#include "platform/twips.h"
#include "recipes/productchooser.h"
#include "recipes/recipecostcolumn.h"

#include <QAction>
#include <QActionGroup>
#include <QClipboard>
#include <QDateTime>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTableWidget>

using platform::placeTwips;

namespace {

// This order is shared by cellsOf, the grid's widths and the widths and alignments of the printed
// report. Moving or adding a column means changing all of them, together with priceColumn and
// costColumn.
const QStringList columnHeaders = {QStringLiteral("Ingredient"), QStringLiteral("Quantity"),
                                   QStringLiteral("Unit"),       QStringLiteral("Product"),
                                   QStringLiteral("Price"),      QStringLiteral("Priced per"),
                                   QStringLiteral("Cost")};
constexpr int priceColumn = 4;
constexpr int costColumn = 6;

// A range shows both its figures ("2-3"); its cost says which one counted.
QString quantityText(const IngredientLine& line)
{
    if (!line.quantity)
        return QString();
    if (line.rangeFrom)
        return line.rangeFrom->toRegionalText() + u'-' + line.quantity->toRegionalText();
    return line.quantity->toRegionalText();
}

// The unit as read, or the measure as written where it is one the reading does not cost.
QString unitShown(const IngredientLine& line)
{
    // An unknown unit comes first, then a measure too small to cost; the unit as read is shown
    // only when both texts are empty.
    if (!line.unknownUnit.isEmpty())
        return line.unknownUnit;
    if (!line.tooLittle.isEmpty())
        return line.tooLittle;
    return unitText(line.unit);
}

// How the price is taken: "kg" as the user set it, "kg (assumed)" from the line's unit.
QString priceKindShown(const costing::CostedLine& line)
{
    if (!line.priceKind)
        return QString();
    const QString kind = costing::priceKindText(*line.priceKind);
    return line.priceKindAssumed ? QStringLiteral("%1 (assumed)").arg(kind) : kind;
}

// One row of cells in the order of columnHeaders, for the grid, the printed page and the copied
// text alike. A pending line was read but not matched yet: product and cost show the pending text,
// price and price kind stay empty.
QStringList cellsOf(const costing::CostedLine& line, bool pending = false)
{
    if (pending)
        return {line.ingredient.text.trimmed(),
                quantityText(line.ingredient),
                unitShown(line.ingredient),
                RecipeCostColumn::pendingText,
                QString(),
                QString(),
                RecipeCostColumn::pendingText};
    // Without a cost, the reason for leaving the line out stands in the cost column, and the note
    // on the larger figure is not added to it.
    QString cost = line.cost ? line.cost->toRegionalText() : line.leftOut;
    if (line.cost && line.ingredient.rangeFrom)
        cost += QStringLiteral(" (at the larger figure)");
    const QString product = line.chosenByHand ? line.product + QStringLiteral(" (chosen)") : line.product;
    return {line.ingredient.text.trimmed(),
            quantityText(line.ingredient),
            unitShown(line.ingredient),
            product,
            amounttext::shownPrice(line.price),
            priceKindShown(line),
            cost};
}

} // namespace

// A recipeKey below 0 stands for a recipe that is not stored yet. It is costed from the text
// passed in like any other, but no product can be chosen for it, because a choice is kept under
// the recipe's key.
frmcost::frmcost(const Database& database, qint64 recipeKey, QString recipeName, QString ingredients,
                 QWidget* parent)
    : platform::Form(parent), database(database), recipeKey(recipeKey), recipeName(std::move(recipeName)),
      ingredients(std::move(ingredients))
{
    setObjectName(QStringLiteral("frmcost"));
    setWindowTitle(QStringLiteral("Cost of the recipe"));
    setFont(platform::sansFont(8));
    setInnerSizeTwips(9600, 5400);

    lblTitle = new QLabel(this);
    lblTitle->setObjectName(QStringLiteral("lblTitle"));
    lblTitle->setFont(platform::serifFont(12));
    placeTwips(lblTitle, 120, 120, 9360, 360);

    grdCost = new QTableWidget(0, static_cast<int>(columnHeaders.size()), this);
    grdCost->setObjectName(QStringLiteral("grdCost"));
    grdCost->setAccessibleName(QStringLiteral("Ingredients and their cost"));
    grdCost->setHorizontalHeaderLabels(columnHeaders);
    grdCost->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grdCost->setSelectionBehavior(QAbstractItemView::SelectRows);
    grdCost->setSelectionMode(QAbstractItemView::SingleSelection);
    grdCost->setTabKeyNavigation(false);
    grdCost->verticalHeader()->hide();
    grdCost->horizontalHeader()->setStretchLastSection(true);
    // Six widths for seven columns: the last one, the cost, stretches over what is left, so the
    // loop stops before it.
    const int widths[] = {2200, 800, 600, 1800, 800, 1300};
    for (int column = 0; column < costColumn; ++column)
        grdCost->setColumnWidth(column, platform::twipsToPixels(widths[column]));
    placeTwips(grdCost, 120, 540, 9360, 3780);

    lblTotal = new QLabel(this);
    lblTotal->setObjectName(QStringLiteral("lblTotal"));
    lblTotal->setFont(platform::sansFont(10));
    lblTotal->setTextInteractionFlags(Qt::TextSelectableByMouse);
    placeTwips(lblTotal, 120, 4380, 9360, 300);

    cmdChoose = new QPushButton(QStringLiteral("C&hoose product..."), this);
    cmdChoose->setObjectName(QStringLiteral("cmdChoose"));
    // In a Qt dialog an auto-default button becomes the default while it has the focus. Turned off
    // here and on the other action buttons, so that Enter stays with cmdClose.
    cmdChoose->setAutoDefault(false);
    placeTwips(cmdChoose, 120, 4860, 2000, 420);
    // How the selected line's product is priced, for every recipe: also the grid's context menu.
    cmdPricedPer = new QPushButton(QStringLiteral("Price&d per..."), this);
    cmdPricedPer->setObjectName(QStringLiteral("cmdPricedPer"));
    cmdPricedPer->setAutoDefault(false);
    cmdPricedPer->setToolTip(
        QStringLiteral("Say how the product's price is meant: per kilogram, per litre or per piece"));
    placeTwips(cmdPricedPer, 2240, 4860, 2200, 420);
    mnuPricedPer = new QMenu(this);
    mnuPricedPer->setObjectName(QStringLiteral("mnuPricedPer"));
    // An action group is exclusive unless told otherwise, so checking one of the four kinds
    // unchecks the one checked before.
    auto* kinds = new QActionGroup(this);
    const auto addKind = [this, kinds](const QString& text, const QString& name,
                                       std::optional<costing::PriceKind> kind) {
        auto* action = new QAction(text, kinds);
        action->setObjectName(name);
        action->setCheckable(true);
        // triggered is sent when the user picks the action, not by setChecked. enableButtons can
        // therefore move the check mark without storing a price kind.
        connect(action, &QAction::triggered, this, [this, kind] { setPriceKind(kind); });
        mnuPricedPer->addAction(action);
        grdCost->addAction(action);
        return action;
    };
    actPerKilogram = addKind(QStringLiteral("Priced per &kilogram"), QStringLiteral("actPerKilogram"),
                             costing::PriceKind::PerKilogram);
    actPerLitre = addKind(QStringLiteral("Priced per &litre"), QStringLiteral("actPerLitre"),
                          costing::PriceKind::PerLitre);
    actPerPiece = addKind(QStringLiteral("Priced per &piece"), QStringLiteral("actPerPiece"),
                          costing::PriceKind::PerPiece);
    actKindNotSet = addKind(QStringLiteral("&Not set: from each line's unit"),
                            QStringLiteral("actKindNotSet"), std::nullopt);
    cmdPricedPer->setMenu(mnuPricedPer);
    // With this policy the grid offers its own actions as its context menu, which is why addKind
    // adds each action to the grid as well as to the button's menu.
    grdCost->setContextMenuPolicy(Qt::ActionsContextMenu);
    cmdCopy = new QPushButton(QStringLiteral("Cop&y"), this);
    cmdCopy->setObjectName(QStringLiteral("cmdCopy"));
    cmdCopy->setAutoDefault(false);
    placeTwips(cmdCopy, 4560, 4860, 1500, 420);
    cmdPrint = new QPushButton(QStringLiteral("&Print"), this);
    cmdPrint->setObjectName(QStringLiteral("cmdPrint"));
    cmdPrint->setAutoDefault(false);
    placeTwips(cmdPrint, 6240, 4860, 1500, 420);
    cmdClose = new QPushButton(QStringLiteral("&Close"), this);
    cmdClose->setObjectName(QStringLiteral("cmdClose"));
    placeTwips(cmdClose, 7920, 4860, 1560, 420);
    setDefaultButton(cmdClose);
    setCancelButton(cmdClose);

    connect(cmdChoose, &QPushButton::clicked, this, &frmcost::cmdChoose_Click);
    connect(cmdPrint, &QPushButton::clicked, this, &frmcost::cmdPrint_Click);
    connect(cmdCopy, &QPushButton::clicked, this, &frmcost::cmdCopy_Click);
    connect(cmdClose, &QPushButton::clicked, this, &frmcost::unload);
    connect(grdCost, &QTableWidget::itemSelectionChanged, this, &frmcost::enableButtons);
    if (this->recipeKey < 0)
        cmdChoose->setToolTip(QStringLiteral("Store the recipe first: a chosen product is kept with it."));

    // The parameter recipeName hides the member and was moved from in the initialiser list, so the
    // text has to be read through this->.
    lblTitle->setText(this->recipeName.trimmed().isEmpty()
                          ? QStringLiteral("Cost of the recipe")
                          : QStringLiteral("Cost of %1").arg(this->recipeName));
    indexBuild = NameIndexBuild::forFile(database);
    // Connected before the first recompute, so that a build still running at that point is heard
    // when it finishes. With this window as the context object, the connection ends when the
    // window is destroyed.
    connect(indexBuild.get(), &NameIndexBuild::finished, this, [this] {
        // No button handler stands behind this call, so a DataError is caught here and its text
        // takes the place of the total.
        attempt([&] { recompute(); },
                [&](const DataError& error) { lblTotal->setText(costFailureText(error)); });
    });
    // Unlike the later calls, this one has no attempt around it: an error thrown while costing
    // leaves the constructor and reaches whoever opens the window.
    recompute();
    grdCost->setFocus();
    if (grdCost->rowCount() > 0)
        grdCost->selectRow(0);
    enableButtons();
    centerOnScreen();
}

frmcost::~frmcost() = default;

QString frmcost::costFailureText(const DataError& error)
{
    return QStringLiteral("The cost could not be worked out: %1").arg(error.text);
}

bool frmcost::waitingForIndex() const
{
    return !indexBuild->ready();
}

// Meanwhile the lines are read but not matched: nothing to choose, print or copy yet.
void frmcost::recompute()
{
    if (waitingForIndex()) {
        // Starts from an empty result, because the loop below appends and would otherwise add to
        // the lines of an earlier run.
        costed = costing::RecipeCost();
        for (const IngredientLine& ingredient : readIngredients(ingredients)) {
            costing::CostedLine line;
            // Only the ingredient is filled in. Product, price and cost keep their defaults, and
            // cellsOf shows the line as pending.
            line.ingredient = ingredient;
            costed.lines << line;
        }
    } else {
        costed = costing::costRecipe(database, recipeKey, ingredients);
    }
    // The lines go first: filling the grid can change the current row, and enableButtons decides
    // by that row.
    showLines();
    enableButtons();
}

void frmcost::enableButtons()
{
    // currentRow is -1 when there is no current cell. The row is also checked against costed.lines
    // below, because costed is replaced before the grid is resized and a selection signal may
    // arrive in between.
    const int row = grdCost->currentRow();
    const bool costsShown = !waitingForIndex();
    cmdChoose->setEnabled(costsShown && recipeKey >= 0 && row >= 0 && row < costed.lines.size() &&
                          costed.lines[row].ingredient.reading != IngredientLine::Reading::Unreadable);
    cmdCopy->setEnabled(costsShown);
    cmdPrint->setEnabled(costsShown);
    // A price kind belongs to a product, so a line without a matched product cannot be given one.
    const bool priced =
        costsShown && row >= 0 && row < costed.lines.size() && !costed.lines[row].product.isEmpty();
    cmdPricedPer->setEnabled(priced);
    for (QAction* action : {actPerKilogram, actPerLitre, actPerPiece, actKindNotSet})
        action->setEnabled(priced);
    if (priced) {
        const costing::CostedLine& line = costed.lines[row];
        // An assumed kind counts as not set, although priceKind holds a value. A line priced per
        // kilogram only because of its own unit has PerKilogram with priceKindAssumed true, and
        // checks "Not set" instead of "Priced per kilogram".
        actKindNotSet->setChecked(line.priceKindAssumed);
        actPerKilogram->setChecked(!line.priceKindAssumed &&
                                   line.priceKind == costing::PriceKind::PerKilogram);
        actPerLitre->setChecked(!line.priceKindAssumed && line.priceKind == costing::PriceKind::PerLitre);
        actPerPiece->setChecked(!line.priceKindAssumed && line.priceKind == costing::PriceKind::PerPiece);
    }
}

// The selected line's product is priced this way in every recipe; nullopt takes it from each
// line's unit again.
void frmcost::setPriceKind(std::optional<costing::PriceKind> kind)
{
    const int row = grdCost->currentRow();
    // Repeats the conditions under which enableButtons enables the actions, since the row is about
    // to index costed.lines.
    if (waitingForIndex() || row < 0 || row >= costed.lines.size() || costed.lines[row].product.isEmpty())
        return;
    attempt(
        [&] {
            // Stored before the recompute, which reads the kinds again; other lines of this recipe
            // with the same product change along with the selected one. If storing throws, the
            // recompute is skipped and the lines stay as they were.
            costing::setPriceKind(database, costed.lines[row].product, kind);
            recompute();
        },
        showNotDone(QStringLiteral("The price kind could not be kept")));
}

// The line under the grid, which the printed page and the copied text repeat. The count of lines
// left out follows a total that is too large as well as a computed one: 12.5 with two lines left
// out gives "Total: 12.5 (2 lines left out)" where the decimal sign is a period.
QString frmcost::totalText() const
{
    if (waitingForIndex())
        return QStringLiteral("Total: %1 (being worked out: the product names are being indexed, once for "
                              "this file)")
            .arg(RecipeCostColumn::pendingText);
    QString text = costed.totalTooLarge ? QStringLiteral("Total: too large to be added up exactly")
                                        : QStringLiteral("Total: %1").arg(costed.total.toRegionalText());
    if (costed.leftOutCount == 1)
        text += QStringLiteral(" (1 line left out)");
    else if (costed.leftOutCount > 1)
        text += QStringLiteral(" (%1 lines left out)").arg(costed.leftOutCount);
    return text;
}

void frmcost::showLines()
{
    // Taken before the grid is resized, as removing rows can move the current one; the same row is
    // selected again at the end if it still exists.
    const int current = grdCost->currentRow();
    grdCost->setRowCount(static_cast<int>(costed.lines.size()));
    for (int row = 0; row < costed.lines.size(); ++row) {
        const costing::CostedLine& line = costed.lines[row];
        const bool pending = waitingForIndex();
        const QStringList cells = cellsOf(line, pending);
        for (int column = 0; column < cells.size(); ++column) {
            auto* item = new QTableWidgetItem(cells[column]);
            // Quantity (column 1) and price are always set to the right. The cost column is so
            // only for a figure or the pending text; a reason for leaving the line out reads as
            // text from the left.
            if (column == 1 || column == priceColumn || (column == costColumn && (line.cost || pending)))
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            // A line without a cost is red in all its cells, each with the reason as its tool tip.
            // While the index is being built no line has a cost yet, so none is marked.
            if (!line.cost && !pending) {
                item->setForeground(QColor(160, 0, 0));
                item->setToolTip(line.leftOut);
            } else if (column == costColumn - 1 && line.priceKindAssumed) {
                item->setToolTip(QStringLiteral("Taken from the line's unit: \"Priced per...\" says how the "
                                                "product's price is meant, for every recipe."));
            }
            // The table takes ownership of the item and deletes the one it replaces, so refilling
            // the grid needs no clearing first.
            grdCost->setItem(row, column, item);
        }
    }
    if (current >= 0 && current < grdCost->rowCount())
        grdCost->selectRow(current);
    lblTotal->setText(totalText());
}

// Chooses the product bought for the selected ingredient, for this recipe; an empty name goes
// back to matching by name.
void frmcost::cmdChoose_Click()
{
    const int row = grdCost->currentRow();
    if (recipeKey < 0 || row < 0 || row >= costed.lines.size())
        return;
    // Refers into costed.lines, which recompute replaces: the line may be used for storing the
    // choice, but not after the recompute that follows.
    const costing::CostedLine& line = costed.lines[row];
    ProductChooser chooser(database, line.ingredient.name, line.product, this);
    if (chooser.exec() != QDialog::Accepted)
        return;
    attempt(
        [&] {
            costing::rememberChoice(database, recipeKey, line.ingredient.name, chooser.chosenProduct());
            recompute();
        },
        showNotDone(QStringLiteral("The choice could not be kept")));
}

platform::TableReport frmcost::printedCost() const
{
    platform::TableContent content;
    content.title = lblTitle->text();
    const QDateTime now = QDateTime::currentDateTime();
    content.dateText = platform::shortDateText(now.date()) + u' ' + platform::longTimeText(now.time());
    content.headers = columnHeaders;
    content.columnWidths = {2.2, 0.8, 0.6, 1.8, 0.8, 1.1, 1.6};
    // Alignment on paper is set for a whole column, so a reason in the cost column stands on the
    // right here, unlike in the grid.
    content.rightAlignedColumns = {1, priceColumn, costColumn};
    content.rowCount = costed.lines.size();
    // The row function keeps its own copy of the lines, so the report does not depend on costed,
    // which a later recompute replaces, or on this window.
    const QList<costing::CostedLine> lines = costed.lines;
    // The pending form is not asked for, here or in copiedText: Print and Copy are disabled until
    // the index is ready.
    content.row = [lines](qint64 row) { return cellsOf(lines[row]); };
    content.footerLines << totalText();
    // Under the total, each line without a cost is named once more with its reason: two such lines
    // make three footer lines.
    for (const costing::CostedLine& line : costed.lines) {
        if (!line.cost)
            content.footerLines
                << QStringLiteral("Left out: %1 - %2").arg(line.ingredient.text.trimmed(), line.leftOut);
    }
    return platform::TableReport(content);
}

void frmcost::cmdPrint_Click()
{
    platform::printReport(printedCost(), QStringLiteral("Recipe cost"), this);
}

// The table as tab-separated text, which spreadsheets paste into cells: title, headers, one line
// per ingredient, total. Three ingredients give six lines, the last one ended by a line break too.
QString frmcost::copiedText() const
{
    QStringList lines = {lblTitle->text(), columnHeaders.join(u'\t')};
    for (const costing::CostedLine& line : costed.lines)
        lines << cellsOf(line).join(u'\t');
    lines << totalText();
    return lines.join(u'\n') + u'\n';
}

void frmcost::cmdCopy_Click()
{
    QGuiApplication::clipboard()->setText(copiedText());
}
