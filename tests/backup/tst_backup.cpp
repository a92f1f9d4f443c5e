// Restoring a snapshot, the check when a file is opened, and the Backups window driven as a user
// would.
#include "backup/frmbackups.h"
#include "backup/openingcheck.h"
#include "backup/restore.h"
#include "data/bookcopy.h"
#include "data/database.h"
#include "data/longwork.h"
#include "data/schemaversion.h"
#include "data/snapshot.h"
#include "fixture.h"
#include "testbook.h"
#include "testrunner.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QTableWidget>
#include <QThread>
#include <QTimer>
#include <QtTest>
#include <sqlite3.h>

namespace {

// Every row of the four tables, every field, in rowid order: what a restore must bring back.
QStringList contents(const WorkFolder& work)
{
    QStringList rows;
    // The table name is put in front of each row, so equal values in two different tables do not
    // compare as equal. Leaving a table out here would hide its losses from the tests that compare
    // contents.
    for (const char* table : {"product", "infoinventaire", "recipes", "balance"}) {
        // SQLite promises no order without ORDER BY, and the lists are compared element by
        // element.
        const QStringList read =
            work.sql(QStringLiteral("SELECT * FROM \"%1\" ORDER BY rowid").arg(QString::fromLatin1(table)));
        for (const QString& row : read)
            rows << QString::fromLatin1(table) + QLatin1Char(':') + row;
    }
    return rows;
}

// Fills a new book with values that a careless copy would spoil: accents and French quotes, a line
// break inside a field, and amounts of 28 digits. It leaves 2 products, 1 row in infoinventaire, 1
// recipe and 2 balance rows, and the window test relies on these counts.
void fill(const WorkFolder& work)
{
    work.sql(QStringLiteral("INSERT INTO product (\"Product Name\", \"Price -kg or by unit-\", "
                            "\"Quantity -kg or by unit-\", \"Total Price of product\") VALUES "
                            "('Beurre', '12.50', '0.250', '3.125'), ('Œufs « bio »', '0.30', '12', '3.60')"));
    // An UPDATE, not an INSERT: a new book already has its one row in this table.
    work.sql(QStringLiteral("UPDATE infoinventaire SET \"Store name\" = 'Marché', \"Date\" = '23/12/2026'"));
    work.sql(QStringLiteral("INSERT INTO recipes (\"Recipe Name\", Ingredients) VALUES "
                            "('Tarte', 'farine' || char(13, 10) || 'beurre')"));
    // The amounts are written as strings because 28 digits fit neither a 64-bit integer nor a
    // double exactly. The second balance is the first less 42.10: the last digits go from 5678 to
    // 5635.90.
    work.sql(QStringLiteral("INSERT INTO balance (Date, Descriptions, Debit, Credit, Balance) VALUES "
                            "('d1', 'salaire', '1234567890123456789012345678', '0', "
                            "'1234567890123456789012345678'), ('d2', 'marché', '0', '42.10', "
                            "'1234567890123456789012345635.90')"));
}

// One delete, one update and one insert, so a restore must put back a lost row, an old value and
// the absence of a later row. After fill() the counts go from 2, 1, 1, 2 to 1, 1, 1, 3.
void change(const WorkFolder& work)
{
    work.sql(QStringLiteral("DELETE FROM product WHERE rowid = 1"));
    work.sql(QStringLiteral("UPDATE recipes SET \"Recipe Name\" = 'changed'"));
    work.sql(QStringLiteral("INSERT INTO balance (Date) VALUES ('later')"));
}

// Ends the program if no copy was taken, since the rest of the calling test would mean nothing
// without it. The path returned is the snapshot file itself, which several tests then damage on
// purpose.
QString snapshotOf(const WorkFolder& work, SnapshotKind kind = SnapshotKind::Manual)
{
    const SnapshotResult result = takeSnapshot(work.databasePath(), kind);
    if (!result.taken())
        qFatal("no snapshot: %s", qPrintable(result.reason));
    return result.path;
}

// Looks in the folder named after the book with ".backups" added. It does not read the settings,
// so copies sent to another folder do not appear here.
QList<SnapshotFile> snapshotsOf(const WorkFolder& work)
{
    return listSnapshots(work.databasePath() + QStringLiteral(".backups"));
}

// Writes over bytes in place. ReadWrite does not truncate, so the bytes outside the range stay as
// they were. It also creates a missing file, which the "text" case of restoreRefusesABadCopy()
// uses after removing the copy.
void overwrite(const QString& path, qint64 at, const QByteArray& bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite) || !file.seek(at) || file.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
}

// Finds a child widget by its object name and type. The window keeps ownership, so the pointer
// must not be used after the window is gone. A missing control ends the program, which spares the
// callers a null check.
template <typename T> T* control(QWidget* window, const char* name)
{
    T* found = window->findChild<T*>(QString::fromLatin1(name));
    if (!found)
        qFatal("no control %s", name);
    return found;
}

} // namespace

