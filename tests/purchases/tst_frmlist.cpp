// The product list: its grid, the count and total, resizing and printing.
#include "binding/datacontrol.h"
#include "binding/datagrid.h"
#include "data/database.h"
#include "fixture.h"
#include "gridcheck.h"
#include "platform/mousepointer.h"
#include "platform/printservice.h"
#include "platform/twips.h"
#include "printedtext.h"
#include "purchases/frmlist.h"
#include "purchasetests.h"

#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QProcess>
#include <QScrollBar>
#include <QTableView>
#include <QtTest>

namespace {

// The list shown, as the List button shows it, once its Activate has run.
struct ProductList
{
    // A QVERIFY here would return only from the constructor and let the test run on, so a missed
    // activation is just logged. The comparisons that follow then fail on the figures, and the
    // warning tells why.
    ProductList()
    {
        window.show();
        if (!QTest::qWaitForWindowActive(&window))
            qWarning("the product list did not become active");
    }
    // Looked up by type on each call, which gives the first table view below the window. The
    // window owns it, so the pointer must not outlive this struct.
    QTableView* view() const { return window.findChild<QTableView*>(); }
    DataGrid* grid() const { return control<DataGrid>(&window, QStringLiteral("grdDataGrid")); }
    // The tests declare their WorkFolder before this struct, so the window is destroyed first and
    // the folder with its table after it.
    frmlist window;
};

template <typename Book> void addTotals(const Book& work, const QStringList& totals)
{
    for (const QString& total : totals)
        addProduct(work, QStringLiteral("p"), QString(), QString(), total);
}

// The order is that of the columns, and the tests address cells by these positions: 3 is the
// payment, 7 the total. The grid's header and the header of the printed document are both compared
// with this one list, so a changed caption has to change in both places.
const QStringList columnCaptions = {"Product Name",
                                    "Product Number",
                                    "Purchase date",
                                    "Payment",
                                    "Product category",
                                    "Price -kg or by unit-",
                                    "Quantity -kg or by unit-",
                                    "Total Price of product"};

} // namespace

class TestProductList : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void controlsAreWhereTheyBelong_data();
    void controlsAreWhereTheyBelong();
    void theGridShowsEightColumnsReadOnly();
    void countsAndTotals_data();
    void countsAndTotals();
    void anEmptyTableShowsZeros_data();
    void anEmptyTableShowsZeros();
    void countsBeyondSixteenBits_data() { addBackendTable(); }
    void countsBeyondSixteenBits();
    void theGridHoldsTheExactCount_data();
    void theGridHoldsTheExactCount();
    void figuresComeFromTheWindowsOwnFile();
    void firstFiguresAreThoseOfTheRowsShown_data();
    void firstFiguresAreThoseOfTheRowsShown();
    void aLostServerIsSaidNamingTheBook();
    void closingWhileSummingStopsTheWorker_data() { addBackendTable(); }
    void closingWhileSummingStopsTheWorker();
    void theWalkEndsOnTheLastTotal_data() { addBackendTable(); }
    void theWalkEndsOnTheLastTotal();
    void everyColumnShowsItsTitleAndRowsWhole_data();
    void everyColumnShowsItsTitleAndRowsWhole();
    void sortingAndFilteringKeepTheColumnsInView_data();
    void sortingAndFilteringKeepTheColumnsInView();
    void resizingFollowsTheWindow();
    void thePointerAfterDataActions();
    void theDocumentHoldsTheList_data();
    void theDocumentHoldsTheList();
    void amountsShowInTheRegionalForm_data();
    void amountsShowInTheRegionalForm();
    void printsEveryPageToPdf();
    void longCellsPrintWhole_data();
    void longCellsPrintWhole();
    void aShortListPrintsAsItDidUnwrapped();
};

void TestProductList::controlsAreWhereTheyBelong_data()
{
    addControlPlaceColumns();
    // Below the filter line, the window as it always was; the docked bars and the grid as wide as
    // the window, which is wide enough for all the columns (at least 7200).
    controlPlace("filterLine", "", 0, 0, 7200, 780);
    controlPlace("grdDataGrid", "", 0, 780, 7200, 3975);
    controlPlace("picButtons", "", 0, 780 + 3990, 7200, 1125);
    controlPlace("Frame1", "", 120, 0, 3975, 975);
    controlPlace("Label2", "Number of products :", 240, 240, 1575, 255);
    controlPlace("Text2", "0", 2160, 240, 1575, 285);
    controlPlace("Label1", "Total of all products :", 240, 600, 1575, 255);
    controlPlace("Text1", "0", 2160, 600, 1575, 285);
    controlPlace("Command1", "&Print", 5160, 240, 1335, 300);
    controlPlace("cmdClose", "&Close", 5160, 600, 1335, 300);
    controlPlace("datPrimaryRS", "", 0, 780 + 2640, 6000, 345);
}

