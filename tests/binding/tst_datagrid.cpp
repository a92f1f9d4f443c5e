// The grid bound to a data control, and the model under it.
#include "binding/handlerscope.h"
#include "data/longwork.h"
#include "fixture.h"
#include "testbook.h"
#include "testrunner.h"
#include "testwindows.h"

#include <QAbstractItemModelTester>
#include <QHeaderView>
#include <QLineEdit>
#include <QLocale>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QThread>
#include <QTimer>
#include <QtTest>
#include <atomic>

namespace {

QStringList balanceRows(const WindowBook& work)
{
    return work.sql(
        QStringLiteral("SELECT coalesce(\"Date\",''), coalesce(\"Debit\",''), coalesce(\"Credit\",''), "
                       "coalesce(\"Balance\",'') FROM balance ORDER BY %1")
            .arg(work.rowKey()));
}

// Rows dated d00001 to dROWS (five digits) stored from the last to the first, the Debit 1 and 0 in
// turn from the first stored: one SQL for both back ends.
void addReversedDates(const TestBook& work, int rows)
{
    work.sql(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                            "INSERT INTO balance (\"Date\", \"Debit\") "
                            "SELECT 'd' || substr(CAST(100000 + %2 - i AS TEXT), 2), i % 2 FROM n")
                 .arg(rows)
                 .arg(rows + 1));
}

// Rows and columns count from 0 in the grid's own order, which holds more fields than
// balanceRows(): column 0 is Date, 1 Descriptions, 3 Debit, 4 Credit and 5 Balance.
QModelIndex cell(GridTestWindow& window, int row, int column)
{
    return window.grid()->tableView()->model()->index(row, column);
}

// Clicks a cell as the user does.
void clickCell(GridTestWindow& window, int row, int column)
{
    QTableView* view = window.grid()->tableView();
    // visualRect() answers in viewport coordinates, so the click has to go to the viewport and not
    // to the view. The cell must be scrolled into sight, or the point lies outside.
    const QRect rect = view->visualRect(cell(window, row, column));
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, rect.center());
}

// Types into the current cell and confirms it with Enter, as the user edits in place.
void typeIntoCurrentCell(GridTestWindow& window, const QString& text)
{
    QTableView* view = window.grid()->tableView();
    QTest::keyClick(view, Qt::Key_F2);
    // The open editor is a child of the viewport and is found by its type; it exists only after F2
    // has started editing.
    auto* editor = view->viewport()->findChild<QLineEdit*>();
    QVERIFY(editor);
    // With the old value selected, the typed text replaces it instead of being added to it.
    editor->selectAll();
    QTest::keyClicks(editor, text);
    QTest::keyClick(editor, Qt::Key_Return);
}

} // namespace

class TestDataGrid : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init() { QLocale::setDefault(QLocale::c()); }
    void modelPassesTheModelTester_data() { addBackendTable(); }
    void modelPassesTheModelTester();
    void resizeGivesTheGridItsHeight();
    void addOnAnEmptyTableDoesNothing_data() { addBackendTable(); }
    void addOnAnEmptyTableDoesNothing();
    void addReachesTheNewRecordRowAndTypingStoresARow_data() { addBackendTable(); }
    void addReachesTheNewRecordRowAndTypingStoresARow();
    void gridFollowsTheDataControlBothWays_data() { addBackendTable(); }
    void gridFollowsTheDataControlBothWays();
    void largeSortOrFilterRunsOnAWorkerAndCancelChangesNothing_data();
    void largeSortOrFilterRunsOnAWorkerAndCancelChangesNothing();
    void sortKeepsTheCurrentRecord_data();
    void sortKeepsTheCurrentRecord();
    void aCountGivenLaterKeepsTheRecordsInView_data();
    void aCountGivenLaterKeepsTheRecordsInView();
    void largeSortedListsFarJumpReadsOnAWorker_data();
    void largeSortedListsFarJumpReadsOnAWorker();
    void largeFindRunsOnAWorkerAndCancelMovesNowhere_data();
    void largeFindRunsOnAWorkerAndCancelMovesNowhere();
    void refusedRowStaysCurrentAndRaisesTheGridError_data() { addBackendTable(); }
    void refusedRowStaysCurrentAndRaisesTheGridError();
    void numbersAreShownAndTypedInTheRegionalForm_data() { addBackendTable(); }
    void numbersAreShownAndTypedInTheRegionalForm();
    void newRecordRowOnlyWhereRowsCanBeAdded_data();
    void newRecordRowOnlyWhereRowsCanBeAdded();
    void tabStaysInTheRow_data() { addBackendTable(); }
    void tabStaysInTheRow();
    void farJumpShowsTheRightRows_data();
    void farJumpShowsTheRightRows();