// Each case makes a book of its own, so no rows pass from one to the next. What can outlive a case
// are the settings made outside the book: the snapshot clock, the folder hooks, the default
// locale, the worker hook and XDG_DATA_HOME. A new test that changes one of these has to put it
// back.
class TestBackup : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void cleanup();
    void restoreBringsBackEveryRowAndKeepsTheFileAsItWas();
    void restoreRefusesABadCopy_data();
    void restoreRefusesABadCopy();
    void restoreMendsADamagedFile();
    void restoreKnowsTheNewestVersion_data();
    void restoreKnowsTheNewestVersion();
    void restoreWaitsForAnotherProcessThenSaysSo();
    void damagedFileOffersTheLatestGoodBackup_data();
    void damagedFileOffersTheLatestGoodBackup();
    void failingDailySnapshotIsToldOnce();
    void windowListsBacksUpRestoresAndDeletes();
    void windowKeepsItsSettings();
    void backUpNowCancelledLeavesNoCopy();
    void dailyCopyOnOpeningRunsOnAWorker_data();
    void dailyCopyOnOpeningRunsOnAWorker();
    void dailyCopyOfServerBookToldWhenTheServerGoes();
    void restoreCancelledChangesNothing_data();
    void restoreCancelledChangesNothing();
};

// A test that failed half-way leaves no clock or hook of its own behind.
void TestBackup::cleanup()
{
    // The clocks installed by the tests capture a local variable by reference. A failed check
    // returns from the test at once, before its own reset, and the clock would then read a
    // variable that no longer exists.
    setSnapshotClock(nullptr);
    frmbackups::setFolderOpener(nullptr);
    frmbackups::setFolderChooser(nullptr);
    QLocale::setDefault(QLocale::system());
}

void TestBackup::restoreBringsBackEveryRowAndKeepsTheFileAsItWas()
{
    WorkFolder work;
    fill(work);
    const QStringList saved = contents(work);
    const QString copy = snapshotOf(work);
    change(work);
    const QStringList changed = contents(work);
    // Makes sure the change is visible to contents(); otherwise the comparison after the restore
    // would pass even if nothing had been restored.
    QVERIFY(changed != saved);

    RestoreResult result;
    {
        // The braces end the connection before the rows are read back, so the comparison is made
        // on what the restore left in the file.
        const Database database(work.databasePath());
        result = restoreSnapshot(database, copy);
    }
    QVERIFY2(result.restored, qPrintable(result.message));
    QCOMPARE(contents(work), saved);
    // SQLite records WAL mode in the file's header, so a restore that puts other pages in place
    // could change it. The book must still be in WAL mode afterwards.
    QCOMPARE(work.sql(QStringLiteral("PRAGMA journal_mode")), QStringList{QStringLiteral("wal")});
    QCOMPARE(work.sql(QStringLiteral("PRAGMA quick_check")), QStringList{QStringLiteral("ok")});
    // The user needs the name of this copy to undo the restore, so the message must contain it.
    QVERIFY2(result.message.contains(QFileInfo(result.beforeRestorePath).fileName()),
             qPrintable(result.message));
    QVERIFY(result.beforeRestorePath.endsWith(QStringLiteral(" before restore.MDB")));

    // The restore is undone with its own "before restore" copy.
    {
        const Database database(work.databasePath());
        QVERIFY(restoreSnapshot(database, result.beforeRestorePath).restored);
    }
    QCOMPARE(contents(work), changed);
}

void TestBackup::restoreRefusesABadCopy_data()
{
    // The word in "fault" picks the branch that spoils the copy, and any word without a branch of
    // its own removes the copy. "told" is a part of the message that must come back.
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QString>("told");
    QTest::newRow("damaged pages") << "pages"
                                   << "is damaged:";
    QTest::newRow("not a database") << "text"
                                    << "is damaged: file is not a database";
    QTest::newRow("no tables") << "empty"
                               << "is not a Vorn database: it has no table product, infoinventaire";
    QTest::newRow("newer version") << "newer"
                                   << "was made by a newer version of Vorn (schema version 99";
    QTest::newRow("gone") << "gone"
                          << "is no longer there";
}

