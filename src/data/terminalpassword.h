#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

// Asks for the server's password on the terminal without showing what is typed: the prompt of
// vorn-newdb and of vorn's uses without a window (--export, --report, ...). Without a
// terminal (a script, a pipe) it asks nothing and gives no answer, so the opening fails with a
// message that names the ways libpq reads a password.
std::optional<QByteArray> askPasswordOnTerminal(const QString& book);