// As loaded, before the window is first shown and sized.
void TestProductList::controlsAreWhereTheyBelong()
{
    QFETCH(QString, name);
    QFETCH(QString, text);
    QFETCH(QRect, twips);
    WorkFolder work;
    frmlist window;
    QVERIFY(window.width() >= platform::twipsToPixels(7200));
    if (twips.width() == 7200) {
        QRect expected = platform::twipsRect(twips.x(), twips.y(), twips.width(), twips.height());
        expected.setWidth(window.width());
        QCOMPARE(control<QWidget>(&window, name)->geometry(), expected);
        return;
    }
    verifyPlaced(&window, name, text, twips);
    if (const auto* edit = qobject_cast<const QLineEdit*>(control<QWidget>(&window, name)))
        QVERIFY(edit->isReadOnly());
}

void TestProductList::theGridShowsEightColumnsReadOnly()
{
    WorkFolder work;
    addProduct(work, QStringLiteral("Flour"), QStringLiteral("2.5"), QStringLiteral("3"),
               QStringLiteral(" 7.5"));
    // addProduct sets only name, price, quantity and total. The payment is written by SQL, under
    // the table's own column name, which differs from the caption "Payment" that the grid shows
    // for it.
    work.sql(QStringLiteral("UPDATE product SET \"Kind of purchase\" = 'cash'"));
    MessageLog messages;
    ProductList list;
    QCOMPARE(list.window.windowTitle(), QStringLiteral("List of all products"));
    QVERIFY(list.window.windowFlags() & Qt::WindowMaximizeButtonHint);
    // Equal minimum and maximum sizes would fix the window's size; different ones let the user
    // resize it.
    QVERIFY(list.window.minimumSize() != list.window.maximumSize());
    QVERIFY(control<DataControl>(&list.window, QStringLiteral("datPrimaryRS"))->isHidden());
    QAbstractItemModel* model = list.view()->model();
    QCOMPARE(model->columnCount(), 8);
    QStringList captions;
    for (int column = 0; column < 8; ++column)
        captions << model->headerData(column, Qt::Horizontal).toString();
    QCOMPARE(captions, columnCaptions);
    QCOMPARE(model->rowCount(), 1); // no new-record row
    QCOMPARE(model->index(0, 3).data().toString(), QStringLiteral("cash"));
    QVERIFY(!(model->flags(model->index(0, 0)) & Qt::ItemIsEditable));
    QVERIFY(list.view()->verticalHeader()->isVisible()); // the record selectors
    QVERIFY(list.view()->horizontalHeader()->height() >= 2 * list.view()->fontMetrics().height());

    // These keys would change something in an editable grid: letters start an edit, Delete clears,
    // Return commits and Down leaves the row. The file is read only after the window has closed,
    // so a write held back until closing would show as well.
    list.view()->setFocus();
    list.grid()->setCurrentColumn(0);
    QTest::keyClicks(list.view(), QStringLiteral("xyz"));
    QTest::keyClick(list.view(), Qt::Key_Delete);
    QTest::keyClick(list.view(), Qt::Key_Return);
    QTest::keyClick(list.view(), Qt::Key_Down);
    list.window.close();
    // Each product reads as name|price|quantity|total, and the blank before 7.5 is part of the
    // stored total.
    QCOMPARE(products(work), QStringList{QStringLiteral("Flour|2.5|3| 7.5")});
    QVERIFY(messages.texts.isEmpty());
}

void TestProductList::countsAndTotals_data()
{
    QTest::addColumn<Backend>("backend");
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QStringList>("totals");
    QTest::addColumn<QString>("count");
    QTest::addColumn<QString>("total");
    for (const Backend backend : bothBackends) {
        newBackendRow(backend, "three totals") << "C" << QStringList{" 10", " 2.5", " 0.25"} << "3"
                                               << "12.75";
        newBackendRow(backend, "comma locale") << "de_DE" << QStringList{" 10", " 2.5", " 0.25"} << "3"
                                               << "12,75";
        newBackendRow(backend, "an empty total counts 0") << "C" << QStringList{" 10", "", " 2"} << "3"
                                                          << "12";
        newBackendRow(backend, "ten million, no exponent") << "C" << QStringList{" 10000000"} << "1"
                                                           << "10000000";
        newBackendRow(backend, "no rounding to seven digits") << "C" << QStringList{" 12345678.91"} << "1"
                                                              << "12345678.91";
        newBackendRow(backend, "largest sum that fits")
            << "C" << QStringList{" 79228162514264337593543950334", " 1"} << "2"
            << "79228162514264337593543950335";
        newBackendRow(backend, "sum one beyond")
            << "C" << QStringList{" 79228162514264337593543950335", " 1"} << "2"
            << "too large to be added up exactly";
    }
}

void TestProductList::countsAndTotals()
{
    const std::optional<Backend> backend = caseBackend();
    if (!backend)
        return;
    QFETCH(QString, locale);
    QFETCH(QStringList, totals);
    QFETCH(QString, count);
    QFETCH(QString, total);
    LocaleScope regional(locale);
    const PurchaseBook work(*backend);
    addTotals(work, totals);
    MessageLog messages;
    ProductList list;
    VORN_TRY_VERIFY(list.window.Text2->text() == count);
    QCOMPARE(list.window.Text1->text(), total);
    QVERIFY(messages.texts.isEmpty());
}