void TestBackup::restoreRefusesABadCopy()
{
    QFETCH(QString, fault);
    QFETCH(QString, told);
    WorkFolder work;
    fill(work);
    // Adds 3000 recipes of 300 characters each, some 900 KB, so that the copy has many pages to
    // damage. In SQLite's printf, the precision of %c repeats the character.
    work.sql(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 3000) "
                            "INSERT INTO recipes (\"Recipe Name\", Instructions) SELECT 'r' || i, "
                            "printf('%.300c', 'x') FROM n"));
    const QString copy = snapshotOf(work);
    if (fault == QLatin1String("pages")) {
        // With pages of 4096 bytes, the fourth page begins at byte 12288. The damage runs from
        // 12388 up to 15388, so it stays inside that page and leaves the file header whole.
        overwrite(copy, 3 * 4096 + 100, QByteArray(3000, '\x5a'));
    } else if (fault == QLatin1String("text")) {
        // Removed first because overwrite() does not truncate: the rest of the old database would
        // otherwise follow the text.
        QFile::remove(copy);
        overwrite(copy, 0, QByteArray("Store;Date\nMarché;23/12\n"));
    } else if (fault == QLatin1String("empty")) {
        // Opening a path that does not exist makes SQLite create a new file there. The result is a
        // sound database with none of the book's tables, so the check for damage passes and the
        // check for tables has to refuse it.
        QFile::remove(copy);
        sqlite3* db = nullptr;
        sqlite3_open(copy.toUtf8().constData(), &db);
        sqlite3_exec(db, "CREATE TABLE other (x)", nullptr, nullptr, nullptr);
        sqlite3_close(db);
    } else if (fault == QLatin1String("newer")) {
        sqlite3* db = nullptr;
        sqlite3_open(copy.toUtf8().constData(), &db);
        // user_version is a number in the file header. Setting it leaves the rows and tables as
        // they are, so the version is the sole reason to refuse this copy.
        sqlite3_exec(db, "PRAGMA user_version = 99", nullptr, nullptr, nullptr);
        sqlite3_close(db);
    } else {
        QFile::remove(copy);
    }
    // The book must differ from the copy by now, or a restore that went ahead by mistake could not
    // be told from a refusal.
    change(work);
    const QStringList before = contents(work);
    const Database database(work.databasePath());
    const RestoreResult result = restoreSnapshot(database, copy);
    QVERIFY(!result.restored);
    QVERIFY2(result.message.contains(told), qPrintable(result.message));
    QVERIFY2(result.message.endsWith(QStringLiteral("Nothing was restored.")), qPrintable(result.message));
    QCOMPARE(contents(work), before);
    // Refused before anything else: no "before restore" copy either.
    for (const SnapshotFile& file : snapshotsOf(work))
        QVERIFY(file.kind != SnapshotKind::BeforeRestore);
}

// A file whose pages are damaged opens, but cannot be copied as a backup first: the restore keeps
// it page by page beside itself, and puts the backup's rows in its place.
void TestBackup::restoreMendsADamagedFile()
{
    WorkFolder work;
    fill(work);
    const QStringList saved = contents(work);
    const QString copy = snapshotOf(work);
    // Added after the snapshot, so these 3000 rows are in neither the copy nor "saved". They make
    // the file large enough to damage at its end, and they must be gone after the restore.
    work.sql(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 3000) "
                            "INSERT INTO recipes (\"Recipe Name\", Instructions) SELECT 'r' || i, "
                            "printf('%.300c', 'x') FROM n"));
    // Moves the write-ahead log into the main file and empties it. Without this, a newer page in
    // the log could hide the damage, and the size read next could be too small.
    work.sql(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
    const qint64 size = QFileInfo(work.databasePath()).size();
    // Hits the first 64 bytes of the last page. The header and the first pages stay whole, so the
    // file still opens and the damage shows when its pages are checked.
    overwrite(work.databasePath(), size - 4096, QByteArray(64, '\x5a'));
    // Proves that the damage is one SQLite notices, before the restore is judged by it.
    QVERIFY(work.sql(QStringLiteral("PRAGMA quick_check")) != QStringList{QStringLiteral("ok")});
    RestoreResult result;
    {
        const Database database(work.databasePath());
        result = restoreSnapshot(database, copy);
    }
    QVERIFY2(result.restored, qPrintable(result.message));
    QCOMPARE(work.sql(QStringLiteral("PRAGMA quick_check")), QStringList{QStringLiteral("ok")});
    QCOMPARE(contents(work), saved);
    const QStringList kept =
        QDir(work.path()).entryList({QStringLiteral("INVENTORY.MDB.damaged *")}, QDir::Files);
    QCOMPARE(kept.size(), 1);
    QVERIFY2(result.message.contains(QStringLiteral("The damaged file is kept as \"%1\"").arg(kept[0])),
             qPrintable(result.message));
    // The size was taken before the damage, which overwrote bytes in place, so the file kept aside
    // must have exactly that size. One that lost its unreadable pages would be shorter.
    QCOMPARE(QFileInfo(QDir(work.path()).filePath(kept[0])).size(), size);
}

void TestBackup::restoreKnowsTheNewestVersion_data()
{
    QTest::addColumn<int>("aboveNewest");
    QTest::newRow("the newest version") << 0;
    QTest::newRow("one version newer") << 1;
}

