#include "purchases/frmlist.h"

#include "binding/amounttext.h"
#include "binding/datacontrol.h"
#include "binding/datagrid.h"
#include "binding/filterline.h"
#include "binding/handlerscope.h"
#include "binding/recordsetmodel.h"
#include "data/database.h"
#include "data/databasefile.h"
#include "data/dataerror.h"
#include "data/filedate.h"
#include "data/longwork.h"
#include "data/querydescription.h"
#include "data/statement.h"
#include "data/tabledescription.h"
#include "platform/controls.h"
#include "platform/fonts.h"
#include "platform/mousepointer.h"
#include "platform/printservice.h"
#include "platform/twips.h"
#include "purchases/productcolumns.h"
#include "purchases/productlistdocument.h"
#include "purchases/producttotals.h"

#include <QComboBox>
#include <QEvent>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTableView>
#include <QTimer>

using platform::placeTwips;

namespace {

constexpr int totalColumn = 7;
constexpr int buttonBarHeightTwips = 1125;
// The filter line above the grid: the text and "Show all", then the date range and the category.
constexpr int filterLineHeightTwips = 780;
constexpr int dateColumn = 2;

// Measured: summing 10,000 products takes about 2 ms, so a table below this is summed at once, on
// the window's connection; a larger one on a worker.
qint64 summedAtOnceBelow = 50000;

SortKind sortKindOf(int column)
{
    if (column == dateColumn)
        return SortKind::Date;
    return column >= 5 ? SortKind::Number : SortKind::Text; // price, quantity, total
}

// A date typed as the file holds dates (readFileDate), as yyyy-MM-dd; empty when it reads as none.
QString isoDate(const QString& typed)
{
    const std::optional<QDate> date = readFileDate(typed);
    return date ? date->toString(Qt::ISODate) : QString();
}

// The rows up to a key of the table, in the key column of the book's engine (rowid on a file).
SqlCondition keysUpTo(Connection connection, qint64 key)
{
    return SqlCondition{QStringLiteral("%1 <= CAST(? AS BIGINT)").arg(QLatin1String(connection.rowKey())),
                        {QString::number(key)}};
}

} // namespace

