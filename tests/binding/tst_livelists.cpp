// Open lists on a server book show what another computer changes, when it is safe to.
#include "binding/livechanges.h"
#include "data/longwork.h"
#include "fixture.h"
#include "recipes/frmlist2.h"
#include "testbook.h"
#include "testrunner.h"
#include "testwindows.h"

#include <QLineEdit>
#include <QPointer>
#include <QProcess>
#include <QScopeGuard>
#include <QScrollBar>
#include <QThread>
#include <QTimer>
#include <QtTest>
#include <atomic>

namespace {

// Runs SQL as another computer's Vorn would: its own connection, named as its process.
void onAnotherComputer(const TestBook& book, const QString& sql)
{
    QProcess other;
    other.start(QStringLiteral("psql"),
                {QStringLiteral("-X"), QStringLiteral("-q"), QStringLiteral("-v"),
                 QStringLiteral("ON_ERROR_STOP=1"), QStringLiteral("-d"),
                 book.name() + QStringLiteral("&application_name=vorn pantry-pc 4242"), QStringLiteral("-c"),
                 sql});
    QVERIFY(other.waitForFinished(30000));
    QCOMPARE(other.exitCode(), 0);
}

QString shown(GridTestWindow& window, int row, int column)
{
    return window.grid()->tableView()->model()->index(row, column).data().toString();
}

} // namespace

