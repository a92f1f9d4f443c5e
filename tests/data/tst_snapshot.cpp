// Snapshots of the database file: consistent copies under names that sort by time, the daily one
// once a day, rotation, and failures that are told and leave no half file behind.
#include "data/snapshot.h"
#include "fixture.h"
#include "testrunner.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QtTest>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QDateTime at(const QString& text)
{
    return QDateTime::fromString(text, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

QStringList fileNames(const QString& folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

// Runs SQL on any file with a connection of its own; rows with cells joined by '|'.
QStringList sqlOn(const QString& path, const QString& statement)
{
    sqlite3* db = nullptr;
    QStringList rows;
    if (sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        return {QStringLiteral("cannot open")};
    }
    sqlite3_stmt* query = nullptr;
    sqlite3_prepare_v2(db, statement.toUtf8().constData(), -1, &query, nullptr);
    while (query && sqlite3_step(query) == SQLITE_ROW) {
        QStringList cells;
        for (int c = 0; c < sqlite3_column_count(query); ++c)
            cells << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(query, c)));
        rows << cells.join(u'|');
    }
    sqlite3_finalize(query);
    sqlite3_close(db);
    return rows;
}

mode_t modeOf(const QString& path)
{
    struct stat status = {};
    if (::stat(QFile::encodeName(path).constData(), &status) != 0)
        return 0;
    return status.st_mode & 07777;
}

// A clock the test moves by hand.
struct TestClock
{
    QDateTime current;
    TestClock(const QString& start) : current(at(start))
    {
        setSnapshotClock([this] { return current; });
    }
    ~TestClock() { setSnapshotClock(nullptr); }
};

} // namespace

class TestSnapshot : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void copyHoldsTheCommittedRowsUnderATimedName_data();
    void copyHoldsTheCommittedRowsUnderATimedName();
    void dailyIsTakenOnceADay();
    void rotationKeepsTheConfiguredNumbers_data();
    void rotationKeepsTheConfiguredNumbers();
    void backupFolderIsPrivate_data();
    void backupFolderIsPrivate();
    void settingsAreKeptPerFile();
    void unwritableFolderIsToldAndNothingIsLeft();
    void killedSnapshotLeavesNoFileUnderAFinalName();
    void fullDisk();
    void fullDiskInside();
};

void TestSnapshot::copyHoldsTheCommittedRowsUnderATimedName_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("name");
    QTest::newRow("daily") << int(SnapshotKind::Daily) << QStringLiteral("2026-12-23 14.05.12 daily.MDB");
    QTest::newRow("balance") << int(SnapshotKind::BeforeBalanceRun)
                             << QStringLiteral("2026-12-23 14.05.12 before balance run.MDB");
    QTest::newRow("import") << int(SnapshotKind::BeforeImport)
                            << QStringLiteral("2026-12-23 14.05.12 before import.MDB");
    QTest::newRow("upgrade") << int(SnapshotKind::BeforeUpgrade)
                             << QStringLiteral("2026-12-23 14.05.12 before upgrade.MDB");
    QTest::newRow("restore") << int(SnapshotKind::BeforeRestore)
                             << QStringLiteral("2026-12-23 14.05.12 before restore.MDB");
    QTest::newRow("manual") << int(SnapshotKind::Manual) << QStringLiteral("2026-12-23 14.05.12 manual.MDB");
}