private:
    // The 60,000 rows of the large cases, which only read them: one book of each back end for the
    // run, made at its first case, since filling a server book costs more than the case itself.
    const TestBook& largeBook(Backend backend)
    {
        std::unique_ptr<TestBook>& made = largeBooks[backend == Backend::Server];
        if (!made) {
            made = std::make_unique<TestBook>(backend);
            addReversedDates(*made, 60000);
        }
        return *made;
    }
    std::unique_ptr<TestBook> largeBooks[2];
};

void TestDataGrid::modelPassesTheModelTester()
{
    const std::optional<Backend> backend = caseBackend();
    if (!backend)
        return;
    const WindowBook work(*backend);
    for (int i = 0; i < 5; ++i)
        work.sql(QStringLiteral("INSERT INTO balance (\"Date\", \"Debit\") VALUES (?, ?)"),
                 {QString::number(i), QString::number(i * 10)});
    GridTestWindow window;
    QAbstractItemModelTester tester(window.grid()->tableView()->model(),
                                    QAbstractItemModelTester::FailureReportingMode::QtTest);
    QCOMPARE(window.grid()->tableView()->model()->rowCount(), 6); // five records and the new-record row
    HandlerScope running;
    window.data()->moveLast();
    window.data()->addNew();
    window.grid()->setCurrentColumn(0);
    window.grid()->setText(QStringLiteral("new"));
    window.data()->moveFirst();
    QCOMPARE(window.grid()->tableView()->model()->rowCount(), 7);
    window.data()->deleteCurrent();
    window.data()->refresh();
    QCOMPARE(window.grid()->tableView()->model()->rowCount(), 6);
}

// On a file only: the grid's layout, where the back end plays no part.
void TestDataGrid::resizeGivesTheGridItsHeight()
{
    WorkFolder work;
    GridTestWindow window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QCOMPARE(window.grid()->heightTwips(), 4020);
    window.setFixedHeight(platform::twipsToPixels(600)); // below the two bars: the grid keeps its height
    QCOMPARE(window.grid()->heightTwips(), 4020);
}

void TestDataGrid::addOnAnEmptyTableDoesNothing()
{
    const std::optional<Backend> backend = caseBackend();
    if (!backend)
        return;
    const WindowBook work(*backend);
    GridTestWindow window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QWidget* focusBefore = QApplication::focusWidget();
    const bool adding = window.data()->recordset().isAdding();
    window.add();
    QTest::qWait(50); // room for a focus change or a new row that must not come
    QCOMPARE(QApplication::focusWidget(), focusBefore);
    QCOMPARE(window.data()->recordset().isAdding(), adding);
    QCOMPARE(balanceRows(work), QStringList());
}

void TestDataGrid::addReachesTheNewRecordRowAndTypingStoresARow()
{
    const std::optional<Backend> backend = caseBackend();
    if (!backend)
        return;
    const WindowBook work(*backend);
    work.sql(QStringLiteral("INSERT INTO balance (\"Date\", \"Debit\") VALUES ('1.1.', '5')"));
    GridTestWindow window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    window.activateWindow();
    window.add();
    VORN_TRY_VERIFY(window.grid()->currentRow() == 1);
    QCOMPARE(window.grid()->currentColumn(), 0);
    QVERIFY(window.data()->recordset().isAdding());
    QCOMPARE(window.data()->caption(), QStringLiteral("Record: 0"));
    typeIntoCurrentCell(window, QStringLiteral("2.1."));
    clickCell(window, 0, 0);
    QCOMPARE(balanceRows(work), QStringList({QStringLiteral("1.1.|5||"), QStringLiteral("2.1.|||")}));
    QCOMPARE(window.data()->caption(), QStringLiteral("Record: 1"));
    QCOMPARE(window.grid()->tableView()->model()->rowCount(), 3);
}

