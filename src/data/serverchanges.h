#pragma once

#include "data/serverconnection.h"

#include <QStringList>

// How the windows of one computer learn of what another computer changed in a server book: every
// table tells a channel of the server its name after each statement that changed it (at commit,
// once per table and transaction), with the name of the process that changed it.
namespace serverchanges {

inline constexpr char channel[] = "vorn_changes";

// The statements that make every table of a new book tell the channel.
QStringList noticeTriggers();

} // namespace serverchanges

// Listens on a connection of its own for the changes other processes commit to a server book.
// Used on one thread; its socket is for a QSocketNotifier of the windows' event loop.
class ChangeListener
{
public:
    explicit ChangeListener(const QString& address);

    int socket() const;
    // The tables other processes changed since the last call, without waiting: what has arrived
    // on the socket. The process's own changes are left out (its windows know of them).
    QStringList takeChanged();

private:
    ServerConnection connection;
};
