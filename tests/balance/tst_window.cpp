// The Personal balance window driven as a user would: clicks into the grid, keys to the control that
// has the focus, the buttons; results checked in the grid, the messages and the database file.
#include "balance/balancecolumns.h"
#include "balance/balancegeneration.h"
#include "balance/frmbalance.h"
#include "balancetests.h"
#include "binding/datacontrol.h"
#include "binding/datagrid.h"
#include "binding/findbar.h"
#include "data/database.h"
#include "data/longwork.h"
#include "gridcheck.h"
#include "platform/twips.h"

#include <QCheckBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QTableView>
#include <QThread>
#include <QTimer>
#include <QtTest>
#include <optional>
#include <sqlite3.h>
#include <utility>

namespace {

// Whether another connection committed a change to the file since the watch began: SQLite's
// data_version of a connection of the watch's own moves on with every commit of another one.
class CommitWatch
{
public:
    // The first version read is the mark that seen() compares with. A watch is therefore made
    // after the test has written its own rows, which would otherwise count as a commit of the
    // window.
    explicit CommitWatch(const WorkFolder& work)
    {
        sqlite3_open_v2(work.databasePath().toUtf8().constData(), &connection, SQLITE_OPEN_READONLY, nullptr);
        first = version();
    }
    ~CommitWatch() { sqlite3_close(connection); }
    // A copy would hold the same connection, and the two destructors would close it twice.
    CommitWatch(const CommitWatch&) = delete;
    CommitWatch& operator=(const CommitWatch&) = delete;
    // The number has meaning only against an earlier reading on this same connection, so it is
    // compared for being different and not for its size.
    bool seen() const { return version() != first; }

private:
    qint64 version() const
    {
        sqlite3_stmt* query = nullptr;
        sqlite3_prepare_v2(connection, "PRAGMA data_version", -1, &query, nullptr);
        // The value is taken out before the statement is finalized, as its columns are gone
        // afterwards. A query that gives no row counts as -1.
        const qint64 value = sqlite3_step(query) == SQLITE_ROW ? sqlite3_column_int64(query, 0) : -1;
        sqlite3_finalize(query);
        return value;
    }
    sqlite3* connection = nullptr;
    qint64 first = 0;
};

// A constraint that refuses every new or changed row, put into the table's text as another program
// might (its triggers are refused on opening).
void refuseEveryChange(const WorkFolder& work)
{
    // Call this before a window opens the file, so that its connection reads the changed table
    // text. Rows already stored stay, since SQLite checks a constraint only when a row is written.
    sqlite3* db = nullptr;
    QCOMPARE(sqlite3_open_v2(work.databasePath().toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr),
             SQLITE_OK);
    // The closing bracket of the table's text is cut off and put back behind the new constraint:
    // "(a, b)" becomes "(a, b, CONSTRAINT "refused" CHECK (0))". CHECK (0) is false for whatever
    // row comes, and its name is what the tests look for in the report.
    const int code =
        sqlite3_exec(db,
                     "PRAGMA writable_schema = ON; UPDATE sqlite_master SET sql = substr(sql, 1, "
                     "length(sql) - 1) || ', CONSTRAINT \"refused\" CHECK (0))' WHERE name = "
                     "'balance'; PRAGMA writable_schema = OFF;",
                     nullptr, nullptr, nullptr);
    // The connection is closed before the result is compared, because a failing QCOMPARE returns
    // from the function at once.
    sqlite3_close(db);
    QCOMPARE(code, SQLITE_OK);
}

// Compared character for character, so the doubled blank and the blank before the full stop belong
// to it.
const QString gridMessage = QStringLiteral(
    "Please write decimal for DEBIT, CREDIT, and  SOLDE. You must write again these informations .");
// It ends in a blank, so a test appends the reason of the failure directly.
const QString notGenerated = QStringLiteral("The balance was not generated and no balance was changed. ");

// Keys go where a user's keyboard sends them: to the control that has the focus at each stroke
// (the grid, or the cell editor that the first stroke opened).
void type(const QString& text)
{
    // With no widget named, QtTest looks up the focus for each key. That needs an active window,
    // which is why the tests check Window::activated before they type.
    QTest::keyClicks(static_cast<QWidget*>(nullptr), text);
}

void press(Qt::Key key)
{
    QTest::keyClick(static_cast<QWidget*>(nullptr), key);
}

// Cells of a typed row, Tab between them; an empty text skips the cell.
void typeCells(const QStringList& cells)
{
    // Tab comes between cells and not after the last one, so the last editor is still open on
    // return and whatever the test does next must leave it. After {"01/06/2024", "Rent", "x", "",
    // "20"} the current cell is therefore Credit, column 4.
    for (qsizetype i = 0; i < cells.size(); ++i) {
        if (i > 0)
            press(Qt::Key_Tab);
        // An empty text sends no key, so no editor opens and the cell stays as it was rather than
        // being set to an empty text.
        type(cells[i]);
    }
}

// Every row of the book in stored order.
QStringList allRows(const TestBook& book)
{
    // coalesce() makes a cell that holds NULL read like one with an empty text, so a row typed up
    // to its Credit ends in a bare "|". The column that gives the stored order depends on the kind
    // of book, hence rowKey().
    return book.sql(QStringLiteral(R"(SELECT coalesce("Date", ''), coalesce("Descriptions", ''),
                                             coalesce("F*", ''), coalesce("Debit", ''), coalesce("Credit", ''),
                                             coalesce("Balance", '') FROM balance ORDER BY %1)")
                        .arg(book.rowKey()));
}

// No connection keeps a transaction open: the file's write lock is free, or no session of the server
// book is in a transaction.
bool noTransactionLeft(const TestBook& book)
{
    if (book.backend() == Backend::File)
        return fileIsFree(book.name());
    // The pattern also matches "idle in transaction (aborted)", the state after a failed
    // statement. The session that asks is active while it runs this query, so it does not count
    // itself.
    return book.sql(QStringLiteral("SELECT count(*) FROM pg_stat_activity WHERE datname = current_database() "
                                   "AND state LIKE 'idle in transaction%'")) ==
           QStringList{QStringLiteral("0")};
}

// Holds the balance run on its worker at its report of that many rows done, until it is cancelled.
class HeldRun
{
public:
    // The hook runs on the worker thread and blocks it there, while the thread of the window stays
    // free to show the progress and take a cancel. Something must cancel the run, or it never
    // leaves the loop. The number is captured by value because the hook is called after this
    // constructor has returned.
    explicit HeldRun(qint64 atRows)
    {
        LongWork::setWorkerHook([atRows](WorkContext& work, const LongWork::Progress& reported) {
            // Reports that carry a phase name, or that have no total yet, pass by. Without the
            // check of the total, a hold at 0 rows would already catch a report made before the
            // rows were counted.
            if (reported.phase.isEmpty() && reported.total > 0 && reported.done == atRows) {
                while (!work.cancelled())
                    QThread::msleep(1);
            }
        });
    }
    // There is one hook for the whole process. Taking it away here lets the next run in the same
    // test go through, so the tests keep a HeldRun in a block of its own.
    ~HeldRun() { LongWork::setWorkerHook({}); }
    HeldRun(const HeldRun&) = delete;
    HeldRun& operator=(const HeldRun&) = delete;
};

// Wraps the window under test with lookups by object name and with clicks. Each test makes it
// after its book, so that it is destroyed first and the book outlives the window that has it open.
class Window
{
public:
    Window()
    {
        // The result of the wait is kept for the test to verify, since a QVERIFY in a constructor
        // could not end the test. Without an active window no control has the focus and typed keys
        // go nowhere.
        form.show();
        activated = QTest::qWaitForWindowActive(&form);
    }
    QTableView* view() const { return grid()->tableView(); }
    DataGrid* grid() const { return form.findChild<DataGrid*>(QStringLiteral("grdDataGrid")); }
    DataControl* data() const { return form.findChild<DataControl*>(QStringLiteral("datPrimaryRS")); }
    QPushButton* button(const char* name) const
    {
        return form.findChild<QPushButton*>(QString::fromLatin1(name));
    }
    void click(const char* name) const { QTest::mouseClick(button(name), Qt::LeftButton); }
    void clickCell(int row, int column) const
    {
        const QModelIndex cell = view()->model()->index(row, column);
        // The viewport takes the mouse events of a table view, and visualRect() is given in its
        // coordinates. The cell has to be scrolled into view for its centre to be hit.
        QTest::mouseClick(view()->viewport(), Qt::LeftButton, {}, view()->visualRect(cell).center());
    }
    // This is the text the grid displays, in the regional form of the amounts; what the database
    // holds is read with balanceField() or allRows().
    QString cell(int row, int column) const { return view()->model()->index(row, column).data().toString(); }
    QStringList column(int column) const
    {
        // The rows include the new-record row at the end, so an expected list closes with an empty
        // text that has no stored row behind it.
        QStringList texts;
        for (int row = 0; row < view()->model()->rowCount(); ++row)
            texts << cell(row, column);
        return texts;
    }
    // A QPoint used as a pair: x is the row and y the column, so QPoint(1, 5) is the Balance of
    // the second row.
    QPoint current() const { return {view()->currentIndex().row(), view()->currentIndex().column()}; }

    frmbalance form;
    bool activated = false;
};

// A case of no other columns, on a file and on a server.
void eitherBackend()
{
    QTest::addColumn<Backend>("backend");
    addBackendRows();
}

} // namespace

