#include "data/database.h"

#include "data/dataerror.h"
#include "data/statement.h"

#include <QDir>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QUrl>
#include <QUuid>
#include <sqlite3.h>

namespace {

constexpr int busyTimeoutMs = 5000;

} // namespace

Database::Database(const QString& fileName)
    : connectionName(QStringLiteral("vorn-") + QUuid::createUuid().toString(QUuid::WithoutBraces)),
      path(QFileInfo(fileName).absoluteFilePath())
{
    const QFileInfo file(path);
    if (!file.exists() || file.isDir())
        throw dataError(ErrFileNotFound, {file.fileName(), file.absolutePath()});

    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connectionName);
    // mode=rw: a missing file fails instead of being created.
    db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_URI;QSQLITE_BUSY_TIMEOUT=%1").arg(busyTimeoutMs));
    db.setDatabaseName(QUrl::fromLocalFile(path).toString() + QStringLiteral("?mode=rw"));
    if (!db.open()) {
        const QString reason = db.lastError().text();
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(connectionName);
        if (!file.exists())
            throw dataError(ErrFileNotFound, {file.fileName(), file.absolutePath()});
        throw dataError(ErrEngine, {reason});
    }
    const QVariant handleValue = db.driver()->handle();
    connection = *static_cast<sqlite3* const*>(handleValue.constData());
    sqlite3_busy_timeout(connection, busyTimeoutMs);

    // SQLite reads the file lazily: ask for the schema now, so that a file of another kind fails
    // here. An empty file reads as a database without tables and is refused just the same.
    try {
        Statement tables(connection,
                         QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type = 'table'"));
        if (!tables.step() || tables.integer(0) == 0)
            throw dataError(ErrNotADatabase, {file.fileName(), file.absolutePath()});
    } catch (const DataError&) {
        db.close();
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(connectionName);
        connection = nullptr;
        throw;
    }
}

Database::~Database()
{
    {
        QSqlDatabase db = QSqlDatabase::database(connectionName, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(connectionName);
}

sqlite3* Database::handle() const
{
    return connection;
}

void Database::requireTable(const QString& table, const QStringList& fields) const
{
    Statement columns(connection, QStringLiteral("SELECT name FROM pragma_table_info(?)"));
    columns.bind(1, table);
    QStringList present;
    while (columns.step())
        present << columns.text(0);
    if (present.isEmpty())
        throw dataError(ErrTableMissing, {table});
    for (const QString& field : fields) {
        if (!present.contains(field))
            throw dataError(ErrFieldMissing, {table, field});
    }
}

WriteTransaction::WriteTransaction(const Database& database) : connection(database.handle())
{
    Statement(connection, QStringLiteral("BEGIN IMMEDIATE")).run();
    open = true;
}

WriteTransaction::~WriteTransaction()
{
    if (open)
        sqlite3_exec(connection, "ROLLBACK", nullptr, nullptr, nullptr);
}

void WriteTransaction::commit()
{
    Statement(connection, QStringLiteral("COMMIT")).run();
    open = false;
}
