// Changes of many rows at once (an import, a replace, a balance run) and what they must not write
// into: a damaged file, a file whose backup cannot be made, a file another import is changing.
#include "balance/balancegeneration.h"
#include "balance/frmbalance.h"
#include "data/database.h"
#include "data/snapshot.h"
#include "exchange/csvsource.h"
#include "exchange/tablefields.h"
#include "exchange/tableimport.h"
#include "fixture.h"
#include "testrunner.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QPushButton>
#include <QtTest>
#include <sqlite3.h>

namespace {

struct Finished
{
    int status = -1;
    QString said; // standard output and error
};

// vorn ARGUMENTS in the work folder, without a display, with settings of its own.
Finished runVorn(const WorkFolder& work, const QStringList& arguments)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("DISPLAY"));
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"),
                       QDir(work.path()).filePath(QStringLiteral(".config")));
    environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    QProcess vorn;
    vorn.setProcessEnvironment(environment);
    vorn.setWorkingDirectory(work.path());
    vorn.setProcessChannelMode(QProcess::MergedChannels);
    vorn.start(qEnvironmentVariable("VORN_BINARY"), arguments);
    if (!vorn.waitForFinished(60000) || vorn.exitStatus() != QProcess::NormalExit)
        return {};
    return {vorn.exitCode(), QString::fromUtf8(vorn.readAll())};
}

// Many recipes, so that the last pages of the file hold recipes only, and the header of the last
// page overwritten: the file opens, the product table reads and writes, and PRAGMA quick_check
// reports the damage.
void damage(const WorkFolder& work)
{
    work.sql(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 3000) "
                            "INSERT INTO recipes (\"Recipe Name\", Instructions) SELECT 'r' || i, "
                            "printf('%.300c', 'x') FROM n"));
    work.sql(QStringLiteral("INSERT INTO balance (Date, Debit) VALUES ('d', '10')"));
    work.sql(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
    const qint64 pageSize = work.sql(QStringLiteral("PRAGMA page_size")).value(0).toLongLong();
    QFile file(work.databasePath());
    QVERIFY(file.open(QIODevice::ReadWrite));
    QVERIFY(file.seek(file.size() - pageSize));
    file.write(QByteArray(64, '\x5a'));
    file.close();
    QVERIFY(work.sql(QStringLiteral("PRAGMA quick_check")) != QStringList{QStringLiteral("ok")});
}

} // namespace

class TestBulkChange : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void damagedFileIsNeverWritten_data();
    void damagedFileIsNeverWritten();
    void unusableBackupFolderStopsTheChange_data();
    void unusableBackupFolderStopsTheChange();
    void importCopiesTheFileInsideItsLock();
    void copyHoldsWhatTheChangeStartsFrom();
};

void TestBulkChange::damagedFileIsNeverWritten_data()
{
    QTest::addColumn<QStringList>("arguments"); // empty: Generate Balance in the window
    QTest::newRow("import") << QStringList{"--import", "product", "in.csv"};
    QTest::newRow("import, replace") << QStringList{"--import", "product", "in.csv", "--replace"};
    QTest::newRow("import, no backup") << QStringList{"--import", "product", "in.csv", "--no-backup"};
    QTest::newRow("Generate Balance") << QStringList();
}

// The file stays byte for byte as it was, and the message points to the backups.
void TestBulkChange::damagedFileIsNeverWritten()
{
    QFETCH(QStringList, arguments);
    WorkFolder work;
    damage(work);
    writeFile(QDir(work.path()).filePath(QStringLiteral("in.csv")), "Product Name\nFlour\n");
    const QByteArray before = fileDigest(work.databasePath());
    QString said;
    if (!arguments.isEmpty()) {
        const Finished finished = runVorn(work, arguments);
        QCOMPARE(finished.status, 1);
        said = finished.said;
    } else {
        MessageLog messages;
        frmbalance window;
        window.show();
        messages.clear();
        QTest::mouseClick(control<QPushButton>(&window, QStringLiteral("Command1fdgfdgretretret")),
                          Qt::LeftButton);
        said = messages.texts.join(u'\n');
        window.unload();
    }
    QVERIFY2(said.contains(QStringLiteral("'INVENTORY.MDB' in the folder '%1' is damaged").arg(work.path())),
             qPrintable(said));
    QVERIFY2(said.contains(QStringLiteral("(SQLite's check of it reports: Page ")), qPrintable(said));
    QVERIFY2(said.contains(QStringLiteral("Nothing was changed")), qPrintable(said));
    QVERIFY2(said.contains(QStringLiteral("File > \"Backups...\"")), qPrintable(said));
    QVERIFY2(said.contains(QStringLiteral("README")), qPrintable(said));
    QCOMPARE(fileDigest(work.databasePath()), before);
    QVERIFY(!QFile::exists(work.databasePath() + QStringLiteral("-wal")) ||
            QFileInfo(work.databasePath() + QStringLiteral("-wal")).size() == 0);
}