// Tests that run on both kinds of book ask caseBackend() for theirs and make a TestBook of it; the
// others use a WorkFolder, which is a database file. Rows are written before the window opens,
// then keys and clicks act on it, and the outcome is read from the grid and from the book
// separately.
class WindowTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void cleanup();
    void windowLayout();
    void buttons_data();
    void buttons();
    void gridColumns();
    void columnsShowTitlesAndRowsWhole_data();
    void columnsShowTitlesAndRowsWhole();
    void arrowsAndTabMoveBetweenCells();
    void typingRowsIntoTheNewRecordRow_data() { eitherBackend(); }
    void typingRowsIntoTheNewRecordRow();
    void downLeavesATypedNewRecordRow_data() { eitherBackend(); }
    void downLeavesATypedNewRecordRow();
    void regionalNumbers_data();
    void regionalNumbers();
    void storedAmountsShownDigitForDigit_data();
    void storedAmountsShownDigitForDigit();
    void findTakesAnAmountAsItIsShown_data();
    void findTakesAnAmountAsItIsShown();
    void cellOpenedAndLeftWritesNothing_data();
    void cellOpenedAndLeftWritesNothing();
    void wrongAmountIsResetKeepingValidOnes_data();
    void wrongAmountIsResetKeepingValidOnes();
    void otherStoreFailureKeepsWhatWasTyped_data();
    void otherStoreFailureKeepsWhatWasTyped();
    void controlCharacterInAnAmountIsShown_data() { eitherBackend(); }
    void controlCharacterInAnAmountIsShown();
    void addOnEmptyTableDoesNothing();
    void keysTypedRightAfterAClickReachTheCell();
    void recordSelectorAndDeleteKeyRemoveARow_data();
    void recordSelectorAndDeleteKeyRemoveARow();
    void firstRowAfterAddOnEmptyTable_data() { eitherBackend(); }
    void firstRowAfterAddOnEmptyTable();
    void addGoesToTheNewRecordRow();
    void generateShowsTheRunningBalance_data();
    void generateShowsTheRunningBalance();
    void generateUsesTheRowBeingEdited_data();
    void generateUsesTheRowBeingEdited();
    void generateOnEmptyTable_data() { eitherBackend(); }
    void generateOnEmptyTable();
    void generateStopsOnAWordAnotherProgramWrote_data() { eitherBackend(); }
    void generateStopsOnAWordAnotherProgramWrote();
    void generateStopsOnAnAmountBeyondExactArithmetic_data() { eitherBackend(); }
    void generateStopsOnAnAmountBeyondExactArithmetic();
    void generateStopsOnAnEditedRowThatCannotBeStored_data() { eitherBackend(); }
    void generateStopsOnAnEditedRowThatCannotBeStored();
    void generateFailingOnTheWorkerTellsAsBefore_data();
    void generateFailingOnTheWorkerTellsAsBefore();
    void generateCancelledChangesNothing_data();
    void generateCancelledChangesNothing();
    void generateShowsTheWritingsProgress_data() { eitherBackend(); }
    void generateShowsTheWritingsProgress();
    void closingWhileGeneratingCancels_data() { eitherBackend(); }
    void closingWhileGeneratingCancels();
    void generateIsPrecededByItsSnapshot_data();
    void generateIsPrecededByItsSnapshot();
    void generateWorksOnTheWindowsOwnFile();
    void standardButtons_data() { eitherBackend(); }
    void standardButtons();
    void cellBeingTypedInIsStored_data();
    void cellBeingTypedInIsStored();
    void sortingShowsTheStoredOrdersBalance_data() { eitherBackend(); }
    void sortingShowsTheStoredOrdersBalance();
};

void WindowTest::cleanup()
{
    // QtTest calls this after a failed case too, so a regional locale never reaches the next test.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
}

void WindowTest::windowLayout()
{
    WorkFolder work;
    insertBalanceRows(work, {"01/02/2024|Salary||100|30|70"});
    Window window;
    QVERIFY(window.activated);
    frmbalance& form = window.form;
    QCOMPARE(form.windowTitle(), QStringLiteral("Personal Balance"));
    // The expected size goes through the same conversion from twips as the other rectangles, so it
    // is compared in whole pixels and not with figures for one screen.
    QCOMPARE(form.size(), platform::twipsRect(0, 0, 8220, 5010).size());
    QCOMPARE(form.minimumSize(), form.maximumSize()); // the user cannot resize it
    auto* bar = form.findChild<QWidget*>(QStringLiteral("picButtons"));
    QVERIFY(bar);
    // The bar fills the foot of the window: 4350 + 660 = 5010, its full height. The data control
    // ends at the same line, 4710 + 300.
    QCOMPARE(bar->geometry(), platform::twipsRect(0, 4350, 8220, 660));
    QCOMPARE(window.data()->geometry(), platform::twipsRect(0, 4710, 7140, 300));
    QCOMPARE(window.data()->caption(), QStringLiteral("Record: 1"));
    // The data control lies wholly behind the bar; the grid is in front.
    QVERIFY(bar->geometry().contains(window.data()->geometry()));
    // Among sibling widgets a later child is drawn over an earlier one, so the position in the
    // list tells which of them covers the other.
    const QObjectList stack = form.children();
    QVERIFY(stack.indexOf(window.data()) < stack.indexOf(bar));
    QVERIFY(stack.indexOf(bar) < stack.indexOf(window.grid()));
    // Resize sets the grid's height: 5010 - 300 - 660 - 30, which leaves a band above the bar.
    QCOMPARE(window.grid()->heightTwips(), 4020);
    QCOMPARE(window.grid()->geometry().topLeft(), QPoint(0, 0));
    QCOMPARE(window.grid()->width(), form.width());
    QCOMPARE(window.grid()->caption(), QStringLiteral("Personal Balance"));
    QCOMPARE(window.current(), QPoint(0, 0));
    QCOMPARE(QApplication::focusWidget(), window.view());
}

void WindowTest::buttons_data()
{
    // The names are object names and are matched exactly as written. The "&" in a caption marks
    // the access key, which other tests press with Alt. The buttons stand 105 twips apart: 360 +
    // 975 + 105 = 1440, and 2520 + 1095 + 105 = 3720 after the wider one.
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<int>("left");
    QTest::addColumn<int>("width");
    QTest::newRow("add") << "cmdAdd"
                         << "&Add" << 360 << 975;
    QTest::newRow("print") << "Command1gfh"
                           << "&Print" << 1440 << 975;
    QTest::newRow("generate") << "Command1fdgfdgretretret"
                              << "&Generate Balance" << 2520 << 1095;
    QTest::newRow("delete") << "cmdDelete"
                            << "&Delete" << 3720 << 975;
    QTest::newRow("refresh") << "cmdRefresh"
                             << "&Refresh" << 4800 << 975;
    QTest::newRow("update") << "cmdUpdate"
                            << "&Update" << 5880 << 975;
    QTest::newRow("close") << "cmdClose"
                           << "&Close" << 6960 << 975;
}

void WindowTest::buttons()
{
    QFETCH(QString, name);
    QFETCH(QString, caption);
    QFETCH(int, left);
    QFETCH(int, width);
    WorkFolder work;
    Window window;
    auto* button = window.form.findChild<QPushButton*>(name);
    QVERIFY(button);
    QCOMPARE(button->text(), caption);
    QCOMPARE(button->parentWidget()->objectName(), QStringLiteral("picButtons"));
    // The rectangle is relative to the bar, the button's parent, so the top of 120 and the height
    // of 420 lie within its 660.
    QCOMPARE(button->geometry(), platform::twipsRect(left, 120, width, 420));
    QCOMPARE(button->font().pointSizeF(), window.button("cmdAdd")->font().pointSizeF()); // one common size
}

void WindowTest::gridColumns()
{
    WorkFolder work;
    Window window;
    QTableView* view = window.view();
    const QStringList captions = {"Date", "Descriptions", "F*", "Debit", "Credit", "Balance"};
    // At least the widths of the window's design; Descriptions takes the room the others leave.
    const QList<int> widths = {870, 0, 345, 1320, 1170, 1545};
    QCOMPARE(view->model()->columnCount(), 6);
    for (int column = 0; column < 6; ++column) {
        QCOMPARE(view->model()->headerData(column, Qt::Horizontal).toString(), captions[column]);
        // The 0 given for Descriptions demands nothing of that column, whose width depends on the
        // room left over.
        QVERIFY(view->columnWidth(column) >= platform::twipsToPixels(widths[column]));
    }
    QVERIFY(view->verticalHeader()->isVisible()); // the record selectors
    QCOMPARE(view->model()->rowCount(), 1);       // the new-record row alone
    QCOMPARE(view->font().pointSizeF(), 8.25);
    QCOMPARE(view->horizontalHeader()->font().pointSizeF(), 9.75);
    // Two lines of the header's own font must fit, so that a title can wrap.
    QVERIFY(view->horizontalHeader()->height() >=
            2 * QFontMetrics(view->horizontalHeader()->font()).height());
    QCOMPARE(view->verticalHeader()->sectionResizeMode(0), QHeaderView::Interactive);
    // The Balance title says which way the running balance's sign goes; the others have no tip.
    const QString tip = view->model()->headerData(5, Qt::Horizontal, Qt::ToolTipRole).toString();
    QVERIFY2(tip.contains("the debits minus the credits") &&
                 tip.contains("a salary written in Credit gives a negative balance"),
             qPrintable(tip));
    for (int column = 0; column < 5; ++column)
        QVERIFY(!view->model()->headerData(column, Qt::Horizontal, Qt::ToolTipRole).isValid());
    // The widths survive a refresh of the record set.
    const int descriptions = view->columnWidth(1);
    // Refresh loads the records again; a grid that set its columns up anew with them would lose
    // the width noted just before.
    window.click("cmdRefresh");
    QCOMPARE(view->columnWidth(1), descriptions);
}

void WindowTest::columnsShowTitlesAndRowsWhole_data()
{
    QTest::addColumn<QString>("locale");
    QTest::newRow("C") << "C";
    QTest::newRow("de_DE") << "de_DE";
}