// The boundary of the versions a restore takes: this program's newest one and none above it.
void TestBackup::restoreKnowsTheNewestVersion()
{
    QFETCH(int, aboveNewest);
    WorkFolder work;
    fill(work);
    const QString copy = snapshotOf(work);
    // Counted from the program's own newest version, so the boundary moves along when the schema
    // gets a new one. If newest() were 5, the rows would try 5, which is taken, and 6, which is
    // refused.
    const int version = schemaversion::newest() + aboveNewest;
    sqlite3* db = nullptr;
    QCOMPARE(sqlite3_open(copy.toUtf8().constData(), &db), SQLITE_OK);
    const QByteArray setVersion = "PRAGMA user_version = " + QByteArray::number(version);
    QCOMPARE(sqlite3_exec(db, setVersion.constData(), nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
    change(work);
    const QStringList changed = contents(work);
    RestoreResult result;
    {
        const Database database(work.databasePath());
        result = restoreSnapshot(database, copy);
    }
    QCOMPARE(result.restored, aboveNewest == 0);
    if (aboveNewest == 0) {
        QVERIFY(contents(work) != changed);
        // The number written into the copy must be the one the restored book reports.
        QCOMPARE(work.sql(QStringLiteral("PRAGMA user_version")), QStringList{QString::number(version)});
    } else {
        // The message names both versions, the copy's and the highest one known. With the example
        // above it would say 6 and up to 5.
        QVERIFY2(result.message.contains(QStringLiteral("newer version of Vorn (schema version %1; this "
                                                        "program knows versions up to %2)")
                                             .arg(version)
                                             .arg(schemaversion::newest())),
                 qPrintable(result.message));
        QCOMPARE(contents(work), changed);
    }
}

// Another program holds the write lock: the restore waits the connection's busy time, says so,
// and changes nothing.
void TestBackup::restoreWaitsForAnotherProcessThenSaysSo()
{
    WorkFolder work;
    fill(work);
    const QString copy = snapshotOf(work);
    change(work);
    const QStringList changed = contents(work);
    QProcess holder;
    // The lock is held by the sqlite3 command-line shell, a separate process, so that program must
    // be installed where the tests run.
    holder.start(QStringLiteral("sqlite3"), {work.databasePath()});
    QVERIFY(holder.waitForStarted());
    // BEGIN IMMEDIATE takes the write lock at once instead of at the first write. The SELECT after
    // it prints a word, and reading that word tells the test that the lock is held before the
    // restore starts.
    holder.write("BEGIN IMMEDIATE; SELECT 'locked';\n");
    QVERIFY(holder.waitForReadyRead(5000));
    // Started before the book is opened and read before the lock is released. The measured time
    // therefore covers the restore's whole wait and can serve as an upper limit for it.
    QElapsedTimer waited;
    waited.start();
    RestoreResult result;
    {
        const Database database(work.databasePath());
        result = restoreSnapshot(database, copy);
    }
    const qint64 elapsed = waited.elapsed();
    holder.write("ROLLBACK;\n.quit\n");
    QVERIFY(holder.waitForFinished(5000));
    QVERIFY(!result.restored);
    // Half a second less than the five seconds of the busy wait, to allow for differences in
    // timing. A restore that gave up at once would fail here.
    QVERIFY2(elapsed >= 4500, qPrintable(QString::number(elapsed)));
    // The message says how long the restore waited: the five seconds of the busy wait, more on a
    // loaded machine, never more than the test itself saw go by.
    static const QRegularExpression waitedSoLong(QStringLiteral(
        "^INVENTORY\\.MDB is in use by another program: the restore waited (\\d+) seconds for it and changed "
        "nothing\\."));
    const QRegularExpressionMatch match = waitedSoLong.match(result.message);
    QVERIFY2(match.hasMatch(), qPrintable(result.message));
    const int seconds = match.captured(1).toInt();
    // The measured time is rounded to whole seconds like the one in the message. With 5400 ms the
    // limit is 5, so the message must say 5; with 5600 ms the limit is 6, and both 5 and 6 pass.
    QVERIFY2(seconds >= 5 && seconds <= qRound(static_cast<double>(elapsed) / 1000.0),
             qPrintable(result.message));
    QCOMPARE(contents(work), changed);
}

void TestBackup::damagedFileOffersTheLatestGoodBackup_data()
{
    QTest::addColumn<bool>("dailyTakenToday"); // the damage is found by opening, not by the copy
    QTest::addColumn<bool>("accepted");
    QTest::newRow("found by the daily copy, accepted") << false << true;
    QTest::newRow("found on opening, accepted") << true << true;
    QTest::newRow("declined") << false << false;
}

// The newest snapshot is damaged too: the one before it is offered, and the damaged file is kept.
void TestBackup::damagedFileOffersTheLatestGoodBackup()
{
    QFETCH(bool, dailyTakenToday);
    QFETCH(bool, accepted);
    WorkFolder work;
    // The clock starts a minute in the past and moves on by ten seconds twice, so it ends about
    // forty seconds behind the time at the start. Each copy gets its own time, which leaves no
    // doubt about which one is the newest.
    QDateTime now = QDateTime::currentDateTime().addSecs(-60);
    setSnapshotClock([&now] { return now; });
    fill(work);
    const QStringList good = contents(work);
    // A daily copy made now counts as today's, so the check on opening makes no other and has to
    // find the damage by opening the book. With a manual copy, the daily one is still due and
    // meets the damage first.
    snapshotOf(work, dailyTakenToday ? SnapshotKind::Daily : SnapshotKind::Manual);
    now = now.addSecs(10);
    change(work);
    const QString damagedCopy = snapshotOf(work);
    // The first 100 bytes are the SQLite file header, so the copy is no longer recognised as a
    // database at all.
    overwrite(damagedCopy, 0, QByteArray(100, 'x'));
    // Brings the log into the main file first, so that the damaged bytes are not covered by pages
    // still waiting in the log.
    work.sql(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
    overwrite(work.databasePath(), 0, QByteArray(100, 'x'));
    // Keeps the damaged file byte for byte. If the offer is declined, the book must still equal
    // this; if it is accepted, the file put aside must.
    const QByteArray damagedBytes = [&] {
        QFile file(work.databasePath());
        file.open(QIODevice::ReadOnly);
        return file.readAll();
    }();

    MessageLog messages;
    // Queued beforehand because the question is asked inside checkOnOpening(), which does not
    // return until it has been answered.
    messages.answers << (accepted ? platform::MessageAnswer::Yes : platform::MessageAnswer::No);
    now = now.addSecs(10);
    checkOnOpening(work.databasePath());
    setSnapshotClock(nullptr);

    QVERIFY(!messages.texts.isEmpty());
    QVERIFY2(messages.texts[0].contains(QStringLiteral("INVENTORY.MDB")), qPrintable(messages.texts[0]));
    QVERIFY2(messages.texts[0].contains(QStringLiteral("Restore the latest good backup")),
             qPrintable(messages.texts[0]));
    const QStringList kept =
        QDir(work.path()).entryList({QStringLiteral("INVENTORY.MDB.damaged *")}, QDir::Files);
    if (!accepted) {
        // The question is the one message: after a No, nothing more is said and nothing is put
        // aside.
        QCOMPARE(messages.texts.size(), 1);
        QVERIFY(kept.isEmpty());
        QFile file(work.databasePath());
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), damagedBytes);
        return;
    }
    QCOMPARE(messages.texts.size(), 2);
    QVERIFY2(messages.texts[1].startsWith(QStringLiteral("The backup of")), qPrintable(messages.texts[1]));
    // These are the rows from before change(). The newest copy was made after it, so equality here
    // shows that the damaged copy was passed over for the older one.
    QCOMPARE(contents(work), good);
    QCOMPARE(work.sql(QStringLiteral("PRAGMA journal_mode")), QStringList{QStringLiteral("wal")});
    QCOMPARE(kept.size(), 1);
    QFile file(QDir(work.path()).filePath(kept[0]));
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), damagedBytes);
}

