#pragma once

#include <QString>

namespace app {

// The book `vorn NAME` works on, as the process keeps it: the address of a book on a server as it
// was typed, a file by its absolute path (a relative name from the working folder).
QString bookNamed(const QString& name);

// What Vorn does with the chosen book (databaseFile::name()) before its first window. A file: an
// Access database is offered to be brought into a Vorn file. A book on a server is opened once
// here, so that a password the server asks for is asked before any window and kept for the
// windows' own connections. Both: the day's first start keeps a copy of the book, on a worker with
// its progress and Cancel (checkOnOpening). False, once a message said why, when the book cannot be
// opened at all: the program ends then.
bool prepareChosenBook();

} // namespace app
