#include "backup/restore.h"

#include "backup/serverrestore.h"

#include "data/connectionstops.h"
#include "data/database.h"
#include "data/dataerror.h"
#include "data/longwork.h"
#include "data/schemaversion.h"
#include "data/tabledescription.h"
#include "platform/clocktext.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The four tables a user keeps, in the order the Backups window shows their counts.
const auto& shownTables = tables::exchangedTables;

QString describe(const SnapshotFile& file)
{
    return QStringLiteral("%1 (%2)").arg(snapshotTakenText(file.taken), snapshotKindName(file.kind));
}

qint64 count(sqlite3* connection, const tables::Table& table, QString& error)
{
    const QByteArray sql = QStringLiteral("SELECT count(*) FROM %1").arg(table.quoted()).toUtf8();
    const QString value = firstValue(connection, sql.constData(), error);
    return error.isEmpty() ? value.toLongLong() : -1;
}

QString tr(const char* text)
{
    return QCoreApplication::translate("restore", text);
}

// The copy's pages written at one step: about a hundredth of the file, so that the progress moves
// and a Cancel is honoured soon, but never so few that the steps cost time of their own.
int pagesPerStep(int pages)
{
    return std::clamp(pages / 100, 16, 4096);
}

QString damagedName(const QString& path)
{
    return path + QStringLiteral(".damaged ") +
           QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH.mm.ss"));
}

// A damaged file cannot be copied by VACUUM INTO, which reads its tables: its pages are copied as
// they are (SQLite's backup API reads pages, not rows) into "<file>.damaged <time>", for the user
// alone, so that what it held can still be looked into after the restore. The name, or an empty
// text with the reason in error.
QString keepDamagedPages(const Database& database, QString& error)
{
    const QString kept = damagedName(database.filePath());
    const QByteArray name = QFile::encodeName(kept);
    const int created = ::open(name.constData(), O_CREAT | O_EXCL | O_WRONLY, 0600);
    if (created < 0) {
        error = QString::fromLocal8Bit(std::strerror(errno));
        return {};
    }
    ::close(created);
    sqlite3* target = nullptr;
    int code = sqlite3_open_v2(kept.toUtf8().constData(), &target, SQLITE_OPEN_READWRITE, nullptr);
    if (code == SQLITE_OK) {
        sqlite3_backup* copy = sqlite3_backup_init(target, "main", database.fileHandle(), "main");
        code = copy ? sqlite3_backup_step(copy, -1) : sqlite3_errcode(target);
        sqlite3_backup_finish(copy);
    }
    error = QString::fromUtf8(target ? sqlite3_errmsg(target) : sqlite3_errstr(code));
    sqlite3_close_v2(target);
    if (code != SQLITE_DONE) {
        QFile::remove(kept);
        QFile::remove(kept + QStringLiteral("-journal"));
        return {};
    }
    return kept;
}

} // namespace

QString snapshotTakenText(const QDateTime& taken)
{
    return platform::shortDateText(taken.date()) + QLatin1Char(' ') + platform::longTimeText(taken.time());
}

QString snapshotDescription(const QString& snapshotPath)
{
    const QFileInfo info(snapshotPath);
    const QList<SnapshotFile> listed = listSnapshots(info.absolutePath());
    for (const SnapshotFile& file : listed) {
        if (QFileInfo(file.path) == info)
            return describe(file);
    }
    return info.fileName();
}

SnapshotSummary summarizeSnapshot(const SnapshotFile& file)
{
    SnapshotSummary summary;
    summary.file = file;
    summary.bytes = QFileInfo(file.path).size();
    QString error;
    const ReadOnlyConnection copy = openReadOnly(file.path, error);
    if (!copy)
        return summary;
    for (const tables::Table* table : shownTables) {
        const qint64 rows = count(copy.get(), *table, error);
        if (rows < 0) {
            summary.rows.clear();
            return summary;
        }
        summary.rows.append(rows);
    }
    return summary;
}

