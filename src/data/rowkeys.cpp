#include "data/rowkeys.h"

#include "data/statement.h"

#include <algorithm>
#include <limits>
#include <numeric>

namespace {

constexpr qint64 chunkSize = 4096;
constexpr qsizetype maxCachedChunks = 64;

// A server sends the whole answer to a statement at once: a pass over every row reads this many at
// a time, from the last key read, so that a million rows never sit in memory together.
constexpr qint64 serverBatch = 32768;

// Every row of the set in key order on a server, up to the key given (none: to the end): the key,
// then the column if one is given, each row handed to visit.
template <typename Visit>
void walkOnServer(Connection connection, const QString& from, const QString& key, const QString& column,
                  std::optional<qint64> upTo, Visit visit)
{
    QString sql = QStringLiteral("SELECT %1%2 FROM %3 WHERE %1 > ?")
                      .arg(key, column.isEmpty() ? QString() : QStringLiteral(", ") + column, from);
    if (upTo)
        sql += QStringLiteral(" AND %1 <= ?").arg(key);
    sql += QStringLiteral(" ORDER BY %1 LIMIT ?").arg(key);
    Statement rows(connection, sql);
    qint64 last = std::numeric_limits<qint64>::min();
    for (;;) {
        int parameter = 1;
        rows.bind(parameter++, last);
        if (upTo)
            rows.bind(parameter++, *upTo);
        rows.bind(parameter, serverBatch);
        qint64 read = 0;
        while (rows.step()) {
            last = rows.integer(0);
            ++read;
            visit(rows);
        }
        if (read < serverBatch)
            return;
        rows.reset();
    }
}

} // namespace

RowKeys::RowKeys(Connection connection, QString fromClause, QString keyExpression, const RowScan* scan,
                 bool countLater)
    : connection(connection), from(std::move(fromClause)), key(std::move(keyExpression))
{
    load(scan, countLater);
}

void RowKeys::reload()
{
    load(nullptr);
}

void RowKeys::loadFromFile(const RowScan* scan, bool countLater, qint64& smallest)
{
    // Alone, count(*) walks the table's pages without reading a row, and min() and max() of the
    // key read one row each; together in one statement they would step through every row. A scan
    // reads every row anyway: it counts them as it goes.
    const auto single = [this](const QString& sql) {
        Statement statement(connection, sql);
        statement.step();
        return statement.integer(0);
    };
    smallest = single(QStringLiteral("SELECT min(%1) FROM %2").arg(key, from));
    baseLargest = single(QStringLiteral("SELECT max(%1) FROM %2").arg(key, from));
    if (scan) {
        Statement rows(
            connection,
            QStringLiteral("SELECT %1 FROM %2 ORDER BY %3").arg(quotedIdentifier(scan->field), from, key));
        baseCount = 0;
        while (rows.step()) {
            scan->visit(rows.utf8(0));
            ++baseCount;
        }
    } else if (countLater && baseLargest - smallest >= 2 * chunkSize && endsWhole(smallest)) {
        // The rows of the first screen and of the last are those of the count to come, missing keys
        // or not: only rows in the middle may yet move up.
        baseCount = baseLargest - smallest + 1;
        estimated = true;
    } else {
        baseCount = single(QStringLiteral("SELECT count(*) FROM %1").arg(from));
    }
}

// Whether no key is missing from the first chunk's worth of keys and from the last one (two short
// range reads), so that an estimate numbers those rows as a count would.
bool RowKeys::endsWhole(qint64 smallest) const
{
    Statement within(connection,
                     QStringLiteral("SELECT count(*) FROM %1 WHERE %2 BETWEEN ?1 AND ?2").arg(from, key));
    for (const qint64 first : {smallest, baseLargest - chunkSize + 1}) {
        within.bind(1, first);
        within.bind(2, first + chunkSize - 1);
        if (!within.step() || within.integer(0) != chunkSize)
            return false;
        within.reset();
    }
    return true;
}

