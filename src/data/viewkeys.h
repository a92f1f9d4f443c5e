#pragma once

#include "data/connection.h"

#include "data/querydescription.h"

#include <QString>
#include <limits>
#include <optional>
#include <utility>
#include <vector>

struct sqlite3;
class Statement;
struct sqlite3_value;

// The row keys of a filtered or sorted view of a record source, in the view's order. A sorted view
// never sorts more than it must: it holds runs of keys at known places, each read by an ORDER BY
// ... LIMIT that SQLite answers in one pass without sorting the whole set (a top-N):
// - opening reads the first rows; opened around a row (the current one), it reads that row's place
//   (the rows before it, counted in the same pass) and the rows from it on instead;
// - a row near a run, the first rows or the last ones is read with them;
// - a row far from all of them reads the keys of every row (one whole sort, 8 bytes a row).
// A filter without an order reads all its keys in the one pass that counts them. A book on a
// server reads the same runs with a pass of its own to place a row (no vorn_view_place there).
//
// As RowKeys, the set is fixed when it is (re)loaded: the rows whose key is at most the largest key
// then, in the view's order, followed by the rows added through the set since, until the next
// reload; a row another program deletes keeps its place.
class ViewKeys
{
public:
    static constexpr qint64 missingKey = std::numeric_limits<qint64>::min();

    // The rows of the set without a view: a view shows the rows up to the largest key, and one that
    // sorts them without a filter need not count them again.
    struct Unfiltered
    {
        qint64 count;
        qint64 largestKey;
    };

    // kept: a row the view is opened around, when it shows that row (rowOf finds it without a read).
    ViewKeys(Connection connection, QString fromClause, QString keyExpression, QueryDescription view,
             Unfiltered rows, std::optional<qint64> kept = std::nullopt);

    void reload(Unfiltered rows, std::optional<qint64> kept = std::nullopt);
    // Reads on through another connection to the same file (the keys were read on a worker's).
    void useConnection(Connection other);
    qint64 count() const { return baseCount + static_cast<qint64>(added.size()); }
    qint64 at(qint64 row) const;
    std::optional<qint64> rowOf(qint64 key) const;
    // The places whose keys are read, as runs of rows [first, end): a row in one, or near one, is
    // read without a pass over the whole set.
    std::vector<std::pair<qint64, qint64>> rowsRead() const;

    void append(qint64 key);
    void remove(qint64 row);

private:
    // Keys of consecutive rows of the view, from row start on.
    struct Run
    {
        qint64 start;
        std::vector<qint64> keys;
        qint64 end() const { return start + static_cast<qint64>(keys.size()); }
    };

    const qint64* known(qint64 row) const;
    void insertRun(qint64 start, std::vector<qint64> keys) const;
    void readNear(qint64 row) const;
    void readAll() const;
    std::vector<qint64> read(qint64 limit, bool reversed = false) const;
    std::vector<qint64> readFirst(qint64 limit) const;
    // Appends the first rows whose value the collation holds equal to value, in the view's key
    // order: a scan that stops at the limit, without a sort.
    void readRun(const sqlite3_value* value, qint64 limit, std::vector<qint64>& into) const;
    std::vector<qint64> inViewOrder(const std::vector<qint64>& keys) const;
    // The rows next to the row of key in the view's order (before it: backwards), nearest first.
    std::vector<qint64> readBeside(qint64 key, bool backwards, qint64 limit) const;
    // Finds the place of the row of key (none: the view leaves it out) and reads the rows from it
    // on; with viewRows, counts the view's rows too. False when it cannot tell (the row went
    // meanwhile): a whole read decides then.
    bool place(qint64 key, std::optional<qint64>& row, qint64* viewRows = nullptr) const;
    bool placeOnServer(qint64 key, std::optional<qint64>& row, qint64* viewRows) const;
    // The rows of the view: the filter and, where rows lie above it, the set's largest key; as SQL
    // ("" for every row) and bound.
    bool bounded() const;
    QString condition() const;
    QString whereClause(const QString& more = {}) const;
    int bindCondition(Statement& statement, int first = 1) const; // returns the next free index

    Connection connection = nullptr;
    QString from;
    QString key;
    QueryDescription view;
    qint64 largestKey = 0;
    bool rowsAboveTheSet = false; // another program added rows since the set was read
    qint64 baseCount = 0;
    mutable std::vector<Run> runs; // in order of place, apart from each other
    mutable bool complete = false; // one run holds every row
    std::vector<qint64> added;
};