void TestProductList::anEmptyTableShowsZeros_data()
{
    QTest::addColumn<Backend>("backend");
    addBackendRows();
}

void TestProductList::anEmptyTableShowsZeros()
{
    const std::optional<Backend> backend = caseBackend();
    if (!backend)
        return;
    const PurchaseBook work(*backend);
    MessageLog messages;
    ProductList list;
    QTest::qWait(50); // room for a count or a message that must not come: an empty table shows 0
    QCOMPARE(list.window.Text2->text(), QStringLiteral("0"));
    QCOMPARE(list.window.Text1->text(), QStringLiteral("0"));
    QVERIFY(messages.texts.isEmpty());
}

void TestProductList::countsBeyondSixteenBits()
{
    const std::optional<Backend> backend = caseBackend();
    if (!backend)
        return;
    const PurchaseBook work(*backend);
    work.sql(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 40000) "
                            "INSERT INTO product (\"Total Price of product\") SELECT ' 0.1' FROM n"));
    ProductList list;
    VORN_TRY_VERIFY(list.window.Text2->text() == QStringLiteral("40000"));
    QCOMPARE(list.window.Text1->text(), QStringLiteral("4000"));
}

void TestProductList::theGridHoldsTheExactCount_data()
{
    QTest::addColumn<Backend>("backend");
    QTest::addColumn<int>("deletedFrom"); // the products deleted, by their number: p1 to p20000
    QTest::addColumn<int>("deletedTo");
    QTest::addColumn<bool>("onAWorker");
    for (const Backend backend : bothBackends) {
        newBackendRow(backend, "no product deleted") << 0 << 0 << true;
        newBackendRow(backend, "products deleted in the middle, summed on a worker")
            << 10001 << 10500 << true;
        newBackendRow(backend, "products deleted in the middle, summed at once") << 10001 << 10500 << false;
        newBackendRow(backend, "every product deleted") << 1 << 20000 << true;
    }
}

// A large list opens without counting its products on the windows' thread: the count that comes
// with the sum is the grid's too, exact where products were deleted between the first and the
// last, and the grid then ends on the last product.
void TestProductList::theGridHoldsTheExactCount()
{
    const std::optional<Backend> backend = caseBackend();
    if (!backend)
        return;
    QFETCH(int, deletedFrom);
    QFETCH(int, deletedTo);
    QFETCH(bool, onAWorker);
    const struct Threshold
    {
        explicit Threshold(bool low) { frmlist::setSummedAtOnceBelow(low ? 0 : 50000); }
        ~Threshold() { frmlist::setSummedAtOnceBelow(50000); }
    } threshold(onAWorker);
    const PurchaseBook work(*backend);
    work.sql(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 20000) "
                            "INSERT INTO product (\"Product Name\", \"Total Price of product\") "
                            "SELECT 'p' || i, ' 1' FROM n"));
    work.sql(
        QStringLiteral(
            "DELETE FROM product WHERE \"Product Name\" IN "
            "(SELECT 'p' || i FROM (WITH RECURSIVE n(i) AS (SELECT CAST(? AS INTEGER) UNION ALL SELECT i + 1 "
            "FROM n WHERE i < CAST(? AS INTEGER)) SELECT i FROM n) AS deleted)"),
        {QString::number(deletedFrom), QString::number(deletedTo)});
    const int deleted = deletedFrom > 0 ? deletedTo - deletedFrom + 1 : 0;
    const int left = 20000 - deleted;
    MessageLog messages;
    ProductList list;
    VORN_TRY_VERIFY(list.window.Text2->text() == QString::number(left));
    QAbstractItemModel* grid = list.view()->model();
    QCOMPARE(grid->rowCount(), left);
    if (left > 0) {
        QCOMPARE(grid->index(left - 1, 0).data().toString(), QStringLiteral("p20000"));
        QCOMPARE(grid->index(10000, 0).data().toString(), QStringLiteral("p%1").arg(10001 + deleted));
    }
    QVERIFY2(messages.texts.isEmpty(), qPrintable(messages.texts.join(u'\n')));
}

// The list opened the file the process was given; its count and total are that file's, even when
// the working folder holds an INVENTORY.MDB of its own and the process has since moved on.
void TestProductList::figuresComeFromTheWindowsOwnFile()
{
    WorkFolder named;
    addTotals(named, {QStringLiteral(" 2"), QStringLiteral(" 4")});
    WorkFolder work;
    addTotals(work, {QStringLiteral(" 100")});
    // Held in an optional so that the choice of file can end in the middle of the test. The window
    // is built while it is in force, and the reset comes before the window is shown, so the
    // figures are worked out when the choice no longer holds.
    std::optional<ChosenDatabaseFile> chosen(std::in_place, named.databasePath());
    frmlist window;
    chosen.reset();
    MessageLog messages;
    window.show();
    // The named file gives 2 products and 2 + 4 = 6. Figures from the working folder's file would
    // be 1 and 100.
    VORN_TRY_VERIFY(window.Text2->text() == QStringLiteral("2"));
    QCOMPARE(window.Text1->text(), QStringLiteral("6"));
    QVERIFY2(messages.texts.isEmpty(), qPrintable(messages.texts.join(u'\n')));
}

