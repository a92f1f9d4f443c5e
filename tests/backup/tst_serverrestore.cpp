// Restoring a copy onto a book on a PostgreSQL server: the data replaced exactly, keys and all, with
// the book as it was kept first; a copy that fails its check, a Cancel and another computer's
// change under way leave the book as it was.
#include "../data/shippedlayouts.h"
#include "backup/frmbackups.h"
#include "backup/restore.h"
#include "data/bookcompare.h"
#include "data/database.h"
#include "data/longwork.h"
#include "data/serverbackupfolder.h"
#include "data/serverconnection.h"
#include "data/snapshot.h"
#include "data/tabledescription.h"
#include "fixture.h"
#include "testbook.h"

#include <QDir>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QtTest>
#include <algorithm>
#include <atomic>
#include <sqlite3.h>

namespace {

// Every row of every table of the book, its key first, in key order: what a restore must bring
// back, and what a refused one must leave.
QStringList contents(const TestBook& book)
{
    QStringList rows;
    for (const tables::Table* table : tables::fileTables) {
        const QStringList read =
            book.sql(QStringLiteral("SELECT %2, * FROM %1 ORDER BY %2").arg(table->quoted(), book.rowKey()));
        for (const QString& row : read)
            rows << table->tableName() + u':' + row;
    }
    return rows;
}

void fill(const TestBook& book)
{
    book.sql(QStringLiteral("INSERT INTO product (\"Product Name\", \"Price -kg or by unit-\", "
                            "\"Quantity -kg or by unit-\", \"Total Price of product\") VALUES "
                            "('Beurre', '12.50', '0.250', '3.125'), ('Œufs « bio »', '0.30', '12', '3.60')"));
    book.sql(QStringLiteral("UPDATE infoinventaire SET \"Store name\" = 'Marché', \"Date\" = '23/12/2026'"));
    book.sql(QStringLiteral("INSERT INTO recipes (\"Recipe Name\", \"Ingredients\") VALUES "
                            "('Tarte', 'farine' || chr(13) || chr(10) || 'beurre')"));
    book.sql(QStringLiteral(
        "INSERT INTO balance (\"Date\", \"Descriptions\", \"Debit\", \"Credit\", \"Balance\") VALUES "
        "('d1', 'salaire', '1234567890123456789012345678', '0', "
        "'1234567890123456789012345678'), ('d2', 'marché', '0', '42.10', "
        "'1234567890123456789012345635.90')"));
    // Pages enough for a damaged one to be found in the middle of the copy.
    book.sql(QStringLiteral("INSERT INTO recipes (\"Recipe Name\", \"Instructions\") "
                            "SELECT 'r' || i, repeat('x', 300) FROM generate_series(1, 3000) AS i"));
}

void change(const TestBook& book)
{
    book.sql(QStringLiteral("DELETE FROM product WHERE \"Product Name\" = 'Beurre'"));
    book.sql(
        QStringLiteral("UPDATE recipes SET \"Recipe Name\" = 'changed' WHERE \"Recipe Name\" = 'Tarte'"));
    book.sql(QStringLiteral("INSERT INTO balance (\"Date\") VALUES ('later')"));
}

QString manualCopy(const TestBook& book)
{
    const SnapshotResult result = takeSnapshot(book.name(), SnapshotKind::Manual);
    if (!result.taken())
        qFatal("no copy: %s", qPrintable(result.reason));
    return result.path;
}

qsizetype beforeRestoreCopies(const TestBook& book)
{
    const QList<SnapshotFile> listed = listSnapshots(serverBackupFolder(book.name()));
    return std::count_if(listed.cbegin(), listed.cend(),
                         [](const SnapshotFile& file) { return file.kind == SnapshotKind::BeforeRestore; });
}

void overwrite(const QString& path, qint64 at, const QByteArray& bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite) || !file.seek(at) || file.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
}

void runOnCopy(const QString& path, const char* sql)
{
    sqlite3* db = nullptr;
    sqlite3_open(path.toUtf8().constData(), &db);
    sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
    sqlite3_close(db);
}

} // namespace

class tst_serverrestore : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void restoreReplacesTheDataExactly();
    void olderCopyIsUpgradedAside();
    void brokenCopyChangesNothing_data();
    void brokenCopyChangesNothing();
    void cancelledRestoreChangesNothing();
    void changeOfAnotherComputerIsWaitedForThenTold();

