#include "recipes/frmlist2.h"

#include "binding/datacontrol.h"
#include "binding/datagrid.h"
#include "binding/filterline.h"
#include "binding/handlerscope.h"
#include "binding/recordsetmodel.h"
#include "binding/textbinding.h"
#include "data/querydescription.h"
#include "data/tabledescription.h"
#include "platform/fonts.h"
#include "platform/printservice.h"
#include "platform/twips.h"
#include "recipes/frmwholetext.h"
#include "recipes/menunote.h"
#include "recipes/recipereports.h"

#include <QAction>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>

using platform::placeTwips;

namespace {

const QString listQuery =
    QStringLiteral("SELECT %1 FROM %2").arg(tables::recipes.quotedFieldList(), tables::recipes.quoted());

// The cost's column after the fields' (their widths are the description's). Together they fill the
// grid as the five fields alone did; the long texts give way to the cost.
constexpr int costColumnWidthTwips = 1650;
// The filter line above the tab strip; below it the window is laid out as it always was.
constexpr int filterLineHeightTwips = 420;
constexpr int dateColumn = tables::RecipeDate;

} // namespace

frmlist2::frmlist2(QWidget* parent)
    : BoundWindow(QStringLiteral("Record: "), PositionCaption::Unchanged, parent)
{
    setObjectName(QStringLiteral("frmlist2"));
    setWindowTitle(QStringLiteral("List of all recipes"));
    setFont(platform::sansFont(8)); // the ordinary dialog font, "MS Sans Serif" 8 pt
    setInnerSizeTwips(7560, filterLineHeightTwips + 5430);
    filterLine = new FilterLine(this);
    placeTwips(filterLine, 0, 0, 7560, filterLineHeightTwips);
    filterLine->onChanged = [this] { applyFilter(); };

    // The data control is never seen: hidden, and behind the tab strip.
    placeTwips(datPrimaryRS, 120, filterLineHeightTwips + 2520, 6000, 300);
    datPrimaryRS->setCaption(QStringLiteral(" "));
    datPrimaryRS->setRecordSource(listQuery);
    // The costs come of the products' prices: another computer's change of them is shown too,
    // the costs worked out again.
    datPrimaryRS->showChangesOf({tables::product.tableName()});
    connect(datPrimaryRS, &DataControl::aboutToShowChanges, this,
            [this] { attempt([&] { costColumn.readAgain(datPrimaryRS->connection()); }); });
    datPrimaryRS->hide();

    buildGrid();
    buildButtonBar();
    buildFinding();
    addShownRowsExport(tables::recipes.tableName());
    setTabOrder(filterLine->showAll, grdDataGrid->tableView());
    grdDataGrid->tableView()->setFocus(); // the list opens with its grid to read, not its filter
    centerOnScreen();
    datPrimaryRS->open();
}