// Opening reads the table once: the first count and total are those of the rows the grid holds,
// even when another program adds a product before the window first becomes active. The next
// activation reads the table as it is then.
void TestProductList::firstFiguresAreThoseOfTheRowsShown_data()
{
    QTest::addColumn<Backend>("backend");
    QTest::addColumn<bool>("onAWorker");
    for (const Backend backend : bothBackends) {
        newBackendRow(backend, "summed at once") << false;
        newBackendRow(backend, "summed on a worker, as a large table") << true;
    }
}

// The summing of a large table goes on a worker (the boxes say "Counting..." meanwhile); it
// comes to the same figures.
void TestProductList::firstFiguresAreThoseOfTheRowsShown()
{
    const std::optional<Backend> backend = caseBackend();
    if (!backend)
        return;
    QFETCH(bool, onAWorker);
    const struct Threshold
    {
        explicit Threshold(bool low) { frmlist::setSummedAtOnceBelow(low ? 0 : 50000); }
        ~Threshold() { frmlist::setSummedAtOnceBelow(50000); }
    } threshold(onAWorker);
    const PurchaseBook work(*backend);
    addTotals(work, {QStringLiteral(" 2"), QStringLiteral("x"), QStringLiteral(" 4")});
    frmlist window;
    addTotals(work, {QStringLiteral(" 100")});
    MessageLog messages;
    window.show();
    VORN_TRY_VERIFY(window.Text2->text() == QStringLiteral("3"));
    QCOMPARE(window.Text1->text(), QStringLiteral("6"));
    QCOMPARE(window.lblLeftOut->text(),
             QStringLiteral("Leaves out 1 total that is not a number (row 2: \"x\")."));
    QCOMPARE(window.findChild<QTableView*>()->model()->rowCount(), 3);
    QWidget other;
    other.show();
    QVERIFY(QTest::qWaitForWindowActive(&other));
    window.activateWindow();
    VORN_TRY_VERIFY(window.Text2->text() == QStringLiteral("4"));
    QCOMPARE(window.Text1->text(), QStringLiteral("106"));
    QVERIFY2(messages.texts.isEmpty(), qPrintable(messages.texts.join(u'\n')));
}

// The server lost while the list is open: the next count says so once, naming the book, and the
// figures stay as they were (on a file such a failure leaves them silently). Only a server book can
// be lost so.
void TestProductList::aLostServerIsSaidNamingTheBook()
{
    if (!testserver::required())
        return;
    const PurchaseBook work(Backend::Server);
    addTotals(work, {QStringLiteral(" 2"), QStringLiteral(" 4")});
    MessageLog messages;
    ProductList list;
    VORN_TRY_VERIFY(list.window.Text1->text() == QStringLiteral("6"));
    const QString book = Database(work.book.name()).bookName();
    cutOtherConnections(work);
    QWidget other;
    other.show();
    QVERIFY(QTest::qWaitForWindowActive(&other));
    list.window.activateWindow();
    VORN_TRY_VERIFY(!messages.texts.isEmpty());
    QCOMPARE(messages.texts.size(), 1);
    QVERIFY2(messages.texts[0].startsWith(QStringLiteral("Data error event hit err:")) &&
                 messages.texts[0].contains(book),
             qPrintable(messages.texts[0]));
    QCOMPARE(list.window.Text2->text(), QStringLiteral("2"));
    QCOMPARE(list.window.Text1->text(), QStringLiteral("6"));
    // Activated again, it says no more.
    other.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&other));
    list.window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&list.window));
    QCOMPARE(messages.texts.size(), 1);
}

// The window closed while its worker sums: the worker is stopped and waited for, nothing is left
// open on the file.
void TestProductList::closingWhileSummingStopsTheWorker()
{
    const std::optional<Backend> backend = caseBackend();
    if (!backend)
        return;
    const PurchaseBook work(*backend);
    addTotals(work, {QStringLiteral(" 2"), QStringLiteral(" 4")});
    frmlist::setSummedAtOnceBelow(0);
    {
        frmlist window;
        window.show();
        VORN_TRY_VERIFY(window.Text2->placeholderText() == QStringLiteral("Counting...") ||
                        window.Text2->text() == QStringLiteral("2"));
        window.close();
    }
    frmlist::setSummedAtOnceBelow(50000);
    // No transaction of the worker is left: the write lock of the file is free, no other session of
    // the server book is in a transaction.
    if (*backend == Backend::File)
        work.sql(QStringLiteral("BEGIN IMMEDIATE; ROLLBACK"));
    else
        QCOMPARE(work.sql(QStringLiteral("SELECT count(*) FROM pg_stat_activity WHERE datname = "
                                         "current_database() AND state LIKE 'idle in transaction%'")),
                 QStringList{"0"});
    QCOMPARE(work.sql(QStringLiteral("SELECT count(*) FROM product")), QStringList{"2"});
}

