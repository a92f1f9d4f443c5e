#pragma once

#include <QString>

// The database file this process works on, chosen once at start-up: the file named on the command
// line, else INVENTORY.MDB in the working folder. Every data control opens it, and every message
// about the file names it.
namespace databaseFile {

// INVENTORY.MDB (relative: looked for in the working folder) until choose() named another one.
QString name();

// Called by main() before any window opens.
void choose(const QString& fileName);

// A book's name as a window keeps it: a file by its absolute path, a server book's address as it
// is (an address is no path).
QString absolute(const QString& fileName);

} // namespace databaseFile
