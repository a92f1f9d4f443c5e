// The record set's work on a book in a file and on a book on a PostgreSQL server, case by case
// with the same results: reading, adding, changing, deleting, refusals and conflicts.
#include "data/bookpresence.h"
#include "data/connectionstops.h"
#include "data/database.h"
#include "data/dataerror.h"
#include "data/recordconflict.h"
#include "data/recordset.h"
#include "data/serverchanges.h"
#include "data/statement.h"
#include "testbook.h"

#include <QProcess>
#include <QSysInfo>
#include <QtTest>

namespace {

const QString productName = QStringLiteral("Product Name");
const QString price = QStringLiteral("Price -kg or by unit-");

} // namespace

class tst_bothbackends : public QObject
{
    Q_OBJECT

private slots:
    void readsAddsChangesAndDeletes_data() { addBackends(); }
    void readsAddsChangesAndDeletes()
    {
        const std::optional<Backend> backend = caseBackend();
        if (!backend)
            return;
        const TestBook book(*backend);
        book.sql(
            QStringLiteral("INSERT INTO product (\"Product Name\", \"Price -kg or by unit-\") VALUES (?, ?), "
                           "(?, ?)"),
            {QStringLiteral("Flour"), QStringLiteral("1.20"), QStringLiteral("Crème fraîche"),
             QStringLiteral("2.5")});
        const Database database(book.name());
        RecordSet products(database, QStringLiteral("product"));
        QCOMPARE(products.recordCount(), 2);
        QVERIFY(!products.fieldNames().contains(QStringLiteral("vorn_key")));
        const int name = products.fieldIndex(productName);
        QCOMPARE(products.value(1, name), QStringLiteral("Crème fraîche"));
        QCOMPARE(products.value(0, products.fieldIndex(price)), QStringLiteral("1.20"));

        const QString quote = QStringLiteral("it's \"quoted\"; DROP TABLE product; -- ?");
        products.addNew();
        products.update({{name, quote}, {products.fieldIndex(price), QStringLiteral("007.50")}});
        QCOMPARE(products.recordCount(), 3);
        QCOMPARE(products.absolutePosition(), 2);
        QCOMPARE(products.lastModified(), products.bookmark());
        QCOMPARE(
            book.sql(QStringLiteral("SELECT \"Product Name\", \"Price -kg or by unit-\" FROM product WHERE "
                                    "\"Product Name\" = ?"),
                     {quote}),
            QStringList{quote + QStringLiteral("|007.50")});

        products.moveFirst();
        const RecordSet::Bookmark flour = products.bookmark();
        products.update({{name, QStringLiteral("  Rye flour  ")}});
        products.moveLast();
        products.setBookmark(flour);
        QCOMPARE(products.currentValue(name), QStringLiteral("  Rye flour  "));

        products.deleteCurrent();
        QCOMPARE(products.recordCount(), 2);
        QCOMPARE(products.currentValue(name), QStringLiteral("Crème fraîche"));
        QCOMPARE(book.sql(QStringLiteral("SELECT count(*) FROM product")), QStringList{QStringLiteral("2")});
    }

    void refusedValueNamesTheField_data() { addBackends(); }
    void refusedValueNamesTheField()
    {
        const std::optional<Backend> backend = caseBackend();
        if (!backend)
            return;
        const TestBook book(*backend);
        const Database database(book.name());
        RecordSet balance(database, QStringLiteral("balance"));
        const QString debit = QStringLiteral("Debit");
        balance.addNew();
        try {
            balance.update({{balance.fieldIndex(debit), QStringLiteral("12,50")}});
            QFAIL("a debit that is no number was stored");
        } catch (const DataError& error) {
            QCOMPARE(error.number, int(ErrValueRefused));
            QCOMPARE(error.field, debit);
            QVERIFY2(error.text.contains(QStringLiteral("12,50")), qPrintable(error.text));
        }
        QCOMPARE(book.sql(QStringLiteral("SELECT count(*) FROM balance")), QStringList{QStringLiteral("0")});
        balance.update({{balance.fieldIndex(debit), QStringLiteral("12.50")}}); // the save after works
        QCOMPARE(balance.recordCount(), 1);
    }

    void anotherProgramsChangeIsAConflict_data() { addBackends(); }
    void anotherProgramsChangeIsAConflict()
    {
        const std::optional<Backend> backend = caseBackend();
        if (!backend)
            return;
        const TestBook book(*backend);
        book.sql(QStringLiteral("INSERT INTO product (\"Product Name\") VALUES ('Salt')"));
        const Database database(book.name());
        RecordSet products(database, QStringLiteral("product"));
        const int name = products.fieldIndex(productName);
        QCOMPARE(products.currentValue(name), QStringLiteral("Salt"));
        book.sql(QStringLiteral("UPDATE product SET \"Product Name\" = 'Sea salt'"));
        try {
            products.update({{name, QStringLiteral("Rock salt")}});
            QFAIL("another program's change was written over");
        } catch (const RecordConflict& conflict) {
            QCOMPARE(conflict.fields.size(), 1);
            QCOMPARE(conflict.fields[0].theirs, QStringLiteral("Sea salt"));
        }
        book.sql(QStringLiteral("DELETE FROM product"));
        try {
            products.update({{name, QStringLiteral("Rock salt")}});
            QFAIL("a row deleted elsewhere was saved");
        } catch (const DataError& error) {
            QCOMPARE(error.number, int(ErrRecordDeleted));
        }
    }

    void queryTextReadsRows_data() { addBackends(); }
    void queryTextReadsRows()
    {
        const std::optional<Backend> backend = caseBackend();
        if (!backend)
            return;
        const TestBook book(*backend);
        book.sql(QStringLiteral("INSERT INTO product (\"Product Name\") VALUES ('b'), ('a'), ('c')"));
        const Database database(book.name());
        const RecordSet names(database, QStringLiteral("select \"Product Name\" from product"));
        QCOMPARE(names.fieldNames(), QStringList{productName});
        QCOMPARE(names.recordCount(), 3);
        QCOMPARE(names.value(2, 0), QStringLiteral("c"));
        QVERIFY(!names.isUpdatable());
    }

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

private:
    static void addBackends()
    {
        QTest::addColumn<Backend>("backend");
        addBackendRows();
    }
};

QTEST_GUILESS_MAIN(tst_bothbackends)
#include "tst_bothbackends.moc"
