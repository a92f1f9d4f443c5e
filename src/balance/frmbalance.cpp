#include "balance/frmbalance.h"

#include "balance/balancecolumns.h"
#include "balance/balancerun.h"
#include "balance/balancesheet.h"
#include "binding/backupquestion.h"
#include "binding/datacontrol.h"
#include "binding/datagrid.h"
#include "binding/handlerscope.h"
#include "binding/recordsetmodel.h"
#include "binding/workprogress.h"
#include "data/database.h"
#include "data/querydescription.h"
#include "data/regionalamount.h"
#include "data/snapshot.h"
#include "platform/fonts.h"
#include "platform/messagebox.h"
#include "platform/mousepointer.h"
#include "platform/printservice.h"
#include "platform/twips.h"
#include "platform/wrappingbutton.h"

#include <QApplication>
#include <QHeaderView>
#include <QPushButton>
#include <QScrollBar>
#include <QStyle>
#include <QTableView>
#include <algorithm>

namespace {

const QString gridErrorMessage = QStringLiteral(
    "Please write decimal for DEBIT, CREDIT, and  SOLDE. You must write again these informations .");

bool holdsNumber(const QString& text)
{
    return readRegionalAmount(text).has_value();
}

} // namespace

frmbalance::frmbalance(QWidget* parent)
    : BoundWindow(QStringLiteral("Record: "), PositionCaption::Written, parent)
{
    setObjectName(QStringLiteral("frmbalance"));
    setWindowTitle(QStringLiteral("Personal Balance"));
    setInnerSizeTwips(8220, 5010);
    setFont(platform::sansFont(8.25));

    datPrimaryRS->setRecordSource(tables::balance.tableName());
    datPrimaryRS->setCaption(QStringLiteral(" "));
    platform::placeTwips(datPrimaryRS, 0, 4710, 7140, 300);

    // The grid comes first, so that it has the focus when the window opens and leads the tab order.
    buildGrid();
    buildButtons();
    // Front to back: the grid, the button bar, the data control wholly behind the bar.
    datPrimaryRS->lower();
    grdDataGrid->raise();

    // Sorting by the headers and finding (Ctrl+F, F3, Shift+F3; the bar lies over the grid's
    // caption while it is open).
    grdDataGrid->enableSorting([](int column) {
        if (column == DateColumn)
            return SortKind::Date;
        return column >= DebitColumn ? SortKind::Number : SortKind::Text;
    });
    grdDataGrid->onSortChanged = [this] { nameBalanceOrder(); };
    QList<FindField> findable;
    for (qsizetype column = 0; column < balanceFields.size(); ++column)
        findable << FindField{balanceFields[column], balanceFields[column],
                              amountColumns.contains(static_cast<int>(column))};
    addFindBar(findable, 0, 0, 8220);
    addShownRowsExport(tables::balance.tableName());

    datPrimaryRS->open();
    setColumnWidths();
    centerOnScreen();
}

// The running balance is computed in the order the rows are stored, whatever order they are shown
// in: a sorted grid says so in the Balance header.
void frmbalance::nameBalanceOrder()
{
    datPrimaryRS->model()->setCaptionOverride(
        BalanceColumn, grdDataGrid->sortColumn() < 0 ? QString() : tr("Balance\n(in stored order)"));
    grdDataGrid->tableView()->horizontalHeader()->setToolTip(
        grdDataGrid->sortColumn() < 0
            ? tr("Click a column's title to sort by it. Balance is always the running balance in stored "
                 "order.")
            : tr("Sorted for the view only: Balance, and Generate Balance, follow the stored order. A third "
                 "click on the sorted column's title shows the stored order again."));
    setColumnWidths(); // the Balance title is longer while sorted
}