QString snapshotProblem(const QString& snapshotPath, int newestVersion, const std::atomic<bool>* stop)
{
    const QString name = QFileInfo(snapshotPath).fileName();
    if (!QFileInfo(snapshotPath).isFile())
        return QStringLiteral("The backup \"%1\" is no longer there.").arg(name);
    QString error;
    const ReadOnlyConnection copy = openReadOnly(snapshotPath, error);
    if (!copy)
        return QStringLiteral("The backup \"%1\" cannot be opened: %2.").arg(name, error);
    ConnectionStops stops(copy.get());
    if (stop)
        stops.add(*stop);
    const QString check = firstValue(copy.get(), "PRAGMA quick_check", error);
    if (!error.isEmpty() || check != QLatin1String("ok"))
        return QStringLiteral("The backup \"%1\" is damaged: %2.").arg(name, error.isEmpty() ? check : error);
    QStringList missing;
    for (const tables::Table* table : shownTables) {
        count(copy.get(), *table, error);
        if (!error.isEmpty())
            missing << table->tableName();
        error.clear();
    }
    if (!missing.isEmpty()) {
        return QStringLiteral("The backup \"%1\" is not a Vorn database: it has no table %2.")
            .arg(name, missing.join(QStringLiteral(", ")));
    }
    const int version = firstValue(copy.get(), "PRAGMA user_version", error).toInt();
    if (newestVersion >= 0 && version > newestVersion) {
        return QStringLiteral(
                   "The backup \"%1\" was made by a newer version of Vorn (schema version %2; this "
                   "program knows versions up to %3).")
            .arg(name)
            .arg(version)
            .arg(newestVersion);
    }
    return {};
}

RestoreResult restoreSnapshot(const Database& database, const QString& snapshotPath)
{
    return restoreSnapshot(database, snapshotPath, loadSnapshotSettings(database.filePath()), nullptr);
}

RestoreResult restoreSnapshot(const Database& database, const QString& snapshotPath,
                              const SnapshotSettings& settings, WorkContext* work)
{
    if (database.onServer())
        return restoreOntoServer(database, snapshotPath, settings, work);
    RestoreResult result;
    const std::atomic<bool>* stop = work ? &work->cancelFlag() : nullptr;
    const auto cancelled = [&result] {
        result.restored = false;
        result.cancelled = true;
        result.message = tr("The restore was cancelled: nothing was restored.");
        return result;
    };
    const auto step = [work](const char* label, qint64 total = 0) {
        if (work)
            work->phase(tr(label), total);
    };
    // An older copy is restored as it is: the next start upgrades it, after its own snapshot.
    step("Checking the backup...");
    const QString problem = snapshotProblem(snapshotPath, schemaversion::newest(), stop);
    if (work && work->cancelled())
        return cancelled();
    if (!problem.isEmpty()) {
        result.message = problem + QStringLiteral(" Nothing was restored.");
        return result;
    }

    try {
        database.requireSameFile();
    } catch (const DataError& error) {
        result.message = error.text;
        return result;
    }
    // The restore itself can be undone: the file as it is now is kept first, or nothing happens. A
    // damaged file, which cannot be copied as a backup, is kept page by page beside itself.
    step("Keeping the file as it is now...");
    const SnapshotResult before =
        takeSnapshot(database.filePath(), SnapshotKind::BeforeRestore, settings, stop);
    if (!before.taken() && work && work->cancelled())
        return cancelled();
    QString keptDamaged;
    if (!before.taken() && before.sourceDamaged) {
        QString error;
        keptDamaged = keepDamagedPages(database, error);
        if (keptDamaged.isEmpty()) {
            result.message = QStringLiteral("Nothing was restored: the damaged file is kept beside itself "
                                            "first, and it could not be copied (%1).")
                                 .arg(error);
            return result;
        }
    } else if (!before.taken()) {
        result.message =
            QStringLiteral("Nothing was restored: the current file is kept as a backup first, and that "
                           "backup could not be made. ") +
            before.reason;
        return result;
    }
    result.beforeRestorePath = before.path;

    QString error;
    const ReadOnlyConnection copy = openReadOnly(snapshotPath, error);
    if (!copy) {
        result.message = QStringLiteral("The backup cannot be opened: %1. Nothing was restored.").arg(error);
        return result;
    }
    step("Restoring the backup...");
    QElapsedTimer waited;
    waited.start();
    sqlite3_backup* backup = sqlite3_backup_init(database.fileHandle(), "main", copy.get(), "main");
    int code = SQLITE_ERROR;
    if (backup) {
        // One write transaction on the open file, from the first step to the last: a lock held
        // elsewhere is waited for by the connection's busy handler, and a backup finished before
        // its last step (a Cancel) rolls it back. Without a job, all pages in one step.
        do {
            code = sqlite3_backup_step(backup, work ? pagesPerStep(sqlite3_backup_pagecount(backup)) : -1);
            if (work && code == SQLITE_OK) {
                const int pages = sqlite3_backup_pagecount(backup);
                work->progress(pages - sqlite3_backup_remaining(backup), pages);
            }
        } while (code == SQLITE_OK && !(work && work->cancelled()));
        sqlite3_backup_finish(backup);
    }
    if (code != SQLITE_DONE && work && work->cancelled()) {
        if (!keptDamaged.isEmpty())
            QFile::remove(keptDamaged); // the file is as it was
        return cancelled();
    }
    const QString fileName = QFileInfo(database.filePath()).fileName();
    if (code == SQLITE_DONE) {
        database.rememberFile(); // the restore's own checkpoint changed it
        result.restored = true;
        result.message =
            keptDamaged.isEmpty()
                ? QStringLiteral("The backup of %1 was restored into %2. The file as it was is kept as the "
                                 "backup \"%3\".")
                      .arg(snapshotDescription(snapshotPath), fileName, QFileInfo(before.path).fileName())
                : QStringLiteral("The backup of %1 was restored into %2. The damaged file is kept as \"%3\".")
                      .arg(snapshotDescription(snapshotPath), fileName, QFileInfo(keptDamaged).fileName());
        return result;
    }
    if (!keptDamaged.isEmpty())
        QFile::remove(keptDamaged); // the file is as it was
    const int primary = code & 0xFF;
    if (primary == SQLITE_BUSY || primary == SQLITE_LOCKED) {
        result.message =
            QStringLiteral("%1 is in use by another program: the restore waited %2 seconds for it and "
                           "changed nothing. Close the other program and try again.")
                .arg(fileName)
                .arg(qRound(static_cast<double>(waited.elapsed()) / 1000.0));
        return result;
    }
    result.message = QStringLiteral("The backup could not be restored into %1: %2. Nothing was changed.")
                         .arg(fileName, QString::fromUtf8(sqlite3_errmsg(database.fileHandle())));
    return result;
}