void TestProductList::theWalkEndsOnTheLastTotal()
{
    const std::optional<Backend> backend = caseBackend();
    if (!backend)
        return;
    const PurchaseBook work(*backend);
    addTotals(work, {QStringLiteral(" 1"), QStringLiteral(" 2"), QStringLiteral(" 3")});
    ProductList list;
    VORN_TRY_VERIFY(list.window.Text1->text() == QStringLiteral("6"));
    QCOMPARE(list.grid()->currentColumn(), 7);
    QCOMPARE(list.grid()->currentRow(), 2);
    QCOMPARE(list.grid()->text(), QStringLiteral(" 3"));
    QCOMPARE(control<DataControl>(&list.window, QStringLiteral("datPrimaryRS"))->caption(),
             QStringLiteral("Record: 3"));
    // The current cell stays in the last column, but the list shows its first columns.
    QTableView* view = list.view();
    QCOMPARE(view->horizontalScrollBar()->value(), 0);
    QCOMPARE(view->columnViewportPosition(0), 0);
    QVERIFY(view->viewport()->rect().contains(view->visualRect(view->model()->index(2, 1))));
}

void TestProductList::everyColumnShowsItsTitleAndRowsWhole_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<int>("rows");
    QTest::newRow("C, a few rows") << "C" << 3;
    QTest::newRow("de_DE, more rows than fit") << "de_DE" << 40;
}

// At the size it opens with, the list shows all eight columns, each with its whole title and the
// whole text of every row in view, and its first row below the titles.
void TestProductList::everyColumnShowsItsTitleAndRowsWhole()
{
    QFETCH(QString, locale);
    QFETCH(int, rows);
    LocaleScope regional(locale);
    WorkFolder work;
    for (int i = 0; i < rows; ++i)
        work.sql(QStringLiteral("INSERT INTO product VALUES (?, 'OL-2026-0042', '01.12.2026', 'credit card', "
                                "'oils and vinegars', '12.3456', '0.75', ' 9.2592')"),
                 {QStringLiteral("Extra virgin olive oil %1").arg(i)});
    ProductList list;
    VORN_TRY_VERIFY(list.window.Text2->text() == QString::number(rows));
    QTableView* view = list.view();
    for (int column = 0; column < 8; ++column) {
        QVERIFY2(cutInColumn(view, column).isEmpty(), qPrintable(cutInColumn(view, column)));
        QVERIFY2(columnInView(view, column), qPrintable(QString::number(column)));
    }
    QVERIFY(rowInView(view, 0));
}

void TestProductList::sortingAndFilteringKeepTheColumnsInView_data()
{
    QTest::addColumn<bool>("narrow");
    QTest::newRow("as it opens") << false;
    QTest::newRow("narrow window") << true;
}

// A click on a column's title, and a date filter, leave the list where it was sideways: the clicked
// column and the current row stay in view.
void TestProductList::sortingAndFilteringKeepTheColumnsInView()
{
    QFETCH(bool, narrow);
    WorkFolder work;
    for (int i = 0; i < 30; ++i)
        work.sql(QStringLiteral("INSERT INTO product VALUES (?, 'N', ?, 'cash', 'dairy', '1', '2', ' 2')"),
                 {QStringLiteral("Milk %1").arg(i),
                  QStringLiteral("2026-12-%1").arg(1 + i % 28, 2, 10, QChar(u'0'))});
    ProductList list;
    VORN_TRY_VERIFY(list.window.Text2->text() == QStringLiteral("30"));
    if (narrow)
        list.window.resize(list.window.width() / 2, list.window.height());
    QTableView* view = list.view();
    VORN_TRY_VERIFY(view->viewport()->width() < view->horizontalHeader()->length() || !narrow);
    const int clicked = 1; // "Product Number", in view at the left
    QVERIFY(columnInView(view, clicked));
    const int columnsAt = view->horizontalScrollBar()->value();
    const QRect title(view->horizontalHeader()->sectionViewportPosition(clicked), 0,
                      view->horizontalHeader()->sectionSize(clicked), view->horizontalHeader()->height());
    QTest::mouseClick(view->horizontalHeader()->viewport(), Qt::LeftButton, {}, title.center());
    QCOMPARE(list.grid()->sortColumn(), clicked);
    QCOMPARE(view->horizontalScrollBar()->value(), columnsAt);
    QVERIFY(columnInView(view, clicked));
    QVERIFY(rowInView(view, static_cast<int>(list.grid()->currentRow())));
    // The filter: the list keeps its columns in view, and its current row.
    list.window.filterFrom->setText(QStringLiteral("2026-12-10"));
    QTest::keyClick(list.window.filterFrom, Qt::Key_Return);
    VORN_TRY_VERIFY(view->model()->rowCount() < 30);
    QCOMPARE(view->horizontalScrollBar()->value(), columnsAt);
    QVERIFY(columnInView(view, clicked));
    QVERIFY(rowInView(view, static_cast<int>(list.grid()->currentRow())));
}

