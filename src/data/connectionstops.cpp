/*
 * Lets flags set elsewhere, even on another thread, interrupt a running SQLite statement. Each
 * change to the flags or the look callback renews the progress handler, through which SQLite calls
 * onProgress while a statement runs.
 */
#include "data/connectionstops.h"

#include <algorithm>
#include <sqlite3.h>

namespace {

// The virtual machine steps between two looks at the flags: a few microseconds of work.
constexpr int stepsBetweenLooks = 1000;

} // namespace

ConnectionStops::ConnectionStops(sqlite3* connection) : connection(connection)
{
}

ConnectionStops::~ConnectionStops()
{
    // The handler holds a pointer to this object, so it must be taken off first, while the
    // connection is still open.
    if (connection)
        sqlite3_progress_handler(connection, 0, nullptr, nullptr);
}

void ConnectionStops::add(const std::atomic<bool>& flag)
{
    // Only the address is kept, so the flag must outlive its entry here.
    flags.push_back(&flag);
    install();
}

void ConnectionStops::remove(const std::atomic<bool>& flag)
{
    const auto found = std::find(flags.begin(), flags.end(), &flag);
    if (found != flags.end())
        flags.erase(found);
    install();
}

void ConnectionStops::setOnLook(std::function<void()> look)
{
    onLook = std::move(look);
    install();
}

bool ConnectionStops::anySet() const
{
    return std::any_of(flags.cbegin(), flags.cend(),
                       [](const std::atomic<bool>* flag) { return flag->load(); });
}

void ConnectionStops::install()
{
    if (!connection) // a server book's statements are not stopped through SQLite
        return;
    if (flags.empty() && !onLook)
        sqlite3_progress_handler(connection, 0, nullptr, nullptr);
    else
        sqlite3_progress_handler(connection, stepsBetweenLooks, &ConnectionStops::onProgress, this);
}

int ConnectionStops::onProgress(void* self)
{
    const auto* stops = static_cast<const ConnectionStops*>(self);
    // The look comes first, so a flag it sets stops the statement in this same call.
    if (stops->onLook)
        stops->onLook();
    return stops->anySet() ? 1 : 0;
}