void TestBackup::failingDailySnapshotIsToldOnce()
{
    WorkFolder work;
    // An ordinary file takes the name that the backup folder needs, so the folder cannot be made
    // and the daily copy must fail.
    QFile blocker(work.databasePath() + QStringLiteral(".backups"));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    MessageLog messages;
    checkOnOpening(work.databasePath());
    QCOMPARE(messages.texts.size(), 1);
    QVERIFY2(messages.texts[0].startsWith(QStringLiteral("No backup of INVENTORY.MDB could be made")),
             qPrintable(messages.texts[0]));
    // The file itself is untouched and opens.
    QCOMPARE(work.sql(QStringLiteral("SELECT count(*) FROM infoinventaire")),
             QStringList{QStringLiteral("1")});
}

void TestBackup::windowListsBacksUpRestoresAndDeletes()
{
    WorkFolder work;
    // A fixed time, so that the dates in the list and in the question can be compared as exact
    // text.
    QDateTime now = QDateTime(QDate(2026, 12, 20), QTime(9, 15, 0));
    setSnapshotClock([&now] { return now; });
    // The list writes dates in the default locale. Without this, "12/21/26 9:15:00 AM" would
    // depend on the machine; cleanup() sets the system's locale again.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    fill(work);
    const QStringList saved = contents(work);
    snapshotOf(work, SnapshotKind::Daily);
    now = now.addDays(1);
    change(work);
    snapshotOf(work, SnapshotKind::BeforeBalanceRun);
    now = now.addDays(1);

    MessageLog messages;
    QString opened;
    // Notes the folder that the window asks to open, in place of really opening one. The lambda
    // refers to a local variable, so cleanup() must take it away.
    frmbackups::setFolderOpener([&opened](const QString& folder) {
        opened = folder;
        return true;
    });
    frmbackups window(work.databasePath());
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    auto* list = control<QTableWidget>(&window, "lstBackups");
    // Joins the cells of a row with a bar, so one comparison can cover neighbouring columns. The
    // bars around a word such as "|daily|" make it match a whole cell.
    const auto row = [list](int number) {
        QStringList cells;
        for (int column = 0; column < list->columnCount(); ++column)
            cells << list->item(number, column)->text();
        return cells.join(u'|');
    };
    QCOMPARE(list->rowCount(), 2);
    QCOMPARE(list->horizontalHeaderItem(6)->text(), QStringLiteral("Balance rows"));
    QVERIFY2(row(0).startsWith(QStringLiteral("12/21/26 9:15:00 AM|before balance run|")),
             qPrintable(row(0)));
    // The last four columns count the rows of product, infoinventaire, recipes and balance. This
    // copy was made after change(), hence 1, 1, 1, 3; the older one below has the 2, 1, 1, 2 of
    // fill(). The newest copy comes first.
    QVERIFY2(row(0).endsWith(QStringLiteral("|1|1|1|3")), qPrintable(row(0)));
    QVERIFY2(row(1).endsWith(QStringLiteral("|2|1|1|2")), qPrintable(row(1)));
    QVERIFY2(row(1).contains(QStringLiteral("|daily|")), qPrintable(row(1)));

    // Back up now: a manual copy at the top, selected.
    QTest::mouseClick(control<QPushButton>(&window, "cmdBackUpNow"), Qt::LeftButton);
    QCOMPARE(list->rowCount(), 3);
    QVERIFY2(row(0).contains(QStringLiteral("|manual|")), qPrintable(row(0)));
    QCOMPARE(list->currentRow(), 0);

    // Restore the daily one, asked first.
    list->selectRow(2);
    // One answer for the question. The second message reports the result and needs no choice.
    messages.answers << platform::MessageAnswer::Yes;
    QTest::mouseClick(control<QPushButton>(&window, "cmdRestore"), Qt::LeftButton);
    QCOMPARE(messages.texts.size(), 2);
    QVERIFY2(
        messages.texts[0].startsWith(QStringLiteral("Restore the backup of 12/20/26 9:15:00 AM (daily)?")),
        qPrintable(messages.texts[0]));
    QVERIFY2(messages.texts[1].startsWith(QStringLiteral("The backup of")), qPrintable(messages.texts[1]));
    QCOMPARE(contents(work), saved);
    // The restore adds a copy of the book as it was, so three rows become four. The window selects
    // that new copy, and its counts are those of the changed book.
    QCOMPARE(list->rowCount(), 4);
    QVERIFY2(row(list->currentRow()).contains(QStringLiteral("|before restore|")), qPrintable(row(0)));
    QVERIFY2(row(list->currentRow()).endsWith(QStringLiteral("|1|1|1|3")), qPrintable(row(0)));

    // Delete, declined and then accepted.
    messages.clear();
    list->selectRow(3);
    // The path is kept with the first cell under Qt::UserRole. It is read before the click because
    // the row is gone after a deletion.
    const QString daily = list->item(3, 0)->data(Qt::UserRole).toString();
    // No answer is queued for this first click, and the file must still be there afterwards.
    QTest::mouseClick(control<QPushButton>(&window, "cmdDelete"), Qt::LeftButton);
    QVERIFY(QFileInfo::exists(daily));
    messages.answers << platform::MessageAnswer::Yes;
    QTest::mouseClick(control<QPushButton>(&window, "cmdDelete"), Qt::LeftButton);
    // One question for each of the two clicks. This shows that the first click did ask, and that a
    // successful deletion adds no message of its own.
    QCOMPARE(messages.texts.size(), 2);
    QVERIFY(!QFileInfo::exists(daily));
    QCOMPARE(list->rowCount(), 3);

    QTest::mouseClick(control<QPushButton>(&window, "cmdOpenFolder"), Qt::LeftButton);
    QCOMPARE(opened, work.databasePath() + QStringLiteral(".backups"));
    QTest::keyClick(&window, Qt::Key_Escape);
    QVERIFY(!window.isVisible());
}