void TestBulkChange::unusableBackupFolderStopsTheChange_data()
{
    QTest::addColumn<QStringList>("arguments"); // empty: Generate Balance in the window
    QTest::addColumn<bool>("goOn");             // --no-backup given, or Yes to the question
    QTest::newRow("import") << QStringList{"--import", "product", "in.csv"} << false;
    QTest::newRow("import --no-backup")
        << QStringList{"--import", "product", "in.csv", "--no-backup"} << true;
    QTest::newRow("Generate Balance, No") << QStringList() << false;
    QTest::newRow("Generate Balance, Yes") << QStringList() << true;
}

// A file stands where the backups folder should be: root cannot be kept out of a folder by its
// mode, and a file stops root as it stops anyone. (A read-only mount is tst_snapshot's fullDisk.)
void TestBulkChange::unusableBackupFolderStopsTheChange()
{
    QFETCH(QStringList, arguments);
    QFETCH(bool, goOn);
    WorkFolder work;
    writeFile(work.databasePath() + QStringLiteral(".backups"), "not a folder");
    writeFile(QDir(work.path()).filePath(QStringLiteral("in.csv")), "Product Name\nFlour\n");
    work.sql(QStringLiteral("INSERT INTO balance (Date, Debit) VALUES ('d', '10')"));
    const QString refusal =
        QStringLiteral(
            "No backup of the database file 'INVENTORY.MDB' can be made before this change: %1 is a "
            "file, not a folder. Nothing was changed.")
            .arg(work.databasePath() + QStringLiteral(".backups"));
    QString said;
    if (!arguments.isEmpty()) {
        const Finished finished = runVorn(work, arguments);
        QCOMPARE(finished.status, goOn ? 0 : 1);
        said = finished.said;
        if (!goOn)
            QVERIFY2(said.contains(refusal + QStringLiteral(" Give --no-backup")), qPrintable(said));
        QCOMPARE(work.sql(QStringLiteral("SELECT count(*) FROM product")),
                 QStringList{QString::number(goOn ? 1 : 0)});
    } else {
        MessageLog messages;
        frmbalance window;
        window.show();
        messages.clear();
        messages.answers = {goOn ? platform::MessageAnswer::Yes : platform::MessageAnswer::No};
        QTest::mouseClick(control<QPushButton>(&window, QStringLiteral("Command1fdgfdgretretret")),
                          Qt::LeftButton);
        QVERIFY(!messages.texts.isEmpty());
        said = messages.texts.join(u'\n');
        QVERIFY2(messages.texts[0].startsWith(refusal), qPrintable(said));
        QVERIFY2(messages.texts[0].contains(QStringLiteral("Go on without a backup?")), qPrintable(said));
        window.unload();
        QCOMPARE(work.sql(QStringLiteral("SELECT Balance FROM balance")),
                 QStringList{goOn ? QStringLiteral("10") : QStringLiteral("<null>")});
    }
}

