// What a connection does on a book in a file and on a book on a PostgreSQL server, beyond the
// record set's own cases (tst_recordset, tst_conflicts): the user's Cancel, another client's lock,
// the other computers that have the book open, and the notices of their changes.
#include "data/bookpresence.h"
#include "data/bulkchange.h"
#include "data/connectionstops.h"
#include "data/database.h"
#include "data/dataerror.h"
#include "data/recordset.h"
#include "data/serverchanges.h"
#include "data/statement.h"
#include "testbook.h"

#include <QProcess>
#include <QSysInfo>
#include <QtTest>

namespace {

const QString productName = QStringLiteral("Product Name");

} // namespace

class tst_bothbackends : public QObject
{
    Q_OBJECT

private slots:
    // A long statement stops at the user's Cancel on both: SQLite's progress handler, the server's
    // cancel request.
    void stopFlagCancelsALongStatement_data() { addBackends(); }
    void stopFlagCancelsALongStatement()
    {
        const std::optional<Backend> backend = caseBackend();
        if (!backend)
            return;
        const TestBook book(*backend);
        const Database database(book.name());
        std::atomic<bool> stop = true;
        database.stops().add(stop);
        const QString endless =
            *backend == Backend::Server
                ? QStringLiteral("SELECT pg_sleep(30)")
                : QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 "
                                 "FROM n) SELECT count(*) FROM n");
        try {
            Statement(database.handle(), endless).run();
            QFAIL("the statement ran to its end");
        } catch (const DataError& error) {
            QCOMPARE(error.number, int(ErrCancelled));
        }
        database.stops().remove(stop);
        QCOMPARE(book.sql(QStringLiteral("SELECT count(*) FROM product")), QStringList{QStringLiteral("0")});
    }

    // Another computer holding the row: the save waits the same 5 s as for a locked file, then says so.
    void anotherClientsLockIsWaitedForThenRefused()
    {
        if (!testserver::required())
            return;
        const TestBook book(Backend::Server);
        book.sql(QStringLiteral("INSERT INTO product (\"Product Name\") VALUES ('Oil')"));
        const Database other(book.name());
        Statement(other.handle(), QStringLiteral("BEGIN")).run();
        Statement(other.handle(), QStringLiteral("UPDATE product SET \"Product Name\" = 'Olive oil'")).run();
        const Database database(book.name());
        RecordSet products(database, QStringLiteral("product"));
        try {
            products.update({{products.fieldIndex(productName), QStringLiteral("Sunflower oil")}});
            QFAIL("the save went past another client's lock");
        } catch (const DataError& error) {
            QCOMPARE(error.number, int(ErrBookLocked));
            QVERIFY2(error.text.contains(QStringLiteral("book_")), qPrintable(error.text));
        }
        Statement(other.handle(), QStringLiteral("ROLLBACK")).run();
        products.update({{products.fieldIndex(productName), QStringLiteral("Sunflower oil")}});
        QCOMPARE(book.sql(QStringLiteral("SELECT \"Product Name\" FROM product")),
                 QStringList{QStringLiteral("Sunflower oil")});
    }

    // The other computers in the book, from the server's sessions (psql stands in for their Vorn);
    // a file has none to tell.
    void otherComputersAreNamed()
    {
        QCOMPARE(otherComputersIn(Database(TestBook(Backend::File).name())), QStringList());
        if (!testserver::required())
            return;
        const TestBook book(Backend::Server);
        const Database database(book.name());
        const Database sameProcess(book.name()); // another window of this Vorn: not another computer
        QCOMPARE(otherComputersIn(database), QStringList());
        std::vector<std::unique_ptr<QProcess>> others;
        for (const QString& host : {QStringLiteral("pantry-pc"), QSysInfo::machineHostName()}) {
            auto& other = others.emplace_back(std::make_unique<QProcess>());
            other->start(QStringLiteral("psql"),
                         {QStringLiteral("-X"), QStringLiteral("-q"), QStringLiteral("-d"),
                          book.name() + QStringLiteral("&application_name=vorn %1 4242").arg(host)});
            other->write("SELECT 1;\n"); // connected and idle, reading its input
        }
        QTRY_COMPARE_WITH_TIMEOUT(otherComputersIn(database),
                                  (QStringList{QStringLiteral("pantry-pc"), QStringLiteral("this computer")}),
                                  30000);
        for (auto& other : others)
            other->closeWriteChannel(); // psql ends at the end of its input, and its session with it
        for (auto& other : others)
            other->waitForFinished();
        QTRY_COMPARE_WITH_TIMEOUT(otherComputersIn(database), QStringList(), 30000);
    }

    // Another process's committed change reaches a listener, table by table; this process's own
    // changes and what is rolled back do not.
    void changesOfOthersReachTheListener()
    {
        if (!testserver::required())
            return;
        const TestBook book(Backend::Server);
        ChangeListener listener(book.name());
        const Database database(book.name());
        Statement(database.handle(), QStringLiteral("INSERT INTO product (\"Product Name\") VALUES ('ours')"))
            .run();
        Statement(database.handle(), QStringLiteral("BEGIN")).run();
        Statement(database.handle(), QStringLiteral("DELETE FROM recipes")).run();
        Statement(database.handle(), QStringLiteral("ROLLBACK")).run();
        QProcess other;
        other.start(
            QStringLiteral("psql"),
            {QStringLiteral("-X"), QStringLiteral("-q"), QStringLiteral("-d"),
             book.name() + QStringLiteral("&application_name=vorn pantry-pc 4242"), QStringLiteral("-c"),
             QStringLiteral(
                 "INSERT INTO balance (\"Debit\") VALUES ('1'); UPDATE product SET "
                 "\"Product Name\" = 'theirs'; UPDATE product SET \"Quantity -kg or by unit-\" = '2'")});
        QVERIFY(other.waitForFinished(30000));
        QCOMPARE(other.exitCode(), 0);
        QStringList changed;
        QTRY_VERIFY_WITH_TIMEOUT((changed << listener.takeChanged(), changed.size() >= 2), 10000);
        changed.sort();
        QCOMPARE(changed, (QStringList{QStringLiteral("balance"), QStringLiteral("product")}));
    }

    // A change of many rows is one transaction on both: committed whole, or not at all.
    void bulkChangeIsAllOrNothing_data() { addBackends(); }
    void bulkChangeIsAllOrNothing()
    {
        const std::optional<Backend> backend = caseBackend();
        if (!backend)
            return;
        const TestBook book(*backend);
        const Database database(book.name());
        const QString insert =
            QStringLiteral("INSERT INTO product (\"Product Name\") VALUES ('Flour'), ('Salt')");
        {
            BulkChange change(database, BulkBackup{});
            Statement(database.handle(), insert).run();
        } // never committed
        QCOMPARE(book.sql(QStringLiteral("SELECT count(*) FROM product")), QStringList{QStringLiteral("0")});
        BulkChange change(database, BulkBackup{});
        Statement(database.handle(), insert).run();
        change.commit();
        QCOMPARE(book.sql(QStringLiteral("SELECT count(*) FROM product")), QStringList{QStringLiteral("2")});
    }

    // A connection lost inside a transaction: what the transaction did is gone, and no statement of
    // it runs on a new connection (where it would be written alone); after its end the book works.
    void transactionLostWithItsConnectionIsNotGoneOnWith()
    {
        if (!testserver::required())
            return;
        const TestBook book(Backend::Server);
        const Database database(book.name());
        const QString insert = QStringLiteral("INSERT INTO product (\"Product Name\") VALUES ('Flour')");
        {
            WriteTransaction transaction(database);
            Statement(database.handle(), insert).run();
            Statement backend(database.handle(), QStringLiteral("SELECT pg_backend_pid()"));
            QVERIFY(backend.step());
            book.sql(QStringLiteral("SELECT pg_terminate_backend(?::int)"), {backend.text(0)});
            for (int attempt = 0; attempt < 2; ++attempt) {
                try {
                    Statement(database.handle(), insert).run();
                    QFAIL("a statement of a lost transaction ran");
                } catch (const DataError& error) {
                    QCOMPARE(error.number, int(ErrConnectionLost));
                }
            }
        }
        QCOMPARE(book.sql(QStringLiteral("SELECT count(*) FROM product")), QStringList{QStringLiteral("0")});
        WriteTransaction transaction(database);
        Statement(database.handle(), insert).run();
        transaction.commit();
        QCOMPARE(book.sql(QStringLiteral("SELECT count(*) FROM product")), QStringList{QStringLiteral("1")});
    }

private:
    static void addBackends()
    {
        QTest::addColumn<Backend>("backend");
        addBackendRows();
    }
};

QTEST_GUILESS_MAIN(tst_bothbackends)
#include "tst_bothbackends.moc"