void TestDataGrid::gridFollowsTheDataControlBothWays()
{
    const std::optional<Backend> backend = caseBackend();
    if (!backend)
        return;
    const WindowBook work(*backend);
    for (const char* date : {"a", "b", "c"})
        work.sql(QStringLiteral("INSERT INTO balance (\"Date\") VALUES (?)"), {QString::fromLatin1(date)});
    GridTestWindow window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QCOMPARE(window.grid()->currentRow(), 0);
    clickCell(window, 2, 1);
    QCOMPARE(window.data()->recordset().absolutePosition(), 2);
    QCOMPARE(window.data()->caption(), QStringLiteral("Record: 3"));
    HandlerScope running;
    window.data()->moveFirst();
    QCOMPARE(window.grid()->currentRow(), 0);
    QCOMPARE(window.grid()->currentColumn(), 1);
    window.grid()->setCurrentRow(1);
    QCOMPARE(window.data()->recordset().absolutePosition(), 1);
    QCOMPARE(window.grid()->text(), QString());
}

void TestDataGrid::largeSortOrFilterRunsOnAWorkerAndCancelChangesNothing_data()
{
    QTest::addColumn<Backend>("backend");
    QTest::addColumn<bool>("filter");
    QTest::addColumn<bool>("cancel");
    for (Backend backend : bothBackends) {
        newBackendRow(backend, "sorted") << false << false;
        newBackendRow(backend, "sort cancelled") << false << true;
        newBackendRow(backend, "filtered and sorted") << true << false;
        newBackendRow(backend, "filter cancelled") << true << true;
    }
}

// A filter or sort of a large set is read on a worker, the progress dialog over the window: done,
// the list shows the new order; cancelled (Escape), the list, its current record and the grid are
// as they were. Either way the window goes on working.
void TestDataGrid::largeSortOrFilterRunsOnAWorkerAndCancelChangesNothing()
{
    QFETCH(bool, filter);
    QFETCH(bool, cancel);
    const std::optional<Backend> backend = caseBackend();
    if (!backend)
        return;
    const ChosenDatabaseFile chosen(largeBook(*backend).name());
    GridTestWindow window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    HandlerScope running;
    window.grid()->setCurrentRow(59998);
    std::atomic<bool> onAWorker = false;
    LongWork::setWorkerHook([&](WorkContext& context, const LongWork::Progress&) {
        onAWorker = QThread::currentThread() != QCoreApplication::instance()->thread();
        while (cancel && !context.cancelled()) // held until Escape
            QThread::msleep(1);
    });
    if (cancel) {
        QTimer::singleShot(0, [] {
            VORN_TRY_VERIFY(shownWorkProgress());
            QTest::keyClick(shownWorkProgress(), Qt::Key_Escape);
        });
    }
    if (filter) {
        // As a list's filter line sets it.
        window.data()->setView({SqlCondition{QStringLiteral("\"Debit\" = ?"), {QStringLiteral("0")}},
                                SortOrder{QStringLiteral("Date"), SortKind::Text, false}});
    } else {
        // A click on the Date title.
        window.grid()->enableSorting([](int) { return SortKind::Text; });
        int date = 0;
        while (window.grid()->model()->fieldOfColumn(date) != QLatin1String("Date"))
            ++date;
        QHeaderView* titles = window.grid()->tableView()->horizontalHeader();
        QTest::mouseClick(titles->viewport(), Qt::LeftButton, {},
                          QPoint(titles->sectionViewportPosition(date) + 5, titles->height() / 2));
        // Cancelled, the title shows no sort.
        QCOMPARE(titles->sortIndicatorSection() == date, !cancel);
    }
    LongWork::setWorkerHook({});
    QVERIFY(onAWorker);
    VORN_TRY_VERIFY(!shownWorkProgress());
    RecordSet& records = window.data()->recordset();
    if (cancel) {
        QVERIFY(window.data()->view().isDefault());
        QCOMPARE(records.recordCount(), 60000);
        QCOMPARE(records.absolutePosition(), 59998);
        QCOMPARE(window.grid()->currentRow(), 59998);
    } else {
        QCOMPARE(window.data()->view().order->field, QStringLiteral("Date"));
        QCOMPARE(records.recordCount(), filter ? 30000 : 60000);
        QCOMPARE(records.value(0, 0), QStringLiteral("d00001"));
        QCOMPARE(records.value(1, 0), filter ? QStringLiteral("d00003") : QStringLiteral("d00002"));
        QCOMPARE(window.grid()->currentRow(), records.absolutePosition());
    }
    window.data()->moveLast();
    QCOMPARE(records.currentValue(0), cancel
                                          ? QStringLiteral("d00001")
                                          : (filter ? QStringLiteral("d59999") : QStringLiteral("d60000")));
}

