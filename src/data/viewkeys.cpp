#include "data/viewkeys.h"

#include "data/statement.h"

#include <algorithm>

namespace {

// More than a window shows, so that opening a sorted list reads no further.
constexpr qint64 firstRows = 256;

} // namespace

ViewKeys::ViewKeys(sqlite3* connection, QString fromClause, QString keyExpression, QueryDescription view,
                   std::optional<Unfiltered> rows)
    : connection(connection), from(std::move(fromClause)), key(std::move(keyExpression)),
      view(std::move(view))
{
    reload(rows);
}

std::vector<qint64> ViewKeys::read(qint64 limit) const
{
    const QString where = largestKey ? QStringLiteral(" WHERE %1 <= ?").arg(key) : view.whereClause();
    QString sql = QStringLiteral("SELECT %1 FROM %2%3%4").arg(key, from, where, view.orderByClause(key));
    if (limit >= 0)
        sql += QStringLiteral(" LIMIT ?");
    Statement rows(connection, sql);
    int next = 1;
    if (largestKey)
        rows.bind(next++, *largestKey);
    else
        next = view.bind(rows);
    if (limit >= 0)
        rows.bind(next, limit);
    std::vector<qint64> read;
    while (rows.step())
        read.push_back(rows.integer(0));
    return read;
}

void ViewKeys::reload(std::optional<Unfiltered> rows)
{
    added.clear();
    complete = false;
    keys.clear();
    largestKey.reset();
    if (rows && view.filter.isEmpty() && view.order) {
        // Rows another program added since the set was read lie above its largest key; only
        // then must the sort leave them out (the bound costs a test on every row).
        Statement largest(connection, QStringLiteral("SELECT max(%1) FROM %2").arg(key, from));
        if (largest.step() && largest.integer(0) > rows->largestKey)
            largestKey = rows->largestKey;
        baseCount = rows->count;
        keys = read(std::min(baseCount, firstRows));
        complete = static_cast<qint64>(keys.size()) >= baseCount;
        return;
    }
    if (!view.order) {
        keys = read(-1);
        baseCount = static_cast<qint64>(keys.size());
        complete = true;
        return;
    }
    Statement counting(connection, QStringLiteral("SELECT count(*) FROM %1%2").arg(from, view.whereClause()));
    view.bind(counting);
    counting.step();
    baseCount = counting.integer(0);
    keys = read(std::min(baseCount, firstRows));
    complete = static_cast<qint64>(keys.size()) >= baseCount;
}

void ViewKeys::readAll() const
{
    if (complete)
        return;
    std::vector<qint64> all = read(-1);
    // A row deleted elsewhere since the count leaves the list short: its places read as missing.
    all.resize(static_cast<size_t>(std::max<qint64>(baseCount, static_cast<qint64>(all.size()))), missingKey);
    all.resize(static_cast<size_t>(baseCount));
    keys = std::move(all);
    complete = true;
}

qint64 ViewKeys::at(qint64 row) const
{
    if (row >= baseCount)
        return added[static_cast<size_t>(row - baseCount)];
    if (row >= static_cast<qint64>(keys.size()))
        readAll();
    return row < static_cast<qint64>(keys.size()) ? keys[static_cast<size_t>(row)] : missingKey;
}

std::optional<qint64> ViewKeys::rowOf(qint64 wanted) const
{
    if (const auto found = std::find(added.begin(), added.end(), wanted); found != added.end())
        return baseCount + (found - added.begin());
    auto found = std::find(keys.begin(), keys.end(), wanted);
    if (found == keys.end() && !complete) {
        readAll();
        found = std::find(keys.begin(), keys.end(), wanted);
    }
    if (found == keys.end())
        return std::nullopt;
    return found - keys.begin();
}

void ViewKeys::append(qint64 newKey)
{
    added.push_back(newKey);
}

void ViewKeys::remove(qint64 row)
{
    if (row >= baseCount) {
        added.erase(added.begin() + (row - baseCount));
        return;
    }
    readAll();
    keys.erase(keys.begin() + row);
    --baseCount;
}