RestoreResult replaceDamagedFile(const QString& databasePath, const QString& snapshotPath)
{
    RestoreResult result;
    if (const QString problem = snapshotProblem(snapshotPath); !problem.isEmpty()) {
        result.message = problem + QStringLiteral(" Nothing was restored.");
        return result;
    }
    const QString path = QFileInfo(databasePath).absoluteFilePath();
    struct stat damaged = {};
    if (::stat(QFile::encodeName(path).constData(), &damaged) != 0)
        damaged.st_mode = 0644;
    const mode_t mode = damaged.st_mode & 0666;

    // The new file is made complete beside the old one before anything is renamed.
    const QString fresh = path + QStringLiteral(".restoring");
    QFile::remove(fresh);
    QFile::remove(fresh + QStringLiteral("-journal"));
    const int created = ::open(QFile::encodeName(fresh).constData(), O_CREAT | O_EXCL | O_WRONLY, mode);
    if (created < 0) {
        result.message =
            QStringLiteral("The backup could not be restored: %1 cannot be written (%2).")
                .arg(QFileInfo(path).absolutePath(), QString::fromLocal8Bit(std::strerror(errno)));
        return result;
    }
    ::fchmod(created, mode);
    ::close(created);
    const auto fail = [&](const QString& why) {
        QFile::remove(fresh);
        QFile::remove(fresh + QStringLiteral("-journal"));
        result.message =
            QStringLiteral("The backup could not be restored: %1. Nothing was changed.").arg(why);
        return result;
    };
    {
        QString error;
        const ReadOnlyConnection copy = openReadOnly(snapshotPath, error);
        if (!copy)
            return fail(error);
        const CheckedCopy written = writeCheckedCopy(copy.get(), fresh);
        if (!written.sound())
            return fail(written.reason());
    }
    {
        sqlite3* made = nullptr;
        const int code = sqlite3_open_v2(fresh.toUtf8().constData(), &made, SQLITE_OPEN_READWRITE, nullptr);
        const bool wal = code == SQLITE_OK && sqlite3_exec(made, "PRAGMA journal_mode = WAL", nullptr,
                                                           nullptr, nullptr) == SQLITE_OK;
        const QString error = QString::fromUtf8(made ? sqlite3_errmsg(made) : sqlite3_errstr(code));
        sqlite3_close_v2(made);
        if (!wal)
            return fail(error);
    }

    // The damaged file and what SQLite kept beside it move aside together: a WAL left behind
    // would be read into the restored file.
    const QString kept = damagedName(path);
    for (const QString& suffix : {QStringLiteral("-wal"), QStringLiteral("-shm"), QString()}) {
        if (QFileInfo::exists(path + suffix) && !QFile::rename(path + suffix, kept + suffix))
            return fail(QStringLiteral("%1 cannot be renamed").arg(path + suffix));
    }
    if (::rename(QFile::encodeName(fresh).constData(), QFile::encodeName(path).constData()) != 0)
        return fail(QString::fromLocal8Bit(std::strerror(errno)));
    result.restored = true;
    result.message =
        QStringLiteral("The backup of %1 was restored into %2. The damaged file is kept as \"%3\".")
            .arg(snapshotDescription(snapshotPath), QFileInfo(path).fileName(), QFileInfo(kept).fileName());
    return result;
}
