#pragma once

#include "data/connection.h"
#include "data/statement.h"
#include "data/tabledescription.h"

#include <string_view>

// The rows of one described table of a book, file or server, in stored order (by row key), read a
// page at a time: a million rows cost one page of memory on either back end, and each page is
// found by its key, not by skipping the rows before it.
class TableRows
{
public:
    TableRows(Connection connection, const tables::Table& table);
    TableRows(const TableRows&) = delete;
    TableRows& operator=(const TableRows&) = delete;

    // The next row, false after the last.
    bool next();
    // The row's key: rowid in a file, vorn_key on a server.
    qint64 key() const { return rows.integer(0); }
    const tables::Table& table() const { return described; }
    bool onServer() const { return connection.onServer(); }

    // The column of the description, as read: whether it is NULL, and its text's bytes (NULL reads
    // as no bytes; valid until the next row).
    bool isNull(int column) const { return rows.isNull(column + 1); }
    std::string_view utf8(int column) const { return rows.utf8(column + 1); }
    // Whether the value is text that a server's column can keep: not a BLOB, valid UTF-8, no NUL.
    // A server's values always are.
    bool isPlainText(int column) const;
    // In a file, SQLite's own type of the value (SQLITE_TEXT, SQLITE_INTEGER, ...); ask before the
    // bytes, which may change it. On a server every value that is not NULL is text.
    int fileType(int column) const;
    // The value as SQLite holds it, of whatever type; a file's rows only.
    const sqlite3_value* fileValue(int column) const { return rows.value(column + 1); }

    // The rows of the table, counted by the book.
    static qint64 count(Connection connection, const tables::Table& table);

private:
    Connection connection;
    const tables::Table& described;
    Statement rows;
    qint64 lastKey = 0;
    int readInPage = 0;
    bool finished = false;
};