// The "before import" copy is taken while the import holds the write lock: another program that
// tries to write while the copy is made is kept waiting, so that the copy holds exactly what the
// import starts from, and restoring it never drops that program's change.
void TestBulkChange::importCopiesTheFileInsideItsLock()
{
    WorkFolder work;
    work.sql(QStringLiteral("INSERT INTO product (\"Product Name\") VALUES ('theirs before')"));
    writeFile(QDir(work.path()).filePath(QStringLiteral("in.csv")), "Product Name\nours\n");
    int otherWrite = -1;
    bool copying = false;
    // The snapshot reads the clock for its name, just before it copies the file.
    setSnapshotClock([&] {
        if (copying) {
            sqlite3* other = nullptr;
            sqlite3_open_v2(work.databasePath().toUtf8().constData(), &other, SQLITE_OPEN_READWRITE, nullptr);
            otherWrite = sqlite3_exec(
                other, "BEGIN IMMEDIATE; INSERT INTO product (\"Product Name\") VALUES ('theirs'); COMMIT",
                nullptr, nullptr, nullptr);
            sqlite3_close(other);
        }
        return QDateTime::currentDateTime();
    });
    exchange::CsvSource source;
    QVERIFY(source.load(QDir(work.path()).filePath(QStringLiteral("in.csv"))));
    const exchange::TableFields* table = exchange::findTable(QStringLiteral("product"));
    QVERIFY(table);
    exchange::ImportResult result;
    {
        Database database(work.databasePath());
        copying = true;
        result = exchange::importRows(database, *table, source,
                                      exchange::automaticMapping(source.columns(), *table),
                                      exchange::ImportOptions());
        copying = false;
    }
    setSnapshotClock(nullptr);
    QVERIFY2(result.ok, qPrintable(result.message));
    QCOMPARE(otherWrite, SQLITE_BUSY);
    const QList<SnapshotFile> copies = listSnapshots(work.databasePath() + QStringLiteral(".backups"));
    QCOMPARE(copies.size(), 1);
    sqlite3* copy = nullptr;
    QCOMPARE(sqlite3_open_v2(copies[0].path.toUtf8().constData(), &copy, SQLITE_OPEN_READONLY, nullptr),
             SQLITE_OK);
    sqlite3_stmt* names = nullptr;
    sqlite3_prepare_v2(copy, "SELECT group_concat(\"Product Name\", ',') FROM product", -1, &names, nullptr);
    QCOMPARE(sqlite3_step(names), SQLITE_ROW);
    const QString copied = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(names, 0)));
    sqlite3_finalize(names);
    sqlite3_close(copy);
    QCOMPARE(copied, QStringLiteral("theirs before"));
    QCOMPARE(work.sql(QStringLiteral("SELECT group_concat(\"Product Name\", ',') FROM product")),
             QStringList{QStringLiteral("theirs before,ours")});
}

// The copy is made while the change runs, on a connection of its own: it holds the file as the
// change found it, none of the balances the run writes meanwhile (more than SQLite's page cache
// holds, so that some reach the log before the commit).
void TestBulkChange::copyHoldsWhatTheChangeStartsFrom()
{
    WorkFolder work;
    work.sql(
        QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 100000) "
                       "INSERT INTO balance (Date, Debit, Credit, Balance) SELECT 'd', '2', '1', '' FROM n"));
    BalanceRun run;
    {
        const Database database(work.databasePath());
        BulkBackup backup;
        backup.kind = SnapshotKind::BeforeBalanceRun;
        run = generateBalance(database, {}, backup);
    }
    QVERIFY2(!run.failure, qPrintable(run.failure ? run.failure->message() : QString()));
    QCOMPARE(run.balancesWritten, 100000);
    QVERIFY(run.backupNote.isEmpty());
    const QList<SnapshotFile> copies = listSnapshots(work.databasePath() + QStringLiteral(".backups"));
    QCOMPARE(copies.size(), 1);
    QCOMPARE(work.sql(QStringLiteral("SELECT count(*), max(CAST(Balance AS INTEGER)) FROM balance")),
             QStringList{QStringLiteral("100000|100000")});
    sqlite3* copy = nullptr;
    QCOMPARE(sqlite3_open_v2(copies[0].path.toUtf8().constData(), &copy, SQLITE_OPEN_READONLY, nullptr),
             SQLITE_OK);
    sqlite3_stmt* old = nullptr;
    sqlite3_prepare_v2(copy, "SELECT count(*), sum(Balance = '') FROM balance", -1, &old, nullptr);
    QCOMPARE(sqlite3_step(old), SQLITE_ROW);
    const qint64 rows = sqlite3_column_int64(old, 0);
    const qint64 unchanged = sqlite3_column_int64(old, 1);
    sqlite3_finalize(old);
    sqlite3_close(copy);
    QCOMPARE(rows, 100000);
    QCOMPARE(unchanged, 100000);
}

int main(int argc, char** argv)
{
    return runTests<TestBulkChange>(argc, argv);
}

#include "tst_bulkchange.moc"
