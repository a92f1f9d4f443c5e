#pragma once

#include <QString>
#include <QStringList>

class Database;

// What a book holds, asked of SQLite's schema table in a file and of the server's catalogue (the
// schema the connection makes its tables in) on a server book: a file of an older layout may lack
// the costing's tables, and the products' name index is made at the first costing.
namespace costing {

// How many of the named tables the book holds.
int tablesHeld(const Database& database, const QStringList& names);
bool hasTable(const Database& database, const QString& name);
bool hasIndex(const Database& database, const QString& name);

} // namespace costing