void TestDataGrid::sortKeepsTheCurrentRecord_data()
{
    QTest::addColumn<Backend>("backend");
    QTest::addColumn<int>("rows");
    for (Backend backend : bothBackends) {
        newBackendRow(backend, "a short list, sorted at once") << 10;
        newBackendRow(backend, "a long list, sorted on a worker") << 60000;
    }
}

// The record current before the sort stays current, at its place in the new order: the view's reset
// (which hides the open cell editor and hands the focus on) does not move it to the first row.
void TestDataGrid::sortKeepsTheCurrentRecord()
{
    QFETCH(int, rows);
    const std::optional<Backend> backend = caseBackend();
    if (!backend)
        return;
    const WindowBook work(*backend);
    addReversedDates(work.book, rows);
    GridTestWindow window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    HandlerScope running;
    window.grid()->setCurrentRow(rows / 2); // stored row n/2 holds d(n/2), sorted to row n/2 - 1
    const QString kept = window.data()->recordset().currentValue(0);
    QCOMPARE(kept, QStringLiteral("d%1").arg(rows / 2, 5, 10, QLatin1Char('0')));
    window.data()->setView({{}, SortOrder{QStringLiteral("Date"), SortKind::Text, false}});
    QCOMPARE(window.data()->recordset().currentValue(0), kept);
    QCOMPARE(window.data()->recordset().absolutePosition(), rows / 2 - 1);
    QCOMPARE(window.grid()->currentRow(), rows / 2 - 1);
}

void TestDataGrid::aCountGivenLaterKeepsTheRecordsInView_data()
{
    QTest::addColumn<int>("current"); // the current row before the count comes
    QTest::addColumn<int>("top");     // the first row in view then
    QTest::newRow("above the missing keys") << 120 << 100;
    QTest::newRow("below them") << 15000 << 14990;
    QTest::newRow("the current record below, the rows in view above") << 15000 << 100;
    QTest::newRow("the current record above, the rows in view below") << 100 << 15000;
}