// The tab strip and the read-only grid on it, one column per field.
void frmlist2::buildGrid()
{
    constexpr int top = filterLineHeightTwips;
    SSTab1 = new QTabWidget(this);
    SSTab1->setObjectName(QStringLiteral("SSTab1"));
    SSTab1->addTab(new QWidget, QStringLiteral("List of all recipes"));
    placeTwips(SSTab1, 120, top + 120, 7335, 4695);

    // On the tab; its position is relative to the strip itself.
    grdDataGrid = new DataGrid(SSTab1);
    grdDataGrid->setObjectName(QStringLiteral("grdDataGrid"));
    placeTwips(grdDataGrid, 120, 480, 7065, 4095);
    grdDataGrid->setDataControl(datPrimaryRS);
    QList<RecordSetModel::Column> columns;
    for (const QString& field : recipeFields)
        columns << RecordSetModel::Column{field, field};
    grdDataGrid->model()->setColumns(columns);
    grdDataGrid->model()->setComputedColumns({costColumn.column()});
    // The costs wait for the products' name index the first time on a large file: the column is
    // read again once it is there.
    costColumn.setCostsShown([this] {
        RecordSetModel* rows = grdDataGrid->model();
        const int cost = rows->columnCount() - 1;
        if (rows->rowCount() > 0)
            emit rows->dataChanged(rows->index(0, cost), rows->index(rows->rowCount() - 1, cost));
    });
    grdDataGrid->setCaption(QStringLiteral("Recipes"));
    grdDataGrid->setAllowAddNew(false);
    grdDataGrid->setReadOnly(true);

    QTableView* table = grdDataGrid->tableView();
    table->setTabKeyNavigation(false); // Tab goes on to the next control
    table->setStyleSheet(QStringLiteral("QTableView { gridline-color: rgb(128, 128, 128); }"));
    table->horizontalHeader()->setFixedHeight(2 * table->fontMetrics().lineSpacing() + 8);
    table->horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    table->verticalHeader()->setFixedWidth(platform::twipsToPixels(270)); // the record selectors
    // The user may change the row height; like the grid it is one height for all rows.
    QHeaderView* rowHeader = table->verticalHeader();
    rowHeader->setSectionResizeMode(QHeaderView::Interactive);
    connect(rowHeader, &QHeaderView::sectionResized, this, [rowHeader](int, int, int newSize) {
        static bool resizingAll = false;
        if (resizingAll)
            return;
        resizingAll = true;
        rowHeader->setDefaultSectionSize(newSize);
        resizingAll = false;
    });

    const int fields = int(tables::recipes.columns.size());
    for (int column = 0; column < fields; ++column)
        grdDataGrid->setColumnWidthTwips(column, tables::recipes.columns[column].widthTwips);
    grdDataGrid->setColumnWidthTwips(fields, costColumnWidthTwips);

    // A cell shows the beginning of a very long text: Enter or a double click on it, or the grid's
    // menu for any cell, reads it whole.
    auto* whole = new QAction(QStringLiteral("Open &whole text..."), table);
    whole->setObjectName(QStringLiteral("mnuOpenWhole"));
    connect(whole, &QAction::triggered, this, [this] { grdDataGrid_OpenWhole(false); });
    table->addAction(whole);
    // Ctrl+M, or the grid's menu: the recipe of the current row goes on the week's menu.
    auto* toMenu = new QAction(QStringLiteral("Add to the week's &menu"), table);
    toMenu->setObjectName(QStringLiteral("mnuAddToMenu"));
    toMenu->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_M));
    toMenu->setShortcutContext(Qt::WindowShortcut);
    connect(toMenu, &QAction::triggered, this, &frmlist2::mnuAddToMenu_Click);
    table->addAction(toMenu);
    table->setContextMenuPolicy(Qt::ActionsContextMenu);
    connect(table, &QAbstractItemView::activated, this, [this] { grdDataGrid_OpenWhole(true); });
}

void frmlist2::mnuAddToMenu_Click()
{
    if (!datPrimaryRS->isOpen())
        return;
    const RecordSet& records = datPrimaryRS->recordset();
    if (!records.hasCurrent()) {
        lblMenuNote->say(addToWeeksMenu(datPrimaryRS->connection(), -1, QString()));
        return;
    }
    QString name;
    attempt([&] { name = records.value(records.absolutePosition(), tables::RecipeName); });
    lblMenuNote->say(addToWeeksMenu(datPrimaryRS->connection(), records.bookmark(), name));
}

void frmlist2::grdDataGrid_OpenWhole(bool onlyShownInPart)
{
    const QModelIndex cell = grdDataGrid->tableView()->currentIndex();
    if (!cell.isValid())
        return;
    const QString text = cell.data(Qt::EditRole).toString();
    if (onlyShownInPart && text.size() <= longtext::cellLength)
        return;
    frmwholetext window(grdDataGrid->model()->headerData(cell.column(), Qt::Horizontal).toString(), text,
                        this);
    window.showModal();
}

// Under the tab strip: the number of recipes, Print and Close.
void frmlist2::buildButtonBar()
{
    constexpr int top = filterLineHeightTwips;
    picButtons = new QWidget(this);
    picButtons->setObjectName(QStringLiteral("picButtons"));
    placeTwips(picButtons, 0, top + 4920, 7560, 540);
    Label1 = new QLabel(QStringLiteral("Number of recipes :"), picButtons);
    Label1->setObjectName(QStringLiteral("Label1"));
    placeTwips(Label1, 240, 120, 1455, 255);
    Label2 = new QLabel(QStringLiteral("0"), picButtons);
    Label2->setObjectName(QStringLiteral("Label2"));
    placeTwips(Label2, 1800, 120, 495, 255);
    for (QLabel* label : {Label1, Label2})
        label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // The system's sans font runs wider than the one the window was drawn for: the label keeps its
    // whole text, and the count moves right as far as it has to.
    Label1->resize(std::max(Label1->width(), Label1->sizeHint().width()), Label1->height());
    Label2->move(std::max(Label2->x(), Label1->geometry().right() + 4), Label2->y());
    Label2->setAccessibleDescription(QStringLiteral("Number of recipes")); // the count stays its name
    // The note takes the bar's height in two lines, so that "Added to the week's menu:" and the
    // recipe's name both show beside the count.
    lblMenuNote = new MenuNote(picButtons);
    placeTwips(lblMenuNote, 2400, 0, 2300, 540);
    lblMenuNote->setWordWrap(true);
    lblMenuNote->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    const int noteLeft = std::max(lblMenuNote->x(), Label2->geometry().right() + 8);
    lblMenuNote->setGeometry(noteLeft, 0, lblMenuNote->geometry().right() + 1 - noteLeft,
                             lblMenuNote->height());
    Command1 = new QPushButton(QStringLiteral("&Print"), picButtons);
    Command1->setObjectName(QStringLiteral("Command1"));
    placeTwips(Command1, 4800, 0, 1215, 420);
    cmdClose = new QPushButton(QStringLiteral("&Close"), picButtons);
    cmdClose->setObjectName(QStringLiteral("cmdClose"));
    placeTwips(cmdClose, 6240, 0, 1215, 420);
    for (QPushButton* button : {Command1, cmdClose})
        button->setAutoDefault(false);
    connect(Command1, &QPushButton::clicked, this, &frmlist2::Command1_Click);
    connect(cmdClose, &QPushButton::clicked, this, &frmlist2::cmdClose_Click);
}

