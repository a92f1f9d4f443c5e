#include "data/viewkeys.h"

#include "data/statement.h"

#include <algorithm>
#include <functional>
#include <memory>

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

QString ViewKeys::whereClause() const
{
    return largestKey ? QStringLiteral(" WHERE %1 <= ?").arg(key) : view.whereClause();
}

int ViewKeys::bindWhere(Statement& statement) const
{
    if (!largestKey)
        return view.bind(statement);
    statement.bind(1, *largestKey);
    return 2;
}

std::vector<qint64> ViewKeys::read(qint64 limit) const
{
    QString sql =
        QStringLiteral("SELECT %1 FROM %2%3%4").arg(key, from, whereClause(), view.orderByClause(key));
    if (limit >= 0)
        sql += QStringLiteral(" LIMIT ?");
    Statement rows(connection, sql);
    const int next = bindWhere(rows);
    if (limit >= 0)
        rows.bind(next, limit);
    std::vector<qint64> read;
    while (rows.step())
        read.push_back(rows.integer(0));
    return read;
}

// Sorted by the value alone, SQLite's top-N compares one term a row instead of two (the key as the
// last term costs a sixth of a million-row sort), but equal values then come out in no set order.
// So each run of values the collation holds equal is put in key order, and a run the limit may
// cut is left to the full read, or read on where that would leave too few rows.
std::vector<qint64> ViewKeys::readFirst(qint64 limit) const
{
    const SortOrder& order = *view.order;
    const QString direction = order.descending ? QStringLiteral(" DESC") : QString();
    // One row past the limit tells whether the last run goes on.
    Statement rows(connection, QStringLiteral("SELECT %1, %2 FROM %3%4 ORDER BY %2%5 LIMIT ?")
                                   .arg(key, order.expression(), from, whereClause(), direction));
    rows.bind(bindWhere(rows), limit + 1);
    Statement same(connection, QStringLiteral("SELECT ? COLLATE %1 = ?").arg(order.collation()));
    const auto equal = [&same](const sqlite3_value* left, const sqlite3_value* right) {
        same.reset();
        same.bind(1, left);
        same.bind(2, right);
        return same.step() && same.integer(0) == 1;
    };
    std::vector<qint64> first;
    size_t runStart = 0;
    const auto putRunInKeyOrder = [&] {
        if (order.descending)
            std::sort(first.begin() + static_cast<std::ptrdiff_t>(runStart), first.end(), std::greater<>());
        else
            std::sort(first.begin() + static_cast<std::ptrdiff_t>(runStart), first.end());
    };
    std::unique_ptr<sqlite3_value, decltype(&sqlite3_value_free)> runValue(nullptr, sqlite3_value_free);
    while (rows.step()) {
        sqlite3_value* value = rows.value(1);
        if (runValue && !equal(runValue.get(), value)) {
            putRunInKeyOrder();
            runStart = first.size();
            runValue.reset();
        }
        if (!runValue) {
            runValue.reset(sqlite3_value_dup(value));
            if (!runValue)
                return read(limit); // no memory for the copy: the sort with the key decides
        }
        first.push_back(rows.integer(0));
    }
    if (static_cast<qint64>(first.size()) <= limit) {
        putRunInKeyOrder(); // every row of the view was read
        return first;
    }
    first.resize(runStart);
    if (static_cast<qint64>(first.size()) >= limit / 2)
        return first;
    readRun(runValue.get(), limit - static_cast<qint64>(first.size()), first);
    return first;
}

void ViewKeys::readRun(const sqlite3_value* value, qint64 limit, std::vector<qint64>& into) const
{
    const SortOrder& order = *view.order;
    const QString where = whereClause();
    Statement run(connection,
                  QStringLiteral("SELECT %1 FROM %2%3%4 = ? ORDER BY %1%5 LIMIT ?")
                      .arg(key, from,
                           where.isEmpty() ? QStringLiteral(" WHERE ") : where + QStringLiteral(" AND "),
                           order.expression(), order.descending ? QStringLiteral(" DESC") : QString()));
    const int next = bindWhere(run);
    run.bind(next, value);
    run.bind(next + 1, limit);
    while (run.step())
        into.push_back(run.integer(0));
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
        keys = readFirst(firstRows);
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
    keys = readFirst(firstRows);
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