frmlist::frmlist(QWidget* parent) : BoundWindow(QStringLiteral("Record: "), PositionCaption::Written, parent)
{
    setObjectName(QStringLiteral("frmlist"));
    setWindowTitle(QStringLiteral("List of all products"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint);
    setFont(platform::sansFont(8.25));
    setInnerSizeTwips(7200, filterLineHeightTwips + 5115, true);
    buildFilterLine();

    // Below the filter line the window is laid out as it always was.
    constexpr int top = filterLineHeightTwips;
    grdDataGrid = new DataGrid(this);
    grdDataGrid->setObjectName(QStringLiteral("grdDataGrid"));
    grdDataGrid->setAccessibleName(tr("List of all products"));
    placeTwips(grdDataGrid, 0, top, 7200, 3975);

    auto* buttonBar = new QFrame(this);
    buttonBar->setFrameShape(QFrame::Box);
    picButtons = buttonBar;
    picButtons->setObjectName(QStringLiteral("picButtons"));
    placeTwips(picButtons, 0, top + 3990, 7200, buttonBarHeightTwips);
    Frame1 = new QGroupBox(picButtons);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    placeTwips(Frame1, 120, 0, 3975, 975);
    Label2 = new QLabel(QStringLiteral("Number of products :"), Frame1);
    Label2->setObjectName(QStringLiteral("Label2"));
    placeTwips(Label2, 240, 240, 1575, 255);
    Text2 = platform::lockedBox(QStringLiteral("Text2"), Label2, Frame1, QStringLiteral("0"));
    placeTwips(Text2, 2160, 240, 1575, 285);
    Label1 = new QLabel(QStringLiteral("Total of all products :"), Frame1);
    Label1->setObjectName(QStringLiteral("Label1"));
    placeTwips(Label1, 240, 600, 1575, 255);
    Text1 = platform::lockedBox(QStringLiteral("Text1"), Label1, Frame1, QStringLiteral("0"));
    placeTwips(Text1, 2160, 600, 1575, 285);
    lblLeftOut = new QLabel(this);
    lblLeftOut->setObjectName(QStringLiteral("lblLeftOut"));
    lblLeftOut->setTextFormat(Qt::PlainText);
    lblLeftOut->setAutoFillBackground(true);
    lblLeftOut->setFrameShape(QFrame::StyledPanel);
    lblLeftOut->hide();
    Command1 = new QPushButton(QStringLiteral("&Print"), picButtons);
    Command1->setObjectName(QStringLiteral("Command1"));
    Command1->setAutoDefault(false);
    placeTwips(Command1, 5160, 240, 1335, 300);
    connect(Command1, &QPushButton::clicked, this, &frmlist::Command1_Click);
    cmdClose = new QPushButton(QStringLiteral("&Close"), picButtons);
    cmdClose->setObjectName(QStringLiteral("cmdClose"));
    cmdClose->setAutoDefault(false);
    placeTwips(cmdClose, 5160, 600, 1335, 300);
    connect(cmdClose, &QPushButton::clicked, this, &frmlist::cmdClose_Click);

    datPrimaryRS->setRecordSource(tables::product.tableName());
    datPrimaryRS->setCaption(QStringLiteral(" "));
    placeTwips(datPrimaryRS, 0, top + 2640, 6000, 345);
    datPrimaryRS->hide();

    grdDataGrid->setDataControl(datPrimaryRS);
    QList<RecordSetModel::Column> columns;
    for (const ProductColumn& column : productColumns())
        columns << RecordSetModel::Column{column.field, column.caption};
    grdDataGrid->model()->setColumns(columns);
    const QList<int>& amounts = productAmountColumns();
    grdDataGrid->model()->setNumericColumns(QSet<int>(amounts.cbegin(), amounts.cend()));
    grdDataGrid->setAllowAddNew(false);
    grdDataGrid->setReadOnly(true);
    for (int i = 0; i < productColumns().size(); ++i)
        grdDataGrid->setColumnWidthTwips(i, productColumns()[i].widthTwips);

    QTableView* view = grdDataGrid->tableView();
    // Headers of two lines, a record selector at the left, dark grey row dividers, rows the user
    // can make higher or lower.
    view->horizontalHeader()->setDefaultAlignment(Qt::AlignCenter | Qt::Alignment(Qt::TextWordWrap));
    view->horizontalHeader()->setFixedHeight(grdDataGrid->titleHeight(2));
    view->verticalHeader()->setVisible(true);
    view->verticalHeader()->setFixedWidth(platform::twipsToPixels(270));
    view->verticalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    view->setStyleSheet(QStringLiteral("QTableView { gridline-color: #404040; }"));
    view->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    view->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);

    grdDataGrid->enableSorting(sortKindOf);
    buildFinding();
    addShownRowsExport(tables::product.tableName());
    // The filter line from left to right and top to bottom, then the grid.
    setTabOrder(filterLine->filterText, filterLine->showAll);
    setTabOrder(filterLine->showAll, filterFrom);
    setTabOrder(filterFrom, filterTo);
    setTabOrder(filterTo, filterCategory);
    setTabOrder(filterCategory, grdDataGrid->tableView());
    grdDataGrid->tableView()->setFocus(); // the list opens with its grid to read, not its filter

    centerOnScreen();
    // The figures of a large table are summed on a worker from before the grid counts its rows, so
    // that both passes go at once; a small table's are summed at Activate, at once. The grid opens
    // without counting the rows (a pass of its own on this thread): the sum gives the count.
    sumInTheBackground(true, std::nullopt, databaseFile::name());
    datPrimaryRS->setCountGivenLater(true);
    datPrimaryRS->open();
    if (fewProducts())
        stopSumming();
    fitColumns();
    connect(datPrimaryRS, &DataControl::changesShown, this, &frmlist::figuresAfterChanges);
}

frmlist::~frmlist() = default;

// The columns as wide as their titles (two lines) and the rows in view; the window opens wide
// enough to show all of them, as far as the screen allows, the product name taking what is left.
void frmlist::fitColumns()
{
    const int needed = grdDataGrid->fitColumnsToShownRows(2, {}, 0);
    const QScreen* shown = screen() ? screen() : QGuiApplication::primaryScreen();
    const int widest = shown ? shown->availableGeometry().width() - 40 : needed;
    if (needed > width()) {
        resize(std::min(needed, widest), height());
        for (QWidget* docked :
             {static_cast<QWidget*>(filterLine), static_cast<QWidget*>(grdDataGrid), picButtons})
            docked->resize(width(), docked->height());
        grdDataGrid->fitColumnsToShownRows(2, {}, 0);
        centerOnScreen();
    }
}

