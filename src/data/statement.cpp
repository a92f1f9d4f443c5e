/*
 * Runs one prepared SQL statement on an SQLite file or on a server, and turns SQLite's failures
 * into the errors a user reads. The constructor picks the engine once: on a server the
 * ServerStatement does the work and the SQLite handle stays null, so binding and reading test for
 * the server first. Values are bound, rows stepped through and columns read from the current row;
 * reset then makes way for new values. On a file, a failed prepare, bind or step goes to
 * throwEngineError, which never returns.
 */
#include "data/statement.h"

#include "data/dataerror.h"

#include <QFileInfo>
#include <QStringDecoder>
#include <cerrno>
#include <sqlite3.h>

namespace {

[[noreturn]] void refuseOnServer(const char* what)
{
    throw dataError(ErrEngine,
                    {QStringLiteral("%1 is for a book in a file, not on a server").arg(QLatin1String(what))});
}

} // namespace

// Only the first statement in the SQL is prepared; the null tail pointer drops what follows it.
// When SQLite cannot prepare it, the handle stays null, so the throw leaks nothing although the
// destructor does not run.
Statement::Statement(Connection on, const QString& sql) : connection(on.file())
{
    if (on.onServer()) {
        server = std::make_unique<ServerStatement>(*on.server(), sql);
        return;
    }
    const QByteArray utf8 = sql.toUtf8();
    const int code =
        sqlite3_prepare_v2(connection, utf8.constData(), static_cast<int>(utf8.size()), &statement, nullptr);
    if (code != SQLITE_OK)
        throwEngineError(connection, code);
}

Statement::~Statement()
{
    sqlite3_finalize(statement);
}

void Statement::bind(int index, const QString& text)
{
    if (server)
        return server->bind(index, text.toUtf8());
    const QByteArray utf8 = text.toUtf8();
    // SQLITE_TRANSIENT makes SQLite copy the bytes at once, since utf8 is gone when this returns.
    // A statement that was stepped and not reset refuses new values with SQLITE_MISUSE.
    const int code = sqlite3_bind_text(statement, index, utf8.constData(), static_cast<int>(utf8.size()),
                                       SQLITE_TRANSIENT);
    if (code != SQLITE_OK)
        throwEngineError(connection, code);
}

void Statement::bind(int index, qint64 value)
{
    if (server)
        return server->bind(index, QByteArray::number(value));
    const int code = sqlite3_bind_int64(statement, index, value);
    if (code != SQLITE_OK)
        throwEngineError(connection, code);
}

void Statement::bind(int index, std::string_view utf8)
{
    if (server)
        return server->bind(index, QByteArray(utf8.data(), qsizetype(utf8.size())));
    // A view with a null data pointer, as utf8 gives for a NULL column of a file, binds NULL; an
    // empty view with a pointer binds the empty text.
    const int code =
        sqlite3_bind_text(statement, index, utf8.data(), static_cast<int>(utf8.size()), SQLITE_TRANSIENT);
    if (code != SQLITE_OK)
        throwEngineError(connection, code);
}

void Statement::bindStatic(int index, std::string_view utf8)
{
    if (server)
        return server->bind(index, QByteArray(utf8.data(), qsizetype(utf8.size())));
    const int code =
        sqlite3_bind_text(statement, index, utf8.data(), static_cast<int>(utf8.size()), SQLITE_STATIC);
    if (code != SQLITE_OK)
        throwEngineError(connection, code);
}

void Statement::bindNull(int index)
{
    if (server)
        return server->bindNull(index);
    const int code = sqlite3_bind_null(statement, index);
    if (code != SQLITE_OK)
        throwEngineError(connection, code);
}

void Statement::bind(int index, const sqlite3_value* value)
{
    if (server)
        refuseOnServer("An SQLite value");
    const int code = sqlite3_bind_value(statement, index, value);
    if (code != SQLITE_OK)
        throwEngineError(connection, code);
}

void Statement::bindPointer(int index, void* pointer, const char* type)
{
    if (server)
        refuseOnServer("A pointer parameter");
    // The null destructor leaves the pointer with the caller, who must keep it and the type string
    // alive while they are bound.
    const int code = sqlite3_bind_pointer(statement, index, pointer, type, nullptr);
    if (code != SQLITE_OK)
        throwEngineError(connection, code);
}

bool Statement::sortedRows() const
{
    if (server)
        return false;
    // The 0 leaves the counter standing, and reset does not clear it either, so the answer covers
    // every run of this statement so far.
    return sqlite3_stmt_status(statement, SQLITE_STMTSTATUS_SORT, 0) > 0;
}

sqlite3_value* Statement::value(int column) const
{
    if (server)
        refuseOnServer("An SQLite value");
    return sqlite3_column_value(statement, column);
}

void Statement::run()
{
    // Rows that come are passed over, so a SELECT run for its effect, such as setval, works too.
    while (step()) {
    }
}

