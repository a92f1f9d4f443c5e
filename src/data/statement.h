#pragma once

#include "data/connection.h"
#include "data/serverstatement.h"

#include <QString>
#include <QStringList>
#include <memory>
#include <sqlite3.h>
#include <string_view>

// One prepared SQL statement on an open connection, a file's or a server's, with values bound as
// parameters ('?' marks). The record set reads and writes through it, so that a million row keys
// are read without a QVariant each. Every failure throws a DataError. What only SQLite has (its
// values of any type, pointers, the sort counter) is for the file: on a server those are refused.
class Statement
{
public:
    Statement(Connection connection, const QString& sql);
    ~Statement();
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    void bind(int index, const QString& text); // 1-based, as SQLite counts parameters
    void bind(int index, qint64 value);
    void bind(int index, std::string_view utf8); // copied, so the bytes may go after the call
    // Not copied, for a loop over many rows: the bytes must stay until the statement is reset.
    void bindStatic(int index, std::string_view utf8);
    void bindNull(int index);
    void bind(int index, const sqlite3_value* value); // copied, whatever its type
    // A pointer for a function of the program's own to read (sqlite3_value_pointer with the type).
    void bindPointer(int index, void* pointer, const char* type);
    bool step();  // true while a row is there
    void run();   // steps a statement that returns no row
    void reset(); // ready to run again with new values (one prepared statement for many rows)

    int columnCount() const;
    QString columnName(int column) const;
    QString columnTable(int column) const; // the table a column is read from; empty for an expression
    QString text(int column) const;        // NULL reads as the empty text
    qint64 integer(int column) const;
    // The column's text as SQLite holds it, UTF-8, without a QString; valid until the next step.
    // NULL reads as no bytes.
    std::string_view utf8(int column) const;
    // The column's value as text, and whether it is text at all: false for a BLOB and for bytes
    // that are not UTF-8, which no text box can show and give back unchanged (the text is then
    // what can be read of it).
    QString text(int column, bool& isText) const;
    qint64 byteCount(int column) const;
    bool isNull(int column) const;
    // The column's value as SQLite holds it, of any type; valid until the next step.
    sqlite3_value* value(int column) const;
    // Whether running it sorted rows (an ORDER BY no index answered).
    bool sortedRows() const;

private:
    sqlite3* connection = nullptr;
    sqlite3_stmt* statement = nullptr;
    std::unique_ptr<ServerStatement> server; // on a server book, in place of the two above
};

// Turns SQLite's result code and message into the data error a user reads.
[[noreturn]] void throwEngineError(sqlite3* connection, int resultCode);

// Stepping and reading text run once per row of a million-row sum: inline, they cost no call of
// their own.
inline bool Statement::step()
{
    if (server)
        return server->step();
    const int code = sqlite3_step(statement);
    if (code == SQLITE_ROW)
        return true;
    if (code == SQLITE_DONE)
        return false;
    throwEngineError(connection, code);
}

inline std::string_view Statement::utf8(int column) const
{
    if (server)
        return server->utf8(column);
    const auto* bytes = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
    return bytes ? std::string_view(bytes, static_cast<size_t>(sqlite3_column_bytes(statement, column)))
                 : std::string_view();
}

// A name as an SQL identifier: "Price -kg or by unit-" becomes "\"Price -kg or by unit-\"".
QString quotedIdentifier(const QString& name);