// More rows than the grid holds: the vertical scroll bar comes, and every column still shows its
// title and the rows in view whole, the Balance column inside the grid, the first row below the
// titles.
void WindowTest::columnsShowTitlesAndRowsWhole()
{
    QFETCH(QString, locale);
    // The default locale of the process is noted so that it can be put back at the end.
    const QLocale before;
    QLocale::setDefault(QLocale(locale));
    WorkFolder work;
    QStringList rows;
    // The date is written in the form that goes with the locale, so its width is a realistic one
    // for the column. The amounts are stored with a point either way.
    for (int i = 0; i < 15; ++i)
        rows << (locale == QLatin1String("C") ? QStringLiteral("2026-12-01") : QStringLiteral("01.12.2026")) +
                    QStringLiteral("|Groceries at the market hall|x|1234.56|2892.91|-1658.35");
    insertBalanceRows(work, rows);
    {
        // The block ends the window's life before the locale is put back, so it never shows a
        // mixture of the two forms.
        Window window;
        QVERIFY(window.activated);
        QTableView* view = window.view();
        QVERIFY(view->verticalScrollBar()->isVisible());
        for (int column = 0; column < 6; ++column) {
            // The helper names the text that is cut, so an empty answer means the column shows its
            // title and its rows whole.
            QVERIFY2(cutInColumn(view, column).isEmpty(), qPrintable(cutInColumn(view, column)));
            QVERIFY2(columnInView(view, column), qPrintable(QString::number(column)));
        }
        QVERIFY(rowInView(view, 0));
    }
    QLocale::setDefault(before);
}

void WindowTest::arrowsAndTabMoveBetweenCells()
{
    WorkFolder work;
    insertBalanceRows(work, {"d1|a||1|0|1", "d2|b||2|0|3"});
    Window window;
    QVERIFY(window.activated);
    // The window starts on the first cell, so two steps to the right reach column 2.
    press(Qt::Key_Right);
    press(Qt::Key_Right);
    QCOMPARE(window.current(), QPoint(0, 2));
    press(Qt::Key_Down);
    QCOMPARE(window.current(), QPoint(1, 2));
    press(Qt::Key_Left);
    QCOMPARE(window.current(), QPoint(1, 1));
    // Four Tabs lead from column 1 to column 5, the last; the other two must leave the current
    // cell where it is.
    for (int i = 0; i < 6; ++i)
        press(Qt::Key_Tab);
    QCOMPARE(window.current(), QPoint(1, 5)); // no wrapping to the next row
    QCOMPARE(window.data()->caption(), QStringLiteral("Record: 2"));
}

void WindowTest::typingRowsIntoTheNewRecordRow()
{
    // An empty result ends the case here, before a book is made.
    const std::optional<Backend> backend = caseBackend();
    if (!backend)
        return;
    const TestBook work(*backend);
    // The choice has to stand before the window is made, because the window opens the file or
    // server book that is chosen at that moment.
    const ChosenDatabaseFile chosen(work.name());
    MessageLog messages;
    Window window;
    QVERIFY(window.activated);
    // The first entry: the user clicks into the new-record row of the empty table.
    window.clickCell(0, 0);
    typeCells({"01/05/2024", "Salary", "", "100", "30"});
    // Credit is still being typed in when the button is clicked, so Update has to take over the
    // editor's text before it stores the row. Balance was never reached and stays empty.
    window.click("cmdUpdate");
    QCOMPARE(allRows(work), QStringList{"01/05/2024|Salary||100|30|"});
    // The next ones through Add: the new-record row, first column; Up leaves the typed row.
    window.click("cmdAdd");
    // The move to the new row does not have to be finished when the click returns, so the position
    // is polled.
    VORN_TRY_VERIFY(window.current() == QPoint(1, 0));
    typeCells({"01/06/2024", "Rent", "x", "", "20"});
    press(Qt::Key_Up);
    QCOMPARE(allRows(work), QStringList({"01/05/2024|Salary||100|30|", "01/06/2024|Rent|x||20|"}));
    QCOMPARE(window.column(1), QStringList({"Salary", "Rent", ""}));
    // Up keeps the column in which the typing ended, Credit.
    QCOMPARE(window.current(), QPoint(0, 4));
    QVERIFY(messages.texts.isEmpty());
}

// A typed new-record row is left downwards, as a user expects when typing one row after another.
void WindowTest::downLeavesATypedNewRecordRow()
{
    const std::optional<Backend> backend = caseBackend();
    if (!backend)
        return;
    const TestBook work(*backend);
    const ChosenDatabaseFile chosen(work.name());
    Window window;
    QVERIFY(window.activated);
    window.clickCell(0, 0);
    typeCells({"01/05/2024", "Salary"});
    press(Qt::Key_Down);
    // The comparison covers the whole column, so it also shows that exactly one row was stored.
    QCOMPARE(balanceField(work, QStringLiteral("Descriptions")), QStringList{"Salary"});
}

void WindowTest::regionalNumbers_data()
{
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("shownBalance"); // the stored -1234.5 as the grid shows it
    QTest::addColumn<QString>("shownDebit");
    const QLocale german(QLocale::German, QLocale::Germany);
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    const QLocale french(QLocale::French, QLocale::France);
    QTest::newRow("German") << german << "12,5"
                            << "12.5"
                            << "-1234,5"
                            << "12,5";
    QTest::newRow("English") << english << "12.5"
                             << "12.5"
                             << "-1234.5"
                             << "12.5";
    // A period groups thousands in German, but two digits behind it cannot be a group, so it is
    // taken for the decimal sign: 0.75 and not 75.
    QTest::newRow("German, a period before two digits") << german << "0.75"
                                                        << "0.75"
                                                        << "-1234,5"
                                                        << "0,75";
    QTest::newRow("English, a comma before two digits") << english << "0,75"
                                                        << "0.75"
                                                        << "-1234.5"
                                                        << "0.75";
    // Three digits behind the period make a proper group, so the same sign is read as grouping
    // here and the amount is 1234.
    QTest::newRow("German thousands") << german << "1.234"
                                      << "1234"
                                      << "-1234,5"
                                      << "1234";
    QTest::newRow("German grouping and decimals") << german << "1.234,50"
                                                  << "1234.5"
                                                  << "-1234,5"
                                                  << "1234,5";
    QTest::newRow("English grouping") << english << "1,234.5"
                                      << "1234.5"
                                      << "-1234.5"
                                      << "1234.5";
    QTest::newRow("French grouping") << french << "1 234,5"
                                     << "1234.5"
                                     << "-1234,5"
                                     << "1234,5";
    // A typed amount loses the zeros at its end when it is stored. An amount already stored with
    // them keeps them, as storedAmountsShownDigitForDigit checks.
    QTest::newRow("German, zeros after the comma") << german << "2500,00"
                                                   << "2500"
                                                   << "-1234,5"
                                                   << "2500";
    QTest::newRow("German, negative") << german << "-0,05"
                                      << "-0.05"
                                      << "-1234,5"
                                      << "-0,05";
    // 25 digits before the comma and 3 behind it. A double holds about 17 significant digits, so
    // the value survives only if no step on its way passes through one.
    QTest::newRow("German, 28 digits") << german << "1.234.567.890.123.456.789.012.345,678"
                                       << "1234567890123456789012345.678"
                                       << "-1234,5"
                                       << "1234567890123456789012345,678";
    QTest::newRow("C, 28 digits") << QLocale::c() << "-9999999999999999999999999.999"
                                  << "-9999999999999999999999999.999"
                                  << "-1234.5"
                                  << "-9999999999999999999999999.999";
}

void WindowTest::regionalNumbers()
{
    QFETCH(QLocale, locale);
    QFETCH(QString, typed);
    QFETCH(QString, stored);
    QFETCH(QString, shownBalance);
    QFETCH(QString, shownDebit);
    QLocale::setDefault(locale);
    WorkFolder work;
    // The second row is there to be moved to: the typed amount is stored when Down leaves the
    // first one.
    insertBalanceRows(work, {"d1|a||0|0|-1234.5", "d2|b||||"});
    Window window;
    QVERIFY(window.activated);
    QCOMPARE(window.cell(0, 5), shownBalance);
    window.clickCell(0, 3);
    type(typed);
    press(Qt::Key_Down);
    // Stored amounts have a point and no grouping, whatever the locale. The grid then has to turn
    // that form back into the regional one.
    QCOMPARE(balanceField(work, QStringLiteral("Debit")).first(), stored);
    QCOMPARE(window.cell(0, 3), shownDebit);
}

void WindowTest::storedAmountsShownDigitForDigit_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("stored"); // in Debit and Balance
    QTest::addColumn<QString>("shown");
    QTest::newRow("C, zeros after the point") << "C"
                                              << "2500.00"
                                              << "2500.00";
    QTest::newRow("German, zeros after the point") << "de_DE"
                                                   << "2500.00"
                                                   << "2500,00";
    QTest::newRow("German, negative") << "de_DE"
                                      << "-0.50"
                                      << "-0,50";
    QTest::newRow("English, no grouping") << "en_US"
                                          << "1234567.10"
                                          << "1234567.10";
    QTest::newRow("French") << "fr_FR"
                            << "-3.250"
                            << "-3,250";
    // A comma is not the decimal sign of the stored form, so the text is not converted and appears
    // as it is.
    QTest::newRow("German, an older program's comma kept as it stands") << "de_DE"
                                                                        << "12,5"
                                                                        << "12,5";
    QTest::newRow("German, an integer") << "de_DE"
                                        << "42"
                                        << "42";
}