// A set opened without its count numbers its rows as if no key were missing; when the count comes,
// the rows after the missing keys move up, and the grid keeps the same current record and the
// same records in view, the record's number written again.
void TestDataGrid::aCountGivenLaterKeepsTheRecordsInView()
{
    QFETCH(int, current);
    QFETCH(int, top);
    WorkFolder work;
    work.sql(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 20000) "
                            "INSERT INTO balance (Date) SELECT printf('d%05d', i) FROM n"));
    work.sql(QStringLiteral("DELETE FROM balance WHERE rowid BETWEEN 10001 AND 10500"));
    GridTestWindow window;
    window.resize(600, 400);
    window.data()->setCountGivenLater(true);
    window.data()->open();
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    RecordSet& records = window.data()->recordset();
    QVERIFY(!records.isCountKnown());
    QCOMPARE(records.recordCount(), 20000);
    QTableView* view = window.grid()->tableView();
    window.data()->moveTo(current);
    view->scrollTo(view->model()->index(top, 0), QAbstractItemView::PositionAtTop);
    const QString currentRecord = records.currentValue(0);
    const QString topRecord = view->model()->index(view->rowAt(0), 0).data().toString();
    QCOMPARE(topRecord, QStringLiteral("d%1").arg(top + 1, 5, 10, QLatin1Char('0')));
    window.data()->settleRecordCount(19500, 20000);
    QVERIFY(records.isCountKnown());
    QCOMPARE(view->model()->rowCount(), 19500 + 1); // and the new-record row
    QCOMPARE(records.currentValue(0), currentRecord);
    QCOMPARE(window.grid()->currentRow(), records.absolutePosition());
    QCOMPARE(view->model()->index(view->rowAt(0), 0).data().toString(), topRecord);
    QCOMPARE(window.data()->caption(), QStringLiteral("Record: %1").arg(records.absolutePosition() + 1));
    QCOMPARE(view->model()->index(19499, 0).data().toString(), QStringLiteral("d20000"));
    QCOMPARE(window.gridErrors, 0);
}

void TestDataGrid::largeSortedListsFarJumpReadsOnAWorker_data()
{
    QTest::addColumn<Backend>("backend");
    QTest::addColumn<QString>("jump");
    QTest::addColumn<bool>("cancel");
    QTest::addColumn<qint64>("topRow");  // of the grid afterwards, -1: not looked at
    QTest::addColumn<qint64>("current"); // the current row afterwards
    for (Backend backend : bothBackends) {
        newBackendRow(backend, "scroll bar dragged to a far row")
            << QStringLiteral("drag") << false << qint64(30000) << qint64(59999);
        newBackendRow(backend, "scroll bar drag cancelled")
            << QStringLiteral("drag") << true << qint64(-1) << qint64(59999);
        newBackendRow(backend, "Ctrl+Home") << QStringLiteral("home") << false << qint64(0) << qint64(0);
        newBackendRow(backend, "Ctrl+Home cancelled")
            << QStringLiteral("home") << true << qint64(-1) << qint64(59999);
    }
}

// In a large sorted list, a jump far from the rows read (a row in the middle, the first rows) reads
// its rows on a worker, the progress dialog over the window, and then shows them; cancelled, the
// grid stays where it was. Either way the window goes on working.
void TestDataGrid::largeSortedListsFarJumpReadsOnAWorker()
{
    QFETCH(QString, jump);
    QFETCH(bool, cancel);
    QFETCH(qint64, topRow);
    QFETCH(qint64, current);
    const std::optional<Backend> backend = caseBackend();
    if (!backend)
        return;
    const ChosenDatabaseFile chosen(largeBook(*backend).name());
    GridTestWindow window;
    window.resize(600, 400);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    {
        const HandlerScope running;
        window.data()->setView({{}, SortOrder{QStringLiteral("Date"), SortKind::Text, false}});
    }
    RecordSet& records = window.data()->recordset();
    QCOMPARE(window.grid()->currentRow(), 59999); // the first row stored, d60000, kept current
    QStringList steps;
    LongWork::setWorkerHook([&](WorkContext& context, const LongWork::Progress& reported) {
        if (reported.phase.isEmpty())
            return;
        steps << reported.phase;
        while (cancel && !context.cancelled()) // held until Escape
            QThread::msleep(1);
    });
    if (cancel) {
        QTimer::singleShot(0, [] {
            VORN_TRY_VERIFY(shownWorkProgress());
            QTest::keyClick(shownWorkProgress(), Qt::Key_Escape);
        });
    }
    QTableView* view = window.grid()->tableView();
    QScrollBar* bar = view->verticalScrollBar();
    const int shownBefore = bar->value();
    if (jump == QLatin1String("drag")) {
        bar->setSliderDown(true);
        bar->setSliderPosition(30000);
        bar->setSliderDown(false);
    } else {
        QTest::keyClick(view, Qt::Key_Home, Qt::ControlModifier);
    }
    LongWork::setWorkerHook({});
    VORN_TRY_VERIFY(!shownWorkProgress());
    QCOMPARE(steps, QStringList{QStringLiteral("Reading the list...")});
    QCOMPARE(window.grid()->currentRow(), current);
    QCOMPARE(records.absolutePosition(), current);
    QCOMPARE(records.currentValue(0), QStringLiteral("d%1").arg(current + 1, 5, 10, QLatin1Char('0')));
    if (cancel)
        QCOMPARE(bar->value(), shownBefore);
    if (topRow >= 0) {
        QCOMPARE(bar->value(), topRow);
        QCOMPARE(records.value(topRow, 0), QStringLiteral("d%1").arg(topRow + 1, 5, 10, QLatin1Char('0')));
    }
    // The window goes on: the jump to the first row is made (read at once or on a worker).
    QTest::keyClick(view, Qt::Key_Home, Qt::ControlModifier);
    VORN_TRY_VERIFY(!shownWorkProgress());
    QCOMPARE(records.currentValue(0), QStringLiteral("d00001"));
    QCOMPARE(window.grid()->currentRow(), 0);
}

