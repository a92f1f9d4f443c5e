#include "data/copytarget.h"

#include "data/database.h"
#include "data/dataerror.h"
#include "data/newdatabase.h"
#include "data/serverconnection.h"
#include "data/serverlayout.h"
#include "data/statement.h"
#include "data/tabledescription.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSet>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The table of a server book's layout version, beside the described tables.
const QString versionTable = QStringLiteral("vorn_schema");

// Names the temporary file into the one asked for, unless a file (or a link) took that name.
// A file system without RENAME_NOREPLACE gets a hard link, which refuses an existing name too.
bool renameWithoutReplacing(const QByteArray& from, const QByteArray& to, int& error)
{
    if (renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) == 0)
        return true;
    error = errno;
    if (error != EINVAL && error != ENOSYS && error != ENOTSUP)
        return false;
    if (link(from.constData(), to.constData()) != 0) {
        error = errno;
        return false;
    }
    unlink(from.constData());
    return true;
}

// The rename is kept when the machine stops right after it.
void syncFolder(const QString& folder)
{
    const int descriptor = open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor >= 0) {
        fsync(descriptor);
        close(descriptor);
    }
}

QString shortList(const QStringList& names)
{
    constexpr int shown = 5;
    QString text = names.mid(0, shown).join(QStringLiteral(", "));
    if (names.size() > shown)
        text += QStringLiteral(" and %1 more").arg(names.size() - shown);
    return text;
}

} // namespace

bool CopyTarget::fileExists(const QString& path)
{
    struct stat info;
    return lstat(QFile::encodeName(path).constData(), &info) == 0;
}

CopyTarget::CopyTarget(const QString& name) : name(name)
{
    try {
        if (isServerAddress(name))
            prepareServer();
        else
            prepareFile();
    } catch (...) {
        giveUp();
        throw;
    }
}

CopyTarget::~CopyTarget()
{
    if (!committed)
        giveUp();
}

Connection CopyTarget::connection() const
{
    return server ? Connection(*server) : file->handle();
}

QString CopyTarget::description() const
{
    return server ? server->book() : QFileInfo(name).absoluteFilePath();
}

QString CopyTarget::leftAsItWas() const
{
    return server ? QStringLiteral("the server's database was left as it was")
                  : QStringLiteral("no file was made");
}