// A stored amount shows with its digits in the regional form; a cell opened and left without a
// change writes nothing into the row.
void WindowTest::storedAmountsShownDigitForDigit()
{
    QFETCH(QString, locale);
    QFETCH(QString, stored);
    QFETCH(QString, shown);
    QLocale::setDefault(QLocale(locale));
    WorkFolder work;
    // The parameter ?1 is bound once and fills both Debit and Balance. The second row gives Down
    // somewhere to go.
    writeUnchecked(work,
                   QStringLiteral("INSERT INTO balance (\"Date\", \"Debit\", \"Credit\", \"Balance\") VALUES "
                                  "('d1', ?1, '0', ?1), ('d2', '1', '0', '1')"),
                   {stored});
    // The watch starts after the rows are written and before the window opens, so it also notices
    // a write that opening alone would cause.
    const CommitWatch commits(work);
    MessageLog messages;
    Window window;
    QVERIFY(window.activated);
    QCOMPARE(window.cell(0, 3), shown);
    QCOMPARE(window.cell(0, 5), shown);
    // F2 opens the editor and Return closes it with its text unchanged. Were the shown "2500,00"
    // taken for a new entry, it could come back as "2500" and the row would count as edited.
    for (const int column : {3, 5}) {
        window.clickCell(0, column);
        press(Qt::Key_F2);
        press(Qt::Key_Return);
    }
    // Leaving the row and pressing Update are the two moments at which an edited row is stored, so
    // a change wrongly noted would be written by now.
    press(Qt::Key_Down);
    window.click("cmdUpdate");
    // Down has moved to the second row; x() holds the row.
    QCOMPARE(window.current().x(), 1);
    QCOMPARE(balanceField(work, QStringLiteral("Debit")).first(), stored);
    QCOMPARE(balanceField(work, QStringLiteral("Balance")).first(), stored);
    QVERIFY2(!commits.seen(), "a row was written");
    QVERIFY(messages.texts.isEmpty());
}

void WindowTest::findTakesAnAmountAsItIsShown_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("wholeField");
    QTest::addColumn<QPoint>("found"); // row, column; (-1, -1): "Not found"
    QTest::newRow("German, whole amount") << "de_DE"
                                          << "2500,00" << true << QPoint(1, 3);
    // The text stands inside the shown "2500,00", while the stored "2500.00" does not contain it,
    // so the search must look at the shown form.
    QTest::newRow("German, part of an amount") << "de_DE"
                                               << "500,0" << false << QPoint(1, 3);
    QTest::newRow("German, a negative balance") << "de_DE"
                                                << "-0,5" << false << QPoint(2, 5);
    QTest::newRow("German, the stored spelling found too") << "de_DE"
                                                           << "2500.00" << true << QPoint(1, 3);
    QTest::newRow("C, as shown") << "C"
                                 << "2500.00" << true << QPoint(1, 3);
    // In the C locale the amount is shown as 2500.00, and the only comma in the data is in the
    // "12,5" of the last row.
    QTest::newRow("C, a comma is not its decimal point") << "C"
                                                         << "2500,00" << true << QPoint(-1, -1);
    // The description holds "7.25". It is no amount, so its point is not turned into a comma for
    // the search.
    QTest::newRow("German, a description is shown as stored") << "de_DE"
                                                              << "7,25" << false << QPoint(-1, -1);
    // Searched as a whole field, the text passes over the "12,50" shown in the first row and finds
    // the last one.
    QTest::newRow("German, an older program's comma amount as it stands") << "de_DE"
                                                                          << "12,5" << true << QPoint(3, 3);
}

// Find looks for what the grid shows: an amount in the regional form, a description as it stands.
void WindowTest::findTakesAnAmountAsItIsShown()
{
    QFETCH(QString, locale);
    QFETCH(QString, text);
    QFETCH(bool, wholeField);
    QFETCH(QPoint, found);
    QLocale::setDefault(QLocale(locale));
    WorkFolder work;
    writeUnchecked(
        work,
        QStringLiteral(
            "INSERT INTO balance (\"Date\", \"Descriptions\", \"Debit\", \"Credit\", \"Balance\") VALUES "
            "('d1', 'paid 7.25', '12.50', '0', '12.50'), "
            "('d2', 'rent', '2500.00', '0', '2512.50'), "
            "('d3', 'back', '0', '2513.00', '-0.50'), "
            "('d4', 'old', '12,5', '0', '12')"),
        {});
    Window window;
    QVERIFY(window.activated);
    // The search starts from the first cell, and when nothing is found the current cell has to be
    // this one still.
    window.clickCell(0, 0);
    QTest::keyClick(window.view(), Qt::Key_F, Qt::ControlModifier);
    auto* bar = window.form.findChild<FindBar*>(QStringLiteral("findBar"));
    QVERIFY(bar && bar->isVisible());
    // The choice is set before Return starts the search.
    bar->wholeField->setChecked(wholeField);
    QTest::keyClicks(bar->findText, text);
    QTest::keyClick(bar->findText, Qt::Key_Return);
    // A negative row in the test data stands for a search without a result.
    if (found.x() < 0) {
        QCOMPARE(bar->statusText(), QStringLiteral("Not found"));
        QCOMPARE(window.current(), QPoint(0, 0));
    } else {
        QCOMPARE(window.current(), found);
    }
}

void WindowTest::cellOpenedAndLeftWritesNothing_data()
{
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<bool>("editable"); // in place: a longer text would come back cut
    QTest::newRow("two lines") << 1 << QStringLiteral("first line\r\nsecond line") << true;
    // The longest text that can still be edited in place; one character more, in the next case,
    // makes the cell read-only.
    QTest::newRow("10,000 characters") << 1 << QString(10000, u'x') << true;
    QTest::newRow("10,001 characters") << 1 << QString(10001, u'x') << false;
    QTest::newRow("40,000 characters") << 1 << QString(40000, u'y') << false;
    // The blanks belong to the value, so an editor that trimmed them on closing would change the
    // row.
    QTest::newRow("a date with blanks around") << 0 << QStringLiteral(" d1 ") << true;
}

// Opening a cell's editor and leaving it, as a user looking at a value does, writes nothing: the
// row keeps its text exactly.
void WindowTest::cellOpenedAndLeftWritesNothing()
{
    QFETCH(int, column);
    QFETCH(QString, stored);
    QFETCH(bool, editable);
    WorkFolder work;
    QStringList cells{QStringLiteral("d1"), QStringLiteral("a"), QString(),
                      QStringLiteral("1"),  QStringLiteral("0"), QStringLiteral("1")};
    cells[column] = stored;
    // The values are bound as parameters, so line breaks and blanks at the ends reach the row
    // unchanged.
    work.sql(QStringLiteral(R"(INSERT INTO balance (Date, Descriptions, "F*", Debit, Credit, Balance)
                                   VALUES (?, ?, ?, ?, ?, ?))"),
             cells);
    insertBalanceRows(work, {"d2|b||1|0|2"});
    const CommitWatch commits(work);
    MessageLog messages;
    Window window;
    QVERIFY(window.activated);
    // The flag is read from the model for this very cell: the same column can be edited in one row
    // and not in another, depending on the length of the text.
    const bool editableCell =
        window.view()->model()->flags(window.view()->model()->index(0, column)) & Qt::ItemIsEditable;
    QCOMPARE(editableCell, editable);
    window.clickCell(0, column);
    // For a text that is too long F2 opens no editor, and the same keys must still write nothing.
    press(Qt::Key_F2);
    press(Qt::Key_Return);
    press(Qt::Key_Down);
    window.click("cmdUpdate");
    QCOMPARE(window.current().x(), 1);
    QVERIFY2(!commits.seen(), "a row was written");
    QCOMPARE(balanceField(work, balanceFields[column]).first(), stored);
}

void WindowTest::wrongAmountIsResetKeepingValidOnes_data()
{
    QTest::addColumn<Backend>("backend");
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QStringList>("typed");      // Debit, Credit, Balance of a new row
    QTest::addColumn<QStringList>("afterwards"); // the three cells after the grid's message
    QTest::addColumn<QString>("report");         // the grid's own report that follows
    for (const Backend backend : bothBackends) {
        // A wrong amount and an empty one both become 0, while a number beside them stays: "abc",
        // "25" and "" turn into 0, 25 and 0.
        newBackendRow(backend, "word in Debit beside a valid credit")
            << "en_US" << QStringList{"abc", "25", ""} << QStringList{"0", "25", "0"}
            << "The field 'Debit' takes numbers only: 'abc' was not saved.";
        newBackendRow(backend, "valid balance kept")
            << "en_US" << QStringList{"ten", "", "7.5"} << QStringList{"0", "0", "7.5"}
            << "The field 'Debit' takes numbers only: 'ten' was not saved.";
        newBackendRow(backend, "word in Credit")
            << "en_US" << QStringList{"10", "x1", "3"} << QStringList{"10", "0", "3"}
            << "The field 'Credit' takes numbers only: 'x1' was not saved.";
        // The value is a number but has 30 digits, two more than the 28 allowed, so it gets a
        // report of its own.
        newBackendRow(backend, "30 digits in Debit")
            << "en_US" << QStringList{"123456789012345678901234567890", "25", ""}
            << QStringList{"0", "25", "0"}
            << "The field 'Debit' takes numbers of at most 28 significant digits: "
               "'123456789012345678901234567890' was not saved.";
        // The comma is the German decimal sign and can stand only once, so this is no number,
        // though it would be digits alone without its commas.
        newBackendRow(backend, "German, groups of one digit")
            << "de_DE" << QStringList{"1,2,3", "3", ""} << QStringList{"0", "3", "0"}
            << "The field 'Debit' takes numbers only: '1,2,3' was not saved.";
    }
}