// The copy is taken while another connection holds the rows in the WAL, not yet checkpointed, and
// while a write transaction of its own is open: the copy has what was committed, not what was not.
void TestSnapshot::copyHoldsTheCommittedRowsUnderATimedName()
{
    QFETCH(int, kind);
    QFETCH(QString, name);
    WorkFolder work;
    const TestClock clock(QStringLiteral("2026-12-23 14:05:12"));
    work.sql(QStringLiteral("INSERT INTO recipes (\"Recipe Name\") VALUES ('Crêpes'), ('Soupe')"));
    sqlite3* writer = nullptr;
    QCOMPARE(
        sqlite3_open_v2(work.databasePath().toUtf8().constData(), &writer, SQLITE_OPEN_READWRITE, nullptr),
        SQLITE_OK);
    sqlite3_exec(writer, "BEGIN IMMEDIATE; INSERT INTO recipes (\"Recipe Name\") VALUES ('uncommitted')",
                 nullptr, nullptr, nullptr);

    const SnapshotResult result = takeSnapshot(work.databasePath(), SnapshotKind(kind), SnapshotSettings());
    sqlite3_exec(writer, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(writer);

    QVERIFY2(result.taken(), qPrintable(result.reason));
    const QString folder = work.databasePath() + QStringLiteral(".backups");
    QCOMPARE(result.path, QDir(folder).filePath(name));
    QCOMPARE(fileNames(folder), QStringList{name});
    QCOMPARE(sqlOn(result.path, QStringLiteral("SELECT group_concat(\"Recipe Name\", ',') FROM recipes")),
             QStringList{QStringLiteral("Crêpes,Soupe")});
    QCOMPARE(sqlOn(result.path, QStringLiteral("PRAGMA quick_check")), QStringList{QStringLiteral("ok")});
    // One self-contained file: no WAL beside it.
    QCOMPARE(sqlOn(result.path, QStringLiteral("PRAGMA journal_mode")),
             QStringList{QStringLiteral("delete")});
    const QList<SnapshotFile> listed = listSnapshots(folder);
    QCOMPARE(listed.size(), 1);
    QCOMPARE(int(listed[0].kind), kind);
    QCOMPARE(listed[0].taken, at(QStringLiteral("2026-12-23 14:05:12")));
}

// Starts on the same day find today's snapshot; the first start of the next day takes one.
void TestSnapshot::dailyIsTakenOnceADay()
{
    WorkFolder work;
    TestClock clock(QStringLiteral("2026-12-23 08:00:00"));
    const QString folder = work.databasePath() + QStringLiteral(".backups");
    QVERIFY(takeDailySnapshotIfDue(work.databasePath()).taken());
    clock.current = at(QStringLiteral("2026-12-23 12:30:00"));
    QCOMPARE(int(takeDailySnapshotIfDue(work.databasePath()).outcome), int(SnapshotResult::Outcome::NotDue));
    // Another kind taken today does not count as the daily one.
    QVERIFY(takeSnapshot(work.databasePath(), SnapshotKind::Manual).taken());
    clock.current = at(QStringLiteral("2026-12-23 23:59:59"));
    QCOMPARE(int(takeDailySnapshotIfDue(work.databasePath()).outcome), int(SnapshotResult::Outcome::NotDue));
    clock.current = at(QStringLiteral("2026-12-24 00:00:01"));
    QVERIFY(takeDailySnapshotIfDue(work.databasePath()).taken());
    clock.current = at(QStringLiteral("2026-12-24 09:00:00"));
    QCOMPARE(int(takeDailySnapshotIfDue(work.databasePath()).outcome), int(SnapshotResult::Outcome::NotDue));
    QCOMPARE(fileNames(folder), QStringList({QStringLiteral("2026-12-23 08.00.00 daily.MDB"),
                                             QStringLiteral("2026-12-23 12.30.00 manual.MDB"),
                                             QStringLiteral("2026-12-24 00.00.01 daily.MDB")}));
}

void TestSnapshot::rotationKeepsTheConfiguredNumbers_data()
{
    QTest::addColumn<int>("keepDaily");
    QTest::addColumn<int>("keepOthers");
    QTest::newRow("defaults") << 10 << 10;
    QTest::newRow("3 and 2") << 3 << 2;
    QTest::newRow("1 and 1") << 1 << 1;
}

// Fourteen of each kind, one second apart: the newest of each automatic kind stay, every manual one.
void TestSnapshot::rotationKeepsTheConfiguredNumbers()
{
    QFETCH(int, keepDaily);
    QFETCH(int, keepOthers);
    WorkFolder work;
    TestClock clock(QStringLiteral("2026-12-01 10:00:00"));
    SnapshotSettings settings;
    settings.keepDaily = keepDaily;
    settings.keepOthers = keepOthers;
    const QList<SnapshotKind> kinds = {SnapshotKind::Daily, SnapshotKind::BeforeBalanceRun,
                                       SnapshotKind::BeforeImport, SnapshotKind::Manual};
    const int taken = 14;
    for (int i = 0; i < taken; ++i) {
        for (const SnapshotKind kind : kinds) {
            clock.current = clock.current.addSecs(1);
            QVERIFY(takeSnapshot(work.databasePath(), kind, settings).taken());
        }
    }
    const QList<SnapshotFile> left = listSnapshots(work.databasePath() + QStringLiteral(".backups"));
    const auto count = [&](SnapshotKind kind) {
        return std::count_if(left.cbegin(), left.cend(),
                             [&](const SnapshotFile& file) { return file.kind == kind; });
    };
    QCOMPARE(count(SnapshotKind::Daily), keepDaily);
    QCOMPARE(count(SnapshotKind::BeforeBalanceRun), keepOthers);
    QCOMPARE(count(SnapshotKind::BeforeImport), keepOthers);
    QCOMPARE(count(SnapshotKind::Manual), taken);
    // The ones kept are the newest: the last daily is the last one taken.
    QCOMPARE(left.last().taken, clock.current);
    const auto firstDaily = std::find_if(left.cbegin(), left.cend(), [](const SnapshotFile& file) {
        return file.kind == SnapshotKind::Daily;
    });
    QCOMPARE(firstDaily->taken, at(QStringLiteral("2026-12-01 10:00:01")).addSecs(4 * (taken - keepDaily)));
}

void TestSnapshot::backupFolderIsPrivate_data()
{
    QTest::addColumn<int>("fileMode");
    QTest::addColumn<int>("folderBefore"); // 0: no folder yet
    QTest::newRow("read-only file") << 0444 << 0;
    QTest::newRow("file for everyone") << 0666 << 0;
    QTest::newRow("private file") << 0600 << 0;
    // Folders an older version made after the file's mode.
    QTest::newRow("folder that cannot be written") << 0644 << 0555;
    QTest::newRow("folder for everyone") << 0666 << 0777;
}

// Root writes whatever the modes say, so the modes themselves are checked: the folder is the user's
// alone, 0700, and so is every copy, 0600.
void TestSnapshot::backupFolderIsPrivate()
{
    QFETCH(int, fileMode);
    QFETCH(int, folderBefore);
    WorkFolder work;
    const QString folder = work.databasePath() + QStringLiteral(".backups");
    if (folderBefore != 0) {
        QVERIFY(QDir().mkdir(folder));
        QCOMPARE(::chmod(QFile::encodeName(folder).constData(), mode_t(folderBefore)), 0);
    }
    QCOMPARE(::chmod(QFile::encodeName(work.databasePath()).constData(), mode_t(fileMode)), 0);
    const SnapshotResult result = takeSnapshot(work.databasePath(), SnapshotKind::Manual, SnapshotSettings());
    QVERIFY2(result.taken(), qPrintable(result.reason));
    QCOMPARE(modeOf(folder), mode_t(0700));
    QCOMPARE(modeOf(result.path), mode_t(0600));
}

// A folder the user chose belongs to that database file; the numbers count for all.
void TestSnapshot::settingsAreKeptPerFile()
{
    WorkFolder work;
    const QString other = work.path() + QStringLiteral("/OTHER.MDB");
    QVERIFY(WorkFolder::makeDatabase(other));
    const QString chosen = work.path() + QStringLiteral("/chosen folder?#");
    saveSnapshotSettings(work.databasePath(), {chosen, 4, 6});
    const SnapshotSettings mine = loadSnapshotSettings(work.databasePath());
    QCOMPARE(mine.folder, chosen);
    QCOMPARE(mine.keepDaily, 4);
    QCOMPARE(mine.keepOthers, 6);
    QCOMPARE(loadSnapshotSettings(other).folder, QString());
    QCOMPARE(loadSnapshotSettings(other).keepDaily, 4);

    const SnapshotResult result = takeSnapshot(work.databasePath(), SnapshotKind::Manual);
    QVERIFY2(result.taken(), qPrintable(result.reason));
    QCOMPARE(QFileInfo(result.path).absolutePath(), chosen);
    QVERIFY(takeSnapshot(other, SnapshotKind::Manual).taken());
    QVERIFY(QFileInfo::exists(other + QStringLiteral(".backups")));
}

// Root writes into any folder whatever its mode, so a file where the folder should be stands in
// for a folder that cannot be made; the read-only mount is in fullDisk's namespace.
void TestSnapshot::unwritableFolderIsToldAndNothingIsLeft()
{
    WorkFolder work;
    QFile blocker(work.databasePath() + QStringLiteral(".backups"));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const SnapshotResult result = takeSnapshot(work.databasePath(), SnapshotKind::Daily, SnapshotSettings());
    QCOMPARE(int(result.outcome), int(SnapshotResult::Outcome::Failed));
    QVERIFY2(result.reason.contains(QStringLiteral("INVENTORY.MDB.backups is a file, not a folder")),
             qPrintable(result.reason));
    QVERIFY2(result.reason.contains(QStringLiteral("Vorn goes on without it")), qPrintable(result.reason));
}

// A snapshot killed in the middle of its copy leaves only its temporary file, which no list
// shows, and the next snapshot clears it away.
void TestSnapshot::killedSnapshotLeavesNoFileUnderAFinalName()
{
    WorkFolder work;
    // Enough rows that the copy takes a moment.
    work.sql(
        QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 400000) "
                       "INSERT INTO recipes (\"Recipe Name\", Instructions) SELECT 'r' || i, "
                       "printf('%.200c', 'x') FROM n"));
    const QString folder = work.databasePath() + QStringLiteral(".backups");
    QDir().mkpath(folder);
    bool sawPart = false;
    for (int attempt = 0; attempt < 5 && !sawPart; ++attempt) {
        QProcess child;
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("VORN_SNAPSHOT_OF"), work.databasePath());
        child.setProcessEnvironment(environment);
        child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("fullDiskInside")});
        QVERIFY(child.waitForStarted());
        // Kill it as soon as its temporary file appears.
        QElapsedTimer waited;
        waited.start();
        while (waited.elapsed() < 20000 && child.state() == QProcess::Running) {
            const QStringList names = fileNames(folder);
            if (std::any_of(names.cbegin(), names.cend(),
                            [](const QString& n) { return n.endsWith(u".part"); })) {
                sawPart = true;
                break;
            }
        }
        child.kill();
        child.waitForFinished();
        const QStringList names = fileNames(folder);
        for (const QString& name : names)
            QVERIFY2(name.contains(u".part") || !sawPart, qPrintable(name));
        if (!sawPart)
            for (const QString& name : names)
                QFile::remove(QDir(folder).filePath(name));
    }
    if (!sawPart)
        QSKIP("the copy was always done before it could be killed");
    QVERIFY(listSnapshots(folder).isEmpty());
    const SnapshotResult next = takeSnapshot(work.databasePath(), SnapshotKind::Manual, SnapshotSettings());
    QVERIFY2(next.taken(), qPrintable(next.reason));
    QCOMPARE(fileNames(folder), QStringList{QFileInfo(next.path).fileName()});
}