void TestDataGrid::largeFindRunsOnAWorkerAndCancelMovesNowhere_data()
{
    QTest::addColumn<Backend>("backend");
    QTest::addColumn<bool>("cancel");
    for (Backend backend : bothBackends) {
        newBackendRow(backend, "found") << false;
        newBackendRow(backend, "cancelled") << true;
    }
}

// Find in a large set searches on a worker: the match becomes current; cancelled, the search says
// it did not run and the current record stays.
void TestDataGrid::largeFindRunsOnAWorkerAndCancelMovesNowhere()
{
    QFETCH(bool, cancel);
    const std::optional<Backend> backend = caseBackend();
    if (!backend)
        return;
    const ChosenDatabaseFile chosen(largeBook(*backend).name());
    GridTestWindow window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    HandlerScope running;
    window.grid()->setCurrentRow(2);
    std::atomic<bool> onAWorker = false;
    LongWork::setWorkerHook([&](WorkContext& context, const LongWork::Progress&) {
        onAWorker = QThread::currentThread() != QCoreApplication::instance()->thread();
        while (cancel && !context.cancelled()) // held until Escape
            QThread::msleep(1);
    });
    if (cancel) {
        QTimer::singleShot(0, [] {
            VORN_TRY_VERIFY(shownWorkProgress());
            QTest::keyClick(shownWorkProgress(), Qt::Key_Escape);
        });
    }
    const DataControl::FindResult result =
        window.data()->find({QStringLiteral("Date")}, TextMatch{QStringLiteral("d00005")}, false);
    LongWork::setWorkerHook({});
    QVERIFY(onAWorker);
    QCOMPARE(result.ran, !cancel);
    QCOMPARE(result.found.has_value(), !cancel);
    RecordSet& records = window.data()->recordset();
    QCOMPARE(records.absolutePosition(), cancel ? 2 : 59995);
    QCOMPARE(window.grid()->currentRow(), records.absolutePosition());
    window.data()->moveNext();
    QCOMPARE(records.currentValue(0), cancel ? QStringLiteral("d59997") : QStringLiteral("d00004"));
}