void WindowTest::wrongAmountIsResetKeepingValidOnes()
{
    QFETCH(QString, locale);
    QFETCH(QStringList, typed);
    QFETCH(QStringList, afterwards);
    QFETCH(QString, report);
    QLocale::setDefault(QLocale(locale));
    const std::optional<Backend> backend = caseBackend();
    if (!backend)
        return;
    const TestBook work(*backend);
    const ChosenDatabaseFile chosen(work.name());
    insertBalanceRows(work, {"d1|a||100|30|70"});
    MessageLog messages;
    Window window;
    QVERIFY(window.activated);
    // Row 1 is the new-record row below the single stored one.
    window.clickCell(1, 0);
    typeCells(QStringList{"d2", "Food", ""} + typed);
    // Up tries to leave the row, and that is when it is stored and the wrong amount noticed.
    press(Qt::Key_Up);
    // The order counts: the message about decimals first, then the report naming the field and the
    // value.
    QCOMPARE(messages.texts, QStringList({gridMessage, report}));
    QCOMPARE(window.current(), QPoint(1, 5)); // the row that failed, on its Balance
    QCOMPARE(QStringList({window.cell(1, 3), window.cell(1, 4), window.cell(1, 5)}), afterwards);
    QCOMPARE(window.cell(1, 1), QStringLiteral("Food"));
    // The reset changes the cells on the screen only; the row reaches the database with the Update
    // that follows.
    QCOMPARE(work.sql(QStringLiteral("SELECT count(*) FROM balance")), QStringList{"1"});
    // The zeros are an edit of the row, stored with it.
    window.click("cmdUpdate");
    // value() gives an empty text if the second row is missing, so the comparison fails instead of
    // the index running out of range.
    QCOMPARE(allRows(work).value(1), "d2|Food||" + afterwards.join(u'|'));
    QCOMPARE(messages.texts.size(), 2);
}

void WindowTest::otherStoreFailureKeepsWhatWasTyped_data()
{
    QTest::addColumn<QString>("blocker");
    QTest::addColumn<QString>("report"); // in the grid's own report, the one message
    // The report has to name the constraint that refuseEveryChange() added.
    QTest::newRow("a constraint of another program refuses new rows") << "constraint"
                                                                      << "'refused'";
    QTest::newRow("another program holds the write lock") << "lock"
                                                          << "locked";
}

// Amounts that are numbers, beside an empty Balance: a row that cannot be stored for another reason
// is not answered with the message about decimals, and no 0 is written into it.
void WindowTest::otherStoreFailureKeepsWhatWasTyped()
{
    QFETCH(QString, blocker);
    QFETCH(QString, report);
    WorkFolder work;
    insertBalanceRows(work, {"d1|a||100|30|70"});
    // The constraint comes after the first row is inserted, which it would refuse, and before the
    // window reads the table.
    if (blocker == QLatin1String("constraint"))
        refuseEveryChange(work);
    MessageLog messages;
    Window window;
    QVERIFY(window.activated);
    {
        // Both stay empty unless the case asks for the lock. Declared in this order they are
        // destroyed the other way round, so the transaction ends before the connection it refers
        // to.
        std::optional<Database> other;
        std::optional<WriteTransaction> holding;
        if (blocker == QLatin1String("lock")) {
            other.emplace();
            holding.emplace(*other);
        }
        window.clickCell(1, 0);
        // The two empty texts still send their Tabs, so the current cell ends on Balance with
        // Credit and Balance untouched.
        typeCells({"d2", "Food", "", "5", "", ""});
        press(Qt::Key_Up);
    }
    // A single message shows that the one about decimals was not given as well.
    QCOMPARE(messages.texts.size(), 1);
    QVERIFY2(messages.texts[0].contains(report), qPrintable(messages.texts[0]));
    QCOMPARE(QStringList({window.cell(1, 3), window.cell(1, 4), window.cell(1, 5)}),
             QStringList({"5", "", ""}));
    QCOMPARE(work.sql(QStringLiteral("SELECT count(*) FROM balance")), QStringList{"1"});
    // The constraint would refuse the row again, so only the lock, released at the end of the
    // block, allows a second try.
    if (blocker == QLatin1String("lock")) {
        // The lock is gone: the row as typed is stored, its Balance still empty.
        window.click("cmdUpdate");
        QCOMPARE(work.sql(QStringLiteral(
                     "SELECT \"Debit\", coalesce(\"Credit\", ''), coalesce(\"Balance\", '') FROM balance "
                     "WHERE Date = 'd2'")),
                 QStringList{"5||"});
    }
}

// A NUL pasted into an amount: the message shows the whole value, the NUL as its picture.
void WindowTest::controlCharacterInAnAmountIsShown()
{
    const std::optional<Backend> backend = caseBackend();
    if (!backend)
        return;
    const TestBook work(*backend);
    const ChosenDatabaseFile chosen(work.name());
    insertBalanceRows(work, {"d1|a||100|30|70"});
    MessageLog messages;
    Window window;
    QVERIFY(window.activated);
    QAbstractItemModel* rows = window.view()->model();
    // The model is given the value directly, with no editor between. The new text becomes part of
    // the row being edited and is not stored before Update.
    QVERIFY(
        rows->setData(rows->index(0, 3), QStringLiteral("12") + QChar(0) + QStringLiteral("34 and more")));
    window.click("cmdUpdate");
    QVERIFY(!messages.texts.isEmpty());
    const QString text = messages.texts.join(u'\n');
    // U+2400 is the visible symbol for NUL. The text after it must be there too; a message that
    // ended at the NUL would stop at 12.
    QVERIFY2(text.contains(QStringLiteral("'12\u240034 and more' was not saved")), qPrintable(text));
    QVERIFY(!text.contains(QChar(0)));
    QCOMPARE(work.sql(QStringLiteral("SELECT \"Debit\" FROM balance")), QStringList{"100"});
}

void WindowTest::addOnEmptyTableDoesNothing()
{
    WorkFolder work;
    MessageLog messages;
    Window window;
    QVERIFY(window.activated);
    // The state is noted rather than assumed, since an empty grid may be adding already; Add must
    // leave it as it was.
    const bool adding = window.data()->recordset().isAdding(); // the grid stands on its new-record row
    window.click("cmdAdd");
    QTest::qWait(20); // room for a key press that must not come
    // The focus still on the button shows that Add did not move into the grid.
    QCOMPARE(QApplication::focusWidget(), window.button("cmdAdd"));
    QCOMPARE(window.data()->recordset().isAdding(), adding);
    QCOMPARE(window.data()->caption(), QStringLiteral("Record: 0"));
    QVERIFY(messages.texts.isEmpty());
}

// A click on the cell that is current already, then typing at once: every key reaches the cell.
void WindowTest::keysTypedRightAfterAClickReachTheCell()
{
    WorkFolder work;
    insertBalanceRows(work, {"d1|a||1|0|1", "d2|b||2|0|3"});
    Window window;
    QVERIFY(window.activated);
    window.clickCell(1, 1);
    QCOMPARE(window.current(), QPoint(1, 1));
    // Without this pause the second click would count as a double click, which is another gesture
    // than the one tested.
    QTest::qWait(QApplication::doubleClickInterval() + 100); // no double click
    window.clickCell(1, 1);
    // The focus is looked up for each letter, as the first one may open the editor and hand the
    // focus to it. A key lost there would leave "ent" or less.
    for (const char letter : {'r', 'e', 'n', 't'})
        QTest::keyClick(QApplication::focusWidget(), letter);
    // An action that the click put off for the length of a double click has its turn now, while
    // the text is still in the editor.
    QTest::qWait(QApplication::doubleClickInterval() + 100);
    press(Qt::Key_Up);
    QCOMPARE(balanceField(work, QStringLiteral("Descriptions")), QStringList({"a", "rent"}));
}

void WindowTest::recordSelectorAndDeleteKeyRemoveARow_data()
{
    QTest::addColumn<Backend>("backend");
    QTest::addColumn<bool>("confirmed");
    for (const Backend backend : bothBackends) {
        newBackendRow(backend, "Yes") << true;
        newBackendRow(backend, "No") << false;
    }
}

// The record selector selects the whole row; Delete then asks as the Delete button does.
void WindowTest::recordSelectorAndDeleteKeyRemoveARow()
{
    QFETCH(bool, confirmed);
    const std::optional<Backend> backend = caseBackend();
    if (!backend)
        return;
    const TestBook work(*backend);
    const ChosenDatabaseFile chosen(work.name());
    insertBalanceRows(work, {"d1|a||1|0|1", "d2|b||2|0|3", "d3|c||3|0|6"});
    MessageLog messages;
    Window window;
    QVERIFY(window.activated);
    QHeaderView* selectors = window.view()->verticalHeader();
    // The point is the middle of the second row's selector, away from its edges, where a press
    // would drag the row's height.
    QTest::mouseClick(selectors->viewport(), Qt::LeftButton, {},
                      QPoint(selectors->width() / 2,
                             selectors->sectionViewportPosition(1) + selectors->sectionSize(1) / 2));
    // Six indexes are one whole row, a cell for each column.
    QCOMPARE(window.view()->selectionModel()->selectedIndexes().size(), 6);
    QVERIFY(window.view()->selectionModel()->isRowSelected(1, QModelIndex()));
    // The answer is queued beforehand because the question comes up, and is answered, while the
    // key press is being handled.
    messages.answers << (confirmed ? platform::MessageAnswer::Yes : platform::MessageAnswer::No);
    press(Qt::Key_Delete);
    QCOMPARE(messages.texts, QStringList{"Delete this record?"});
    QCOMPARE(balanceField(work, QStringLiteral("Date")),
             confirmed ? QStringList({"d1", "d3"}) : QStringList({"d1", "d2", "d3"}));
    // The grid has to agree with the database in both cases, with its new-record row still at the
    // end.
    QCOMPARE(window.column(0),
             confirmed ? QStringList({"d1", "d3", ""}) : QStringList({"d1", "d2", "d3", ""}));
}

