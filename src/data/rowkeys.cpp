#include "data/rowkeys.h"

#include "data/statement.h"

#include <algorithm>
#include <limits>

namespace {

constexpr qint64 chunkSize = 4096;
constexpr qsizetype maxCachedChunks = 64;

} // namespace

RowKeys::RowKeys(sqlite3* connection, QString fromClause, QString keyExpression)
    : connection(connection), from(std::move(fromClause)), key(std::move(keyExpression))
{
    reload();
}

void RowKeys::reload()
{
    Statement counting(connection, QStringLiteral("SELECT count(*) FROM %1").arg(from));
    counting.step();
    baseCount = counting.integer(0);
    Statement largestKey(connection, QStringLiteral("SELECT max(%1) FROM %2").arg(key, from));
    largestKey.step();
    baseLargest = largestKey.integer(0);
    added.clear();
    chunks.clear();
}

qint64 RowKeys::chunkLength(qint64 index) const
{
    return std::min(chunkSize, baseCount - index * chunkSize);
}

qint64 RowKeys::at(qint64 row) const
{
    if (row >= baseCount)
        return added[static_cast<size_t>(row - baseCount)];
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

// Reads one chunk the cheapest way known: from a neighbour's edge, from the end of the set, or
// (only for a chunk far from any known one) by stepping over the rows before it.
RowKeys::Chunk RowKeys::fetchChunk(qint64 index) const
{
    const qint64 length = chunkLength(index);
    QString sql = QStringLiteral("SELECT %1 FROM %2 WHERE %1 <= ?1").arg(key, from);
    qint64 bound = 0;
    bool descending = false;
    qint64 offset = 0;
    if (auto before = chunks.constFind(index - 1); before != chunks.constEnd() && !before->empty()) {
        sql += QStringLiteral(" AND %1 > ?2").arg(key);
        bound = before->back();
    } else if (auto after = chunks.constFind(index + 1); after != chunks.constEnd() && !after->empty()) {
        sql += QStringLiteral(" AND %1 < ?2").arg(key);
        bound = after->front();
        descending = true;
    } else if (index > 0 && (index + 1) * chunkSize >= baseCount) {
        descending = true; // the last chunk: read back from the end
    } else {
        offset = index * chunkSize;
    }
    sql += QStringLiteral(" ORDER BY %1 %2 LIMIT ?3 OFFSET ?4")
               .arg(key, descending ? QStringLiteral("DESC") : QString());
    Statement rows(connection, sql);
    rows.bind(1, baseLargest);
    if (bound != 0)
        rows.bind(2, bound);
    rows.bind(3, length);
    rows.bind(4, offset);
    Chunk keys;
    keys.reserve(static_cast<size_t>(length));
    while (rows.step())
        keys.push_back(rows.integer(0));
    if (descending)
        std::reverse(keys.begin(), keys.end());
    return keys;
}

std::optional<qint64> RowKeys::rowOf(qint64 wanted) const
{
    if (wanted > baseLargest) {
        const auto found = std::lower_bound(added.begin(), added.end(), wanted);
        if (found == added.end() || *found != wanted)
            return std::nullopt;
        return baseCount + (found - added.begin());
    }
    for (auto cached = chunks.constBegin(); cached != chunks.constEnd(); ++cached) {
        const Chunk& keys = cached.value();
        const auto found = std::lower_bound(keys.begin(), keys.end(), wanted);
        if (found != keys.end() && *found == wanted)
            return cached.key() * chunkSize + (found - keys.begin());
    }
    Statement exists(connection, QStringLiteral("SELECT count(*) FROM %2 WHERE %1 = ?1").arg(key, from));
    exists.bind(1, wanted);
    if (!exists.step() || exists.integer(0) == 0)
        return std::nullopt;
    Statement before(connection, QStringLiteral("SELECT count(*) FROM %2 WHERE %1 < ?1").arg(key, from));
    before.bind(1, wanted);
    before.step();
    return before.integer(0);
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
    // The rows after it move up by one: the chunks from its own on are read again when needed.
    --baseCount;
    for (auto cached = chunks.begin(); cached != chunks.end();) {
        if (cached.key() >= row / chunkSize)
            cached = chunks.erase(cached);
        else
            ++cached;
    }
}