void TestDataGrid::refusedRowStaysCurrentAndRaisesTheGridError()
{
    const std::optional<Backend> backend = caseBackend();
    if (!backend)
        return;
    const WindowBook work(*backend);
    work.sql(QStringLiteral("INSERT INTO balance (\"Date\", \"Credit\") VALUES ('a', '30')"));
    work.sql(QStringLiteral("INSERT INTO balance (\"Date\") VALUES ('b')"));
    MessageLog messages;
    GridTestWindow window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    clickCell(window, 0, 3);
    typeIntoCurrentCell(window, QStringLiteral("abc"));
    clickCell(window, 1, 3);
    QCOMPARE(window.gridErrors, 1);
    QCOMPARE(window.grid()->currentRow(), 0);
    QCOMPARE(window.data()->recordset().absolutePosition(), 0);
    QCOMPARE(window.grid()->text(), QStringLiteral("abc"));
    QVERIFY(messages.texts.isEmpty()); // the handler set the response to 0
    QCOMPARE(balanceRows(work).first(), QStringLiteral("a||30|"));
    // Corrected, the row is stored when the user leaves it.
    window.grid()->setText(QStringLiteral("7"));
    clickCell(window, 1, 3);
    QCOMPARE(balanceRows(work).first(), QStringLiteral("a|7|30|"));
    QCOMPARE(window.grid()->currentRow(), 1);
}

void TestDataGrid::numbersAreShownAndTypedInTheRegionalForm()
{
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    const std::optional<Backend> backend = caseBackend();
    if (!backend)
        return;
    const WindowBook work(*backend);
    work.sql(QStringLiteral("INSERT INTO balance (\"Date\", \"Debit\") VALUES ('a', '12.5')"));
    work.sql(QStringLiteral("INSERT INTO balance (\"Date\") VALUES ('b')"));
    GridTestWindow window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QCOMPARE(cell(window, 0, 3).data().toString(), QStringLiteral("12,5"));
    clickCell(window, 0, 4);
    typeIntoCurrentCell(window, QStringLiteral("0,25"));
    clickCell(window, 1, 4);
    QCOMPARE(balanceRows(work).first(), QStringLiteral("a|12.5|0.25|"));
    QCOMPARE(cell(window, 0, 4).data().toString(), QStringLiteral("0,25"));
}

void TestDataGrid::newRecordRowOnlyWhereRowsCanBeAdded_data()
{
    QTest::addColumn<Backend>("backend");
    QTest::addColumn<QStringList>("source"); // what another program made of the table "balance"
    QTest::addColumn<bool>("addable");
    const QString rows =
        QStringLiteral("INSERT INTO balance (\"Date\", \"Descriptions\") VALUES ('a', 'x'), ('b', 'y')");
    for (Backend backend : bothBackends)
        newBackendRow(backend, "the table") << QStringList{rows} << true;
    // A file's only: the names of SQLite's row number and its tables without one.
    newBackendRow(Backend::File, "a field named rowid: the row number under _rowid_")
        << QStringList{QStringLiteral("ALTER TABLE balance ADD COLUMN rowid TEXT"), rows} << true;
    newBackendRow(Backend::File, "a table WITHOUT ROWID")
        << QStringList{QStringLiteral("DROP TABLE balance"),
                       QStringLiteral(
                           "CREATE TABLE balance (Date TEXT PRIMARY KEY, Descriptions TEXT, \"F*\" "
                           "TEXT, Debit TEXT, Credit TEXT, Balance TEXT) WITHOUT ROWID"),
                       rows}
        << false;
    newBackendRow(Backend::File, "fields hiding every name of the row number")
        << QStringList{QStringLiteral("ALTER TABLE balance ADD COLUMN rowid TEXT"),
                       QStringLiteral("ALTER TABLE balance ADD COLUMN _rowid_ TEXT"),
                       QStringLiteral("ALTER TABLE balance ADD COLUMN oid TEXT"), rows}
        << false;
}

