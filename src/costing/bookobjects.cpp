/*
 * Tells whether tables or indexes exist by counting matching names in the database's own
 * catalogue, SQLite's or PostgreSQL's; the public functions share one bound query and differ in
 * the kind asked for and how they read the count.
 */
#include "costing/bookobjects.h"

#include "data/database.h"
#include "data/statement.h"

namespace costing {

namespace {

// The SQL that counts the objects of a kind among the names, with a '?' mark for each name.
QString countSql(const Database& database, bool index, qsizetype names)
{
    // Three names give "?,?,?"; a server book needs at least one, as PostgreSQL rejects an empty
    // IN ().
    QStringList marks;
    for (qsizetype i = 0; i < names; ++i)
        marks << QStringLiteral("?");
    if (!database.onServer())
        return QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type = '%1' AND name IN (%2)")
            .arg(index ? QStringLiteral("index") : QStringLiteral("table"), marks.join(u','));
    return index ? QStringLiteral("SELECT count(*) FROM pg_indexes WHERE schemaname = current_schema() AND "
                                  "indexname IN (%1)")
                       .arg(marks.join(u','))
                 : QStringLiteral("SELECT count(*) FROM information_schema.tables WHERE table_schema = "
                                  "current_schema() AND table_name IN (%1)")
                       .arg(marks.join(u','));
}

int held(const Database& database, bool index, const QStringList& names)
{
    Statement count(database.handle(), countSql(database, index, names.size()));
    // Marks count from 1, the list from 0.
    for (int i = 0; i < names.size(); ++i)
        count.bind(i + 1, names[i]);
    // No row reads as 0, the same as nothing found.
    return count.step() ? static_cast<int>(count.integer(0)) : 0;
}

} // namespace

// A name listed twice counts once, since the query counts catalogue rows: compare the result with
// the number of distinct names.
int tablesHeld(const Database& database, const QStringList& names)
{
    return held(database, false, names);
}

bool hasTable(const Database& database, const QString& name)
{
    return held(database, false, {name}) == 1;
}

bool hasIndex(const Database& database, const QString& name)
{
    return held(database, true, {name}) == 1;
}

} // namespace costing
