#pragma once

struct sqlite3;
class ServerConnection;

// What a statement runs on: the SQLite handle of a book in a file, or the libpq connection of a
// book on a PostgreSQL server. A view of a connection that its Database (or, for a file, whoever
// opened the handle) owns; copied freely and valid while that owner lives.
class Connection
{
public:
    // A file's handle is a connection, so that code holding one (a test's second program, a copy)
    // runs statements as before.
    Connection(sqlite3* file) : fileHandle(file) {} // NOLINT(google-explicit-constructor)
    explicit Connection(const ServerConnection& server) : serverHandle(&server) {}

    bool onServer() const { return serverHandle != nullptr; }
    // The file's SQLite handle; null on a server book, where what needs it does not apply.
    sqlite3* file() const { return fileHandle; }
    // The server connection; null on a file.
    const ServerConnection* server() const { return serverHandle; }

    // The name of the column that keys the rows of a table: the row number of a file's table,
    // the hidden identity column of a server's.
    const char* rowKey() const { return onServer() ? "vorn_key" : "rowid"; }

private:
    sqlite3* fileHandle = nullptr;
    const ServerConnection* serverHandle = nullptr;
};
