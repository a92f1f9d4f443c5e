#pragma once

#include <atomic>
#include <functional>
#include <vector>

struct sqlite3;

// The one progress handler SQLite keeps per connection, shared by everything that may stop a long
// statement on it: the user's Cancel of a long job, a yielding write standing aside for a window.
// Each adds its flag while it runs; once any flag is set, the statement running on the connection
// ends at its next look (every thousand steps of SQLite's machine, a few microseconds) with
// SQLITE_INTERRUPT, and its transaction is rolled back by whoever holds it.
//
// Added to and removed from on the connection's own thread; the flags may be set from any thread.
// Without any flag the handler is off, so a window's connection pays nothing for it.
class ConnectionStops
{
public:
    // Null for a server book: the flags are kept and asked, nothing is installed.
    explicit ConnectionStops(sqlite3* connection);
    ~ConnectionStops();
    ConnectionStops(const ConnectionStops&) = delete;
    ConnectionStops& operator=(const ConnectionStops&) = delete;

    void add(const std::atomic<bool>& flag);
    void remove(const std::atomic<bool>& flag);
    // Called at every look while set (a copy that reports how far it got); empty: none.
    void setOnLook(std::function<void()> look);

    bool anySet() const;

private:
    static int onProgress(void* self);
    void install();

    sqlite3* connection;
    std::vector<const std::atomic<bool>*> flags;
    std::function<void()> onLook;
};