// Add on an empty sheet changes nothing, so the first row the user then types is stored when the
// user leaves it, and the next Add goes on below it.
void WindowTest::firstRowAfterAddOnEmptyTable()
{
    const std::optional<Backend> backend = caseBackend();
    if (!backend)
        return;
    const TestBook work(*backend);
    const ChosenDatabaseFile chosen(work.name());
    MessageLog messages;
    Window window;
    QVERIFY(window.activated);
    window.click("cmdAdd");
    QTest::qWait(20); // room for a key press that must not come, as in addOnEmptyTableDoesNothing
    window.clickCell(0, 0);
    typeCells({"02/03/2024", "Gift", "", "100"});
    // Down leaves the typed row, which stores it; Debit was the last cell typed, so Credit and
    // Balance are empty.
    press(Qt::Key_Down);
    QCOMPARE(messages.texts, QStringList());
    QCOMPARE(allRows(work), QStringList{"02/03/2024|Gift||100||"});
    window.click("cmdAdd");
    // The new-record row now lies below the one stored row, so Add, which did nothing before, has
    // somewhere to go.
    VORN_TRY_VERIFY(window.current() == QPoint(1, 0));
    QCOMPARE(QApplication::focusWidget(), window.view());
    typeCells({"02/04/2024", "Bread", "", "", "3"});
    press(Qt::Key_Down);
    QCOMPARE(allRows(work), QStringList({"02/03/2024|Gift||100||", "02/04/2024|Bread|||3|"}));
    QVERIFY(messages.texts.isEmpty());
}

void WindowTest::addGoesToTheNewRecordRow()
{
    WorkFolder work;
    insertBalanceRows(work, {"d1|a||1|0|1", "d2|b||2|0|3"});
    Window window;
    QVERIFY(window.activated);
    // Starting in another row and column shows that Add changes both: to the new-record row and to
    // its first cell.
    window.clickCell(0, 3);
    window.click("cmdAdd");
    VORN_TRY_VERIFY(window.current() == QPoint(2, 0));
    QCOMPARE(QApplication::focusWidget(), window.view());
    QVERIFY(window.data()->recordset().isAdding());
    QCOMPARE(window.data()->caption(), QStringLiteral("Record: 0"));
}

void WindowTest::generateShowsTheRunningBalance_data()
{
    QTest::addColumn<Backend>("backend");
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<QStringList>("shown"); // the Balance column, new-record row included
    for (const Backend backend : bothBackends) {
        // Each balance is the one before it plus the debit minus the credit: 100 - 30 = 70, then
        // 70 + 0 - 20 = 50. The 0 stored in the second row is replaced.
        newBackendRow(backend, "two rows")
            << QStringList{"d1|a||100|30|", "d2|b||0|20|0"} << QStringList{"70", "50", ""};
        // The balances already stored, 5 and 1, play no part in the sum: 10, then 10 + 5 = 15,
        // then 15 - 3 = 12.
        newBackendRow(backend, "empty balance in the middle")
            << QStringList{"d1|a||10|0|5", "d2|b||5|0|", "d3|c||0|3|1"} << QStringList{"10", "15", "12", ""};
        newBackendRow(backend, "previous balance kept exactly")
            << QStringList{"d1|a||12345.67|0|", "d2|b||10|0|"} << QStringList{"12345.67", "12355.67", ""};
    }
}

void WindowTest::generateShowsTheRunningBalance()
{
    QFETCH(QStringList, rows);
    QFETCH(QStringList, shown);
    const std::optional<Backend> backend = caseBackend();
    if (!backend)
        return;
    const TestBook work(*backend);
    const ChosenDatabaseFile chosen(work.name());
    insertBalanceRows(work, rows);
    MessageLog messages;
    Window window;
    QVERIFY(window.activated);
    window.click("Command1fdgfdgretretret");
    QVERIFY(messages.texts.isEmpty());
    // The last expected text belongs to the new-record row, which has no counterpart in the
    // database, and is cut off.
    QCOMPARE(balanceField(work, QStringLiteral("Balance")), shown.mid(0, shown.size() - 1));
    QCOMPARE(window.column(5), shown);
    QCOMPARE(window.current(), QPoint(int(rows.size()), 5)); // the Balance of the new-record row
    QCOMPARE(window.data()->caption(), QStringLiteral("Record: 0"));
    // The current cell is in the last column, and going there must not have scrolled the grid
    // sideways.
    QCOMPARE(window.view()->horizontalScrollBar()->value(), 0); // the Date column wholly in view
}

// The run writes into the file the window opened, even when the working folder holds an
// INVENTORY.MDB of its own and the process has since moved on.
void WindowTest::generateWorksOnTheWindowsOwnFile()
{
    // Two folders with a database each: the one the window is told to open, and a second one made
    // afterwards whose row must stay as it is.
    WorkFolder named;
    insertBalanceRows(named, {"d1|a||100|30|", "d2|b||5|20|"});
    WorkFolder work;
    insertBalanceRows(work, {"d9|z||1|1|"});
    std::optional<ChosenDatabaseFile> chosen(std::in_place, named.databasePath());
    MessageLog messages;
    Window window;
    // The choice ends once the window has opened its file. A run that looked the file up again
    // would no longer be led to it.
    chosen.reset();
    QVERIFY(window.activated);
    window.click("Command1fdgfdgretretret");
    QVERIFY2(messages.texts.isEmpty(), qPrintable(messages.texts.join(u'\n')));
    // 100 - 30 = 70 and 70 + 5 - 20 = 55; the other book's Balance stays empty.
    QCOMPARE(balanceField(named, QStringLiteral("Balance")), (QStringList{"70", "55"}));
    QCOMPARE(balanceField(work, QStringLiteral("Balance")), QStringList{QString()});
    QCOMPARE(window.column(5).mid(0, 2), (QStringList{"70", "55"}));
}

void WindowTest::generateUsesTheRowBeingEdited_data()
{
    QTest::addColumn<Backend>("backend");
    QTest::addColumn<bool>("byAccessKey"); // Alt+G while the cell is still being typed in
    for (const Backend backend : bothBackends) {
        newBackendRow(backend, "clicked") << false;
        newBackendRow(backend, "access key") << true;
    }
}

void WindowTest::generateUsesTheRowBeingEdited()
{
    QFETCH(bool, byAccessKey);
    const std::optional<Backend> backend = caseBackend();
    if (!backend)
        return;
    const TestBook work(*backend);
    const ChosenDatabaseFile chosen(work.name());
    insertBalanceRows(work, {"d1|a||100|30|", "d2|b||0|20|0"});
    Window window;
    QVERIFY(window.activated);
    window.clickCell(1, 3);
    type(QStringLiteral("5")); // replaces the 0, the row not left
    // Alt+G goes to the cell's editor, which has the focus, and works as the button's access key
    // from there. The click takes the other way, through the button itself.
    if (byAccessKey)
        QTest::keyClick(static_cast<QWidget*>(nullptr), Qt::Key_G, Qt::AltModifier);
    else
        window.click("Command1fdgfdgretretret");
    // The typed debit must be stored before the run reads the rows: 70 + 5 - 20 = 55. Without it
    // the second balance would be 50.
    VORN_TRY_VERIFY(balanceField(work, QStringLiteral("Balance")) == QStringList({"70", "55"}));
    QCOMPARE(balanceField(work, QStringLiteral("Debit")), QStringList({"100", "5"}));
    QCOMPARE(window.column(5), QStringList({"70", "55", ""}));
}

void WindowTest::generateOnEmptyTable()
{
    const std::optional<Backend> backend = caseBackend();
    if (!backend)
        return;
    const TestBook work(*backend);
    const ChosenDatabaseFile chosen(work.name());
    MessageLog messages;
    Window window;
    QVERIFY(window.activated);
    window.click("Command1fdgfdgretretret");
    QVERIFY(messages.texts.isEmpty());
    QCOMPARE(work.sql(QStringLiteral("SELECT count(*) FROM balance")), QStringList{"0"});
    // Only the new-record row is there, and the run must neither add a row nor move away from the
    // first cell.
    QCOMPARE(window.view()->model()->rowCount(), 1);
    QCOMPARE(window.current(), QPoint(0, 0));
}

void WindowTest::generateStopsOnAWordAnotherProgramWrote()
{
    const std::optional<Backend> backend = caseBackend();
    if (!backend)
        return;
    const TestBook work(*backend);
    const ChosenDatabaseFile chosen(work.name());
    insertBalanceRows(work, {"d1|a||100|30|7", "d2|b||0|20|8", "d3|c||5|0|9"});
    // The word is written past the checks that the grid makes on typed amounts. The books number
    // their rows from 1, so key 2 is the row dated d2.
    writeUnchecked(work,
                   QStringLiteral("UPDATE balance SET \"Debit\" = 'abc' WHERE %1 = 2").arg(work.rowKey()));
    MessageLog messages;
    Window window;
    QVERIFY(window.activated);
    QCOMPARE(window.cell(1, 3), QStringLiteral("abc"));
    window.click("Command1fdgfdgretretret");
    QCOMPARE(messages.texts,
             QStringList{notGenerated + "Row 2 (dated d2): its Debit \"abc\" is not a number."});
    // The first row could have been computed, 100 - 30 = 70, yet it keeps its 7: the run changes
    // all balances or none.
    QCOMPARE(balanceField(work, QStringLiteral("Balance")), QStringList({"7", "8", "9"}));
    QCOMPARE(window.column(5), QStringList({"7", "8", "9", ""}));
}

// An amount of more than 28 digits that another program stored is a number, but one that exact
// arithmetic cannot hold: the run says so.
void WindowTest::generateStopsOnAnAmountBeyondExactArithmetic()
{
    const std::optional<Backend> backend = caseBackend();
    if (!backend)
        return;
    const TestBook work(*backend);
    const ChosenDatabaseFile chosen(work.name());
    // The debit has 30 digits, two more than exact arithmetic takes here.
    insertBalanceRows(work, {"d1|a||100|30|7", "d2|b||123456789012345678901234567890|0|8"});
    MessageLog messages;
    Window window;
    QVERIFY(window.activated);
    window.click("Command1fdgfdgretretret");
    QCOMPARE(messages.texts,
             QStringList{notGenerated + "Row 2 (dated d2): its Debit "
                                        "\"123456789012345678901234567890\" is too large for "
                                        "exact arithmetic (more than 28 significant digits)."});
    QCOMPARE(balanceField(work, QStringLiteral("Balance")), QStringList({"7", "8"}));
}

