#pragma once

#include <QStringList>

struct sqlite3;

// The triggers and views in a database file that this program did not make. A trigger runs its own
// statements whenever a window or an import writes into the table it is on (one could delete every
// recipe on each import of products), and a view can stand in a table's place: a file holding one
// is not opened. This program's own are known by name and by the text SQLite keeps of them.
namespace foreignschema {

// "trigger \"wipe\" on product", one per object; empty when the schema holds only this program's own.
QStringList foreignObjects(sqlite3* connection);

} // namespace foreignschema
