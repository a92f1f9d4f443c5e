#pragma once

#include "data/connection.h"

#include <QHash>
#include <QString>
#include <functional>
#include <limits>
#include <optional>
#include <string_view>
#include <vector>

// A field read from every row in the pass that counts the rows when a set first opens, so that a
// window needing something of each row (a list's total) does not read the table a second time.
struct RowScan
{
    QString field;
    // Called once a row, in key order, with the field's stored text as UTF-8 bytes valid during the
    // call (NULL reads as empty).
    std::function<void(std::string_view text)> visit;
};

// The row keys (rowids) of a record set, in order, so that opening a million rows costs one count
// and not one step per row, and a far jump costs what a near one does:
// - keys without gaps (the usual table, filled by appending) are computed: the first key plus the
//   row number, no memory and no query;
// - otherwise they are read a chunk at a time from a neighbouring chunk's edge (WHERE key > edge,
//   never OFFSET, which steps over every skipped row); the first jump far from every known chunk
//   reads all keys once into one compact array (8 bytes a row).
//
// The set is fixed when it is (re)loaded: the rows whose key is at most the largest key then,
// followed by the rows added through this set since (their keys are larger still). Rows another
// program adds later are not part of the set until the next reload; a row another program
// deletes keeps its place, with a key that no longer finds a row.
class RowKeys
{
public:
    // The key of a place whose row another program deleted: no row has it.
    static constexpr qint64 missingKey = std::numeric_limits<qint64>::min();

    // fromClause: a table name or a subquery; keyExpression: its rowid column. With a scan the
    // first loading reads every row once, its key and the scan's field, instead of counting.
    // countLater (a table in a file, no scan): a large table is not counted on opening (count(*)
    // visits every page, 0.19 s at 4M rows) when no key is missing near either end; its count is
    // then the span of its keys until settleCount gives the exact one.
    RowKeys(Connection connection, QString fromClause, QString keyExpression, const RowScan* scan = nullptr,
            bool countLater = false);

    void reload(); // counts the rows
    // Reads on through another connection to the same book (the keys were read on a worker's).
    void useConnection(Connection other) { connection = other; }
    qint64 count() const { return baseCount + static_cast<qint64>(added.size()); }
    // False while count() is the span of the keys from the smallest to the largest, an upper bound:
    // the rows are numbered as if no key between the ends were missing, and a missing one reads as a
    // row deleted elsewhere.
    bool countKnown() const { return !estimated; }
    // The number of rows whose key is at most upToKey, counted apart (a worker's pass): when upToKey
    // is the set's largest key on opening and the count is not known, it becomes exact, the keys
    // read by key from then on if some are missing. False when it changes nothing.
    bool settleCount(qint64 exact, qint64 upToKey);
    void countNow(); // the count made exact here, when it is not known
    // The rows of fromClause whose key is at most upToKey.
    static qint64 countUpTo(Connection connection, const QString& fromClause, const QString& keyExpression,
                            qint64 upToKey);
    qint64 at(qint64 row) const; // 0 <= row < count()
    std::optional<qint64> rowOf(qint64 key) const;
    qint64 largest() const; // the largest key of the set, or 0 when it is empty

    void append(qint64 key); // a row added through this set
    void remove(qint64 row); // a row deleted through this set

private:
    using Chunk = std::vector<qint64>;
    void load(const RowScan* scan, bool countLater = false);
    void loadFromFile(const RowScan* scan, bool countLater, qint64& smallest);
    bool endsWhole(qint64 smallest) const;
    bool dense() const { return denseFirst.has_value(); }
    const Chunk& chunk(qint64 index) const;
    Chunk fetchChunk(qint64 index) const;
    qint64 chunkLength(qint64 index) const;
    const Chunk& allKeys() const;

    Connection connection;
    QString from;
    QString key;
    qint64 baseCount = 0;
    qint64 baseLargest = 0;
    std::optional<qint64> denseFirst; // the first key while the keys have no gaps
    bool estimated = false;           // baseCount is the span of the keys, not yet counted
    std::vector<qint64> added;
    mutable QHash<qint64, Chunk> chunks;
    mutable std::optional<Chunk> all; // every key up to baseLargest, once a far jump needed it
};
