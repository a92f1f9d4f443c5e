#include "data/database.h"

#include "data/connectionstops.h"
#include "data/databasefile.h"
#include "data/dataerror.h"
#include "data/foreignschema.h"
#include "data/openedfile.h"
#include "data/schemaversion.h"
#include "data/serverconnection.h"
#include "data/serverlayout.h"
#include "data/sqlfunctions.h"
#include "data/statement.h"
#include "data/yieldingwrite.h"

#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QSet>
#include <QStorageInfo>
#include <QUrl>
#include <algorithm>
#include <cerrno>
#include <iterator>
#include <sqlite3.h>

namespace {

// The wait for another connection's lock before a statement reports the file locked.
constexpr int busyTimeoutMs = 5000;

// Waits for a lock held by another connection, in steps growing from 1 ms to 100 ms, up to the
// busy timeout. At the first wait the program's own background writes on the file stand aside
// (they try again later), so that only other programs can keep a window waiting.
int waitForLock(void* context, int attempt)
{
    const auto* database = static_cast<const Database*>(context);
    if (database->stopRequested())
        return 0;
    if (attempt == 0)
        YieldingWrite::othersWait(database->filePath(), database->fileHandle());
    constexpr int steps[] = {1, 2, 5, 10, 15, 20, 25, 25, 25, 50, 50, 100};
    constexpr int lastStep = int(std::size(steps)) - 1;
    int waited = 0;
    for (int i = 0; i < attempt; ++i)
        waited += steps[std::min(i, lastStep)];
    const int step = steps[std::min(attempt, lastStep)];
    if (waited >= busyTimeoutMs)
        return 0;
    sqlite3_sleep(std::min(step, busyTimeoutMs - waited));
    return 1;
}

// The file as an SQLite URI: every character that URIs reserve is percent-encoded, so that a
// '?' or '#' in a folder name stays part of the path; mode=rw refuses to create a missing file,
// as the flags do.
QByteArray fileUri(const QString& path, Database::Access access)
{
    return QUrl::fromLocalFile(path).toEncoded() +
           (access == Database::Access::ReadOnly ? "?mode=ro" : "?mode=rw");
}

// The files whose upgrade was tried in this run: a file that could not be upgraded is not copied
// and tried again at every window's opening, only at the next start.
bool firstOpeningInThisRun(const QString& path)
{
    static QMutex lock;
    static QSet<QString> tried;
    const QMutexLocker locked(&lock);
    if (tried.contains(path))
        return false;
    tried.insert(path);
    return true;
}

// Less room than this on the disk, and an I/O error at opening is taken for a full disk: the log
// files beside the database need a few pages.
constexpr qint64 roomForLogFiles = 64 * 1024;

// What a failure of the file's first reading means for the user. SQLite opens the file itself
// lazily; its first reading also makes the log files beside it (-wal, -shm) and takes the first
// lock, so that is where a folder that cannot be written, a full disk or a program that holds the
// file for itself shows. Its own text ("disk I/O error", "unable to open database file") names
// none of these.
DataError openingFailure(sqlite3* connection, const QFileInfo& file, const DataError& failure)
{
    if (failure.number == ErrNotADatabase)
        return failure;
    const QStringList names{file.fileName(), file.absolutePath()};
    const int code = sqlite3_extended_errcode(connection) & 0xFF;
    const QFileInfo folder(file.absolutePath());
    if (code == SQLITE_BUSY || code == SQLITE_LOCKED)
        return dataError(ErrInUseAtOpening, names);
    if (code == SQLITE_IOERR || code == SQLITE_FULL || code == SQLITE_CANTOPEN) {
        const QStorageInfo disk(folder.absoluteFilePath());
        if (sqlite3_system_errno(connection) == ENOSPC ||
            (disk.isValid() && disk.bytesAvailable() < roomForLogFiles && !disk.isReadOnly()))
            return dataError(ErrDiskFullAtOpening, names);
    }
    if ((code == SQLITE_CANTOPEN || code == SQLITE_READONLY) && !folder.isWritable() && file.isWritable())
        return dataError(ErrFolderNotWritable, names);
    return failure;
}

void refuseForeignSchema(sqlite3* connection, const QFileInfo& file)
{
    const QStringList foreign = foreignschema::foreignObjects(connection);
    if (foreign.isEmpty())
        return;
    // Closing must not checkpoint either: the refused file is left exactly as it was.
    sqlite3_db_config(connection, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    const auto any = [&](const char* kind) {
        return std::any_of(foreign.cbegin(), foreign.cend(),
                           [&](const QString& object) { return object.startsWith(QLatin1String(kind)); });
    };
    const bool triggers = any("trigger");
    const bool views = any("view");
    const QString kinds = triggers && views ? QStringLiteral("triggers and views")
                          : triggers        ? QStringLiteral("triggers")
                                            : QStringLiteral("views");
    throw dataError(ErrForeignSchema,
                    {file.fileName(), file.absolutePath(), kinds, foreign.join(QStringLiteral(", "))});
}

} // namespace

void Database::Close::operator()(sqlite3* connection) const
{
    // The _v2 form closes once the last statement on the connection is finalized, whatever the
    // order in which their owners go.
    sqlite3_close_v2(connection);
}

Database::Database() : Database(databaseFile::name())
{
}

Database::Database(const QString& fileName, Access access)
    : path(isServerAddress(fileName) ? fileName : QFileInfo(fileName).absoluteFilePath())
{
    if (isServerAddress(fileName)) {
        openServer(access);
        return;
    }
    const QFileInfo file(path);
    if (!file.exists() || file.isDir())
        throw dataError(ErrFileNotFound, {file.fileName(), file.absolutePath()});
    // A named pipe would hold the reading for ever, a device never end it.
    if (!file.isFile())
        throw dataError(ErrNotARegularFile, {file.fileName(), file.absolutePath()});
    if (OpenedFile::goneFrom(QFile::encodeName(path)))
        throw dataError(ErrFileMoved, {file.fileName(), file.absolutePath()});

    // NOMUTEX: a connection is only ever used by the thread that opened it, so SQLite need not
    // take a lock around every call (a lock per column read costs a fifth of a million-row sum).
    sqlite3* opened = nullptr;
    const int code =
        sqlite3_open_v2(fileUri(path, access).constData(), &opened,
                        (access == Access::ReadOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE) |
                            SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX,
                        nullptr);
    connection.reset(opened); // closed even when the open failed
    if (code != SQLITE_OK) {
        if (!file.exists())
            throw dataError(ErrFileNotFound, {file.fileName(), file.absolutePath()});
        if ((code & 0xFF) == SQLITE_CANTOPEN)
            throw dataError(ErrCannotOpen, {file.fileName(), file.absolutePath()});
        throw dataError(ErrEngine,
                        {QString::fromUtf8(opened ? sqlite3_errmsg(opened) : sqlite3_errstr(code))});
    }
    sqlite3_extended_result_codes(fileHandle(), 1);
    // No function of the program's own runs from the file's schema (a CHECK, an index, a default):
    // only the functions SQLite holds harmless.
    sqlite3_db_config(fileHandle(), SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
    sqlite3_busy_handler(fileHandle(), &waitForLock, this);
    registerSqlFunctions(fileHandle()); // the collations and functions of sorting, finding and filtering

    // SQLite reads the file lazily: ask for the schema now, so that a file of another kind fails
    // here. An empty file reads as a database without tables and is refused just the same.
    try {
        Statement tables(handle(), QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type = 'table'"));
        if (!tables.step() || tables.integer(0) == 0)
            throw dataError(ErrNotADatabase, {file.fileName(), file.absolutePath()});
    } catch (const DataError& error) {
        throw openingFailure(fileHandle(), file, error);
    }
    // Another program's triggers would run their statements in every write of this one (one on
    // product could delete every recipe at each import), and its views stand in for tables: such a
    // file is not opened, before anything is written into it.
    refuseForeignSchema(fileHandle(), file);
    // The file as it is now: from here on every write first checks that it is still at the path.
    openedFile = std::make_unique<OpenedFile>(fileHandle(), QFile::encodeName(path));
    checkVersion();
}

// A server book is made whole by vorn-newdb: a database without its version row is not one, and
// one of another layout version is not changed here.
void Database::openServer(Access access)
{
    server = std::make_unique<ServerConnection>(path);
    const int version = serverlayout::version(*server);
    if (version == 0)
        throw dataError(ErrNotAServerBook, {server->book()});
    if (version != schemaversion::newest())
        throw dataError(ErrServerBookVersion,
                        {server->book(), QString::number(version), QString::number(schemaversion::newest())});
    // The session's settings of the user's locale (how slashed dates read), and the functions of
    // sorting and summing where an older book lacks them: before a read-only session could refuse.
    registerSqlFunctions(handle());
    if (access == Access::ReadOnly)
        server->makeReadOnly();
}

Connection Database::handle() const
{
    return server ? Connection(*server) : Connection(connection.get());
}

QString Database::bookName() const
{
    return server ? server->book() : QFileInfo(path).fileName();
}

void Database::checkVersion()
{
    const int version = schemaversion::of(*this);
    const QFileInfo file(path);
    if (version > schemaversion::newest())
        throw dataError(ErrNewerVersion, {file.fileName(), file.absolutePath(), QString::number(version),
                                          QString::number(schemaversion::newest())});
    if (version == schemaversion::newest() || !firstOpeningInThisRun(path))
        return;
    const schemaversion::Upgrade upgrade = schemaversion::upgrade(*this);
    if (upgrade.failed())
        schemaversion::keepNotice(schemaversion::notice(path, upgrade));
}

Database::~Database()
{
    // A file gone from its path leaves no log there for another file to take as its own.
    const QList<QByteArray> leftovers = openedFile ? openedFile->prepareClose() : QList<QByteArray>{};
    openedFile.reset();
    stopFlags.reset();
    connection.reset();
    server.reset();
    OpenedFile::removeLeftovers(leftovers);
}

ConnectionStops& Database::stops() const
{
    if (!stopFlags) {
        stopFlags = std::make_unique<ConnectionStops>(fileHandle());
        if (server) // a server's statement asks the flags while it waits for its answer
            server->setStopRequested([flags = stopFlags.get()] { return flags->anySet(); });
    }
    return *stopFlags;
}

bool Database::stopRequested() const
{
    return stopFlags && stopFlags->anySet();
}

qint64 Database::lastInsertedKey() const
{
    if (server) { // the key column's identity is the sequence this session used last
        Statement last(handle(), QStringLiteral("SELECT lastval()"));
        return last.step() ? last.integer(0) : 0;
    }
    return sqlite3_last_insert_rowid(fileHandle());
}

qint64 Database::changedRows() const
{
    return server ? server->changedRows() : sqlite3_changes64(fileHandle());
}

void Database::requireSameFile() const
{
    if (openedFile && openedFile->state() != OpenedFile::State::Same) {
        const QFileInfo file(path);
        throw dataError(ErrFileMoved, {file.fileName(), file.absolutePath()});
    }
}

void Database::rememberFile() const
{
    if (openedFile)
        openedFile->remember();
}

WriteTransaction::WriteTransaction(const Database& database) : database(database)
{
    Statement(database.handle(),
              database.onServer() ? QStringLiteral("BEGIN") : QStringLiteral("BEGIN IMMEDIATE"))
        .run();
    open = true;
    // With the write lock held, so that no other connection's commit runs during the check.
    try {
        database.requireSameFile();
    } catch (const DataError&) {
        rollBack(); // a constructor that throws is not followed by its destructor
        throw;
    }
}

WriteTransaction::~WriteTransaction()
{
    if (!open)
        return;
    rollBack();
    database.rememberFile();
}

void WriteTransaction::rollBack() noexcept
{
    try {
        Statement(database.handle(), QStringLiteral("ROLLBACK")).run();
    } catch (const DataError&) {
        // SQLite has already rolled back on its own (a full disk, an I/O error): nothing is left
        // to undo.
    }
    open = false;
}

void WriteTransaction::commit()
{
    Statement(database.handle(), QStringLiteral("COMMIT")).run();
    open = false;
    database.rememberFile();
}