class TestLiveLists : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init() { QLocale::setDefault(QLocale::c()); }

    // Another computer changes a row in view, adds one and deletes one above those in view: the
    // grid shows it with the same record current and the same rows in view.
    void anotherComputersChangeReachesTheOpenGrid()
    {
        if (!testserver::required())
            return;
        const TestBook book(Backend::Server);
        book.sql(QStringLiteral("INSERT INTO balance (\"Descriptions\") SELECT 'row ' || n FROM "
                                "generate_series(1, 200) AS n"));
        const ChosenDatabaseFile chosen(book.name());
        GridTestWindow window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        window.activateWindow();
        VORN_TRY_VERIFY(window.isActiveWindow());
        QTableView* view = window.grid()->tableView();
        view->setFocus();
        view->verticalScrollBar()->setValue(100);
        window.grid()->setCurrentRow(view->rowAt(0) + 2);
        const qint64 top = view->rowAt(0);
        const qint64 current = window.data()->recordset().absolutePosition();
        const RecordSet::Bookmark topKey = window.data()->recordset().bookmarkAt(top);
        const RecordSet::Bookmark currentKey = window.data()->recordset().bookmark();
        QCOMPARE(shown(window, static_cast<int>(current), 1), QStringLiteral("row %1").arg(current + 1));

        onAnotherComputer(book, QStringLiteral("DELETE FROM balance WHERE \"Descriptions\" = 'row 3'; "
                                               "UPDATE balance SET \"Descriptions\" = 'theirs' WHERE "
                                               "\"Descriptions\" = 'row %1'; "
                                               "INSERT INTO balance (\"Descriptions\") VALUES ('added')")
                                    .arg(current + 1));
        VORN_TRY_VERIFY(shown(window, static_cast<int>(current) - 1, 1) == QStringLiteral("theirs"));
        QCOMPARE(window.data()->recordset().recordCount(), 200);
        QCOMPARE(window.data()->recordset().bookmark(), currentKey);
        QCOMPARE(window.data()->recordset().absolutePosition(), current - 1);
        QCOMPARE(window.grid()->currentRow(), current - 1);
        QCOMPARE(view->rowAt(0), top - 1);
        QCOMPARE(window.data()->recordset().bookmarkAt(view->rowAt(0)), topKey);
        QCOMPARE(shown(window, 199, 1), QStringLiteral("added"));
        QVERIFY(view->isAncestorOf(QApplication::focusWidget()) ||
                view->hasFocus()); // still the user's place
    }

    // A large sorted list reads its rows again on a worker, with no dialog: the window answers
    // meanwhile, and then shows the change with the same record current and the same rows in view.
    // The user moving meanwhile to another record: what was read is dropped and read again for it.
    void largeSortedListReadsTheChangeOnAWorker_data()
    {
        QTest::addColumn<int>("moved");
        QTest::newRow("user waits") << 0;
        QTest::newRow("user moves meanwhile") << 3;
    }
    void largeSortedListReadsTheChangeOnAWorker()
    {
        if (!testserver::required())
            return;
        QFETCH(int, moved);
        const TestBook book(Backend::Server);
        // More rows than are read at once, sorted against their stored order.
        book.sql(QStringLiteral("INSERT INTO balance (\"Descriptions\", \"Debit\") SELECT 'row ' || "
                                "lpad(n::text, 6, '0'), '1' FROM generate_series(1, 60000) AS n"));
        const ChosenDatabaseFile chosen(book.name());
        GridTestWindow window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        window.data()->setView(
            {SqlCondition{}, SortOrder{QStringLiteral("Descriptions"), SortKind::Text, true}});
        QTableView* view = window.grid()->tableView();
        window.grid()->setCurrentRow(30000);
        view->scrollTo(view->model()->index(29998, 1), QAbstractItemView::PositionAtTop);
        RecordSet& records = window.data()->recordset();
        const qint64 top = view->rowAt(0);
        const RecordSet::Bookmark topKey = records.bookmarkAt(top);
        const RecordSet::Bookmark changedKey = records.bookmark();
        const RecordSet::Bookmark currentKey = records.bookmarkAt(30000 + moved);
        const int debit = records.fieldIndex(QStringLiteral("Debit"));

        std::atomic<bool> onAWorker = false;
        std::atomic<bool> held = true;
        LongWork::setWorkerHook([&](WorkContext& context, const LongWork::Progress&) {
            onAWorker = QThread::currentThread() != QCoreApplication::instance()->thread();
            while (held && !context.cancelled()) // until the window has answered
                QThread::msleep(1);
        });
        const auto unhook = qScopeGuard([] { LongWork::setWorkerHook({}); });
        // The first row of the list goes, and the current record changes.
        onAnotherComputer(book, QStringLiteral("DELETE FROM balance WHERE \"Descriptions\" = 'row 060000'; "
                                               "UPDATE balance SET \"Debit\" = '7' WHERE vorn_key = %1")
                                    .arg(changedKey));
        VORN_TRY_VERIFY(window.data()->changesBeingRead());
        VORN_TRY_VERIFY(onAWorker); // held there now
        bool answered = false;
        QTimer::singleShot(0, &window, [&] { answered = true; });
        VORN_TRY_VERIFY(answered);
        QVERIFY(!shownWorkProgress());
        QCOMPARE(records.currentValue(debit), QStringLiteral("1")); // not shown before it is read
        if (moved)
            window.grid()->setCurrentRow(30000 + moved);
        held = false;

        VORN_TRY_VERIFY(!window.data()->changesBeingRead() && !window.data()->changesWaiting());
        QCOMPARE(records.recordCount(), 59999);
        QCOMPARE(records.bookmark(), currentKey);
        QCOMPARE(records.absolutePosition(), 29999 + moved);
        QCOMPARE(records.value(29999, debit), QStringLiteral("7"));
        QCOMPARE(window.grid()->currentRow(), 29999 + moved);
        QCOMPARE(view->rowAt(0), top - 1);
        QCOMPARE(records.bookmarkAt(view->rowAt(0)), topKey);
    }

    // What the user types waits for no one: another computer's change is shown once the typed
    // record is stored, with nothing typed lost and the record still current.
    void changeWaitsForTheTypedRecord_data()
    {
        QTest::addColumn<QString>("theirs");
        QTest::addColumn<QStringList>("stored");
        QTest::newRow("another record")
            << QStringLiteral(
                   "UPDATE recipes SET \"Recipe Name\" = 'Bread theirs' WHERE \"Recipe Name\" = 'Bread'")
            << QStringList{QStringLiteral("Soup typed|1.1."), QStringLiteral("Bread theirs|2.1."),
                           QStringLiteral("Cake|3.1.")};
        QTest::newRow("the same record, another field")
            << QStringLiteral("UPDATE recipes SET \"Date\" = '9.9.' WHERE \"Recipe Name\" = 'Soup'")
            << QStringList{QStringLiteral("Soup typed|9.9."), QStringLiteral("Bread|2.1."),
                           QStringLiteral("Cake|3.1.")};
    }
    void changeWaitsForTheTypedRecord()
    {
        if (!testserver::required())
            return;
        QFETCH(QString, theirs);
        QFETCH(QStringList, stored);
        const TestBook book(Backend::Server);
        book.sql(QStringLiteral("INSERT INTO recipes (\"Recipe Name\", \"Date\") VALUES ('Soup', '1.1.'), "
                                "('Bread', '2.1.'), ('Cake', '3.1.')"));
        const ChosenDatabaseFile chosen(book.name());
        RecordTestWindow window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        window.txtFields[0]->setFocus();
        window.txtFields[0]->selectAll();
        QTest::keyClicks(window.txtFields[0], QStringLiteral("Soup typed"));

        onAnotherComputer(book,
                          theirs + QStringLiteral("; INSERT INTO recipes (\"Recipe Name\") VALUES ('Pie')"));
        VORN_TRY_VERIFY(window.data()->changesWaiting());
        QCOMPARE(window.data()->recordset().recordCount(), 3);
        QCOMPARE(window.txtFields[0]->text(), QStringLiteral("Soup typed"));
        QCOMPARE(window.txtFields[1]->text(), QStringLiteral("1.1."));

        QTest::mouseClick(window.cmdUpdate, Qt::LeftButton);
        VORN_TRY_VERIFY(!window.data()->changesWaiting());
        QCOMPARE(window.data()->recordset().recordCount(), 4);
        QCOMPARE(window.data()->recordset().absolutePosition(), 0);
        QCOMPARE(window.txtFields[0]->text(), QStringLiteral("Soup typed"));
        QCOMPARE(window.txtFields[1]->text(), stored.first().section(u'|', 1));
        stored << QStringLiteral("Pie|<null>");
        QCOMPARE(book.sql(QStringLiteral("SELECT \"Recipe Name\", \"Date\" FROM recipes ORDER BY vorn_key")),
                 stored);
    }

    // The typed record deleted on another computer: the save says so and what was typed stays,
    // the change still held back (showing it would take the typed record away).
    void deletedRecordKeepsWhatWasTyped()
    {
        if (!testserver::required())
            return;
        const TestBook book(Backend::Server);
        book.sql(QStringLiteral("INSERT INTO recipes (\"Recipe Name\") VALUES ('Soup'), ('Bread')"));
        const ChosenDatabaseFile chosen(book.name());
        RecordTestWindow window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        window.txtFields[0]->selectAll();
        QTest::keyClicks(window.txtFields[0], QStringLiteral("Soup typed"));
        onAnotherComputer(book, QStringLiteral("DELETE FROM recipes WHERE \"Recipe Name\" = 'Soup'"));
        VORN_TRY_VERIFY(window.data()->changesWaiting());

        MessageLog messages;
        QTest::mouseClick(window.cmdUpdate, Qt::LeftButton);
        QCOMPARE(messages.texts.size(), 1);
        QVERIFY2(messages.texts.first().contains(QStringLiteral("deleted by another program")),
                 qPrintable(messages.texts.first()));
        QCOMPARE(window.txtFields[0]->text(), QStringLiteral("Soup typed"));
        QVERIFY(window.data()->changesWaiting());
        QCOMPARE(book.sql(QStringLiteral("SELECT \"Recipe Name\" FROM recipes")),
                 QStringList{QStringLiteral("Bread")});
    }

    // A cell being typed into holds the change back too: the editor stays open with what was typed,
    // and the change is shown once the row is stored.
    void changeWaitsForTheTypedCell()
    {
        if (!testserver::required())
            return;
        const TestBook book(Backend::Server);
        book.sql(QStringLiteral("INSERT INTO balance (\"Descriptions\") VALUES ('first'), ('second')"));
        const ChosenDatabaseFile chosen(book.name());
        GridTestWindow window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        window.activateWindow();
        VORN_TRY_VERIFY(window.isActiveWindow());
        QTableView* view = window.grid()->tableView();
        window.grid()->setCurrentColumn(1);
        view->setFocus();
        QTest::keyClick(view, Qt::Key_F2);
        const QPointer<QLineEdit> editor = qobject_cast<QLineEdit*>(view->indexWidget(view->currentIndex()));
        QVERIFY(editor);
        editor->selectAll();
        QTest::keyClicks(editor, QStringLiteral("typed"));

        onAnotherComputer(book, QStringLiteral("INSERT INTO balance (\"Descriptions\") VALUES ('theirs')"));
        VORN_TRY_VERIFY(window.data()->changesWaiting());
        QCOMPARE(window.data()->recordset().recordCount(), 2);
        QVERIFY(editor->isVisible());
        QCOMPARE(editor->text(), QStringLiteral("typed"));

        QTest::keyClick(editor, Qt::Key_Return); // the editor hands its text on once it has the key
        VORN_TRY_VERIFY(window.grid()->model()->hasPendingEdit());
        QVERIFY(window.data()->changesWaiting());
        window.grid()->setCurrentRow(1);
        VORN_TRY_VERIFY(!window.data()->changesWaiting());
        QCOMPARE(window.data()->recordset().recordCount(), 3);
        QCOMPARE(window.grid()->currentRow(), 1);
        QCOMPARE(book.sql(QStringLiteral("SELECT \"Descriptions\" FROM balance ORDER BY vorn_key")),
                 (QStringList{QStringLiteral("typed"), QStringLiteral("second"), QStringLiteral("theirs")}));
    }

    // The recipe list's costs come of the products' prices: another computer's new price is shown
    // in its cost column.
    void recipeCostFollowsAPriceChangedElsewhere()
    {
        if (!testserver::required())
            return;
        const TestBook book(Backend::Server);
        book.sql(QStringLiteral("INSERT INTO product (\"Product Name\", \"Price -kg or by unit-\") VALUES "
                                "('Flour', '1.2')"));
        book.sql(QStringLiteral("INSERT INTO recipes (\"Recipe Name\", \"Ingredients\") VALUES "
                                "('Bread', '300 g flour')"));
        const ChosenDatabaseFile chosen(book.name());
        frmlist2 list;
        list.show();
        QVERIFY(QTest::qWaitForWindowExposed(&list));
        const QAbstractItemModel* rows =
            list.findChild<DataGrid*>(QStringLiteral("grdDataGrid"))->tableView()->model();
        const QModelIndex cost = rows->index(0, rows->columnCount() - 1);
        QCOMPARE(rows->headerData(cost.column(), Qt::Horizontal).toString(), QStringLiteral("Cost"));
        VORN_TRY_VERIFY(cost.data().toString() == QStringLiteral("0.36"));
        onAnotherComputer(book, QStringLiteral("UPDATE product SET \"Price -kg or by unit-\" = '3'"));
        VORN_TRY_VERIFY(cost.data().toString() == QStringLiteral("0.9"));
    }

    // A listener whose connection is lost stops quietly: the window goes on working on what it
    // read, and the user's Refresh, which reaches the server again, makes its list live again.
    void lostListenerStopsQuietlyUntilRefresh()
    {
        if (!testserver::required())
            return;
        const TestBook book(Backend::Server);
        book.sql(QStringLiteral("INSERT INTO recipes (\"Recipe Name\") VALUES ('Soup')"));
        const ChosenDatabaseFile chosen(book.name());
        RecordTestWindow window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const std::shared_ptr<LiveChanges> changes = LiveChanges::of(book.name());
        QVERIFY(changes->isLive());
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("no longer live")));
        onAnotherComputer(book, QStringLiteral("SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE "
                                               "datname = current_database() AND query LIKE 'LISTEN%'"));
        VORN_TRY_VERIFY(!changes->isLive());
        onAnotherComputer(book, QStringLiteral("UPDATE recipes SET \"Recipe Name\" = 'Soup theirs'"));
        QCOMPARE(window.txtFields[0]->text(), QStringLiteral("Soup"));

        QTest::mouseClick(window.cmdRefresh, Qt::LeftButton);
        QCOMPARE(window.txtFields[0]->text(), QStringLiteral("Soup theirs"));
        QVERIFY(changes->isLive());
        onAnotherComputer(book, QStringLiteral("UPDATE recipes SET \"Recipe Name\" = 'Soup again'"));
        VORN_TRY_VERIFY(window.txtFields[0]->text() == QStringLiteral("Soup again"));
    }
};

int main(int argc, char** argv)
{
    return runTests<TestLiveLists>(argc, argv);
}
#include "tst_livelists.moc"
