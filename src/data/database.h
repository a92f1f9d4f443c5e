#pragma once

#include "data/connection.h"

#include <QString>
#include <memory>

class ConnectionStops;
class OpenedFile;
class ServerConnection;
struct sqlite3;

// One open connection to the book: the database file, shared and read-write, or a book on a
// PostgreSQL server named by its address (postgresql://...); the object owns the SQLite handle or
// the server connection and closes it. Opening never creates the book: a missing file, a file that
// is not a database of this program, a server database without the program's tables and a book
// that cannot be opened all throw a DataError.
class Database
{
public:
    static inline const QString defaultFileName = QStringLiteral("INVENTORY.MDB");

    enum class Access { ReadWrite, ReadOnly };

    // The file the process works on (databaseFile::name()).
    Database();
    // A relative name is looked for in the current working folder. A file of an older layout
    // version is upgraded the first time it is opened in a run (see schemaversion.h); one of a
    // newer version is refused. A server address opens the book there (the password, where the
    // server asks for one, as serverconnection.h says).
    explicit Database(const QString& fileName, Access access = Access::ReadWrite);
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    // What statements run on, whichever the book.
    Connection handle() const;
    bool onServer() const { return server != nullptr; }
    // The SQLite handle of a book in a file; null on a server, where what needs it does not apply.
    sqlite3* fileHandle() const { return connection.get(); }
    // The file's absolute path, or the server book's address.
    QString filePath() const { return path; }
    // The book as a message names it: the file's name, or "database 'vorn' on kitchen-server".
    QString bookName() const;
    // The flags that stop a long statement on this connection (the one progress handler SQLite
    // keeps per connection), made on first use; used on the connection's own thread.
    ConnectionStops& stops() const;
    // Whether one of those flags is set: a wait for another program's lock is given up then.
    bool stopRequested() const;

    // The rowid of the row the last INSERT on this connection added.
    qint64 lastInsertedKey() const;
    // The rows the last INSERT, UPDATE or DELETE on this connection changed.
    qint64 changedRows() const;

    // Throws ErrFileMoved when the file at the path is no longer the one this connection has
    // open (deleted, renamed, or replaced by another file): nothing may be written then. Every
    // write transaction asks first.
    void requireSameFile() const;
    // The file as this connection's own transaction left it (its checkpoints change the file).
    void rememberFile() const;

private:
    void openServer(Access access);
    void checkVersion();

    struct Close
    {
        void operator()(sqlite3* connection) const;
    };

    QString path;
    std::unique_ptr<sqlite3, Close> connection;
    std::unique_ptr<ServerConnection> server;
    std::unique_ptr<OpenedFile> openedFile; // null until the file was read
    mutable std::unique_ptr<ConnectionStops> stopFlags;
};

// One write transaction: on a file BEGIN IMMEDIATE takes the write lock at once (waiting up to the
// busy timeout for another process), then the file is checked to be still the one at its path
// (else ErrFileMoved, nothing written); on a server BEGIN. The destructor rolls back unless
// commit() ran.
class WriteTransaction
{
public:
    explicit WriteTransaction(const Database& database);
    ~WriteTransaction();
    WriteTransaction(const WriteTransaction&) = delete;
    WriteTransaction& operator=(const WriteTransaction&) = delete;
    void commit();

private:
    void rollBack() noexcept;

    const Database& database;
    bool open = false;
};