void frmlist::buildFilterLine()
{
    filterLine = new FilterLine(this);
    placeTwips(filterLine, 0, 0, 7200, filterLineHeightTwips);
    // The locale's own short date where the file's rule reads it ("31.12.26", "12/31/26"), else
    // the dotted form every locale reads (the C locale writes "31 Dec 2026").
    QString example = QLocale().toString(QDate(2026, 12, 31), QLocale::ShortFormat);
    if (readFileDate(example) != QDate(2026, 12, 31))
        example = QStringLiteral("31.12.2026");
    filterFrom = new QLineEdit;
    filterFrom->setObjectName(QStringLiteral("filterFrom"));
    filterTo = new QLineEdit;
    filterTo->setObjectName(QStringLiteral("filterTo"));
    for (QLineEdit* date : {filterFrom, filterTo}) {
        date->setPlaceholderText(example);
        date->setToolTip(
            tr("A purchase date, as %1 or 2026-12-31; products whose date reads as none are not shown "
               "while a date is given")
                .arg(example));
        connect(date, &QLineEdit::textChanged, filterLine, &FilterLine::changedSoon);
        connect(date, &QLineEdit::returnPressed, filterLine, &FilterLine::changedNow);
    }
    filterCategory = new QComboBox;
    filterCategory->setObjectName(QStringLiteral("filterCategory"));
    filterCategory->setEditable(true);
    filterCategory->setInsertPolicy(QComboBox::NoInsert);
    filterCategory->setMinimumContentsLength(10);
    filterCategory->installEventFilter(this);
    connect(filterCategory, &QComboBox::currentTextChanged, filterLine, &FilterLine::changedSoon);
    filterLine->addPart(new QLabel(tr("&From:")), filterFrom, [this] { filterFrom->clear(); });
    filterLine->addPart(new QLabel(tr("&To:")), filterTo, [this] { filterTo->clear(); });
    filterLine->addPart(new QLabel(tr("Cate&gory:")), filterCategory,
                        [this] { filterCategory->setCurrentText(QString()); });
    filterLine->onChanged = [this] { applyFilter(); };
}

// Ctrl+F, F3, Shift+F3 over the strip between the grid and the button bar.
void frmlist::buildFinding()
{
    QList<FindField> fields;
    for (qsizetype i = 0; i < productColumns().size(); ++i)
        fields << FindField{productColumns()[i].field, productColumns()[i].caption,
                            productAmountColumns().contains(int(i))};
    addFindBar(fields, 0, filterLineHeightTwips + 3615, 7200);
}

SqlCondition frmlist::filterCondition() const
{
    QStringList fields;
    for (const ProductColumn& column : productColumns())
        fields << column.field;
    SqlCondition condition;
    if (!filterLine->text().isEmpty()) {
        // Amounts are found as they are shown, in the regional form.
        TextMatch match{filterLine->text()};
        for (const int column : productAmountColumns())
            match.respelledFields << fields[column];
        match.storedSpelling = amounttext::storedSpelling(match.text);
        condition = matchCondition(fields, match);
    }
    condition = condition && dateRangeCondition(tables::product.field(tables::PurchaseDate),
                                                isoDate(filterFrom->text()), isoDate(filterTo->text()));
    if (!filterCategory->currentText().isEmpty())
        condition = condition && matchCondition({tables::product.field(tables::ProductCategory)},
                                                TextMatch{filterCategory->currentText(), false, true});
    return condition;
}