void TestBackup::windowKeepsItsSettings()
{
    WorkFolder work;
    const QString chosen = work.path() + QStringLiteral("/elsewhere");
    QDir().mkpath(chosen);
    // Stands in for the folder dialog, which would otherwise wait for a user.
    frmbackups::setFolderChooser([&chosen](QWidget*, const QString&) { return chosen; });
    {
        // The window is destroyed at the closing brace. The settings are read after that, so they
        // must have been stored by then and cannot come from the window's own fields.
        frmbackups window(work.databasePath());
        window.show();
        control<QSpinBox>(&window, "spnKeepDaily")->setValue(3);
        control<QSpinBox>(&window, "spnKeepOthers")->setValue(7);
        QTest::mouseClick(control<QPushButton>(&window, "cmdFolder"), Qt::LeftButton);
        QCOMPARE(control<QLineEdit>(&window, "txtFolder")->text(), chosen);
        QTest::mouseClick(control<QPushButton>(&window, "cmdBackUpNow"), Qt::LeftButton);
        QCOMPARE(control<QTableWidget>(&window, "lstBackups")->rowCount(), 1);
    }
    frmbackups::setFolderChooser(nullptr);
    const SnapshotSettings kept = loadSnapshotSettings(work.databasePath());
    QCOMPARE(kept.keepDaily, 3);
    QCOMPARE(kept.keepOthers, 7);
    QCOMPARE(kept.folder, chosen);
    // The copy made with the button must lie in the chosen folder, so the new setting holds at
    // once and not from the next opening on.
    QCOMPARE(listSnapshots(chosen).size(), 1);
    // A second window must show the stored number, which proves that it reads the settings and not
    // just its defaults.
    frmbackups again(work.databasePath());
    QCOMPARE(control<QSpinBox>(&again, "spnKeepDaily")->value(), 3);
}

// Escape in the progress dialog of Back up now: the copy is given up, nothing of it is left, and
// the user is told.
void TestBackup::backUpNowCancelledLeavesNoCopy()
{
    WorkFolder work;
    fill(work);
    MessageLog messages;
    frmbackups window(work.databasePath());
    window.show();
    // The copy starts only once it was cancelled.
    LongWork::setWorkerHook([](WorkContext& job, const LongWork::Progress&) {
        // Holds the worker until the user has cancelled. Otherwise a copy this small could be
        // finished before the key press arrives.
        while (!job.cancelled())
            QThread::msleep(1);
    });
    // The click below does not return until the backup has ended, so the key press has to be
    // queued before it. It runs from the event loop while the progress dialog is up.
    QTimer::singleShot(0, [] {
        VORN_TRY_VERIFY(shownWorkProgress());
        QTest::keyClick(shownWorkProgress(), Qt::Key_Escape);
    });
    QTest::mouseClick(control<QPushButton>(&window, "cmdBackUpNow"), Qt::LeftButton);
    // An empty hook takes the waiting one away. Left in place, it would hold the next long work
    // until someone cancelled it.
    LongWork::setWorkerHook({});
    QCOMPARE(messages.texts,
             QStringList{QStringLiteral("The backup of INVENTORY.MDB was cancelled: no copy was made.")});
    QCOMPARE(control<QTableWidget>(&window, "lstBackups")->rowCount(), 0);
    // QDir::Hidden is included so that a half-written file under a hidden name would be found too.
    QCOMPARE(QDir(work.databasePath() + QStringLiteral(".backups")).entryList(QDir::Files | QDir::Hidden),
             QStringList());
}

