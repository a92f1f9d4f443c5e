#pragma once

#include <QStringList>
#include <memory>

struct sqlite3;

// One open connection to the database file, shared and read-write. Opening never creates the
// file: a missing file, a file that is not a database of this program and a file that cannot be
// opened all throw a DataError.
class Database
{
public:
    static inline const QString defaultFileName = QStringLiteral("INVENTORY.MDB");

    // The file is looked for relative to the current working folder.
    explicit Database(const QString& fileName = defaultFileName);
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    sqlite3* handle() const;
    QString filePath() const { return path; }

    // Checks that the table exists and has these fields.
    void requireTable(const QString& table, const QStringList& fields = {}) const;

private:
    QString connectionName;
    QString path;
    sqlite3* connection = nullptr;
};

// One write transaction: BEGIN IMMEDIATE takes the write lock at once (waiting up to the busy
// timeout for another process); the destructor rolls back unless commit() ran.
class WriteTransaction
{
public:
    explicit WriteTransaction(const Database& database);
    ~WriteTransaction();
    WriteTransaction(const WriteTransaction&) = delete;
    WriteTransaction& operator=(const WriteTransaction&) = delete;
    void commit();

private:
    sqlite3* connection;
    bool open = false;
};