// The empty row marked "*" follows the records only where a row can be added; Add and Down on the
// last record then stay on it.
void TestDataGrid::newRecordRowOnlyWhereRowsCanBeAdded()
{
    QFETCH(QStringList, source);
    QFETCH(bool, addable);
    const std::optional<Backend> backend = caseBackend();
    if (!backend)
        return;
    const WindowBook work(*backend);
    for (const QString& statement : source)
        QVERIFY(work.sql(statement).isEmpty());
    MessageLog messages; // a source that cannot be changed is named once on opening
    GridTestWindow window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const QAbstractItemModel* rows = window.grid()->tableView()->model();
    QCOMPARE(rows->rowCount(), addable ? 3 : 2);
    QStringList markers;
    for (int row = 0; row < rows->rowCount(); ++row)
        markers << rows->headerData(row, Qt::Vertical).toString();
    QCOMPARE(markers, addable ? QStringList({"", "", "*"}) : QStringList({"", ""}));
    // The record selectors keep their width: that of a plain table's header showing a "*".
    QStandardItemModel marked(1, 1);
    marked.setVerticalHeaderLabels({QStringLiteral("*")});
    QTableView plain;
    plain.setFont(window.grid()->tableView()->font());
    plain.setModel(&marked);
    QCOMPARE(window.grid()->tableView()->verticalHeader()->width(),
             plain.verticalHeader()->sizeHint().width());
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    window.add();
    QCoreApplication::processEvents(); // the Down key that Add sends
    QCOMPARE(window.grid()->currentRow(), addable ? 2 : 1);
    QCOMPARE(work.sql(QStringLiteral("SELECT count(*) FROM balance")), QStringList{"2"});
}

void TestDataGrid::tabStaysInTheRow()
{
    const std::optional<Backend> backend = caseBackend();
    if (!backend)
        return;
    const WindowBook work(*backend);
    work.sql(QStringLiteral("INSERT INTO balance (\"Date\") VALUES ('a')"));
    work.sql(QStringLiteral("INSERT INTO balance (\"Date\") VALUES ('b')"));
    GridTestWindow window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    clickCell(window, 0, 4);
    QTableView* view = window.grid()->tableView();
    QTest::keyClick(view, Qt::Key_Tab);
    QCOMPARE(view->currentIndex().column(), 5);
    QTest::keyClick(view, Qt::Key_Tab);
    QCOMPARE(view->currentIndex(), cell(window, 0, 5));
    QTest::keyClick(view, Qt::Key_Down);
    QCOMPARE(view->currentIndex(), cell(window, 1, 5));
}

void TestDataGrid::farJumpShowsTheRightRows_data()
{
    QTest::addColumn<Backend>("backend");
    QTest::addColumn<QString>("gaps"); // %1: the row key
    for (Backend backend : bothBackends) {
        newBackendRow(backend, "keys without gaps") << QString();
        newBackendRow(backend, "keys with gaps")
            << QStringLiteral("DELETE FROM balance WHERE %1 % 7 = 3 OR %1 < 5");
    }
}

// Dragging the scroll bar far down and back shows, in the rows on screen, the records at those
// places in the table's order.
void TestDataGrid::farJumpShowsTheRightRows()
{
    QFETCH(QString, gaps);
    const std::optional<Backend> backend = caseBackend();
    if (!backend)
        return;
    const WindowBook work(*backend);
    work.sql(QStringLiteral(
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 30000) "
        "INSERT INTO balance (\"Date\", \"Descriptions\") SELECT 'd' || i, 'row ' || i FROM n"));
    if (!gaps.isEmpty())
        work.sql(gaps.arg(work.rowKey()));
    const QStringList expected =
        work.sql(QStringLiteral("SELECT \"Descriptions\" FROM balance ORDER BY %1").arg(work.rowKey()));
    GridTestWindow window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QTableView* view = window.grid()->tableView();
    QScrollBar* bar = view->verticalScrollBar();
    for (int place : {bar->maximum() * 9 / 10, bar->maximum() / 2, bar->maximum(), 37, bar->maximum() / 3}) {
        bar->setValue(place);
        QCoreApplication::processEvents();
        const int top = view->rowAt(0);
        QVERIFY(top >= 0);
        for (int row = top; row < top + 5 && row < expected.size(); ++row)
            QCOMPARE(view->model()->index(row, 1).data().toString(), expected[row]);
    }
}

int main(int argc, char** argv)
{
    return runTests<TestDataGrid>(argc, argv);
}
#include "tst_datagrid.moc"
