#pragma once

#include <QByteArray>
#include <QList>
#include <sys/types.h>

struct sqlite3;

// Whether the database file at the path is still the file a connection has open. SQLite keeps
// writing into the file it opened, whatever happens at its path: after a move or a delete the
// changes go into a file nobody finds (its -wal stays at the path, where it would be replayed
// onto whatever file comes there next), and after another file was copied over it in place, the
// connection's log would be laid over the other file's pages. So every write first asks.
//
// A copy over the file in place keeps its inode. It is told by the file's size or modification
// time changing while the log's checkpoint state in the -shm stayed as it was: in WAL mode, SQLite
// changes the database file only when it checkpoints, and every checkpoint moves that state on.
// A copy made while some other program's checkpoint ran goes untold; a `touch` of the file counts
// as a copy over it.
class OpenedFile
{
public:
    enum class State {
        Same,
        Moved,       // deleted, renamed, or another file moved to the path
        Overwritten, // another file copied over it in place
    };

    // Remembers the file as the connection, just opened, sees it.
    OpenedFile(sqlite3* connection, const QByteArray& path);
    ~OpenedFile();
    OpenedFile(const OpenedFile&) = delete;
    OpenedFile& operator=(const OpenedFile&) = delete;

    // True while a connection of this process still has a file open that is gone from this path.
    // A new connection must not open the path then: it would take that file's -wal and -shm, which
    // keep their names, for the new file's own.
    static bool goneFrom(const QByteArray& path);

    State state() const;
    // After each of the connection's own transactions, whose checkpoints change the file.
    void remember();

    // Just before the connection closes, for a file that is no longer at its path: a moved file
    // gets the changes still in its log (a renamed file is then complete), an overwritten one is
    // never checkpointed into, and the -wal and -shm at the path are returned for removal once the
    // connection is closed, when no other connection uses them.
    QList<QByteArray> prepareClose();
    static void removeLeftovers(const QList<QByteArray>& paths);

private:
    struct Identity
    {
        bool exists = false;
        dev_t device = 0;
        ino_t inode = 0;
        bool operator==(const Identity&) const = default;
    };
    static Identity identityOf(const QByteArray& path);
    QByteArray checkpointState() const;
    QByteArray writtenStamp() const;
    bool lastConnection() const;

    sqlite3* connection;
    bool walMode = false;
    QByteArray path;    // as the user named it (a link is followed)
    QByteArray walPath; // where SQLite keeps the log: beside the file it resolved
    QByteArray shmPath;
    Identity file, wal, shm;
    QByteArray checkpointed; // empty when the -shm cannot be read: no overwrite is told then
    QByteArray written;      // size and modification time
};