void WindowTest::generateStopsOnAnEditedRowThatCannotBeStored()
{
    const std::optional<Backend> backend = caseBackend();
    if (!backend)
        return;
    const TestBook work(*backend);
    const ChosenDatabaseFile chosen(work.name());
    insertBalanceRows(work, {"d1|a||100|30|7", "d2|b||0|20|8", "d3|c||5|0|9"});
    MessageLog messages;
    Window window;
    QVERIFY(window.activated);
    window.clickCell(2, 3);
    type(QStringLiteral("abc"));
    window.click("Command1fdgfdgretretret");
    // The run tries to store the edited row first. Its one message joins the row's place and date
    // with the reason the grid gave, and the message about decimals does not appear.
    QCOMPARE(messages.texts,
             QStringList{notGenerated + "Row 3 (dated d3): it could not be stored. "
                                        "The field 'Debit' takes numbers only: 'abc' was not saved."});
    QCOMPARE(balanceField(work, QStringLiteral("Balance")), QStringList({"7", "8", "9"}));
    // The database still has the 5, while the grid keeps the word that was typed.
    QCOMPARE(balanceField(work, QStringLiteral("Debit")), QStringList({"100", "0", "5"}));
    QCOMPARE(window.cell(2, 3), QStringLiteral("abc")); // still there to be corrected
}

void WindowTest::generateFailingOnTheWorkerTellsAsBefore_data()
{
    QTest::addColumn<bool>("fullDisk"); // else another program holds the write lock
    QTest::newRow("a locked file") << false;
    QTest::newRow("a full disk") << true;
}