private:
    QTemporaryDir data; // the user's data folder for the run
};

void tst_serverrestore::initTestCase()
{
    QVERIFY(data.isValid());
    qputenv("XDG_DATA_HOME", QFile::encodeName(data.path()));
}

void tst_serverrestore::cleanup()
{
    LongWork::setWorkerHook({});
}

void tst_serverrestore::restoreReplacesTheDataExactly()
{
    if (!testserver::required())
        return;
    const TestBook book(Backend::Server);
    fill(book);
    const QString copy = manualCopy(book);
    const QStringList saved = contents(book);
    change(book);
    const QStringList changed = contents(book);

    RestoreResult result;
    {
        const Database server(book.name());
        result = restoreSnapshot(server, copy);
    }
    QVERIFY2(result.restored, qPrintable(result.message));
    QVERIFY2(result.message.startsWith(QStringLiteral("The backup of ")) &&
                 result.message.contains(QStringLiteral("was restored into the book in the database")) &&
                 result.message.contains(QFileInfo(result.beforeRestorePath).fileName()),
             qPrintable(result.message));
    // Every row under its key, every value as it was: what the copy holds, and nothing else.
    QCOMPARE(contents(book), saved);
    {
        const Database server(book.name());
        const Database backup(copy, Database::Access::ReadOnly);
        QCOMPARE(bookcompare::firstDifference(backup.handle(), server.handle()), QString());
    }
    // The book as it was, kept first.
    QVERIFY(result.beforeRestorePath.endsWith(QStringLiteral(" before restore.MDB")));
    {
        const Database server(book.name());
        const Database before(result.beforeRestorePath, Database::Access::ReadOnly);
        QVERIFY(!bookcompare::firstDifference(before.handle(), server.handle()).isEmpty());
    }
    // A new row gets a key of its own, past the restored ones; the restore is undone by its copy.
    book.sql(QStringLiteral("INSERT INTO balance (\"Date\") VALUES ('new')"));
    {
        const Database server(book.name());
        QVERIFY(restoreSnapshot(server, result.beforeRestorePath).restored);
    }
    QCOMPARE(contents(book), changed);
}

// A copy of an older layout is brought up to date in a copy of its own, as opening it would: the
// backup itself is left as it is.
void tst_serverrestore::olderCopyIsUpgradedAside()
{
    if (!testserver::required())
        return;
    const TestBook book(Backend::Server);
    const QString folder = serverBackupFolder(book.name());
    QVERIFY(QDir().mkpath(folder));
    const QString copy = folder + QStringLiteral("/2026-12-20 09.15.00 manual.MDB");
    runOnCopy(copy, shippedlayouts::version1);
    runOnCopy(copy,
              "INSERT INTO product (\"Product Name\", \"Total Price of product\") VALUES ('Sel', '0.90')");
    const QByteArray digest = fileDigest(copy);
    RestoreResult result;
    {
        const Database server(book.name());
        result = restoreSnapshot(server, copy);
    }
    QVERIFY2(result.restored, qPrintable(result.message));
    QCOMPARE(book.sql(QStringLiteral("SELECT \"Product Name\", \"Total Price of product\" FROM product")),
             QStringList{QStringLiteral("Sel|0.90")});
    QCOMPARE(fileDigest(copy), digest);
}

void tst_serverrestore::brokenCopyChangesNothing_data()
{
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QString>("told");
    QTest::newRow("damaged pages") << "pages"
                                   << "is damaged:";
    QTest::newRow("not a database") << "text"
                                    << "is damaged: file is not a database";
    QTest::newRow("no tables") << "empty"
                               << "is not a Vorn database: it has no table product";
    QTest::newRow("newer version") << "newer"
                                   << "was made by a newer version of Vorn (schema version 99";
}

void tst_serverrestore::brokenCopyChangesNothing()
{
    QFETCH(QString, fault);
    QFETCH(QString, told);
    if (!testserver::required())
        return;
    const TestBook book(Backend::Server);
    fill(book);
    const QString copy = manualCopy(book);
    if (fault == QLatin1String("pages")) {
        overwrite(copy, 4 * 4096, QByteArray(16 * 4096, '\x5a')); // whole pages
    } else if (fault == QLatin1String("text")) {
        QFile::remove(copy);
        overwrite(copy, 0, QByteArray("Store;Date\nMarché;23/12\n"));
    } else if (fault == QLatin1String("empty")) {
        QFile::remove(copy);
        runOnCopy(copy, "CREATE TABLE other (x)");
    } else {
        runOnCopy(copy, "PRAGMA user_version = 99");
    }
    change(book);
    const QStringList before = contents(book);
    const Database server(book.name());
    const RestoreResult result = restoreSnapshot(server, copy);
    QVERIFY(!result.restored);
    QVERIFY2(result.message.contains(told), qPrintable(result.message));
    QVERIFY2(result.message.endsWith(QStringLiteral("Nothing was restored.")), qPrintable(result.message));
    QCOMPARE(contents(book), before);
    QCOMPARE(beforeRestoreCopies(book), 0);
}