void TestBackup::dailyCopyOnOpeningRunsOnAWorker_data()
{
    QTest::addColumn<Backend>("backend");
    addBackendRows();
}

// The day's first copy of a file or a server book is made on a worker while the progress dialog
// answers; cancelled, it leaves no file and says that no copy was made; the next start makes it.
void TestBackup::dailyCopyOnOpeningRunsOnAWorker()
{
    // Without a backend to use for this row, the case ends here and checks nothing.
    const std::optional<Backend> backend = caseBackend();
    if (!backend)
        return;
    const QTemporaryDir data; // the user's data folder, which holds a server book's copies
    // Set before the book and its folder are worked out, so that a server book's copies go to the
    // temporary folder and not to the real data folder of whoever runs the test.
    qputenv("XDG_DATA_HOME", QFile::encodeName(data.path()));
    const TestBook book(*backend);
    const QString folder = snapshotFolder(book.name(), loadSnapshotSettings(book.name()));
    // A file book is called by its file name. A server book has none, so the message uses the last
    // part of its backup folder's path.
    const QString named = *backend == Backend::File
                              ? QStringLiteral("INVENTORY.MDB")
                              : QStringLiteral("the server book ") + QFileInfo(folder).fileName();
    MessageLog messages;
    const Qt::HANDLE windowsThread = QThread::currentThreadId();
    // Atomic because the hook runs on the worker's thread while the test reads the flag on its
    // own.
    std::atomic<bool> onTheWindowsThread = false;
    LongWork::setWorkerHook([&](WorkContext& job, const LongWork::Progress&) {
        // The window's thread must stay free to draw the progress dialog and take the key press.
        // The check after the run fails if the hook was ever called on that thread.
        if (QThread::currentThreadId() == windowsThread)
            onTheWindowsThread = true;
        while (!job.cancelled())
            QThread::msleep(1);
    });
    QTimer::singleShot(0, [] {
        VORN_TRY_VERIFY(shownWorkProgress());
        QTest::keyClick(shownWorkProgress(), Qt::Key_Escape);
    });
    checkOnOpening(book.name());
    LongWork::setWorkerHook({});
    QVERIFY(!onTheWindowsThread);
    QCOMPARE(messages.texts,
             QStringList{QStringLiteral("The daily backup of %1 was cancelled: no copy was made "
                                        "today. Vorn goes on without it.")
                             .arg(named)});
    QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList());

    messages.clear();
    // The second opening on the same day must make the copy: a cancelled one does not count as the
    // day's backup. It succeeds without a message.
    checkOnOpening(book.name());
    QCOMPARE(messages.texts, QStringList());
    const QList<SnapshotFile> taken = listSnapshots(folder);
    QCOMPARE(taken.size(), 1);
    QCOMPARE(taken[0].kind, SnapshotKind::Daily);
    qunsetenv("XDG_DATA_HOME");
}

// The server's connection lost half-way through the day's copy: the user is told so, nothing of the
// copy is left, and the book still opens.
void TestBackup::dailyCopyOfServerBookToldWhenTheServerGoes()
{
    // Needs a real server. Where none is called for, the case ends here and checks nothing.
    if (!testserver::required())
        return;
    const QTemporaryDir data;
    qputenv("XDG_DATA_HOME", QFile::encodeName(data.path()));
    const TestBook book(Backend::Server);
    // Rows enough for the copy to tell its progress before its end.
    book.sql(
        QStringLiteral("INSERT INTO product (\"Product Name\") SELECT 'p' || n FROM generate_series(1, ?) n"),
        {QString::number(bookcopy::progressStep + 1000)});
    const QString folder = snapshotFolder(book.name(), loadSnapshotSettings(book.name()));
    MessageLog messages;
    // At the first count of copied rows, the server ends every other connection to the book.
    bool cut = false;
    LongWork::setWorkerHook([&](WorkContext&, const LongWork::Progress& reported) {
        // Acts once, and not before some rows have been copied. A cut at 0 rows would test a
        // failed start in place of a copy lost half-way.
        if (cut || reported.done == 0)
            return;
        cut = true;
        // Ends the other sessions on this database. The pid condition leaves out the session that
        // runs the statement, which would otherwise cut itself off.
        book.sql(QStringLiteral("SELECT count(pg_terminate_backend(pid)) FROM pg_stat_activity "
                                "WHERE datname = current_database() AND pid <> pg_backend_pid()"));
    });
    checkOnOpening(book.name());
    LongWork::setWorkerHook({});
    // Proves that the connection really was cut. If the copy had never reported a count above 0,
    // the checks below would be judging something else.
    QVERIFY(cut);
    QCOMPARE(messages.texts.size(), 1);
    QVERIFY2(messages.texts[0].startsWith(QStringLiteral("No backup of the server book")) &&
                 messages.texts[0].contains(QStringLiteral("was lost")) &&
                 messages.texts[0].contains(QStringLiteral("no file was made. Vorn goes on")) &&
                 messages.texts[0].endsWith(QStringLiteral("Vorn goes on without it.")),
             qPrintable(messages.texts[0]));
    QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList());
    // Asked after the loss: the book can be reached again and still has each of its rows.
    QCOMPARE(book.sql(QStringLiteral("SELECT count(*) FROM product")),
             QStringList{QString::number(bookcopy::progressStep + 1000)});
    qunsetenv("XDG_DATA_HOME");
}