// A small tmpfs (full disk) and a read-only bind mount (read-only folder), in a mount namespace of
// their own where this program runs again as fullDiskInside.
void TestSnapshot::fullDisk()
{
    if (QStandardPaths::findExecutable(QStringLiteral("unshare")).isEmpty())
        QSKIP("unshare is not installed (Debian package util-linux)");
    WorkFolder work;
    work.sql(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 20000) "
                            "INSERT INTO recipes (\"Recipe Name\", Instructions) SELECT 'r' || i, "
                            "printf('%.100c', 'x') FROM n"));
    QDir(work.path()).mkpath(QStringLiteral("small"));
    QDir(work.path()).mkpath(QStringLiteral("locked"));
    QProcess inside;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("VORN_SNAPSHOT_OF"), work.databasePath());
    environment.insert(QStringLiteral("VORN_MOUNTED"), QStringLiteral("1"));
    inside.setProcessEnvironment(environment);
    inside.setWorkingDirectory(work.path());
    inside.setProcessChannelMode(QProcess::MergedChannels);
    inside.start(QStringLiteral("unshare"),
                 {QStringLiteral("-m"), QStringLiteral("sh"), QStringLiteral("-c"),
                  QStringLiteral("mount -t tmpfs -o size=512k tmpfs small && mount --bind locked locked && "
                                 "mount -o remount,bind,ro locked || exit 77; exec \"$1\" fullDiskInside"),
                  QStringLiteral("sh"), QCoreApplication::applicationFilePath()});
    QVERIFY(inside.waitForFinished(120000));
    if (inside.exitCode() == 77)
        QSKIP("this machine allows no mount in a mount namespace of the test's own (unshare -m needs root "
              "or user namespaces; a container may refuse it)");
    QVERIFY2(inside.exitCode() == 0, inside.readAll().constData());
}

