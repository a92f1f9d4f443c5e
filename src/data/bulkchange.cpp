#include "data/bulkchange.h"

#include "data/dataerror.h"
#include "data/statement.h"

#include <QFileInfo>
#include <atomic>
#include <chrono>
#include <sqlite3.h>
#include <thread>

namespace {

DataError damaged(const Database& database, QString found)
{
    // The check's own heading and line break say nothing to the user.
    found.remove(QStringLiteral("*** in database main ***"));
    const QFileInfo file(database.filePath());
    return dataError(ErrDamagedFile, {file.fileName(), file.absolutePath(), found.simplified()});
}

// A value that another program wrote round a CHECK constraint is no damage (the change names its
// row itself), so the constraints are left out of the check.
const char* const quickCheck = "PRAGMA quick_check(1)";

// Refuses the file when SQLite's quick check finds its pages damaged, through the change's own
// connection: where no other connection can check it.
void requireSoundFile(const Database& database)
{
    const auto ignoreChecks = [&](bool ignore) {
        Statement(database.fileHandle(), ignore ? QStringLiteral("PRAGMA ignore_check_constraints = ON")
                                                : QStringLiteral("PRAGMA ignore_check_constraints = OFF"))
            .run();
    };
    QString found;
    ignoreChecks(true);
    try {
        Statement check(database.fileHandle(), QString::fromLatin1(quickCheck));
        found = check.step() ? check.text(0) : QStringLiteral("no answer");
    } catch (const DataError& error) {
        ignoreChecks(false);
        if (error.number != ErrNotADatabase)
            throw;
        found = error.text;
    }
    ignoreChecks(false);
    if (found != QLatin1String("ok"))
        throw damaged(database, found);
}

int stopWhenSet(void* flag)
{
    return static_cast<const std::atomic<bool>*>(flag)->load() ? 1 : 0;
}

} // namespace

struct BulkChange::Guard
{
    QString path;
    std::optional<SnapshotKind> kind;
    SnapshotSettings settings;
    std::atomic<bool> stopCheck{false};
    std::atomic<bool> stopCopy{false};
    // Written by the thread, read once it is joined.
    bool checked = false; // the check ran to its end: found says what it found
    QString found;
    std::optional<SnapshotResult> snapshot;
    std::atomic<bool> ended{false};
    std::thread thread;

    void run()
    {
        checkAndCopy();
        ended = true;
    }

    void checkAndCopy()
    {
        QString error;
        const ReadOnlyConnection connection = openReadOnly(path, error);
        if (!connection)
            return; // the change's own connection checks the file instead
        sqlite3_progress_handler(connection.get(), 1000, stopWhenSet, &stopCheck);
        sqlite3_exec(connection.get(), "PRAGMA ignore_check_constraints = ON", nullptr, nullptr, nullptr);
        sqlite3_stmt* check = nullptr;
        int code = sqlite3_prepare_v2(connection.get(), quickCheck, -1, &check, nullptr);
        if (code == SQLITE_OK)
            code = sqlite3_step(check);
        if (code == SQLITE_ROW) {
            checked = true;
            found = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(check, 0)));
        } else if ((code & 0xFF) == SQLITE_NOTADB || (code & 0xFF) == SQLITE_CORRUPT) {
            checked = true;
            found = QString::fromUtf8(sqlite3_errmsg(connection.get()));
        }
        sqlite3_finalize(check);
        if (checked && found == QLatin1String("ok") && kind && !stopCopy)
            snapshot = takeSnapshot(path, *kind, settings, &stopCopy);
    }

    void join()
    {
        if (thread.joinable())
            thread.join();
    }

    // Waits for the check and the copy, unless the change's connection is told to stop (the
    // user's Cancel): then they are stopped too, and the change ends as cancelled.
    void awaitUnlessStopped(const Database& database)
    {
        constexpr auto slice = std::chrono::milliseconds(5);
        while (!ended && !database.stopRequested())
            std::this_thread::sleep_for(slice);
        if (!ended) {
            stopCheck = true;
            stopCopy = true;
            join();
            throw dataError(ErrCancelled);
        }
        join();
    }
};

BulkChange::BulkChange(const Database& database, const BulkBackup& backup)
    : database(database), backup(backup), transaction(database)
{
    // A server book's change is its one transaction there: no file to check or copy, and its
    // backups are the server's (and the copies that Back up now makes of it).
    if (database.onServer())
        return;
    // A file of its own, which other connections can open (not a database in memory).
    const char* file = sqlite3_db_filename(database.fileHandle(), "main");
    if (!file || !*file)
        return;
    guard = std::make_unique<Guard>();
    guard->path = database.filePath();
    guard->kind = backup.kind;
    if (backup.kind) {
        guard->settings = loadSnapshotSettings(database.filePath());
        // A folder that cannot take the copy is known at once: the change is refused (or goes on
        // without the copy, as the user chose) before it reads anything.
        if (const QString problem = snapshotFolderProblem(database.filePath(), guard->settings);
            !problem.isEmpty()) {
            if (!backup.goOnWithout)
                throw dataError(ErrNoBackup, {QFileInfo(database.filePath()).fileName(), problem});
            guard->kind.reset();
            this->backup.kind.reset();
        }
    }
    guard->thread = std::thread([work = guard.get()] { work->run(); });
}

BulkChange::~BulkChange()
{
    if (guard) {
        guard->stopCheck = true;
        guard->stopCopy = true;
        guard->join();
    }
}

std::optional<DataError> BulkChange::damage()
{
    if (!guard)
        return std::nullopt;
    guard->stopCopy = true;
    // A change stopped by the user's Cancel waits for no finding: the check stops too.
    if (database.stopRequested())
        guard->stopCheck = true;
    guard->join();
    if (guard->checked && guard->found != QLatin1String("ok"))
        return damaged(database, guard->found);
    return std::nullopt;
}

void BulkChange::requireSoundAndCopied()
{
    if (database.onServer())
        return;
    std::optional<SnapshotResult> snapshot;
    if (guard) {
        if (!guard->ended && backup.whileCopyFinishes)
            backup.whileCopyFinishes();
        guard->awaitUnlessStopped(database);
        if (guard->checked && guard->found != QLatin1String("ok"))
            throw damaged(database, guard->found);
        snapshot = guard->snapshot;
    }
    if (!guard || !guard->checked) {
        requireSoundFile(database);
        if (backup.kind)
            snapshot = takeSnapshot(database, *backup.kind);
    }
    if (!snapshot)
        return;
    if (snapshot->sourceDamaged)
        throw damaged(database, snapshot->reason);
    if (snapshot->folderUnusable) {
        const QFileInfo file(database.filePath());
        if (!backup.goOnWithout)
            throw dataError(ErrNoBackup, {file.fileName(), snapshot->cause});
        return; // the user chose so, knowing why
    }
    if (snapshot->failed())
        note = snapshot->reason;
}

void BulkChange::commit()
{
    requireSoundAndCopied();
    transaction.commit();
}