void TestBackup::restoreCancelledChangesNothing_data()
{
    // "step" must match the phase text reported by the worker letter for letter, or the hook never
    // holds it. The "before restore" copy is made between the check and the writing, so a copy is
    // left just in the last row.
    QTest::addColumn<QString>("step");
    QTest::addColumn<bool>("beforeRestoreKept");
    QTest::newRow("checking the backup") << QStringLiteral("Checking the backup...") << false;
    QTest::newRow("keeping the file as it is") << QStringLiteral("Keeping the file as it is now...") << false;
    QTest::newRow("writing its pages") << QStringLiteral("Restoring the backup...") << true;
}

// Escape in the progress dialog of Restore, at each of its steps: the file is as it was, no
// transaction is left, and the next Restore restores. A "before restore" copy once taken stays.
void TestBackup::restoreCancelledChangesNothing()
{
    QFETCH(QString, step);
    QFETCH(bool, beforeRestoreKept);
    WorkFolder work;
    fill(work);
    // Pages enough for the restore to write them in several steps.
    work.sql(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 2000) "
                            "INSERT INTO recipes (\"Recipe Name\", Instructions) "
                            "SELECT 'recipe ' || i, printf('%.500c', 'x') FROM n"));
    const QStringList saved = contents(work);
    snapshotOf(work);
    change(work);
    const QStringList changed = contents(work);
    MessageLog messages;
    frmbackups window(work.databasePath());
    window.show();
    // Held at the step (the writing once some pages are written) until cancelled.
    LongWork::setWorkerHook([step, phase = QString()](WorkContext& job,
                                                      const LongWork::Progress& reported) mutable {
        // A report either names a new phase or leaves the name empty and gives counts. The last
        // name is remembered so that a bare count can be matched to its step. The lambda is
        // mutable because it changes this captured copy.
        if (!reported.phase.isEmpty())
            phase = reported.phase;
        // True for a bare count strictly between nothing and everything: 100 of 500 counts as
        // writing, 0 of 500 and 500 of 500 do not.
        const bool writing = reported.phase.isEmpty() && reported.done > 0 && reported.done < reported.total;
        if (phase == step && (reported.phase == step || writing)) {
            while (!job.cancelled())
                QThread::msleep(1);
        }
    });
    // Queued before the click for the same reason as in backUpNowCancelledLeavesNoCopy(): the
    // click blocks until the restore has ended.
    QTimer::singleShot(0, [] {
        VORN_TRY_VERIFY(shownWorkProgress());
        QTest::keyClick(shownWorkProgress(), Qt::Key_Escape);
    });
    messages.answers << platform::MessageAnswer::Yes;
    // The test selects no row first, so the new window must already offer its single backup.
    QTest::mouseClick(control<QPushButton>(&window, "cmdRestore"), Qt::LeftButton);
    LongWork::setWorkerHook({});
    QCOMPARE(messages.texts.size(), 2);
    // The first message was the question, answered with Yes; this one must say that the restore
    // came to nothing.
    QCOMPARE(messages.texts[1], QStringLiteral("The restore was cancelled: nothing was restored."));
    QCOMPARE(contents(work), changed);
    QVERIFY(fileIsFree(work.databasePath()));
    const QList<SnapshotFile> kept = snapshotsOf(work);
    QCOMPARE(std::count_if(kept.cbegin(), kept.cend(),
                           [](const SnapshotFile& file) { return file.kind == SnapshotKind::BeforeRestore; }),
             beforeRestoreKept ? 1 : 0);

    messages.clear();
    auto* list = control<QTableWidget>(&window, "lstBackups");
    for (int row = 0; row < list->rowCount(); ++row) {
        // Looks for the copy by its kind because its row is not fixed: when the writing was
        // cancelled, a "before restore" copy is in the list as well.
        if (list->item(row, 1)->text() == QStringLiteral("manual"))
            list->selectRow(row);
    }
    messages.answers << platform::MessageAnswer::Yes;
    QTest::mouseClick(control<QPushButton>(&window, "cmdRestore"), Qt::LeftButton);
    QCOMPARE(messages.texts.size(), 2);
    QVERIFY2(messages.texts[1].startsWith(QStringLiteral("The backup of")), qPrintable(messages.texts[1]));
    // The same window and the same copy now restore in full, so the cancelled attempt left nothing
    // behind that stands in the way.
    QCOMPARE(contents(work), saved);
}

int main(int argc, char** argv)
{
    return runTests<TestBackup>(argc, argv);
}
#include "tst_backup.moc"