// The grid shows what the filter lets through, and the count and total follow it.
void frmlist::applyFilter()
{
    for (QLineEdit* date : {filterFrom, filterTo}) {
        const bool unreadable = !date->text().trimmed().isEmpty() && isoDate(date->text()).isEmpty();
        // The colour goes by the palette: a style sheet would also drop the list's font for the
        // application's own.
        QPalette colours;
        if (unreadable)
            colours.setColor(QPalette::Text, QColor(192, 0, 0));
        date->setPalette(colours);
    }
    QueryDescription view = datPrimaryRS->view();
    view.filter = filterCondition();
    platform::setMousePointer(platform::Hourglass);
    datPrimaryRS->setView(view);
    const SqlCondition& shown = datPrimaryRS->view().filter;
    if (shown.sql != view.filter.sql || shown.values != view.filter.values) {
        // Cancelled (or failed, and said why): the list and its figures stay as they were.
        platform::setMousePointer(platform::DefaultPointer);
        return;
    }
    // The figures follow; the current product and column stay where the user left them.
    {
        HandlerScope running;
        placeFigures(!view.filter.isEmpty());
        ProductSummary summary;
        if (view.filter.isEmpty() && !fewProducts()) {
            sumInTheBackground(false, std::nullopt);
        } else if (attempt(
                       [&] {
                           summary = view.filter.isEmpty()
                                         ? summarizeProducts(datPrimaryRS->connection())
                                         : summarizeShownProducts(datPrimaryRS->recordset());
                       },
                       [this](const DataError& error) { reportBookFailure(error); })) {
            bookFailureShown = false;
            stopSumming();
            Text2->setText(QString::number(summary.count));
            Text1->setText(figureText(summary.total));
            Text1->setCursorPosition(0);
        }
    }
    platform::setMousePointer(platform::DefaultPointer);
}

// Another computer's changes shown in the list: the count and the total follow them.
void frmlist::figuresAfterChanges()
{
    HandlerScope running;
    const SqlCondition filter = datPrimaryRS->view().filter;
    if (filter.isEmpty() && !fewProducts()) {
        sumInTheBackground(true, {});
        return;
    }
    ProductSummary summary;
    if (attempt(
            [&] {
                summary = filter.isEmpty() ? summarizeProducts(datPrimaryRS->connection())
                                           : summarizeShownProducts(datPrimaryRS->recordset());
            },
            [this](const DataError& error) { reportBookFailure(error); })) {
        bookFailureShown = false;
        showSummary(summary, false);
    }
}

// The categories to choose from are read when the box is first used, not on every opening.
void frmlist::fillCategories()
{
    if (filterCategory->count() > 0)
        return;
    try {
        // Grouped rather than DISTINCT: a server sorts a DISTINCT only by what it selects, and the
        // sort is the user's collation, written for the book's engine.
        const Connection connection = datPrimaryRS->connection().handle();
        const QString category = tables::product.field(tables::ProductCategory);
        Statement categories(
            connection,
            QStringLiteral("SELECT %1 FROM %2 WHERE coalesce(%1, '') <> '' GROUP BY %1 ORDER BY %3 "
                           "LIMIT 1000")
                .arg(tables::product.quoted(tables::ProductCategory), tables::product.quoted(),
                     SortOrder{category, SortKind::Text}.expression(connection)));
        const QSignalBlocker quiet(filterCategory);
        const QString typed = filterCategory->currentText();
        filterCategory->addItem(QString());
        while (categories.step())
            filterCategory->addItem(categories.text(0));
        filterCategory->setCurrentText(typed);
    } catch (const DataError&) {
        // Without the list the box still takes a typed category.
    }
}

bool frmlist::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == filterCategory &&
        (event->type() == QEvent::FocusIn || event->type() == QEvent::MouseButtonPress))
        fillCategories();
    return BoundWindow::eventFilter(watched, event);
}

// A filtered list says so in its captions; a longer caption moves its box to the right.
void frmlist::placeFigures(bool filtered)
{
    Label2->setText(filtered ? QStringLiteral("Number of products (shown) :")
                             : QStringLiteral("Number of products :"));
    Label1->setText(filtered ? QStringLiteral("Total of products (shown) :")
                             : QStringLiteral("Total of all products :"));
    for (auto [label, box] : {std::pair{Label2, Text2}, std::pair{Label1, Text1}}) {
        label->resize(std::max(platform::twipsToPixels(1575), label->sizeHint().width()), label->height());
        const int left = std::max(platform::twipsToPixels(2160), label->geometry().right() + 4);
        box->setGeometry(left, box->y(), std::min(platform::twipsToPixels(1575), Frame1->width() - left - 4),
                         box->height());
    }
}