// The grid spans the window above its two bars; the hidden data control's height is taken off
// too, which leaves a strip of 375 twips above the button bar.
void TestProductList::resizingFollowsTheWindow()
{
    WorkFolder work;
    ProductList list;
    const QWidget* bar = control<QWidget>(&list.window, QStringLiteral("picButtons"));
    // A QCOMPARE that fails in this lambda returns from the lambda only. The failure is recorded,
    // yet the test goes on with the next size. QRect's bottom is the last row inside the
    // rectangle, hence the two corrections by 1.
    auto check = [&] {
        QCOMPARE(list.grid()->width(), list.window.width());
        QCOMPARE(bar->width(), list.window.width());
        QCOMPARE(bar->geometry().bottom(), list.window.height() - 1);
        QCOMPARE(bar->y() - list.grid()->geometry().bottom() - 1, platform::twipsToPixels(375));
    };
    // The window is 780 + 3990 + 1125 = 5895 twips high. Less the filter line's 780, the button
    // bar's 1125 and the strip of 375, that leaves 3615 for the grid, not the 3975 it was loaded
    // with.
    QCOMPARE(list.grid()->heightTwips(), 3615);
    check();
    // All of the added height goes to the grid; the bars keep theirs.
    list.window.resize(list.window.width() + 100, list.window.height() + 150);
    QCOMPARE(list.grid()->heightTwips(), 3615 + platform::pixelsToTwips(150));
    check();
    const int height = list.grid()->height();
    // The filter line and the button bar alone need 780 + 1125 = 1905 twips, so no height is left
    // for the grid. It keeps the one it had, and minimizing and restoring must not change it
    // either.
    list.window.resize(list.window.width(), platform::twipsToPixels(1200)); // lower than the bars
    QCOMPARE(list.grid()->height(), height);
    list.window.showMinimized();
    list.window.showNormal();
    QCOMPARE(list.grid()->height(), height);
}

// A data action shows the hourglass until the next reposition; closing is a data action too.
void TestProductList::thePointerAfterDataActions()
{
    WorkFolder work;
    addTotals(work, {QStringLiteral(" 1"), QStringLiteral(" 2")});
    ProductList list;
    VORN_TRY_VERIFY(list.window.Text1->text() == QStringLiteral("3"));
    QCOMPARE(platform::mousePointer(), int(platform::DefaultPointer));
    // Stays at -1 if Validate never runs, which fails the comparison below.
    int pointerInValidate = -1;
    auto* data = control<DataControl>(&list.window, QStringLiteral("datPrimaryRS"));
    // The window's own handler is kept and called first, so the wrapper only looks at the pointer
    // after the handler has done its work.
    const auto validate = data->Validate;
    data->Validate = [&](int action, int& save) {
        validate(action, save);
        pointerInValidate = platform::mousePointer();
    };
    // The list rests on the second product, so a click in the first row is a move to another
    // record. Cell rectangles are in viewport coordinates, which is why the click goes to the
    // viewport and not to the view.
    QTest::mouseClick(list.view()->viewport(), Qt::LeftButton, {},
                      list.view()->visualRect(list.view()->model()->index(0, 7)).center());
    QCOMPARE(pointerInValidate, int(platform::Hourglass));
    QCOMPARE(platform::mousePointer(), int(platform::DefaultPointer));
    QCOMPARE(data->caption(), QStringLiteral("Record: 1"));
    QTest::mouseClick(list.window.cmdClose, Qt::LeftButton);
    QVERIFY(!list.window.isVisible());
    // No reposition follows the closing, so the hourglass stays. The pointer belongs to the whole
    // process and is put back here so that the next test does not start with it.
    QCOMPARE(platform::mousePointer(), int(platform::Hourglass));
    platform::setMousePointer(platform::DefaultPointer);
}

void TestProductList::theDocumentHoldsTheList_data()
{
    QTest::addColumn<Backend>("backend");
    addBackendRows();
}

void TestProductList::theDocumentHoldsTheList()
{
    const std::optional<Backend> backend = caseBackend();
    if (!backend)
        return;
    const PurchaseBook work(*backend);
    work.sql(QStringLiteral(
        "INSERT INTO product VALUES ('Flour', '12', 'monday', 'cash', 'food', '2.5', '3', ' 7.5')"));
    addProduct(work, QStringLiteral("Milk"), QStringLiteral("1"), QStringLiteral("2.5"),
               QStringLiteral(" 2.5"));
    ProductList list;
    VORN_TRY_VERIFY(list.window.Text1->text() == QStringLiteral("10"));
    const platform::TableContent document = list.window.printedList();
    QCOMPARE(document.title, QStringLiteral("List of all products"));
    QVERIFY2(document.dateText.contains(QLocale().toString(QDate::currentDate(), QLocale::ShortFormat)),
             qPrintable(document.dateText));
    QCOMPARE(document.headers, columnCaptions);
    QCOMPARE(document.columnWidths.size(), 8);
    QCOMPARE(document.rightAlignedColumns, QList<int>({5, 6, 7}));
    QCOMPARE(document.rowCount, qint64(2));
    QCOMPARE(document.row(0), QStringList({"Flour", "12", "monday", "cash", "food", "2.5", "3", " 7.5"}));
    QCOMPARE(document.row(1), QStringList({"Milk", "", "", "", "", "1", "2.5", " 2.5"}));
    QCOMPARE(document.footerLines, QStringList({QStringLiteral("Number of products : 2"),
                                                QStringLiteral("Total of all products : 10")}));
}