// Sorting by the column headers, and the find bar over the grid's caption.
void frmlist2::buildFinding()
{
    constexpr int top = filterLineHeightTwips;
    grdDataGrid->enableSorting(
        [](int column) { return column == dateColumn ? SortKind::Date : SortKind::Text; });
    // Ctrl+F, F3, Shift+F3, over the grid's caption bar while the bar is open.
    QList<FindField> findable;
    for (const QString& field : recipeFields)
        findable << FindField{field, field};
    addFindBar(findable, 120 + 120, top + 120 + 480, 7065);
}

// The grid's rows come from the record set: fetching them again reads the table again, and the
// costs are worked out again when the file changed meanwhile.
void frmlist2::refreshGrid()
{
    costColumn.readAgain(datPrimaryRS->connection());
    datPrimaryRS->refresh();
}

// The list changes nothing: its record set comes from a query and can only be read, and the grid
// is read-only. Saving its current record therefore stores nothing; it only needs a current
// record, which then counts as the record saved last (as an unchanged record saved does).
void frmlist2::updateRecord()
{
    savedRecord = datPrimaryRS->recordset().bookmark();
}

void frmlist2::moveToLastModified()
{
    if (!savedRecord)
        throw dataError(ErrNoLastModified);
    datPrimaryRS->setBookmark(*savedRecord);
}

// Counts the recipes. On an empty list the save and the move to the record saved fail, and the
// count keeps its text.
void frmlist2::Form_Activate()
{
    HandlerScope running;
    attempt([&] { refreshGrid(); });
    attempt([&] { updateRecord(); });
    if (!attempt([&] { moveToLastModified(); }))
        return;
    if (!attempt([&] { datPrimaryRS->moveLast(); }))
        return;
    qint64 count = 0;
    if (!attempt([&] { count = datPrimaryRS->recordset().recordCount(); }))
        return;
    if (!attempt([&] { datPrimaryRS->moveFirst(); }))
        return;
    Label2->setText(QString::number(count));
    nameCount();
    // Its design width holds five digits: a larger count widens it.
    Label2->resize(std::max(platform::twipsToPixels(495), Label2->sizeHint().width()), Label2->height());
}

// A filtered list says so in the count's caption; the count moves right as far as it has to.
void frmlist2::nameCount()
{
    Label1->setText(filtered() ? QStringLiteral("Number of recipes (shown) :")
                               : QStringLiteral("Number of recipes :"));
    Label1->resize(std::max(platform::twipsToPixels(1455), Label1->sizeHint().width()), Label1->height());
    Label2->move(std::max(platform::twipsToPixels(1800), Label1->geometry().right() + 4), Label2->y());
}

bool frmlist2::filtered() const
{
    return !datPrimaryRS->view().filter.isEmpty();
}

// Any field may hold the filter's text; the count follows.
void frmlist2::applyFilter()
{
    QueryDescription view = datPrimaryRS->view();
    view.filter = filterLine->text().isEmpty() ? SqlCondition{}
                                               : matchCondition(recipeFields, TextMatch{filterLine->text()});
    datPrimaryRS->setView(view);
    Form_Activate();
    // Nothing shown: the count's walk fails, and 0 is what is shown.
    if (datPrimaryRS->isOpen() && datPrimaryRS->recordset().recordCount() == 0) {
        Label2->setText(QStringLiteral("0"));
        nameCount();
    }
}

platform::TableReport frmlist2::printedList() const
{
    return recipeListReport(datPrimaryRS->recordset(), datPrimaryRS->readFailures(),
                            QDateTime::currentDateTime());
}

void frmlist2::Command1_Click()
{
    HandlerScope running; // a row that cannot be read is reported when the print is done
    if (!datPrimaryRS->isOpen())
        return;
    platform::printReport(printedList(), QStringLiteral("List of all recipes"), this);
}