void CopyTarget::prepareFile()
{
    const QFileInfo target(name);
    if (fileExists(name))
        throw Refused{QStringLiteral("%1 exists already: --copy makes a new file and never writes over one; "
                                     "give the name of a file that does not exist")
                          .arg(target.absoluteFilePath())};
    const QDir folder = target.absoluteDir();
    if (!folder.exists())
        throw Refused{QStringLiteral("the folder %1 does not exist").arg(folder.path())};
    // Made as vorn-newdb makes a book (the newest layout, private to its owner), under a name of
    // its own until it is complete.
    for (int attempt = 0; temporaryPath.isEmpty(); ++attempt) {
        const QString candidate =
            folder.filePath(QStringLiteral(".%1.copy-%2")
                                .arg(target.fileName())
                                .arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0')));
        if (fileExists(candidate) && attempt < 10)
            continue;
        const std::string failure = schema::createDatabase(QFile::encodeName(candidate).toStdString());
        if (!failure.empty())
            throw Refused{QString::fromStdString(failure)};
        temporaryPath = candidate;
    }
    file = std::make_unique<Database>(temporaryPath);
    Statement(file->handle(), QStringLiteral("BEGIN IMMEDIATE")).run();
    inTransaction = true;
    // The heading row the fresh file was made with gives way to the book's own.
    for (const tables::Table* table : tables::fileTables) {
        if (table->oneRow)
            Statement(file->handle(), QStringLiteral("DELETE FROM %1").arg(table->quoted())).run();
    }
}

void CopyTarget::prepareServer()
{
    server = std::make_unique<ServerConnection>(name);
    server->run(QStringLiteral("BEGIN"));
    inTransaction = true;
    // Every table, view or foreign table a user of the database could see, in any schema.
    const ServerRows found = server->run(QStringLiteral(
        "SELECT n.nspname = current_schema(), c.relname, n.nspname FROM pg_catalog.pg_class c JOIN "
        "pg_catalog.pg_namespace n ON n.oid = c.relnamespace WHERE c.relkind IN ('r', 'p', 'v', 'm', 'f') "
        "AND "
        "n.nspname <> 'information_schema' AND n.nspname NOT LIKE 'pg\\_%' ORDER BY 3, 2"));
    if (found.rows.empty()) {
        // An empty database gets the tables vorn-newdb makes, in the same transaction.
        for (const QString& statement : serverlayout::freshLayout())
            server->run(statement);
    } else {
        QStringList relations;
        for (const QStringList& row : found.rows)
            relations << (row.at(0) == QLatin1String("t") ? row.at(1) : row.at(2) + u'.' + row.at(1));
        refuseUnlessFreshBook(relations);
    }
    for (const tables::Table* table : tables::fileTables) {
        if (table->oneRow)
            server->run(QStringLiteral("DELETE FROM %1").arg(table->quoted()));
    }
}

// A database that holds tables is taken only where they are exactly a fresh book's: Vorn's tables
// in this layout version, empty but for the one blank heading row.
void CopyTarget::refuseUnlessFreshBook(const QStringList& relations)
{
    QStringList described{versionTable};
    for (const tables::Table* table : tables::fileTables)
        described << table->tableName();
    const QString book = server->book();
    if (QSet<QString>(relations.cbegin(), relations.cend()) !=
        QSet<QString>(described.cbegin(), described.cend()))
        throw Refused{QStringLiteral("the %1 holds tables already (%2): --copy needs an empty database, or "
                                     "one where vorn-newdb has just made a book")
                          .arg(book, shortList(relations))};
    // No other client writes into the book while it is checked and filled.
    QStringList quoted;
    for (const tables::Table* table : tables::fileTables)
        quoted << table->quoted();
    server->run(QStringLiteral("LOCK TABLE %1 IN EXCLUSIVE MODE").arg(quoted.join(QStringLiteral(", "))));
    const int version = serverlayout::version(*server);
    if (version != tables::newestVersion)
        throw Refused{QStringLiteral("the %1 holds a Vorn book of layout version %2, not a new one: --copy "
                                     "needs an empty database, or one where vorn-newdb has just made a book")
                          .arg(book)
                          .arg(version)};
    for (const tables::Table* table : tables::fileTables) {
        QStringList filled;
        for (const tables::Column& column : table->columns)
            filled << QStringLiteral("coalesce(%1::text, '') <> ''").arg(column.quoted());
        // A fresh book's heading row is blank; any other row is the book's own.
        const QString held = table->oneRow
                                 ? QStringLiteral("SELECT count(*) - 1 + count(*) FILTER (WHERE %1) FROM %2")
                                       .arg(filled.join(QStringLiteral(" OR ")), table->quoted())
                                 : QStringLiteral("SELECT count(*) FROM %1").arg(table->quoted());
        if (server->run(held).rows.at(0).at(0) != QLatin1String("0"))
            throw Refused{QStringLiteral("the %1 holds a book with its own rows (in the table %2): --copy "
                                         "writes only into a new book and never over one")
                              .arg(book, table->tableName())};
    }
}

void CopyTarget::commit()
{
    Statement(connection(), QStringLiteral("COMMIT")).run();
    inTransaction = false;
    if (server) {
        committed = true;
        return;
    }
    file.reset(); // closed: its log is written into the file and removed
    const QString path = QFileInfo(name).absoluteFilePath();
    int error = 0;
    if (!renameWithoutReplacing(QFile::encodeName(temporaryPath), QFile::encodeName(path), error)) {
        giveUp();
        if (error == EEXIST)
            throw Refused{QStringLiteral("a file %1 was made by another program while the copy ran: it was "
                                         "left as it is")
                              .arg(path)};
        throw dataError(ErrEngine, {QStringLiteral("%1 could not take its name: %2")
                                        .arg(path, QString::fromLocal8Bit(std::strerror(error)))});
    }
    committed = true;
    removeTemporaryFile(); // what its closing may have left beside the old name
    syncFolder(QFileInfo(path).absolutePath());
}

void CopyTarget::giveUp() noexcept
{
    if (inTransaction) {
        try {
            Statement(connection(), QStringLiteral("ROLLBACK")).run();
        } catch (const DataError&) {
            // The connection is gone or SQLite rolled back itself: nothing is left to undo.
        }
        inTransaction = false;
    }
    file.reset();
    server.reset();
    removeTemporaryFile();
}

void CopyTarget::removeTemporaryFile() noexcept
{
    if (temporaryPath.isEmpty())
        return;
    for (const char* suffix : {"", "-wal", "-shm", "-journal"})
        unlink(QFile::encodeName(temporaryPath + QLatin1String(suffix)).constData());
    temporaryPath.clear();
}