void TestProductList::amountsShowInTheRegionalForm_data()
{
    QTest::addColumn<Backend>("backend");
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QStringList>("shown"); // price, quantity, total of the two products
    QTest::addColumn<QString>("total");
    for (const Backend backend : bothBackends) {
        newBackendRow(backend, "C") << "C" << QStringList{"1.99", "1.5", " 2.985", "12,5", "-2", "-25"}
                                    << "-22.015";
        // An older program's "12,5" is no stored amount: it is shown as it stands.
        newBackendRow(backend, "German")
            << "de_DE" << QStringList{"1,99", "1,5", " 2,985", "12,5", "-2", "-25"} << "-22,015";
    }
}

// Prices, quantities and totals in the grid and on paper as the regional settings write them; the
// file keeps its stored form, and the filter finds an amount as it is shown.
void TestProductList::amountsShowInTheRegionalForm()
{
    QFETCH(QString, locale);
    QFETCH(QStringList, shown);
    QFETCH(QString, total);
    LocaleScope regional(locale);
    const std::optional<Backend> backend = caseBackend();
    if (!backend)
        return;
    const PurchaseBook work(*backend);
    addProduct(work, QStringLiteral("Flour"), QStringLiteral("1.99"), QStringLiteral("1.5"),
               QStringLiteral(" 2.985"));
    addProduct(work, QStringLiteral("Milk"), QStringLiteral("12,5"), QStringLiteral("-2"),
               QStringLiteral("-25"));
    MessageLog messages;
    ProductList list;
    VORN_TRY_VERIFY(list.window.Text1->text() == total);
    QStringList cells;
    for (int row = 0; row < 2; ++row) {
        for (int column = 5; column < 8; ++column)
            cells << list.view()->model()->index(row, column).data().toString();
    }
    QCOMPARE(cells, shown);
    const platform::TableContent document = list.window.printedList();
    QCOMPARE(document.row(0).mid(5), shown.mid(0, 3));
    QCOMPARE(document.row(1).mid(5), shown.mid(3, 3));

    const QTemporaryDir printFolder;
    const QString pdf = printFolder.filePath(QStringLiteral("list.pdf"));
    platform::setPrintToPdfForTests(pdf);
    QTest::mouseClick(list.window.Command1, Qt::LeftButton);
    platform::setPrintToPdfForTests(QString());
    const QString printed = pdfPages(pdf).join(u'\n');
    for (const QString& amount : shown)
        QVERIFY2(printed.contains(amount.trimmed()), qPrintable(amount + QStringLiteral(" in ") + printed));
    QVERIFY2(printed.contains(QStringLiteral("Total of all products : ") + total), qPrintable(printed));

    // Found as it is shown: the total of the first product.
    list.view()->setFocus();
    QTest::keyClick(list.view(), Qt::Key_F, Qt::ControlModifier);
    auto* findText = control<QLineEdit>(&list.window, QStringLiteral("findText"));
    QTest::keyClicks(findText, shown[2].trimmed());
    QTest::keyClick(findText, Qt::Key_Return);
    QCOMPARE(list.view()->currentIndex(), list.view()->model()->index(0, 7));
    QTest::keyClick(findText, Qt::Key_Escape);

    QLineEdit* filter = control<QLineEdit>(&list.window, QStringLiteral("filterText"));
    QTest::keyClicks(filter, shown[0]);
    QTest::keyClick(filter, Qt::Key_Return);
    VORN_TRY_VERIFY(list.window.Text2->text() == QStringLiteral("1"));
    QCOMPARE(products(work), QStringList({"Flour|1.99|1.5| 2.985", "Milk|12,5|-2|-25"}));
    QVERIFY(messages.texts.isEmpty());
}