// The count and the total of all products. Both come from one pass over the table in exact decimal
// arithmetic; a product whose total is empty or unreadable counts 0. The grid ends where a walk
// over every record would: on the last product, in the total's column.
void frmlist::Form_Activate()
{
    HandlerScope running;
    const auto told = [this](const DataError& error) { reportBookFailure(error); };
    if (!attempt([&] { datPrimaryRS->moveLast(); }, told))
        return;
    const SqlCondition filter = filterCondition();
    placeFigures(!filter.isEmpty());
    // All products: the table as it is now (the first time, the rows the grid holds since it
    // opened); a filter: the products it shows. A large table is summed on a worker, and the
    // figures come when it is done: the grid can be read meanwhile.
    const bool first = firstFigures;
    const SqlCondition rows = filter.isEmpty() && first ? rowsHeld() : SqlCondition{};
    firstFigures = false;
    const bool inTheBackground = filter.isEmpty() && !fewProducts();
    ProductSummary summary;
    if (!inTheBackground && !attempt(
                                [&] {
                                    summary = filter.isEmpty()
                                                  ? summarizeProducts(datPrimaryRS->connection(), rows)
                                                  : summarizeShownProducts(datPrimaryRS->recordset());
                                },
                                told))
        return;
    if (!inTheBackground) {
        bookFailureShown = false;
        if (!rows.isEmpty())
            datPrimaryRS->settleRecordCount(summary.count, lastKeyHeld());
    }
    if (!attempt([&] { datPrimaryRS->moveFirst(); }, told))
        return;
    if (!inTheBackground)
        Text2->setText(QString::number(summary.count));
    if (!attempt([&] { grdDataGrid->setCurrentColumn(totalColumn); }))
        return;
    // The first time, the sum begun on opening shows its figures when it is done.
    if (!inTheBackground)
        showSummary(summary, true);
    else if (!(first && summing))
        sumInTheBackground(true, rows.isEmpty() ? std::nullopt : keyHeldUpTo());
    attempt([&] { datPrimaryRS->moveLast(); }, told);
    // The walk leaves the last total current; the user reads the list from its first row and column.
    grdDataGrid->tableView()->horizontalScrollBar()->setValue(0);
    grdDataGrid->tableView()->verticalScrollBar()->setValue(0);
}

bool frmlist::fewProducts() const
{
    return !datPrimaryRS->isOpen() || datPrimaryRS->recordset().recordCount() < summedAtOnceBelow;
}

// The rows the record set holds since it opened: those up to its last key (rows another program
// added since are not in the grid).
SqlCondition frmlist::rowsHeld() const
{
    const std::optional<qint64> key = keyHeldUpTo();
    return key ? keysUpTo(datPrimaryRS->connection().handle(), *key) : SqlCondition{};
}

std::optional<qint64> frmlist::keyHeldUpTo() const
{
    if (datPrimaryRS->recordset().recordCount() == 0)
        return std::nullopt;
    return lastKeyHeld();
}

// A count or total that failed for the book itself (showBookFailure) is said once until the figures
// come again: the message box closing activates the window, which counts anew.
void frmlist::reportBookFailure(const DataError& error)
{
    if (!bookFailureShown) {
        bookFailureShown = true;
        showBookFailure(error);
    }
}

void frmlist::setSummedAtOnceBelow(qint64 products)
{
    summedAtOnceBelow = products;
}

// The count, the total and what the total leaves out; the count too unless Activate wrote it
// before moving to the total's column, as its steps say.
void frmlist::showSummary(const ProductSummary& summary, bool countShown)
{
    if (!countShown)
        Text2->setText(QString::number(summary.count));
    Text1->setText(figureText(summary.total));
    Text1->setCursorPosition(0);
    const QString leftOut = leftOutNote(summary);
    Text1->setToolTip(leftOut);
    Text1->setAccessibleDescription(leftOut);
    lblLeftOut->setText(leftOut);
    lblLeftOut->setVisible(!leftOut.isEmpty());
    lblLeftOut->raise();
    Form_Resize();
}