// Inside fullDisk's namespace: both are told, nothing is left in either folder, and the database
// can still be written. Run by killedSnapshotLeavesNoFileUnderAFinalName without mounts, it just
// takes one snapshot to be killed in the middle.
void TestSnapshot::fullDiskInside()
{
    const QString database = qEnvironmentVariable("VORN_SNAPSHOT_OF");
    if (database.isEmpty())
        QSKIP("runs inside fullDisk only");
    if (qEnvironmentVariableIsEmpty("VORN_MOUNTED")) {
        takeSnapshot(database, SnapshotKind::Manual, SnapshotSettings());
        return;
    }
    const QString folder = QFileInfo(database).absolutePath();
    struct Case
    {
        QString folder;
        QString told;
    };
    for (const Case& each : {Case{folder + QStringLiteral("/small"), QStringLiteral("was skipped")},
                             Case{folder + QStringLiteral("/locked"), QStringLiteral("cannot be written")}}) {
        SnapshotSettings settings;
        settings.folder = each.folder;
        const SnapshotResult result = takeSnapshot(database, SnapshotKind::BeforeBalanceRun, settings);
        QVERIFY(result.failed());
        QVERIFY2(result.reason.contains(each.told), qPrintable(result.reason));
        // A full disk is a passing want of room; a folder that cannot be written stops a bulk change.
        QCOMPARE(result.folderUnusable, each.folder.endsWith(QStringLiteral("/locked")));
        QVERIFY2(result.reason.contains(QStringLiteral("Vorn goes on without it")),
                 qPrintable(result.reason));
        QCOMPARE(fileNames(each.folder), QStringList());
    }
    sqlite3* db = nullptr;
    QCOMPARE(sqlite3_open_v2(database.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
    QCOMPARE(
        sqlite3_exec(db, "INSERT INTO recipes (\"Recipe Name\") VALUES ('after')", nullptr, nullptr, nullptr),
        SQLITE_OK);
    sqlite3_close(db);
}

int main(int argc, char** argv)
{
    return runTests<TestSnapshot>(argc, argv);
}
#include "tst_snapshot.moc"