void frmbalance::buildGrid()
{
    grdDataGrid = new DataGrid(this);
    grdDataGrid->setObjectName(QStringLiteral("grdDataGrid"));
    platform::placeTwips(grdDataGrid, 0, 0, 8220, 4215);
    grdDataGrid->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);

    QList<RecordSetModel::Column> columns;
    for (const QString& field : balanceFields)
        columns << RecordSetModel::Column{field, field};
    columns[BalanceColumn].toolTip = balanceSignExplained;
    datPrimaryRS->model()->setColumns(columns);
    datPrimaryRS->model()->setNumericColumns(QSet<int>(amountColumns.cbegin(), amountColumns.cend()));
    grdDataGrid->setDataControl(datPrimaryRS);
    grdDataGrid->setCaption(QStringLiteral("Personal Balance"));
    grdDataGrid->setAllowAddNew(true);
    grdDataGrid->setReadOnly(false);
    grdDataGrid->setTabStaysInRow(true);
    grdDataGrid->setDeleteRow([this] { cmdDelete_Click(); });
    grdDataGrid->Error = [this](int dataErr, int& response) { grdDataGrid_Error(dataErr, response); };

    QTableView* view = grdDataGrid->tableView();
    view->setFont(platform::sansFont(8.25));
    view->setTabKeyNavigation(true);
    // The arrow keys move between cells; typing, F2 or a double click edits the current cell. A
    // click into the current cell does not start a delayed edit, which would swallow the keys
    // typed meanwhile.
    view->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                          QAbstractItemView::AnyKeyPressed);
    QHeaderView* headings = view->horizontalHeader();
    headings->setFont(platform::sansFont(9.75));
    headings->setDefaultAlignment(Qt::Alignment::fromInt(Qt::AlignCenter | Qt::TextWordWrap));
    headings->setMinimumHeight(2 * QFontMetrics(headings->font()).lineSpacing() + 6);
    headings->setMinimumSectionSize(platform::twipsToPixels(300)); // room for the narrow "F*"
    // The user may change the row height; rows keep one height unless the user drags one.
    QHeaderView* selectors = view->verticalHeader();
    selectors->setSectionResizeMode(QHeaderView::Interactive);
    selectors->setDefaultSectionSize(QFontMetrics(view->font()).height() + 6);
}

void frmbalance::buildButtons()
{
    picButtons = new QWidget(this);
    picButtons->setObjectName(QStringLiteral("picButtons"));
    picButtons->setAccessibleName(tr("Buttons"));
    picButtons->setAutoFillBackground(true);
    platform::placeTwips(picButtons, 0, 4350, 8220, 660);

    // Every caption at the common size; one longer than its button wraps onto a second line.
    auto button = [this](const char* name, const QString& caption, int left, int width, auto handler) {
        QPushButton* created = new platform::WrappingButton(caption, picButtons);
        created->setObjectName(QString::fromLatin1(name));
        created->setAutoDefault(false);
        platform::placeTwips(created, left, 120, width, 420);
        connect(created, &QPushButton::clicked, this, handler);
        return created;
    };
    cmdAdd = button("cmdAdd", QStringLiteral("&Add"), 360, 975, [this] { cmdAdd_Click(); });
    printBalanceButton =
        button("Command1gfh", QStringLiteral("&Print"), 1440, 975, [this] { printBalanceButton_Click(); });
    generateBalanceButton = button("Command1fdgfdgretretret", QStringLiteral("&Generate Balance"), 2520, 1095,
                                   [this] { generateBalanceButton_Click(); });
    cmdDelete = button("cmdDelete", QStringLiteral("&Delete"), 3720, 975, [this] { cmdDelete_Click(); });
    cmdRefresh = button("cmdRefresh", QStringLiteral("&Refresh"), 4800, 975, [this] { cmdRefresh_Click(); });
    cmdUpdate = button("cmdUpdate", QStringLiteral("&Update"), 5880, 975, [this] { cmdUpdate_Click(); });
    cmdClose = button("cmdClose", QStringLiteral("&Close"), 6960, 975, [this] { cmdClose_Click(); });
}

// Every column shows its title and the rows in view whole, the Balance column too when the
// vertical scroll bar comes.
void frmbalance::setColumnWidths()
{
    // The least each column is given; Descriptions takes the room left.
    QList<int> widths;
    for (const tables::Column& column : tables::balance.columns)
        widths << column.widthTwips;
    grdDataGrid->fitColumnsToShownRows(2, widths, DescriptionsColumn);
}

void frmbalance::cmdAdd_Click()
{
    gridAdd();
}

// Update, Refresh and closing store the row being edited: the text of a cell still being typed in
// belongs to it.
void frmbalance::cmdUpdate_Click()
{
    closeCellEditor();
    BoundWindow::cmdUpdate_Click();
}

void frmbalance::cmdRefresh_Click()
{
    closeCellEditor();
    BoundWindow::cmdRefresh_Click();
}

bool frmbalance::Form_Closing()
{
    closeCellEditor();
    return BoundWindow::Form_Closing();
}

