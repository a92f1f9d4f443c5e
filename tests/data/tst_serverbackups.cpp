// The copies of a book on a PostgreSQL server: Vorn files in server-backups/HOST-PORT-DATABASE of
// the user's data folder, private to the user, named and listed as a file's backups are, each a
// whole copy of the book that opens without the server.
#include "data/bookcompare.h"
#include "data/database.h"
#include "data/serverbackupfolder.h"
#include "data/snapshot.h"
#include "testbook.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>
#include <sys/stat.h>

namespace {

// The status starts zeroed, so a path that stat cannot reach gives mode 0, which equals none of
// the modes expected below.
mode_t modeOf(const QString& path)
{
    struct stat status = {};
    ::stat(QFile::encodeName(path).constData(), &status);
    // The mask drops the file type bits and keeps the permissions with the set-id and sticky bits:
    // a folder's 040700 becomes 0700.
    return status.st_mode & 07777;
}

} // namespace

// The cases share one data folder. Those that count copies rely on each book's address having a
// backup folder of its own within it.
class tst_serverbackups : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void folderNamesTheBook_data();
    void folderNamesTheBook();
    void copyOfServerBook();
    void dailyCopyOncePerDay();
    void failedCopyLeavesNothing();

private:
    // A member, so that the folder outlasts every case; QTemporaryDir removes it with the test
    // object.
    QTemporaryDir data; // the user's data folder for the run
};

void tst_serverbackups::initTestCase()
{
    QVERIFY(data.isValid());
    // QStandardPaths takes the data folder from this variable, so it must be set before the first
    // backup folder is worked out. Otherwise copies would land among the user's own.
    qputenv("XDG_DATA_HOME", QFile::encodeName(data.path()));
    // libpq fills the parts an address leaves out from these variables. Cleared, they cannot
    // replace the 5432 and localhost that the rows expect.
    for (const char* variable : {"PGHOST", "PGPORT", "PGDATABASE", "PGUSER"})
        qunsetenv(variable);
    // Two rows name neither database nor user; their folders end in this name whatever account
    // runs the test.
    qputenv("USER", "cook");
}

void tst_serverbackups::folderNamesTheBook_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("folder");
    // The user has no part in the folder's name, and a port left out counts as 5432.
    QTest::newRow("host and database") << "postgresql://cook@kitchen-server/vorn"
                                       << "kitchen-server-5432-vorn";
    // The database is given, so the user anna does not stand in for it.
    QTest::newRow("a port and a user") << "postgres://office:5433/books?user=anna"
                                       << "office-5433-books";
    // A slash cannot be part of a folder's name, so /run/postgresql becomes _run_postgresql.
    QTest::newRow("a socket folder") << "postgresql:///vorn?host=/run/postgresql"
                                     << "_run_postgresql-5432-vorn";
    QTest::newRow("no database: the user's name") << "postgresql://kitchen"
                                                  << "kitchen-5432-cook";
    QTest::newRow("nothing: this computer") << "postgresql://"
                                            << "localhost-5432-cook";
}

void tst_serverbackups::folderNamesTheBook()
{
    QFETCH(QString, address);
    QFETCH(QString, folder);
    const QString appData = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    // Checked first, so that a data folder outside the temporary one fails here rather than
    // agreeing with itself in the comparison below.
    QVERIFY(appData.startsWith(data.path()));
    QCOMPARE(serverBackupFolder(address), appData + QStringLiteral("/server-backups/") + folder);
}

void tst_serverbackups::copyOfServerBook()
{
    if (!testserver::required())
        return;
    const TestBook book(Backend::Server);
    // Values that show whether text is copied exactly: quotes inside a name, and leading and
    // trailing zeros that a detour through a number would turn into 7.5. The accented store name
    // below does the same for the encoding.
    book.sql(
        QStringLiteral("INSERT INTO product (\"Product Name\", \"Price -kg or by unit-\") VALUES (?, ?)"),
        {QStringLiteral("Tea \"Earl Grey\""), QStringLiteral("007.50")});
    book.sql(QStringLiteral("UPDATE infoinventaire SET \"Store name\" = ?"), {QStringLiteral("Marché")});
    const SnapshotResult result = takeSnapshot(book.name(), SnapshotKind::Manual);
    QVERIFY2(result.taken(), qPrintable(result.reason));
    const QString folder = serverBackupFolder(book.name());
    QCOMPARE(QFileInfo(result.path).absolutePath(), folder);
    QCOMPARE(modeOf(folder), mode_t(0700));
    QCOMPARE(modeOf(QFileInfo(folder).absolutePath()), mode_t(0700)); // server-backups
    QCOMPARE(modeOf(result.path), mode_t(0600));
    const QList<SnapshotFile> listed = listSnapshots(folder);
    QCOMPARE(listed.size(), 1);
    QCOMPARE(listed[0].path, result.path);
    QCOMPARE(listed[0].kind, SnapshotKind::Manual);
    // Hidden files are listed too, so a temporary file left beside the copy would show up here.
    QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden),
             QStringList{QFileInfo(result.path).fileName()});
    // A Vorn file holding the whole book.
    {
        // Both connections live only in this block, so they are closed before the folder is listed
        // again.
        const Database copy(result.path, Database::Access::ReadOnly);
        const Database server(book.name());
        // An empty string means that no difference was found.
        QCOMPARE(bookcompare::firstDifference(server.handle(), copy.handle()), QString());
    }
    // One file, as a file's backups are: read, it leaves no -wal and -shm beside it.
    QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden),
             QStringList{QFileInfo(result.path).fileName()});
}

void tst_serverbackups::dailyCopyOncePerDay()
{
    if (!testserver::required())
        return;
    const TestBook book(Backend::Server);
    QVERIFY(takeDailySnapshotIfDue(book.name()).taken());
    // The daily copy just taken makes a second one not due. The listing below then shows that this
    // call added no file.
    QCOMPARE(takeDailySnapshotIfDue(book.name()).outcome, SnapshotResult::Outcome::NotDue);
    const QList<SnapshotFile> listed = listSnapshots(serverBackupFolder(book.name()));
    QCOMPARE(listed.size(), 1);
    QCOMPARE(listed[0].kind, SnapshotKind::Daily);
}

void tst_serverbackups::failedCopyLeavesNothing()
{
    if (!testserver::required())
        return;
    // A database without a book: nothing to copy.
    const QString address = testserver::address(testserver::freshDatabase());
    // The server can be reached and the database exists, so the failure comes from what the
    // database lacks, not from the connection.
    const SnapshotResult result = takeSnapshot(address, SnapshotKind::Manual);
    QCOMPARE(result.outcome, SnapshotResult::Outcome::Failed);
    QVERIFY2(result.reason.startsWith(QLatin1String("No backup of the server book")) &&
                 result.reason.contains(QLatin1String("holds no book of Vorn")),
             qPrintable(result.reason));
    // A folder that was never made lists as empty too, so this holds whether or not the failed
    // copy got as far as making it.
    QCOMPARE(QDir(serverBackupFolder(address)).entryList(QDir::Files | QDir::Hidden), QStringList());
}

QTEST_GUILESS_MAIN(tst_serverbackups)
#include "tst_serverbackups.moc"