void RowKeys::load(const RowScan* scan, bool countLater)
{
    qint64 smallest = 0;
    estimated = false;
    if (connection.onServer() && scan) {
        // A statement is a round trip to the server: the scan, in key order, gives the edges too.
        baseCount = 0;
        baseLargest = 0;
        walkOnServer(connection, from, key, quotedIdentifier(scan->field), std::nullopt,
                     [&](const Statement& row) {
                         if (baseCount++ == 0)
                             smallest = row.integer(0);
                         baseLargest = row.integer(0);
                         scan->visit(row.utf8(1));
                     });
    } else if (connection.onServer()) {
        Statement edges(connection,
                        QStringLiteral("SELECT count(*), min(%1), max(%1) FROM %2").arg(key, from));
        edges.step();
        baseCount = edges.integer(0);
        smallest = edges.integer(1);
        baseLargest = edges.integer(2);
    } else {
        loadFromFile(scan, countLater, smallest);
    }
    // count = max - min + 1 leaves no room for a gap (keys are distinct integers).
    denseFirst.reset();
    if (baseCount > 0 && baseLargest - smallest == baseCount - 1)
        denseFirst = smallest;
    added.clear();
    chunks.clear();
    all.reset();
}

bool RowKeys::settleCount(qint64 exact, qint64 upToKey)
{
    if (!estimated || upToKey != baseLargest)
        return false;
    estimated = false;
    if (exact == baseCount)
        return false; // no key is missing: the computed keys are the set's
    // The first and the last chunk's worth of keys were found whole on opening: they are known
    // without a read (unless rows deleted meanwhile leave too few for both), the rest is read by key.
    const qint64 firstKey = *denseFirst;
    denseFirst.reset();
    baseCount = exact;
    chunks.clear();
    all.reset();
    if (baseCount >= 2 * chunkSize) {
        const auto run = [](qint64 first, qint64 length) {
            Chunk keys(static_cast<size_t>(length));
            std::iota(keys.begin(), keys.end(), first);
            return keys;
        };
        const qint64 last = (baseCount - 1) / chunkSize;
        chunks.insert(0, run(firstKey, chunkSize));
        chunks.insert(last, run(baseLargest - chunkLength(last) + 1, chunkLength(last)));
    }
    return true;
}

void RowKeys::countNow()
{
    if (estimated)
        settleCount(countUpTo(connection, from, key, baseLargest), baseLargest);
}

qint64 RowKeys::countUpTo(Connection connection, const QString& fromClause, const QString& keyExpression,
                          qint64 upToKey)
{
    Statement counting(
        connection, QStringLiteral("SELECT count(*) FROM %1 WHERE %2 <= ?1").arg(fromClause, keyExpression));
    counting.bind(1, upToKey);
    counting.step();
    return counting.integer(0);
}

qint64 RowKeys::chunkLength(qint64 index) const
{
    return std::min(chunkSize, baseCount - index * chunkSize);
}

qint64 RowKeys::at(qint64 row) const
{
    if (row >= baseCount)
        return added[static_cast<size_t>(row - baseCount)];
    if (dense())
        return *denseFirst + row; // a row deleted elsewhere leaves a key that finds no row
    if (all)
        return row < static_cast<qint64>(all->size()) ? (*all)[static_cast<size_t>(row)] : missingKey;
    const Chunk& keys = chunk(row / chunkSize);
    const auto slot = static_cast<size_t>(row % chunkSize);
    // A row deleted elsewhere since the set was loaded leaves the chunk short.
    return slot < keys.size() ? keys[slot] : missingKey;
}

const RowKeys::Chunk& RowKeys::chunk(qint64 index) const
{
    if (auto found = chunks.constFind(index); found != chunks.constEnd())
        return *found;
    Chunk keys = fetchChunk(index);
    if (chunks.size() >= maxCachedChunks)
        chunks.clear();
    return *chunks.insert(index, std::move(keys));
}

