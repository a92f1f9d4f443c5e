/*
 * Puts rows into the table balance and reads a field back for the balance tests, on a work
 * folder's file or on a book of either back end. Rows come as text split at each bar, and reads
 * follow the row key, so a test can compare lists by position. The unchecked writes get around the
 * table's CHECK constraints to plant values an ordinary insert would be refused. A failed SQLite
 * call there ends the program through qFatal.
 */
#include "balancetests.h"

#include "data/tabledescription.h"

#include <sqlite3.h>

void insertBalanceRows(const WorkFolder& work, const QStringList& rows)
{
    for (const QString& row : rows) {
        QStringList cells = row.split(u'|');
        // Short rows are filled up to the six placeholders: "d1|entry||100|30" splits into five
        // cells, and Balance gets an empty one.
        while (cells.size() < 6)
            cells << QString();
        work.sql(QStringLiteral(R"(INSERT INTO balance (Date, Descriptions, "F*", Debit, Credit, Balance)
                                   VALUES (?, ?, ?, ?, ?, ?))"),
                 cells);
    }
}

QStringList balanceField(const WorkFolder& work, const QString& field)
{
    return work.sql(QStringLiteral("SELECT coalesce(\"%1\", '') FROM balance ORDER BY rowid").arg(field));
}

void writeUnchecked(const WorkFolder& work, const QString& statement, const QStringList& values)
{
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(work.databasePath().toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr) !=
        SQLITE_OK)
        qFatal("cannot open the test database");
    if (sqlite3_exec(db, "PRAGMA ignore_check_constraints = ON", nullptr, nullptr, nullptr) != SQLITE_OK)
        qFatal("cannot switch the checks off: %s", sqlite3_errmsg(db));
    // sqlite3_exec runs every statement in the text, while the prepared branch compiles just the
    // first.
    if (values.isEmpty()) {
        if (sqlite3_exec(db, statement.toUtf8().constData(), nullptr, nullptr, nullptr) != SQLITE_OK)
            qFatal("cannot write around the checks: %s", sqlite3_errmsg(db));
    } else {
        // One statement, its values bound.
        sqlite3_stmt* query = nullptr;
        if (sqlite3_prepare_v2(db, statement.toUtf8().constData(), -1, &query, nullptr) != SQLITE_OK)
            qFatal("bad test SQL: %s", sqlite3_errmsg(db));
        for (int i = 0; i < values.size(); ++i) {
            const QByteArray value = values[i].toUtf8();
            // Parameters count from 1, the list from 0. SQLITE_TRANSIENT makes SQLite copy the
            // bytes, as value is gone before the step.
            sqlite3_bind_text(query, i + 1, value.constData(), static_cast<int>(value.size()),
                              SQLITE_TRANSIENT);
        }
        if (sqlite3_step(query) != SQLITE_DONE)
            qFatal("cannot write around the checks: %s", sqlite3_errmsg(db));
        sqlite3_finalize(query);
    }
    sqlite3_close(db);
}

namespace {

// The names are quoted because PostgreSQL folds unquoted ones to lower case, and F* is no plain
// identifier on either back end.
const QString insertRow = QStringLiteral(
    R"(INSERT INTO balance ("Date", "Descriptions", "F*", "Debit", "Credit", "Balance") VALUES (?, ?, ?, ?, ?, ?))");

QStringList sixCells(const QString& row)
{
    QStringList cells = row.split(u'|');
    while (cells.size() < 6)
        cells << QString();
    return cells;
}

} // namespace

void insertBalanceRows(const TestBook& book, const QStringList& rows)
{
    for (const QString& row : rows)
        book.sql(insertRow, sixCells(row));
}

QStringList balanceField(const TestBook& book, const QString& field)
{
    return book.sql(
        QStringLiteral("SELECT coalesce(\"%1\", '') FROM balance ORDER BY %2").arg(field, book.rowKey()));
}

void writeUnchecked(const TestBook& book, const QString& statement)
{
    if (book.backend() == Backend::File) {
        sqlite3* db = nullptr;
        if (sqlite3_open_v2(book.name().toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr) !=
            SQLITE_OK)
            qFatal("cannot open the test database");
        if (sqlite3_exec(db, "PRAGMA ignore_check_constraints = ON", nullptr, nullptr, nullptr) !=
                SQLITE_OK ||
            sqlite3_exec(db, statement.toUtf8().constData(), nullptr, nullptr, nullptr) != SQLITE_OK)
            qFatal("cannot write around the checks: %s", sqlite3_errmsg(db));
        sqlite3_close(db);
        return;
    }
    // A server's CHECK is named after its field.
    for (const tables::Column& column : tables::balance.columns) {
        if (column.amount == tables::AmountRule::CheckedInFile)
            book.sql(QStringLiteral("ALTER TABLE balance DROP CONSTRAINT %1").arg(column.quoted()));
    }
    book.sql(statement);
}
