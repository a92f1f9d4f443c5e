#pragma once

#include "data/querydescription.h"

#include <QString>
#include <limits>
#include <optional>
#include <vector>

struct sqlite3;
class Statement;
struct sqlite3_value;

// The row keys of a filtered or sorted view of a record source, in the view's order. Opening
// costs a count and the first rows (ORDER BY ... LIMIT, which SQLite answers in one pass without
// sorting the whole set); the keys of every row, 8 bytes each, are read when a row past the first
// ones is asked for. A filter without an order reads all its keys in the one pass that counts them.
//
// As RowKeys, the set is fixed when it is (re)loaded; rows added through the set follow at the end
// until the next reload, and a row another program deletes keeps its place.
class ViewKeys
{
public:
    static constexpr qint64 missingKey = std::numeric_limits<qint64>::min();

    // The rows of the set without a view: a view that sorts them without a filter shows these
    // rows (those up to the largest key), and need not count them again.
    struct Unfiltered
    {
        qint64 count;
        qint64 largestKey;
    };

    ViewKeys(sqlite3* connection, QString fromClause, QString keyExpression, QueryDescription view,
             std::optional<Unfiltered> rows = std::nullopt);

    void reload(std::optional<Unfiltered> rows = std::nullopt);
    qint64 count() const { return baseCount + static_cast<qint64>(added.size()); }
    qint64 at(qint64 row) const;
    std::optional<qint64> rowOf(qint64 key) const;

    void append(qint64 key);
    void remove(qint64 row);

private:
    void readAll() const;
    std::vector<qint64> read(qint64 limit) const;
    std::vector<qint64> readFirst(qint64 limit) const;
    // Appends the first rows whose value the collation holds equal to value, in the view's key
    // order: a scan that stops at the limit, without a sort.
    void readRun(const sqlite3_value* value, qint64 limit, std::vector<qint64>& into) const;
    QString whereClause() const;
    int bindWhere(Statement& statement) const; // returns the next free index

    sqlite3* connection;
    QString from;
    QString key;
    QueryDescription view;
    // The set's rows end here, when the set's count is taken over and another program has added
    // rows above it since.
    std::optional<qint64> largestKey;
    qint64 baseCount = 0;
    mutable std::vector<qint64> keys; // the first rows, or all once complete
    mutable bool complete = false;
    std::vector<qint64> added;
};
