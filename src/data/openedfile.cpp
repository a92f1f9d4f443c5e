#include "data/openedfile.h"

#include <QMutex>
#include <algorithm>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The connection's own handle of the database file: reading through it opens no descriptor of
// ours, whose closing would drop the POSIX locks SQLite holds on the file.
sqlite3_file* databaseHandle(sqlite3* connection)
{
    sqlite3_file* handle = nullptr;
    if (sqlite3_file_control(connection, "main", SQLITE_FCNTL_FILE_POINTER, &handle) != SQLITE_OK ||
        !handle || !handle->pMethods)
        return nullptr;
    return handle;
}

bool inWalMode(sqlite3* connection)
{
    sqlite3_stmt* mode = nullptr;
    bool wal = false;
    if (sqlite3_prepare_v2(connection, "PRAGMA journal_mode", -1, &mode, nullptr) == SQLITE_OK &&
        sqlite3_step(mode) == SQLITE_ROW) {
        const auto* text = sqlite3_column_text(mode, 0);
        wal = text && sqlite3_stricmp(reinterpret_cast<const char*>(text), "wal") == 0;
    }
    sqlite3_finalize(mode);
    return wal;
}

// In the wal-index header (the start of the -shm): the log's salts, which change whenever the
// log starts over, and the frames copied into the database file (nBackfill) and being copied
// (nBackfillAttempted), which a checkpoint sets before and after it writes the file.
struct Span
{
    int offset;
    int size;
};
constexpr Span checkpointSpans[] = {{32, 8}, {96, 4}, {128, 4}};
constexpr int walIndexHeaderSize = 136;
constexpr int shmRegionSize = 32768;

// Every file open in this process, for goneFrom().
QMutex openLock;
QList<const OpenedFile*>& openFiles()
{
    static QList<const OpenedFile*> files;
    return files;
}

} // namespace

OpenedFile::OpenedFile(sqlite3* connection, const QByteArray& path)
    : connection(connection), walMode(inWalMode(connection)), path(path)
{
    const QByteArray resolved = sqlite3_db_filename(connection, "main");
    walPath = resolved + "-wal";
    shmPath = resolved + "-shm";
    file = identityOf(path);
    wal = identityOf(walPath);
    shm = identityOf(shmPath);
    remember();
    const QMutexLocker locked(&openLock);
    openFiles().append(this);
}

OpenedFile::~OpenedFile()
{
    const QMutexLocker locked(&openLock);
    openFiles().removeOne(this);
}

bool OpenedFile::goneFrom(const QByteArray& path)
{
    const QMutexLocker locked(&openLock);
    const QList<const OpenedFile*>& files = openFiles();
    return std::any_of(files.cbegin(), files.cend(), [&](const OpenedFile* file) {
        return file->path == path && file->state() != State::Same;
    });
}

OpenedFile::Identity OpenedFile::identityOf(const QByteArray& path)
{
    struct stat status = {};
    if (::stat(path.constData(), &status) != 0)
        return {};
    return {true, status.st_dev, status.st_ino};
}

QByteArray OpenedFile::checkpointState() const
{
    sqlite3_file* handle = walMode ? databaseHandle(connection) : nullptr;
    if (!handle || handle->pMethods->iVersion < 2 || !handle->pMethods->xShmMap)
        return {};
    // The connection mapped the first region when it first read the file; this gives it back.
    void volatile* region = nullptr;
    if (handle->pMethods->xShmMap(handle, 0, shmRegionSize, 0, &region) != SQLITE_OK || !region)
        return {};
    const auto* index = static_cast<const volatile unsigned char*>(region);
    QByteArray state;
    for (const Span span : checkpointSpans) {
        static_assert(walIndexHeaderSize <= shmRegionSize);
        for (int i = span.offset; i < span.offset + span.size; ++i)
            state.append(static_cast<char>(index[i]));
    }
    return state;
}

QByteArray OpenedFile::writtenStamp() const
{
    struct stat status = {};
    if (::stat(path.constData(), &status) != 0 || status.st_dev != file.device || status.st_ino != file.inode)
        return {};
    const qint64 stamp[] = {status.st_size, status.st_mtim.tv_sec, status.st_mtim.tv_nsec};
    return {reinterpret_cast<const char*>(stamp), sizeof stamp};
}

void OpenedFile::remember()
{
    // The checkpoint state first: a checkpoint that ends in between leaves a newer state than the
    // one remembered, never an older one beside newer contents.
    checkpointed = checkpointState();
    written = writtenStamp();
}

OpenedFile::State OpenedFile::state() const
{
    int moved = 0;
    if (sqlite3_file_control(connection, "main", SQLITE_FCNTL_HAS_MOVED, &moved) == SQLITE_OK && moved)
        return State::Moved;
    if (identityOf(path) != file)
        return State::Moved;
    // The file first (the reverse of remember()), so that a checkpoint running meanwhile shows in
    // the state read after it.
    if (writtenStamp() == written || checkpointed.isEmpty())
        return State::Same;
    return checkpointState() == checkpointed ? State::Overwritten : State::Same;
}

bool OpenedFile::lastConnection() const
{
    // SQLite's own test when a connection closes: no other connection, in this process or another,
    // holds a lock on the file. The connection holds a shared lock on it all along in WAL mode.
    sqlite3_file* handle = databaseHandle(connection);
    if (!handle)
        return false;
    const bool alone = handle->pMethods->xLock(handle, SQLITE_LOCK_EXCLUSIVE) == SQLITE_OK;
    handle->pMethods->xUnlock(handle, SQLITE_LOCK_SHARED);
    return alone;
}

QList<QByteArray> OpenedFile::prepareClose()
{
    if (!walMode)
        return {}; // SQLite itself refuses to write into a moved file with a rollback journal
    const State now = state();
    if (now == State::Same)
        return {};
    if (now == State::Moved) {
        int logged = 0;
        int copied = 0;
        sqlite3_wal_checkpoint_v2(connection, "main", SQLITE_CHECKPOINT_PASSIVE, &logged, &copied);
    } else {
        // The log holds pages of the file that was there before: laid over the other file's, they
        // would damage it.
        sqlite3_db_config(connection, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    }
    if (!lastConnection())
        return {};
    QList<QByteArray> leftovers;
    if (wal.exists && identityOf(walPath) == wal)
        leftovers << walPath;
    if (shm.exists && identityOf(shmPath) == shm)
        leftovers << shmPath;
    return leftovers;
}

void OpenedFile::removeLeftovers(const QList<QByteArray>& paths)
{
    for (const QByteArray& leftover : paths)
        ::unlink(leftover.constData());
}