void TestProductList::printsEveryPageToPdf()
{
    WorkFolder work;
    for (int i = 1; i <= 120; ++i)
        addProduct(work, QStringLiteral("Product %1").arg(i, 3, 10, QChar(u'0')), QStringLiteral("1"),
                   QString::number(i), QStringLiteral(" %1").arg(i));
    MessageLog messages;
    ProductList list;
    VORN_TRY_VERIFY(list.window.Text1->text() == QStringLiteral("7260"));
    const QTemporaryDir printFolder;
    const QString pdf = printFolder.filePath(QStringLiteral("list.pdf"));
    platform::setPrintToPdfForTests(pdf);
    QTest::mouseClick(list.window.Command1, Qt::LeftButton);
    platform::setPrintToPdfForTests(QString());
    QVERIFY(messages.texts.isEmpty());
    const QStringList pages = pdfPages(pdf);
    QVERIFY2(pages.size() >= 2, qPrintable(QString::number(pages.size())));
    for (int i = 0; i < pages.size(); ++i)
        QVERIFY2(pages[i].contains(QStringLiteral("Page %1 of %2").arg(i + 1).arg(pages.size())),
                 qPrintable(pages[i]));
    QVERIFY(pages.first().contains(QStringLiteral("List of all products")));
    QVERIFY(pages.first().contains(QStringLiteral("Product Name")));
    QVERIFY(pages.first().contains(QLocale().toString(QDate::currentDate(), QLocale::ShortFormat)));
    const QString all = pages.join(u'\n');
    for (int i = 1; i <= 120; ++i)
        QCOMPARE(all.count(QStringLiteral("Product %1").arg(i, 3, 10, QChar(u'0'))), 1);
    QVERIFY(pages.last().contains(QStringLiteral("Number of products : 120")));
    QVERIFY(pages.last().contains(QStringLiteral("Total of all products : 7260")));
}

void TestProductList::longCellsPrintWhole_data()
{
    QTest::addColumn<int>("column");   // of the middle product's long cell
    QTest::addColumn<QString>("word"); // the cell holds this word numbered 1 .. count
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("separator"); // between the words
    QTest::addColumn<int>("pages");         // at least
    QTest::newRow("a name of a few lines") << 0 << "name" << 24 << " " << 1;
    QTest::newRow("a number") << 1 << "no" << 12 << " " << 1;
    QTest::newRow("a date typed at length") << 2 << "day" << 10 << " " << 1;
    QTest::newRow("a payment in lines") << 3 << "pay" << 15 << "\r\n" << 1;
    QTest::newRow("a category taller than a page") << 4 << "kind" << 700 << " " << 2;
    // With no separator the numbered words run together from 91 to 912, 27 digits without a blank,
    // so the text can only be broken between characters.
    QTest::newRow("a total wider than its column") << 7 << "9" << 12 << "" << 1;
}

// A long cell prints whole within its column, every word once, in order, between the products
// before and after it, on as many pages as it takes; nothing ends in "…".
void TestProductList::longCellsPrintWhole()
{
    QFETCH(int, column);
    QFETCH(QString, word);
    QFETCH(int, count);
    QFETCH(QString, separator);
    QFETCH(int, pages);
    WorkFolder work;
    const QString insert = QStringLiteral("INSERT INTO product VALUES (?, ?, ?, ?, ?, ?, ?, ?)");
    work.sql(insert, {"First product", "1", "01/02", "cash", "food", "1", "2", " 2"});
    QStringList cells = {"Long product", "2", "02/02", "card", "food", "3", "4", " 12"};
    cells[column] = numberedWords(word, count, separator);
    work.sql(insert, cells);
    work.sql(insert, {"Last product", "3", "03/02", "cash", "food", "5", "6", " 30"});
    const QTemporaryDir printFolder;
    const QString pdf = printFolder.filePath(QStringLiteral("list.pdf"));
    platform::setPrintToPdfForTests(pdf);
    MessageLog messages;
    {
        ProductList list;
        QTest::mouseClick(list.window.Command1, Qt::LeftButton);
    }
    platform::setPrintToPdfForTests(QString());
    QVERIFY2(messages.texts.isEmpty(), qPrintable(messages.texts.join(u'\n')));
    const QString before = column == 0 ? QStringLiteral("First product") : QStringLiteral("01/02");
    const QString after = column == 0 ? QStringLiteral("Last product") : QStringLiteral("03/02");
    const QString faults = longCellPrintFaults(pdfPages(pdf), pages, word, count, separator, before, after);
    QVERIFY2(faults.isEmpty(), qPrintable(faults));
}

// Cells that fit their column print on one line where they printed before: the same pages, each
// read back line for line as the list printed with no column wrapping.
void TestProductList::aShortListPrintsAsItDidUnwrapped()
{
    WorkFolder work;
    for (int i = 1; i <= 130; ++i)
        work.sql(QStringLiteral("INSERT INTO product VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
                 {QStringLiteral("Product %1 of the week").arg(i), QString::number(i * 37),
                  QStringLiteral("2%1-12-2026").arg(i % 10), i % 2 ? "cash" : "credit card",
                  i % 3 ? "vegetables" : "", QStringLiteral("%1.25").arg(i), "1.5",
                  QStringLiteral(" %1.875").arg(i * 3 / 2)});
    ProductList list;
    const platform::TableContent document = list.window.printedList();
    QVERIFY(!document.wrappedColumns.isEmpty());
    const auto [wrapped, unwrapped] =
        printedWrappedAndUnwrapped(document, QStringLiteral("Product list"), work.path());
    QVERIFY(wrapped.size() >= 3);
    QCOMPARE(wrapped, unwrapped);
}

// The class is known only inside this source, so whoever runs the tests gets it through this
// function. The object has no parent and belongs to the caller.
QObject* newProductListTest()
{
    return new TestProductList;
}

#include "tst_frmlist.moc"
