// A long write in a worker thread, on a connection of its own, that gives way to the program's
// other connections and can be stopped from another thread, leaving nothing of what it did.
#include "data/database.h"
#include "data/dataerror.h"
#include "data/statement.h"
#include "data/yieldingwrite.h"
#include "fixture.h"

#include <QtTest>
#include <atomic>
#include <thread>

namespace {

// Rows without end, until the statement is stopped; "WHERE i < 0" keeps them out of the table,
// so that the write holds the lock without filling the log.
const QString endlessKept = QStringLiteral(
    "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n) INSERT INTO filler SELECT i FROM n");
const QString endlessHeld = endlessKept + QStringLiteral(" WHERE i < 0");

// The background side: the statement run again and again in a write transaction until stopped,
// as the product index is built.
struct BackgroundWrite
{
    std::atomic<bool> stop{false};
    std::atomic<bool> holding{false};
    std::atomic<int> gaveWay{0};
    std::thread worker;

    BackgroundWrite(const QString& path, const QString& statement)
    {
        worker = std::thread([this, path, statement] {
            try {
                const Database connection(path);
                YieldingWrite write(connection, stop);
                while (!stop.load()) {
                    try {
                        WriteTransaction transaction(connection);
                        holding.store(true);
                        Statement(connection.handle(), statement).run();
                        transaction.commit();
                    } catch (const DataError&) {
                        holding.store(false);
                        if (write.gaveWay())
                            ++gaveWay;
                        std::this_thread::sleep_for(std::chrono::milliseconds(20));
                    }
                }
            } catch (const DataError&) {
            }
        });
    }
    ~BackgroundWrite() { finish(); }
    void finish()
    {
        stop.store(true);
        if (worker.joinable())
            worker.join();
    }
};

} // namespace

class TestYieldingWrite : public QObject
{
    Q_OBJECT
private slots:
    void theWindowsWriteGoesFirst_data();
    void theWindowsWriteGoesFirst();
    void stoppedLeavesNothing();
};

void TestYieldingWrite::theWindowsWriteGoesFirst_data()
{
    QTest::addColumn<bool>("inTransaction");
    QTest::newRow("a write transaction") << true;
    QTest::newRow("a single statement") << false;
}

// The window's write goes through at once instead of failing as locked after the busy timeout;
// the background write starts over afterwards.
void TestYieldingWrite::theWindowsWriteGoesFirst()
{
    QFETCH(bool, inTransaction);
    WorkFolder work;
    work.sql(QStringLiteral("CREATE TABLE filler (n INTEGER)"));
    BackgroundWrite background(work.databasePath(), endlessHeld);
    QTRY_VERIFY(background.holding.load());

    const Database window(work.databasePath());
    try {
        const QString add = QStringLiteral("INSERT INTO filler VALUES (?)");
        if (inTransaction) {
            WriteTransaction transaction(window);
            Statement insert(window.handle(), add);
            insert.bind(1, -1);
            insert.run();
            transaction.commit();
        } else {
            Statement insert(window.handle(), add);
            insert.bind(1, -1);
            insert.run();
        }
    } catch (const DataError& error) {
        QFAIL(qPrintable(error.text));
    }
    QVERIFY(background.gaveWay.load() >= 1);
    QTRY_VERIFY(background.holding.load()); // it went on afterwards
    background.finish();
    QCOMPARE(work.sql(QStringLiteral("SELECT count(*), min(n) FROM filler")), QStringList{"1|-1"});
}

// Stopped from another thread, the statement ends and SQLite rolls back what it wrote.
void TestYieldingWrite::stoppedLeavesNothing()
{
    WorkFolder work;
    work.sql(QStringLiteral("CREATE TABLE filler (n INTEGER)"));
    BackgroundWrite background(work.databasePath(), endlessKept);
    QTRY_VERIFY(background.holding.load());
    background.finish();
    QCOMPARE(work.sql(QStringLiteral("SELECT count(*) FROM filler")), QStringList{"0"});
    QCOMPARE(work.sql(QStringLiteral("PRAGMA integrity_check")), QStringList{"ok"});
}

QTEST_GUILESS_MAIN(TestYieldingWrite)
#include "tst_yieldingwrite.moc"