// Escape in the progress of Restore in the Backups window, once every row is deleted and the copy's
// written, before they are committed: the book is as it was, and the next Restore restores.
void tst_serverrestore::cancelledRestoreChangesNothing()
{
    if (!testserver::required())
        return;
    const TestBook book(Backend::Server);
    fill(book);
    manualCopy(book);
    const QStringList saved = contents(book);
    change(book);
    const QStringList changed = contents(book);
    MessageLog messages;
    frmbackups window(book.name());
    window.show();
    auto* list = control<QTableWidget>(&window, "lstBackups");
    QCOMPARE(list->rowCount(), 1);
    QCOMPARE(list->item(0, 1)->text(), QStringLiteral("manual"));
    const QString comparing = QStringLiteral("Comparing the restored book with the backup...");
    std::atomic<bool> held = false;
    LongWork::setWorkerHook([&](WorkContext& job, const LongWork::Progress& reported) {
        if (reported.phase != comparing)
            return;
        held = true;
        while (!job.cancelled())
            QThread::msleep(1);
    });
    QTimer::singleShot(0, [] {
        VORN_TRY_VERIFY(shownWorkProgress());
        QTest::keyClick(shownWorkProgress(), Qt::Key_Escape);
    });
    messages.answers << platform::MessageAnswer::Yes;
    QTest::mouseClick(control<QPushButton>(&window, "cmdRestore"), Qt::LeftButton);
    LongWork::setWorkerHook({});
    QVERIFY(held);
    QCOMPARE(messages.texts.size(), 2);
    QVERIFY2(messages.texts[0].contains(QStringLiteral("All the data of the book in the database")),
             qPrintable(messages.texts[0]));
    QCOMPARE(messages.texts[1], QStringLiteral("The restore was cancelled: nothing was restored."));
    QCOMPARE(contents(book), changed);
    QCOMPARE(beforeRestoreCopies(book), 1);

    messages.clear();
    QCOMPARE(list->rowCount(), 2);
    for (int row = 0; row < list->rowCount(); ++row) {
        if (list->item(row, 1)->text() == QStringLiteral("manual"))
            list->selectRow(row);
    }
    messages.answers << platform::MessageAnswer::Yes;
    QTest::mouseClick(control<QPushButton>(&window, "cmdRestore"), Qt::LeftButton);
    QCOMPARE(messages.texts.size(), 2);
    QVERIFY2(messages.texts[1].startsWith(QStringLiteral("The backup of")), qPrintable(messages.texts[1]));
    QCOMPARE(contents(book), saved);
}

// Another computer's change under way holds rows of the book: the restore waits the server's lock
// time for it, then says so, and nothing is changed.
void tst_serverrestore::changeOfAnotherComputerIsWaitedForThenTold()
{
    if (!testserver::required())
        return;
    const TestBook book(Backend::Server);
    fill(book);
    const QString copy = manualCopy(book);
    change(book);
    const QStringList changed = contents(book);
    const ServerConnection other(book.name());
    other.run(QStringLiteral("BEGIN"));
    other.run(QStringLiteral("UPDATE balance SET \"Descriptions\" = 'typing' WHERE \"Date\" = 'later'"));
    RestoreResult result;
    {
        const Database server(book.name());
        result = restoreSnapshot(server, copy);
    }
    other.run(QStringLiteral("ROLLBACK"));
    QVERIFY(!result.restored);
    QVERIFY2(result.message.startsWith(QStringLiteral("The book in the database")) &&
                 result.message.contains(QStringLiteral("is in use by another computer: the restore waited 5 "
                                                        "seconds for it and changed nothing")),
             qPrintable(result.message));
    QCOMPARE(contents(book), changed);
}

QTEST_MAIN(tst_serverrestore)
#include "tst_serverrestore.moc"
