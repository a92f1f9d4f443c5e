#pragma once

#include <QString>
#include <atomic>

class Database;

// A long write (building an index over a large table) made in a worker thread on a connection of
// its own, which stands aside for the other connections of this process: when one of them waits
// for the file's lock, the statement running here stops at its next step, SQLite rolls back what
// it did, and the worker tries again later. So a window's write never fails as "locked" because
// the program itself holds the lock in the background. The write can also be stopped from any
// thread (the window that wanted it closes): once the flag is set, the running statement ends at
// its next step and a wait for the lock at once.
//
// Made and destroyed in the worker thread that uses the connection; the flag and the waiting of
// other connections may come from any thread.
class YieldingWrite
{
public:
    YieldingWrite(const Database& database, const std::atomic<bool>& stopRequested);
    ~YieldingWrite();
    YieldingWrite(const YieldingWrite&) = delete;
    YieldingWrite& operator=(const YieldingWrite&) = delete;

    // Whether another connection waited for the lock since the last call (the statement that
    // failed then gave way to it), and forgets it.
    bool gaveWay();

    // Called by a connection that meets the file locked (its first wait for a lock): every
    // yielding write on another connection to the same file stands aside.
    static void othersWait(const QString& filePath, const void* waitingConnection);

private:
    static int onBusy(void* self, int attempt);

    const Database& database;
    const std::atomic<bool>& stopRequested;
    std::atomic<bool> yieldRequested{false};
};
