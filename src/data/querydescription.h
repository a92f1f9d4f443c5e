#pragma once

#include "data/connection.h"

#include <QString>
#include <QStringList>
#include <optional>

class Statement;

// A condition in SQL over the fields of a record source, with the values of its '?' marks in order.
// The user's texts are only ever values here, never part of the SQL text.
struct SqlCondition
{
    QString sql; // empty: every row
    QStringList values;
    // The same condition in a server book's SQL, where it is written otherwise (a LIKE without case
    // is ILIKE there), with the same values; empty: as sql.
    QString serverSql = {};

    bool isEmpty() const { return sql.isEmpty(); }
    // The condition in the SQL of the connection's engine.
    const QString& on(Connection connection) const
    {
        return connection.onServer() && !serverSql.isEmpty() ? serverSql : sql;
    }
    // Both conditions; an empty one adds nothing.
    SqlCondition operator&&(const SqlCondition& other) const;
};

// How the values of a column compare when it is sorted.
enum class SortKind { Text, Number, Date };

struct SortOrder
{
    QString field;
    SortKind kind = SortKind::Text;
    bool descending = false;

    // The field under its collation; a NULL sorts as the empty text. On a server book, whose
    // collations are the server's own, the field's sort key under the collation that orders it alike
    // (data/serverfunctions.h).
    QString expression() const;
    QString expression(Connection connection) const;
    // The collation's name alone ("vorn_text", ...), for comparing two values as the sort does.
    QString collation() const;
};

// Which rows of a record source a list shows and in which order: what a list's filter and sort
// hand to its record set, to the totals of what is shown and to an export of what is shown. The
// default shows every row in stored order.
struct QueryDescription
{
    SqlCondition filter;
    std::optional<SortOrder> order;

    bool isDefault() const { return filter.isEmpty() && !order; }
    // " WHERE (...)" or nothing.
    QString whereClause() const;
    QString whereClause(Connection connection) const;
    // " ORDER BY ..." ending with the key, so that equal values keep their stored order (reversed
    // with a descending sort, so that descending is exactly ascending read backwards).
    QString orderByClause(const QString& key = QStringLiteral("rowid"), bool reversed = false) const;
    // The same in the SQL of the connection's engine, ending with its key when none is given.
    QString orderByClause(Connection connection, const QString& key = {}, bool reversed = false) const;
    // Binds the filter's values from index first on; returns the next free index.
    int bind(Statement& statement, int first = 1) const;
};

// What a user looks for: a text, in part of a field or as the whole field, with or without case.
struct TextMatch
{
    QString text;
    bool matchCase = false;
    bool wholeField = false;
    // Fields shown in another spelling than they are stored in (an amount shows "2,50" under
    // German settings and is stored "2.50"), and the text in the stored spelling: there the text
    // also matches in that spelling.
    QStringList respelledFields = {};
    QString storedSpelling = {};

    // The texts that count as a match in the field: the text, and its stored spelling there.
    QStringList textsFor(const QString& field) const;
};

// "One of these fields matches." Case-insensitive matching of plain ASCII uses LIKE with the text's
// %, _ and \ escaped (on a server, ILIKE under the "C" collation, which folds the case of ASCII
// letters only, as SQLite's LIKE); of other scripts, vorn_contains; with case, instr or =.
SqlCondition matchCondition(const QStringList& fields, const TextMatch& match);
// The same test on one value of the field, to tell which field of a found row matched.
bool textMatches(const QString& value, const TextMatch& match, const QString& field = {});
// The field's text reads as a date from from to to (yyyy-MM-dd; an empty end is open).
SqlCondition dateRangeCondition(const QString& field, const QString& from, const QString& to);