// The products counted and summed on a worker; the boxes say so meanwhile. One summing already
// under way is left to end. Its failure leaves the figures as they were, as a failed sum on the
// window's connection does. From a file path (on opening, before the grid has its rows): the rows
// up to the table's last key then, which must be the grid's last key, or the sum is made again
// over the grid's rows. Up to the grid's last key, the count is the grid's too (the grid opened
// without counting); without a key, the sum is of the table as it is now.
void frmlist::sumInTheBackground(bool withLeftOut, std::optional<qint64> upToKey, const QString& openingFile)
{
    if (summing && summing->isRunning())
        return;
    if (!summing) {
        shownCount = Text2->text();
        shownTotal = Text1->text();
    }
    for (QLineEdit* box : {Text2, Text1}) {
        box->setPlaceholderText(tr("Counting..."));
        box->clear();
    }
    const bool opening = !openingFile.isEmpty();
    summing = std::make_unique<LongWork>(opening ? openingFile : datPrimaryRS->connection().filePath(),
                                         Database::Access::ReadOnly);
    struct Summed
    {
        ProductSummary summary;
        std::optional<qint64> upToKey;
    };
    auto summed = std::make_shared<Summed>();
    connect(summing.get(), &LongWork::finished, this, [this, summed, withLeftOut, opening] {
        if (opening && summing->outcome().succeeded() && datPrimaryRS->isOpen() &&
            summed->upToKey != keyHeldUpTo().value_or(0)) {
            QTimer::singleShot(0, this, [this] { sumInTheBackground(true, keyHeldUpTo()); });
            return;
        }
        if (summing->outcome().succeeded() && summed->upToKey && datPrimaryRS->isOpen())
            datPrimaryRS->settleRecordCount(summed->summary.count, *summed->upToKey);
        for (QLineEdit* box : {Text2, Text1})
            box->setPlaceholderText(QString());
        if (!summing->outcome().succeeded()) {
            Text2->setText(shownCount);
            Text1->setText(shownTotal);
            if (!summing->outcome().cancelled && summing->outcome().failure)
                reportBookFailure(*summing->outcome().failure);
            return;
        }
        bookFailureShown = false;
        if (withLeftOut) {
            showSummary(summed->summary, false);
        } else {
            Text2->setText(QString::number(summed->summary.count));
            Text1->setText(figureText(summed->summary.total));
            Text1->setCursorPosition(0);
        }
    });
    summing->start([summed, upToKey, opening](WorkContext& work) {
        const Connection connection = work.connection().handle();
        summed->upToKey = upToKey;
        if (opening) {
            Statement last(connection,
                           QStringLiteral("SELECT max(%1) FROM %2")
                               .arg(QLatin1String(connection.rowKey()), tables::product.quoted()));
            summed->upToKey = last.step() ? last.integer(0) : 0;
        }
        summed->summary = summarizeProducts(
            work.connection(), summed->upToKey ? keysUpTo(connection, *summed->upToKey) : SqlCondition{});
    });
}

qint64 frmlist::lastKeyHeld() const
{
    const RecordSet& products = datPrimaryRS->recordset();
    return products.recordCount() == 0 ? 0 : products.bookmarkAt(products.recordCount() - 1);
}

void frmlist::stopSumming()
{
    if (!summing)
        return;
    summing.reset();
    for (QLineEdit* box : {Text2, Text1})
        box->setPlaceholderText(QString());
    Text2->setText(shownCount);
    Text1->setText(shownTotal);
}

// The grid and the button bar span the window's width, the bar along the bottom edge; the grid's
// height follows as every grid window's does.
void frmlist::Form_Resize()
{
    const int width = this->width();
    const int barHeight = platform::twipsToPixels(buttonBarHeightTwips);
    picButtons->setGeometry(0, height() - barHeight, width, barHeight);
    filterLine->resize(width, filterLine->height());
    grdDataGrid->resize(width, grdDataGrid->height());
    // Over the grid's last line, as the find bar is.
    const int noteHeight = lblLeftOut->sizeHint().height();
    lblLeftOut->setGeometry(0, picButtons->y() - noteHeight, width, noteHeight);
    if (findBar)
        findBar->setGeometry(
            0, (lblLeftOut->isVisible() ? lblLeftOut->y() : picButtons->y()) - findBar->height(), width,
            findBar->height());
    BoundWindow::Form_Resize();
}

void frmlist::datPrimaryRS_Validate(int action, int& save)
{
    BoundWindow::datPrimaryRS_Validate(action, save);
    platform::setMousePointer(platform::Hourglass);
}

platform::TableContent frmlist::printedList() const
{
    datPrimaryRS->requireRecordCount(); // every row is printed
    return productListDocument(datPrimaryRS->recordset(), datPrimaryRS->readFailures(), Text2->text(),
                               Text1->text(), QDateTime::currentDateTime(),
                               !datPrimaryRS->view().filter.isEmpty());
}

void frmlist::Command1_Click()
{
    HandlerScope running;
    std::optional<platform::TableReport> report;
    if (!attempt([&] { report.emplace(printedList()); }))
        return;
    // A row that cannot be read is reported when the print is done.
    platform::printReport(*report, QStringLiteral("Product list"), this);
}
