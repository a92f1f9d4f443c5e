#pragma once

#include "data/connection.h"

#include <QString>
#include <memory>

class Database;
class ServerConnection;

// The book a whole copy is written into, which must be new: a file that does not exist yet, or a
// database on a PostgreSQL server that holds no tables (it gets the tables vorn-newdb makes) or
// only the fresh book vorn-newdb made there (its one blank heading row, which the copy replaces).
// The rows go in inside one write transaction. A new file is made under a name of its own beside
// the one asked for and takes that name only when complete, so that nothing half-written is ever
// at that name; a target given up leaves nothing behind (the new file removed, the server's
// transaction, its tables included, rolled back).
class CopyTarget
{
public:
    // A target that is not new: why, in words; nothing was changed.
    struct Refused
    {
        QString reason;
    };

    // Throws Refused, or DataError where the target cannot be made or reached.
    explicit CopyTarget(const QString& name);
    ~CopyTarget(); // gives up, unless commit() ran
    CopyTarget(const CopyTarget&) = delete;
    CopyTarget& operator=(const CopyTarget&) = delete;

    // What the rows are written through, inside the transaction; its tables are empty.
    Connection connection() const;
    // The target as a message names it: the file's path, or "database 'vorn' on kitchen-server".
    QString description() const;
    // What was done when it was given up: "the new file was removed".
    QString leftAsItWas() const;

    // Commits; a file then takes its name. Throws DataError or Refused (a file took the name
    // meanwhile), and is given up then.
    void commit();

    // Whether a file at that path is there, a link (even a dangling one) included.
    static bool fileExists(const QString& path);

private:
    void prepareFile();
    void prepareServer();
    void refuseUnlessFreshBook(const QStringList& relations);
    void giveUp() noexcept;
    void removeTemporaryFile() noexcept;

    QString name;
    QString temporaryPath; // the new file's name until it is complete
    std::unique_ptr<Database> file;
    std::unique_ptr<ServerConnection> server;
    bool inTransaction = false;
    bool committed = false;
};