// Reads one chunk by key from a neighbour's edge, or from either end of the set; a chunk far from
// every known one is cut from the array of all keys.
RowKeys::Chunk RowKeys::fetchChunk(qint64 index) const
{
    const qint64 length = chunkLength(index);
    QString sql = QStringLiteral("SELECT %1 FROM %2 WHERE %1 <= ?").arg(key, from);
    std::optional<qint64> bound;
    bool descending = false;
    if (auto before = chunks.constFind(index - 1); before != chunks.constEnd() && !before->empty()) {
        sql += QStringLiteral(" AND %1 > ?").arg(key);
        bound = before->back();
    } else if (auto after = chunks.constFind(index + 1); after != chunks.constEnd() && !after->empty()) {
        sql += QStringLiteral(" AND %1 < ?").arg(key);
        bound = after->front();
        descending = true;
    } else if (index > 0 && (index + 1) * chunkSize >= baseCount) {
        descending = true; // the last chunk: read back from the end
    } else if (index > 0) {
        const Chunk& keys = allKeys();
        const auto first = std::min(keys.size(), static_cast<size_t>(index * chunkSize));
        const auto last = std::min(keys.size(), first + static_cast<size_t>(length));
        return Chunk(keys.begin() + static_cast<std::ptrdiff_t>(first),
                     keys.begin() + static_cast<std::ptrdiff_t>(last));
    }
    sql +=
        QStringLiteral(" ORDER BY %1 %2 LIMIT ?").arg(key, descending ? QStringLiteral("DESC") : QString());
    // Numbered in the order they come: a server wants a type for every parameter it is given, so
    // none may be left out in the middle.
    Statement rows(connection, sql);
    int parameter = 1;
    rows.bind(parameter++, baseLargest);
    if (bound)
        rows.bind(parameter++, *bound);
    rows.bind(parameter, length);
    Chunk keys;
    keys.reserve(static_cast<size_t>(length));
    while (rows.step())
        keys.push_back(rows.integer(0));
    if (descending)
        std::reverse(keys.begin(), keys.end());
    return keys;
}

const RowKeys::Chunk& RowKeys::allKeys() const
{
    if (all)
        return *all;
    Chunk keys;
    keys.reserve(static_cast<size_t>(baseCount));
    if (connection.onServer()) {
        walkOnServer(connection, from, key, QString(), baseLargest,
                     [&](const Statement& row) { keys.push_back(row.integer(0)); });
    } else {
        Statement rows(connection,
                       QStringLiteral("SELECT %1 FROM %2 WHERE %1 <= ?1 ORDER BY %1").arg(key, from));
        rows.bind(1, baseLargest);
        while (rows.step())
            keys.push_back(rows.integer(0));
    }
    all = std::move(keys);
    chunks.clear(); // the array answers from now on
    return *all;
}

std::optional<qint64> RowKeys::rowOf(qint64 wanted) const
{
    if (wanted > baseLargest) {
        const auto found = std::lower_bound(added.begin(), added.end(), wanted);
        if (found == added.end() || *found != wanted)
            return std::nullopt;
        return baseCount + (found - added.begin());
    }
    if (dense()) {
        if (wanted < *denseFirst)
            return std::nullopt;
        Statement exists(connection, QStringLiteral("SELECT 1 FROM %2 WHERE %1 = ?1").arg(key, from));
        exists.bind(1, wanted);
        if (!exists.step())
            return std::nullopt;
        return wanted - *denseFirst;
    }
    for (auto cached = chunks.constBegin(); cached != chunks.constEnd(); ++cached) {
        const Chunk& keys = cached.value();
        const auto found = std::lower_bound(keys.begin(), keys.end(), wanted);
        if (found != keys.end() && *found == wanted)
            return cached.key() * chunkSize + (found - keys.begin());
    }
    const Chunk& keys = allKeys();
    const auto found = std::lower_bound(keys.begin(), keys.end(), wanted);
    if (found == keys.end() || *found != wanted)
        return std::nullopt;
    return found - keys.begin();
}

qint64 RowKeys::largest() const
{
    if (!added.empty())
        return added.back();
    return baseCount > 0 ? at(baseCount - 1) : 0;
}

void RowKeys::append(qint64 newKey)
{
    added.push_back(newKey);
}

void RowKeys::remove(qint64 row)
{
    if (row >= baseCount) {
        added.erase(added.begin() + (row - baseCount));
        return;
    }
    if (dense()) {
        // The gap ends the computed form: the array is built from it, without reading the file.
        Chunk keys(static_cast<size_t>(baseCount));
        for (qint64 i = 0; i < baseCount; ++i)
            keys[static_cast<size_t>(i)] = *denseFirst + i;
        all = std::move(keys);
        denseFirst.reset();
    }
    --baseCount;
    if (all) {
        if (row < static_cast<qint64>(all->size()))
            all->erase(all->begin() + static_cast<std::ptrdiff_t>(row));
        return;
    }
    // The rows after it move up by one: the chunks from its own on are read again when needed.
    for (auto cached = chunks.begin(); cached != chunks.end();) {
        if (cached.key() >= row / chunkSize)
            cached = chunks.erase(cached);
        else
            ++cached;
    }
}