void frmbalance::printBalanceButton_Click()
{
    HandlerScope running;
    closeCellEditor();
    // The totals read every row: seconds on a very long sheet.
    platform::setMousePointer(platform::Hourglass);
    const platform::TableReport sheet(balanceSheetContent());
    platform::setMousePointer(platform::DefaultPointer);
    platform::printReport(sheet, QStringLiteral("Personal Balance"), this);
}

// The cells as the grid holds them (typing not yet stored included), whole: the grid shows only the
// beginning of a very long text, and one line of a text with line breaks.
platform::TableContent frmbalance::balanceSheetContent() const
{
    const RecordSetModel* rows = grdDataGrid->model();
    const qint64 count = rows ? rows->recordCount() : 0;
    auto row = [rows](qint64 number) {
        QStringList cells;
        for (int column = 0; column < balanceFields.size(); ++column)
            cells << rows->index(static_cast<int>(number), column).data(Qt::EditRole).toString();
        return cells;
    };
    return balanceSheet(count, row, QDate::currentDate());
}

// The running balance is computed on the table itself, in one transaction, from the rows as the
// grid shows them; the grid then shows the result, its current cell the Balance of the new-record row.
void frmbalance::generateBalanceButton_Click()
{
    HandlerScope running;
    closeCellEditor();
    if (!storeEditedRow())
        return;
    qint64 records = 0;
    if (!attempt([&] { records = datPrimaryRS->recordset().recordCount(); }) || records == 0)
        return;
    const BalanceRun run = runGeneration();
    if (run.failure) {
        if (!run.backupMissing) // else the user was asked and chose not to go on
            platform::showMessage(run.failure->message());
        return;
    }
    if (!attempt([&] { datPrimaryRS->refresh(); }))
        return;
    if (!attempt([&] { grdDataGrid->setCurrentRow(grdDataGrid->model()->recordCount()); }))
        return;
    attempt([&] { grdDataGrid->setCurrentColumn(BalanceColumn); });
    // The Balance cell is current, but the grid shows its rows from the Date column on.
    grdDataGrid->tableView()->horizontalScrollBar()->setValue(0);
}

// A cell still being typed in (a button pressed by its access key, the close box) becomes the row's
// edit, so that what the grid shows is what the handler works on.
void frmbalance::closeCellEditor()
{
    QTableView* view = grdDataGrid->tableView();
    const QWidget* focus = QApplication::focusWidget();
    if (focus && focus != view && view->isAncestorOf(focus))
        view->setFocus(); // the editor hands its text to the grid when it loses the focus
}

bool frmbalance::storeEditedRow()
{
    RecordSetModel* rows = grdDataGrid->model();
    if (!rows || !rows->hasPendingEdit())
        return true;
    const qint64 row = rows->pendingEditRow();
    return attempt(
        [&] { datPrimaryRS->updateRecord(); },
        [&](const DataError& error) {
            if (userWasAsked(error))
                return;
            const QString date = rows->index(static_cast<int>(row), DateColumn).data().toString();
            const BalanceFailure failure{row + 1, date, tr("it could not be stored. %1").arg(error.text)};
            platform::showMessage(failure.message());
        });
}

BalanceRun frmbalance::runGeneration()
{
    // The data control's record set is refreshed afterwards.
    return runBalanceWithProgress(datPrimaryRS->connection(), this);
}

// A row could not be stored because an amount cell holds what is not a number: the user is asked
// for numbers, and what is not a number in the three amount cells of that row becomes 0. A valid
// amount beside a wrong one is kept. A row that failed for another reason (a file that can only be
// read, or that another program keeps locked) is left as it was typed: the grid's own report, which
// follows in either case (the response is left as it came), names that cause.
void frmbalance::grdDataGrid_Error(int dataErr, int& response)
{
    Q_UNUSED(dataErr);
    Q_UNUSED(response);
    const RecordSetModel* rows = grdDataGrid->model();
    const qint64 row = grdDataGrid->currentRow();
    const bool wrongAmount = std::any_of(amountColumns.cbegin(), amountColumns.cend(), [&](int column) {
        const QString text = rows->index(static_cast<int>(row), column).data(Qt::EditRole).toString();
        return !text.isEmpty() && !holdsNumber(text);
    });
    if (!wrongAmount)
        return;
    platform::showMessage(gridErrorMessage);
    for (const int column : amountColumns) {
        if (!attempt([&] { grdDataGrid->setCurrentColumn(column); }))
            return;
        if (!holdsNumber(grdDataGrid->text()))
            attempt([&] { grdDataGrid->setText(QStringLiteral("0")); });
    }
}
