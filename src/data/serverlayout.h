#pragma once

#include <QStringList>

class ServerConnection;

// The tables of a book on a PostgreSQL server, made from the one table description
// (data/tabledescription.h) as a fresh file's are, with what the server must give in place of
// SQLite's own:
// - every table gets a hidden key column, vorn_key (a bigint identity, after the described
//   columns), which keeps the stored order and plays the part of the file's rowid;
// - the exact-decimal columns keep their rule as a CHECK named after the field (the same rule:
//   an optional sign, digits and at most one period, or empty), amounts stay exact text;
// - the file's collations and functions of sorting, finding and filtering and its exact sum are
//   functions of the book's own (data/serverfunctions.h);
// - the layout version lives in a table of one row, vorn_schema, where a file has PRAGMA
//   user_version; the recipes' cost choices are forgotten with their recipe by a trigger.
namespace serverlayout {

// The name of the hidden key column.
inline constexpr char keyColumn[] = "vorn_key";

// The statements that give an empty database the newest layout, the one heading row included.
QStringList freshLayout();

// Makes the tables of a new book in one transaction. Refuses (ErrServerBookExists) a database
// that holds any of them, or the version table, and changes nothing then.
void createBook(const ServerConnection& server);

// Readies a connection for the sorts, finds and sums of the program's SQL: slashed dates read month
// first or day first (as the user's locale does), and a book without the server's functions, or
// with an older form of them, gets them (which needs the right to create them in its schema).
void prepareSession(const ServerConnection& server, bool slashedMonthFirst);

// The layout version the book records; 0 where it has none (not a Vorn book).
int version(const ServerConnection& server);

} // namespace serverlayout