void Statement::reset()
{
    if (server)
        return server->reset();
    // The code returned here would only repeat a failure that step has already thrown. Clearing
    // the bindings turns a parameter that is not bound again into NULL instead of the previous
    // row's value.
    sqlite3_reset(statement);
    sqlite3_clear_bindings(statement);
}

int Statement::columnCount() const
{
    if (server)
        return server->columnCount();
    return sqlite3_column_count(statement);
}

QString Statement::columnName(int column) const
{
    if (server)
        return server->columnName(column);
    return QString::fromUtf8(sqlite3_column_name(statement, column));
}

QString Statement::columnTable(int column) const
{
    if (server)
        return QString(); // the record set asks the server's catalogue instead
    return QString::fromUtf8(sqlite3_column_table_name(statement, column));
}

QString Statement::text(int column) const
{
    if (server) {
        const std::string_view bytes = server->utf8(column);
        return QString::fromUtf8(bytes.data(), qsizetype(bytes.size()));
    }
    // The text is asked for before its length: sqlite3_column_text may convert the value to UTF-8,
    // and the byte count must be that of the converted form.
    const auto* bytes = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
    return bytes ? QString::fromUtf8(bytes, sqlite3_column_bytes(statement, column)) : QString();
}

qint64 Statement::integer(int column) const
{
    if (server)
        return server->integer(column);
    return sqlite3_column_int64(statement, column);
}

QString Statement::text(int column, bool& isText) const
{
    // A server's text columns hold valid UTF-8 only: what it gives is text.
    if (!server && sqlite3_column_type(statement, column) == SQLITE_BLOB) {
        isText = false;
        return QString();
    }
    const std::string_view bytes = utf8(column);
    // Stateless makes a character cut off at the end an error now, instead of bytes held back for
    // a next call.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // Decoding happens when the result becomes a QString, so it must be stored before hasError is
    // asked.
    QString decoded = decoder.decode(QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size())));
    isText = !decoder.hasError();
    return decoded;
}

qint64 Statement::byteCount(int column) const
{
    if (server)
        return qint64(server->utf8(column).size());
    return sqlite3_column_bytes(statement, column);
}

bool Statement::isNull(int column) const
{
    if (server)
        return server->isNull(column);
    return sqlite3_column_type(statement, column) == SQLITE_NULL;
}

void throwEngineError(sqlite3* connection, int resultCode)
{
    const QString message = QString::fromUtf8(sqlite3_errmsg(connection));
    const QFileInfo file(QString::fromUtf8(sqlite3_db_filename(connection, "main")));
    // The low byte is the primary code, the bits above it the finer kind. A failed CHECK can come
    // as 275, and 275 & 0xFF is 19, SQLITE_CONSTRAINT.
    switch (resultCode & 0xFF) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        throw dataError(ErrFileLocked);
    case SQLITE_READONLY:
    case SQLITE_PERM:
        throw dataError(ErrReadOnly, {file.fileName()});
    case SQLITE_CANTOPEN:
        throw dataError(ErrCannotOpen, {file.fileName(), file.absolutePath()});
    case SQLITE_FULL:
        throw dataError(ErrDiskFull, {file.fileName(), file.absolutePath()});
    case SQLITE_IOERR:
        // A write that found no room is an I/O error of its own kind on some file systems.
        if (sqlite3_system_errno(connection) == ENOSPC)
            throw dataError(ErrDiskFull, {file.fileName(), file.absolutePath()});
        throw dataError(ErrEngine, {message});
    case SQLITE_INTERRUPT: // a flag of the connection's stops was set (the user's Cancel)
        throw dataError(ErrCancelled);
    case SQLITE_NOTADB:
    case SQLITE_CORRUPT:
        throw dataError(ErrNotADatabase, {file.fileName(), file.absolutePath()});
    case SQLITE_CONSTRAINT: {
        // The schema names each CHECK constraint after its field.
        static const QString checkFailed = QStringLiteral("CHECK constraint failed: ");
        // "CHECK constraint failed: Debit" gives the field "Debit". NOT NULL and uniqueness
        // failures have other messages and end as engine errors.
        if (message.startsWith(checkFailed)) {
            const QString field = message.mid(checkFailed.size());
            DataError error = dataError(ErrValueRefused, {field, QString()});
            error.field = field;
            throw error;
        }
        throw dataError(ErrEngine, {message});
    }
    // A missing table or column has only the general error code, so the message decides; 15 and 16
    // are the lengths of the two prefixes.
    default:
        if (message.startsWith(QStringLiteral("no such table: ")))
            throw dataError(ErrTableMissing, {message.mid(15)});
        if (message.startsWith(QStringLiteral("no such column: ")))
            throw dataError(ErrNoSuchField, {message.mid(16)});
        throw dataError(ErrEngine, {message});
    }
}

QString quotedIdentifier(const QString& name)
{
    // A quote inside the name is doubled so that it does not end the identifier: a"b becomes
    // "a""b".
    QString escaped = name;
    escaped.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + escaped + QLatin1Char('"');
}