// A run that fails on its worker tells the user what the same run tells on the thread of the
// windows, changes nothing, and leaves the window usable: the next run generates the balances.
// The disk is full for the run's connection alone: SQLite refuses to grow the file beyond its
// max_page_count as it refuses a write on a full disk.
void WindowTest::generateFailingOnTheWorkerTellsAsBefore()
{
    QFETCH(bool, fullDisk);
    WorkFolder work;
    // The balances are empty texts, so every one of the 10,000 rows has to be written, and the
    // number left empty tells afterwards whether a run wrote anything.
    work.sql(QStringLiteral(R"(WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 10000)
                               INSERT INTO balance (Date, Debit, Balance) SELECT 'day ' || i, '1', '' FROM n)"));
    // SQLite raises a limit below the present size of the file to that size, so 1 means that no
    // page can be added. The setting belongs to the connection and leaves the others alone.
    const auto noRoomOn = [](sqlite3* connection) {
        sqlite3_exec(connection, "PRAGMA max_page_count = 1", nullptr, nullptr, nullptr);
    };
    sqlite3* otherProgram = nullptr;
    if (!fullDisk) {
        sqlite3_open_v2(work.databasePath().toUtf8().constData(), &otherProgram, SQLITE_OPEN_READWRITE,
                        nullptr);
        // BEGIN IMMEDIATE takes the write lock at once, without anything being written.
        QCOMPARE(sqlite3_exec(otherProgram, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    }
    QString onTheWindowsThread;
    {
        // The same run is made first without a worker, to learn the message that the window has to
        // show. The block closes this connection before the window opens.
        const Database database(work.databasePath());
        if (fullDisk)
            noRoomOn(database.fileHandle());
        const BalanceRun run = generateBalance(database);
        // A run that went through would leave no message to compare with.
        QVERIFY(run.failure);
        onTheWindowsThread = run.failure->message();
    }
    // This makes sure that the failure is the one the case is about, before its text serves as the
    // measure.
    QVERIFY2(onTheWindowsThread.contains(fullDisk ? QStringLiteral("is full")
                                                  : QStringLiteral("in use by another")),
             qPrintable(onTheWindowsThread));

    MessageLog messages;
    Window window;
    QVERIFY(window.activated);
    if (fullDisk) {
        LongWork::setWorkerHook(
            [&noRoomOn, limited = false](WorkContext& job, const LongWork::Progress&) mutable {
                // The hook is called at each report, but exchange() gives false the first time
                // only, so the limit is set once, on the connection of the worker's own job.
                // noRoomOn is captured by reference and outlives the hook, which is removed after
                // the run.
                if (!std::exchange(limited, true))
                    noRoomOn(job.connection().fileHandle());
            });
    }
    window.click("Command1fdgfdgretretret");
    LongWork::setWorkerHook({});
    // The lock is held until the window's run has failed and is given up here for the second run.
    // For a full disk the pointer is null, which sqlite3_close() accepts and ignores.
    sqlite3_close(otherProgram); // its transaction ends with it
    QCOMPARE(messages.texts, QStringList{onTheWindowsThread});
    QCOMPARE(work.sql(QStringLiteral("SELECT count(*) FROM balance WHERE \"Balance\" = ''")),
             QStringList{"10000"});
    QVERIFY(fileIsFree(work.databasePath()));

    messages.clear();
    window.click("Command1fdgfdgretretret");
    QCOMPARE(messages.texts, QStringList());
    // Each row adds a debit of 1, so the last of the 10,000 balances is 10000 and the one at index
    // 1 is 2.
    QCOMPARE(balanceField(work, QStringLiteral("Balance")).last(), QStringLiteral("10000"));
    QCOMPARE(window.cell(1, BalanceColumn), QStringLiteral("2"));
}

void WindowTest::generateCancelledChangesNothing_data()
{
    QTest::addColumn<Backend>("backend");
    QTest::addColumn<qint64>("heldAtRows");
    for (const Backend backend : bothBackends) {
        // The book has two rows, so a hold at 0 comes before any of them is done and a hold at 2
        // after both.
        newBackendRow(backend, "as the run starts") << qint64(0);
        newBackendRow(backend, "every balance computed, before the commit") << qint64(2);
    }
}

// Escape in the progress dialog: the run says it was cancelled, no balance changed, no transaction
// left, and the window goes on (the next run generates the balances).
void WindowTest::generateCancelledChangesNothing()
{
    QFETCH(qint64, heldAtRows);
    const std::optional<Backend> backend = caseBackend();
    if (!backend)
        return;
    const TestBook work(*backend);
    const ChosenDatabaseFile chosen(work.name());
    insertBalanceRows(work, {"d1|a||100|30|7", "d2|b||0|20|8"});
    MessageLog messages;
    Window window;
    QVERIFY(window.activated);
    {
        const HeldRun held(heldAtRows);
        // The click returns only when the run has ended, so Escape has to be queued before it. The
        // timer fires from the event loop that keeps turning while the worker is held.
        QTimer::singleShot(0, [] {
            // The dialog may not be up yet when the timer fires, hence the wait before the key is
            // sent.
            VORN_TRY_VERIFY(shownWorkProgress());
            QTest::keyClick(shownWorkProgress(), Qt::Key_Escape);
        });
        window.click("Command1fdgfdgretretret");
    }
    QCOMPARE(messages.texts, QStringList{notGenerated + "The run was cancelled."});
    QVERIFY(!shownWorkProgress());
    QCOMPARE(balanceField(work, QStringLiteral("Balance")), QStringList({"7", "8"}));
    QVERIFY(noTransactionLeft(work));
    // The block has ended and the hook with it, so this second run is not held: 100 - 30 = 70 and
    // 70 - 20 = 50.
    messages.clear();
    window.click("Command1fdgfdgretretret");
    QCOMPARE(messages.texts, QStringList());
    QCOMPARE(balanceField(work, QStringLiteral("Balance")), QStringList({"70", "50"}));
    QCOMPARE(window.cell(1, BalanceColumn), QStringLiteral("50"));
}

// The writing of the balances moves the progress bar on under its own name; a Cancel there still
// changes nothing.
void WindowTest::generateShowsTheWritingsProgress()
{
    const std::optional<Backend> backend = caseBackend();
    if (!backend)
        return;
    const TestBook work(*backend);
    const ChosenDatabaseFile chosen(work.name());
    // Every balance but the fifth differs from the one computed: 9,999 to write.
    work.sql(QStringLiteral(R"(WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 10000)
                               INSERT INTO balance ("Date", "Debit", "Balance") SELECT 'day ' || i, '1', '5' FROM n)"));
    MessageLog messages;
    Window window;
    QVERIFY(window.activated);
    LongWork::setWorkerHook([](WorkContext& work, const LongWork::Progress& reported) {
        // A total of 9,999 tells the reports on the writing from those on the 10,000 rows
        // computed. The worker stops at one report, so the dialog has time to show it.
        if (reported.phase.isEmpty() && reported.total == 9999 && reported.done == 8192) {
            while (!work.cancelled())
                QThread::msleep(1);
        }
    });
    QString shownStep;
    int shownValue = -1;
    QTimer::singleShot(0, [&] {
        // Until the held report is shown; Escape in any case, so that the run ends.
        (void)QTest::qWaitFor(
            [&] {
                QWidget* dialog = shownWorkProgress();
                if (!dialog)
                    return false;
                shownStep = dialog->findChild<QLabel*>(QStringLiteral("lblStep"))->text();
                shownValue = dialog->findChild<QProgressBar*>(QStringLiteral("barDone"))->value();
                // The bar counts in thousandths, rounded down: 8192 * 1000 / 9999 = 819.
                return shownValue == 8192 * 1000 / 9999;
            },
            30000);
        QTest::keyClick(shownWorkProgress(), Qt::Key_Escape);
    });
    window.click("Command1fdgfdgretretret");
    LongWork::setWorkerHook({});
    // Both values were noted while the dialog was up, since it is gone by the time the click
    // returns.
    QCOMPARE(shownStep, QStringLiteral("Writing the balances..."));
    QCOMPARE(shownValue, 8192 * 1000 / 9999);
    QCOMPARE(messages.texts, QStringList{notGenerated + "The run was cancelled."});
    // All 10,000 rows still hold the 5 they began with, though 8,192 had been reported as written.
    QCOMPARE(work.sql(QStringLiteral("SELECT count(*) FROM balance WHERE \"Balance\" = '5'")),
             QStringList{"10000"});
    QVERIFY(noTransactionLeft(work));
}

// Closing the window while its run goes on cancels the run; the window closes once it has ended.
void WindowTest::closingWhileGeneratingCancels()
{
    const std::optional<Backend> backend = caseBackend();
    if (!backend)
        return;
    const TestBook work(*backend);
    const ChosenDatabaseFile chosen(work.name());
    insertBalanceRows(work, {"d1|a||100|30|7", "d2|b||0|20|8"});
    MessageLog messages;
    Window window;
    QVERIFY(window.activated);
    {
        const HeldRun held(0);
        // Queued before the click for the same reason as an Escape: the click does not return
        // while the run goes on. The run is held at its start until the closing cancels it.
        QTimer::singleShot(0, [&] { window.form.close(); });
        window.click("Command1fdgfdgretretret");
    }
    QCOMPARE(messages.texts, QStringList{notGenerated + "The run was cancelled."});
    // The window may close a moment after the click returns, so this is polled.
    VORN_TRY_VERIFY(!window.form.isVisible());
    QCOMPARE(balanceField(work, QStringLiteral("Balance")), QStringList({"7", "8"}));
    QVERIFY(noTransactionLeft(work));
}

void WindowTest::generateIsPrecededByItsSnapshot_data()
{
    QTest::addColumn<bool>("folderBlocked"); // a file stands where the backup folder would go
    QTest::newRow("snapshot taken") << false;
    QTest::newRow("snapshot failing") << true;
}

// The snapshot holds the balances as they were before the run; where the backups folder cannot
// be used, the user is asked once, and Yes lets the run go on without it.
void WindowTest::generateIsPrecededByItsSnapshot()
{
    QFETCH(bool, folderBlocked);
    WorkFolder work;
    insertBalanceRows(work, {"d1|a||100|30|7", "d2|b||0|20|8"});
    const QString folder = work.databasePath() + QStringLiteral(".backups");
    // A plain file under the folder's name keeps the folder from being created. The QFile closes
    // at the end of the block and the empty file stays on the disk.
    if (folderBlocked) {
        QFile blocker(folder);
        QVERIFY(blocker.open(QIODevice::WriteOnly));
    }
    MessageLog messages;
    // The answer is there for the case in which the question is asked; with a snapshot taken no
    // message comes up and it goes unused.
    messages.answers = {platform::MessageAnswer::Yes};
    Window window;
    QVERIFY(window.activated);
    window.click("Command1fdgfdgretretret");
    QCOMPARE(balanceField(work, QStringLiteral("Balance")), QStringList({"70", "50"}));
    if (folderBlocked) {
        // One message means that the user was asked once and that the run itself had nothing to
        // report.
        QCOMPARE(messages.texts.size(), 1);
        QVERIFY2(messages.texts[0].startsWith(
                     QStringLiteral("No backup of the database file 'INVENTORY.MDB' can be made")),
                 qPrintable(messages.texts[0]));
        QVERIFY2(messages.texts[0].contains(QStringLiteral("Go on without a backup?")),
                 qPrintable(messages.texts[0]));
        // No snapshot exists in this case, so there is nothing to open below.
        return;
    }
    QVERIFY2(messages.texts.isEmpty(), qPrintable(messages.texts.join(u'\n')));
    const QStringList made = QDir(folder).entryList(QDir::Files);
    QCOMPARE(made.size(), 1);
    QVERIFY2(made[0].endsWith(QStringLiteral(" before balance run.MDB")), qPrintable(made[0]));
    // QFile::copy() does not overwrite, so this folder must not have a database file yet. With the
    // snapshot in its place, balanceField() can read it like any other book.
    WorkFolder copy(false);
    QVERIFY(QFile::copy(QDir(folder).filePath(made[0]), copy.databasePath()));
    QCOMPARE(balanceField(copy, QStringLiteral("Balance")), QStringList({"7", "8"}));
}

void WindowTest::standardButtons()
{
    const std::optional<Backend> backend = caseBackend();
    if (!backend)
        return;
    const TestBook work(*backend);
    const ChosenDatabaseFile chosen(work.name());
    insertBalanceRows(work, {"d1|a||1|0|1", "d2|b||2|0|3"});
    MessageLog messages;
    Window window;
    QVERIFY(window.activated);
    // The click makes the second row the current record, the one that Delete removes.
    window.clickCell(1, 1);
    messages.answers << platform::MessageAnswer::Yes;
    window.click("cmdDelete");
    QCOMPARE(messages.texts, QStringList{"Delete this record?"});
    QCOMPARE(balanceField(work, QStringLiteral("Date")), QStringList{"d1"});
    // The row is inserted behind the window's back, so the grid can know of it only after Refresh
    // has read the records again.
    work.sql(QStringLiteral("INSERT INTO balance (\"Date\") VALUES ('from elsewhere')"));
    window.click("cmdRefresh");
    QCOMPARE(window.column(0), QStringList({"d1", "from elsewhere", ""}));
    window.click("cmdClose");
    QVERIFY(!window.form.isVisible());
}

void WindowTest::cellBeingTypedInIsStored_data()
{
    QTest::addColumn<Backend>("backend");
    // The value is a Qt key code that is pressed with Alt, and 0 selects the closing of the window
    // instead.
    QTest::addColumn<int>("accessKey"); // 0: the window's close box
    for (const Backend backend : bothBackends) {
        newBackendRow(backend, "Update") << int(Qt::Key_U);
        newBackendRow(backend, "Refresh") << int(Qt::Key_R);
        newBackendRow(backend, "Close") << int(Qt::Key_C);
        newBackendRow(backend, "close box") << 0;
    }
}

// The editor of the cell keeps the focus when a button is pressed by its access key or the window
// is closed: what it holds is stored all the same.
void WindowTest::cellBeingTypedInIsStored()
{
    QFETCH(int, accessKey);
    const std::optional<Backend> backend = caseBackend();
    if (!backend)
        return;
    const TestBook work(*backend);
    const ChosenDatabaseFile chosen(work.name());
    insertBalanceRows(work, {"d1|a||1|0|1", "d2|b||2|0|3"});
    Window window;
    QVERIFY(window.activated);
    window.clickCell(1, 1);
    // No key ends the entry, so the text exists only in the open editor when the button or the
    // closing comes.
    type(QStringLiteral("typed"));
    if (accessKey)
        QTest::keyClick(static_cast<QWidget*>(nullptr), Qt::Key(accessKey), Qt::AltModifier);
    else
        window.form.close();
    // The first row is compared as well, so the text must have gone into the row it was typed in
    // and no other.
    VORN_TRY_VERIFY(balanceField(work, QStringLiteral("Descriptions")) == QStringList({"a", "typed"}));
}

// A sorted grid shows the rows in another order; the running balance stays the one of the stored
// order, the Balance title says so, and Generate Balance computes in stored order.
void WindowTest::sortingShowsTheStoredOrdersBalance()
{
    const std::optional<Backend> backend = caseBackend();
    if (!backend)
        return;
    const TestBook work(*backend);
    const ChosenDatabaseFile chosen(work.name());
    // The rows are stored out of date order, so sorting by Date moves them and shows which order
    // the balances follow.
    for (const QStringList& row : QList<QStringList>{{"2026-12-03", "Rent", "", "900"},
                                                     {"2026-12-01", "Salary", "2500", ""},
                                                     {"2026-11-30", "Market", "", "14.35"}})
        work.sql(QStringLiteral("INSERT INTO balance (\"Date\", \"Descriptions\", \"Debit\", \"Credit\") "
                                "VALUES (?, ?, ?, ?)"),
                 row);
    Window window;
    window.click("Command1fdgfdgretretret");
    const QString balanceTitle = QStringLiteral("Balance");
    QCOMPARE(window.view()->model()->headerData(5, Qt::Horizontal).toString(), balanceTitle);
    QHeaderView* header = window.view()->horizontalHeader();
    // The click lands five pixels inside the first title, clear of the edge at which a column is
    // dragged wider.
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                      QPoint(header->sectionViewportPosition(0) + 5, header->height() / 2)); // Date
    QCOMPARE(window.column(1), QStringList({"Market", "Salary", "Rent", ""}));
    // The balances moved with their rows. In stored order they are 0 - 900 = -900, then -900 +
    // 2500 = 1600, then 1600 - 14.35 = 1585.65.
    QCOMPARE(window.column(5), QStringList({"1585.65", "1600", "-900", ""}));
    QVERIFY(window.view()->model()->headerData(5, Qt::Horizontal).toString().contains(u"stored order"));
    // Run again while sorted. Computed in the order shown, Market would get -14.35, Salary 2485.65
    // and Rent 1585.65; the balances must stay as they were.
    window.click("Command1fdgfdgretretret");
    QCOMPARE(allRows(work), QStringList({"2026-12-03|Rent|||900|-900", "2026-12-01|Salary||2500||1600",
                                         "2026-11-30|Market|||14.35|1585.65"}));
    QCOMPARE(window.column(1), QStringList({"Market", "Salary", "Rent", ""})); // still sorted after the run
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                      QPoint(header->sectionViewportPosition(0) + 5, header->height() / 2));
    // The first click sorted the dates upwards, and the third ends the sorting. The stored order
    // here is also the dates downwards, so the rows alone could not tell the two apart; the plain
    // title of the Balance column does.
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                      QPoint(header->sectionViewportPosition(0) + 5, header->height() / 2));
    QCOMPARE(window.column(1), QStringList({"Rent", "Salary", "Market", ""})); // stored order again
    QCOMPARE(window.view()->model()->headerData(5, Qt::Horizontal).toString(), balanceTitle);
}

QObject* newWindowTest()
{
    // It has no parent, so the caller owns the object.
    return new WindowTest;
}

#include "tst_window.moc"
