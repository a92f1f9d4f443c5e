#include "data/viewkeys.h"

#include "data/statement.h"

#include <algorithm>
#include <functional>
#include <memory>

namespace {

// More than a window shows, so that opening a sorted list reads no further.
constexpr qint64 firstRows = 256;
// A row at most this far from the rows read (or as far as a run is long) is read with the rows
// between: one pass of the set, where reading every row sorts the whole set.
constexpr qint64 nearRows = 1024;

// Counted by vorn_view_place in the pass that places a row: the rows of the view, and those of
// them before the row, whose keys are kept while they are few (a row among the first ones).
struct Tally
{
    qint64 rows = 0;
    qint64 before = 0;
    std::vector<qint64> keysBefore;
};
constexpr const char* tallyType = "vorn_view_tally";

// vorn_view_place(tally, atOrAfter, key): atOrAfter is NULL for a row the view leaves out, else
// whether the row comes at or after the placed one; true for those, which the query goes on to sort.
void tallyPlace(sqlite3_context* context, int, sqlite3_value** arguments)
{
    auto* tally = static_cast<Tally*>(sqlite3_value_pointer(arguments[0], tallyType));
    if (!tally || sqlite3_value_type(arguments[1]) == SQLITE_NULL) {
        sqlite3_result_int(context, 0);
        return;
    }
    const bool atOrAfter = sqlite3_value_int(arguments[1]) != 0;
    ++tally->rows;
    if (!atOrAfter && ++tally->before <= firstRows)
        tally->keysBefore.push_back(sqlite3_value_int64(arguments[2]));
    sqlite3_result_int(context, atOrAfter ? 1 : 0);
}

} // namespace

ViewKeys::ViewKeys(Connection connection, QString fromClause, QString keyExpression, QueryDescription view,
                   Unfiltered rows, std::optional<qint64> kept)
    : from(std::move(fromClause)), key(std::move(keyExpression)), view(std::move(view))
{
    useConnection(connection);
    reload(rows, kept);
}

void ViewKeys::useConnection(Connection other)
{
    connection = other;
    if (!connection.file())
        return;
    // Not deterministic: it counts, so SQLite calls it once for every row it reads.
    sqlite3_create_function_v2(connection.file(), "vorn_view_place", 3, SQLITE_UTF8 | SQLITE_DIRECTONLY,
                               nullptr, tallyPlace, nullptr, nullptr, nullptr);
}

bool ViewKeys::bounded() const
{
    return rowsAboveTheSet || !added.empty();
}

QString ViewKeys::condition() const
{
    // Rows added since the set was read, through it or by another program, lie above its largest
    // key: they are not the view's rows (those added through the set follow at its end). Only then
    // is the bound asked for: it costs a test on every row.
    QStringList parts;
    if (!view.filter.isEmpty())
        parts << QStringLiteral("(%1)").arg(view.filter.on(connection));
    if (bounded())
        parts << QStringLiteral("%1 <= ?").arg(key);
    return parts.join(QStringLiteral(" AND "));
}

QString ViewKeys::whereClause(const QString& more) const
{
    QString where = condition();
    if (!more.isEmpty())
        where += (where.isEmpty() ? QString() : QStringLiteral(" AND ")) + more;
    return where.isEmpty() ? QString() : QStringLiteral(" WHERE ") + where;
}

int ViewKeys::bindCondition(Statement& statement, int first) const
{
    const int next = view.bind(statement, first);
    if (!bounded())
        return next;
    statement.bind(next, largestKey);
    return next + 1;
}

std::vector<qint64> ViewKeys::read(qint64 limit, bool reversed) const
{
    QString sql = QStringLiteral("SELECT %1 FROM %2%3%4")
                      .arg(key, from, whereClause(), view.orderByClause(connection, key, reversed));
    if (limit >= 0)
        sql += QStringLiteral(" LIMIT ?");
    Statement rows(connection, sql);
    const int next = bindCondition(rows);
    if (limit >= 0)
        rows.bind(next, limit);
    std::vector<qint64> read;
    while (rows.step())
        read.push_back(rows.integer(0));
    if (reversed)
        std::reverse(read.begin(), read.end());
    return read;
}

// Sorted by the value alone, SQLite's top-N compares one term a row instead of two (the key as the
// last term costs a sixth of a million-row sort), but equal values then come out in no set order.
// So each run of values the collation holds equal is put in key order, and a run the limit may
// cut is left to the full read, or read on where that would leave too few rows.
std::vector<qint64> ViewKeys::readFirst(qint64 limit) const
{
    // A server's top-N keeps the key as the last term: no run of equal values to put in order.
    if (connection.onServer())
        return read(limit);
    const SortOrder& order = *view.order;
    const QString direction = order.descending ? QStringLiteral(" DESC") : QString();
    // One row past the limit tells whether the last run goes on.
    Statement rows(connection, QStringLiteral("SELECT %1, %2 FROM %3%4 ORDER BY %2%5 LIMIT ?")
                                   .arg(key, order.expression(), from, whereClause(), direction));
    rows.bind(bindCondition(rows), limit + 1);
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
    Statement run(connection, QStringLiteral("SELECT %1 FROM %2%3 ORDER BY %1%4 LIMIT ?")
                                  .arg(key, from, whereClause(order.expression() + QStringLiteral(" = ?")),
                                       order.descending ? QStringLiteral(" DESC") : QString()));
    const int next = bindCondition(run);
    run.bind(next, value);
    run.bind(next + 1, limit);
    while (run.step())
        into.push_back(run.integer(0));
}

std::vector<qint64> ViewKeys::readBeside(qint64 edge, bool backwards, qint64 limit) const
{
    const bool descending = view.order->descending != backwards; // the direction the rows come in
    const QString expression = view.order->expression(connection);
    Statement rows(
        connection,
        QStringLiteral("SELECT %1 FROM %2%3%4 LIMIT ?")
            .arg(key, from,
                 whereClause(
                     QStringLiteral("(%1, %2) %3 (SELECT %1, %2 FROM %4 WHERE %2 = ?)")
                         .arg(expression, key, descending ? QStringLiteral("<") : QStringLiteral(">"), from)),
                 view.orderByClause(connection, key, backwards)));
    const int next = bindCondition(rows);
    rows.bind(next, edge);
    rows.bind(next + 1, limit);
    std::vector<qint64> beside;
    while (rows.step())
        beside.push_back(rows.integer(0));
    return beside;
}

// One pass: the rows before the row are counted (with those of the view, when asked), and the
// rows from it on come out of a top-N. A row the view leaves out has no place.
bool ViewKeys::place(qint64 wanted, std::optional<qint64>& row, qint64* viewRows) const
{
    if (connection.onServer())
        return placeOnServer(wanted, row, viewRows);
    const SortOrder& order = *view.order;
    Statement shown(connection,
                    QStringLiteral("SELECT %1 FROM %2%3")
                        .arg(order.expression(), from, whereClause(key + QStringLiteral(" = ?"))));
    shown.bind(bindCondition(shown), wanted);
    if (!shown.step()) {
        row.reset();
        return true;
    }
    // The row's place among the view's rows; a row the view leaves out counts as neither.
    QString atOrAfter =
        QStringLiteral("(%1, %2) %3 (?, ?)")
            .arg(order.expression(), key, order.descending ? QStringLiteral("<=") : QStringLiteral(">="));
    const QString shownRows = condition();
    if (!shownRows.isEmpty())
        atOrAfter = QStringLiteral("CASE WHEN %1 THEN %2 END").arg(shownRows, atOrAfter);
    Tally tally;
    Statement rows(connection, QStringLiteral("SELECT %1 FROM %2 WHERE vorn_view_place(?, %3, %1)%4 LIMIT ?")
                                   .arg(key, from, atOrAfter, view.orderByClause(key)));
    rows.bindPointer(1, &tally, tallyType);
    int next = bindCondition(rows, 2);
    rows.bind(next++, shown.value(0));
    rows.bind(next++, wanted);
    rows.bind(next, firstRows);
    std::vector<qint64> onward;
    while (rows.step())
        onward.push_back(rows.integer(0));
    // Counted only where SQLite read every row to sort them (no index gave the order), and only
    // while the row was there.
    if (!rows.sortedRows() || onward.empty() || onward.front() != wanted)
        return false;
    if (viewRows)
        *viewRows = tally.rows;
    insertRun(tally.before, std::move(onward));
    if (tally.before <= firstRows)
        insertRun(0, inViewOrder(tally.keysBefore));
    row = tally.before;
    return true;
}

// On a server, two passes without a whole sort: one counts the rows before the row (and those of
// the view), a top-N reads the rows from it on (from the first row when it is among the first ones).
bool ViewKeys::placeOnServer(qint64 wanted, std::optional<qint64>& row, qint64* viewRows) const
{
    const QString expression = view.order->expression(connection);
    Statement shown(connection, QStringLiteral("SELECT %1 FROM %2%3")
                                    .arg(expression, from, whereClause(key + QStringLiteral(" = ?"))));
    shown.bind(bindCondition(shown), wanted);
    if (!shown.step()) {
        row.reset();
        return true;
    }
    const QString value = shown.text(0);
    const auto beside = [&](const char* comparison) {
        return QStringLiteral("(%1, %2) %3 (?, ?)").arg(expression, key, QLatin1String(comparison));
    };
    const bool descending = view.order->descending;
    Statement counting(connection, QStringLiteral("SELECT count(*) FILTER (WHERE %1), count(*) FROM %2%3")
                                       .arg(beside(descending ? ">" : "<"), from, whereClause()));
    counting.bind(1, value);
    counting.bind(2, wanted);
    bindCondition(counting, 3);
    counting.step();
    const qint64 before = counting.integer(0);
    if (viewRows)
        *viewRows = counting.integer(1);
    if (before <= firstRows) {
        insertRun(0, read(before + firstRows));
    } else {
        Statement rows(connection, QStringLiteral("SELECT %1 FROM %2%3%4 LIMIT ?")
                                       .arg(key, from, whereClause(beside(descending ? "<=" : ">=")),
                                            view.orderByClause(connection, key)));
        int next = bindCondition(rows);
        rows.bind(next++, value);
        rows.bind(next++, wanted);
        rows.bind(next, firstRows);
        std::vector<qint64> onward;
        while (rows.step())
            onward.push_back(rows.integer(0));
        insertRun(before, std::move(onward));
    }
    // The row is where it was counted, unless another program changed the rows between the passes.
    const qint64* found = known(before);
    if (!found || *found != wanted)
        return false;
    row = before;
    return true;
}

// A few rows known by their keys, put in the view's order: looked up by key, no pass of the set.
std::vector<qint64> ViewKeys::inViewOrder(const std::vector<qint64>& keys) const
{
    if (keys.empty())
        return {};
    QStringList marks(static_cast<qsizetype>(keys.size()), QStringLiteral("?"));
    Statement rows(connection, QStringLiteral("SELECT %1 FROM %2 WHERE %1 IN (%3)%4")
                                   .arg(key, from, marks.join(u','), view.orderByClause(connection, key)));
    int index = 1;
    for (const qint64 one : keys)
        rows.bind(index++, one);
    std::vector<qint64> ordered;
    while (rows.step())
        ordered.push_back(rows.integer(0));
    return ordered;
}

void ViewKeys::reload(Unfiltered rows, std::optional<qint64> kept)
{
    added.clear();
    runs.clear();
    complete = false;
    largestKey = rows.largestKey;
    Statement largest(connection, QStringLiteral("SELECT max(%1) FROM %2").arg(key, from));
    rowsAboveTheSet = largest.step() && largest.integer(0) > largestKey;
    if (!view.order) {
        std::vector<qint64> all = read(-1);
        baseCount = static_cast<qint64>(all.size());
        runs.push_back(Run{0, std::move(all)});
        complete = true;
        return;
    }
    // Without a filter the view shows the set's rows, counted already.
    const bool counted = view.filter.isEmpty();
    baseCount = counted ? rows.count : 0;
    if (kept) {
        std::optional<qint64> row;
        qint64 viewRows = 0;
        if (place(*kept, row, &viewRows) && row) {
            if (!counted) {
                baseCount = viewRows;
                complete = runs.front().start == 0 && runs.front().end() >= baseCount;
            }
            return;
        }
        runs.clear();
    }
    if (!counted) {
        Statement counting(connection, QStringLiteral("SELECT count(*) FROM %1%2").arg(from, whereClause()));
        bindCondition(counting);
        counting.step();
        baseCount = counting.integer(0);
    }
    insertRun(0, readFirst(firstRows));
    complete = runs.empty() ? baseCount == 0 : runs.front().end() >= baseCount;
}

void ViewKeys::insertRun(qint64 start, std::vector<qint64> keys) const
{
    if (keys.empty())
        return;
    // Runs that meet the new one become one with it; the new keys are the newer reading.
    const qint64 end = start + static_cast<qint64>(keys.size());
    const auto meets = [&](const Run& run) { return run.end() >= start && run.start <= end; };
    qint64 low = start;
    qint64 high = end;
    for (const Run& run : runs) {
        if (meets(run)) {
            low = std::min(low, run.start);
            high = std::max(high, run.end());
        }
    }
    std::vector<qint64> joined(static_cast<size_t>(high - low), missingKey);
    std::vector<Run> apart;
    for (Run& run : runs) {
        if (meets(run))
            std::copy(run.keys.begin(), run.keys.end(), joined.begin() + (run.start - low));
        else
            apart.push_back(std::move(run));
    }
    std::copy(keys.begin(), keys.end(), joined.begin() + (start - low));
    apart.push_back(Run{low, std::move(joined)});
    std::sort(apart.begin(), apart.end(), [](const Run& a, const Run& b) { return a.start < b.start; });
    runs = std::move(apart);
    complete = runs.size() == 1 && runs.front().start == 0 && runs.front().end() >= baseCount;
}

const qint64* ViewKeys::known(qint64 row) const
{
    for (const Run& run : runs) {
        if (row >= run.start && row < run.end())
            return &run.keys[static_cast<size_t>(row - run.start)];
    }
    return nullptr;
}

// Reads the row with the rows between it and the nearest run, or the first or last rows; a row
// far from all of them is left to readAll.
void ViewKeys::readNear(qint64 row) const
{
    const Run* nearest = nullptr;
    qint64 distance = std::numeric_limits<qint64>::max();
    for (const Run& run : runs) {
        const qint64 gap = row < run.start ? run.start - row : row - run.end() + 1;
        if (gap < distance) {
            distance = gap;
            nearest = &run;
        }
    }
    if (row < nearRows && row + 1 <= distance) {
        insertRun(0, readFirst(row + firstRows));
        if (!known(row))
            insertRun(0, read(row + firstRows)); // cut short by a long run of equal values
        return;
    }
    const qint64 fromEnd = baseCount - row;
    if (fromEnd <= nearRows && fromEnd <= distance) {
        std::vector<qint64> last = read(fromEnd + firstRows, true);
        const qint64 start = std::max<qint64>(0, baseCount - static_cast<qint64>(last.size()));
        insertRun(start, std::move(last));
        return;
    }
    if (!nearest)
        return;
    // A run read on grows to twice its length at least: a list read down page by page passes over
    // the set a few times, not once every few pages.
    const auto length = static_cast<qint64>(nearest->keys.size());
    if (distance > std::max(nearRows, length))
        return;
    const qint64 limit = std::max(distance + firstRows, length);
    if (row < nearest->start) {
        const qint64 start = nearest->start;
        std::vector<qint64> before = readBeside(nearest->keys.front(), true, std::min(limit, start));
        std::reverse(before.begin(), before.end());
        const qint64 first = start - static_cast<qint64>(before.size());
        insertRun(first, std::move(before));
    } else {
        const qint64 end = nearest->end();
        insertRun(end, readBeside(nearest->keys.back(), false, limit));
    }
}

void ViewKeys::readAll() const
{
    if (complete)
        return;
    std::vector<qint64> all = read(-1);
    // A row deleted elsewhere since the count leaves the list short: its places read as missing.
    all.resize(static_cast<size_t>(std::max<qint64>(baseCount, static_cast<qint64>(all.size()))), missingKey);
    all.resize(static_cast<size_t>(baseCount));
    runs.clear();
    runs.push_back(Run{0, std::move(all)});
    complete = true;
}

qint64 ViewKeys::at(qint64 row) const
{
    if (row >= baseCount)
        return added[static_cast<size_t>(row - baseCount)];
    if (const qint64* found = known(row))
        return *found;
    readNear(row);
    if (const qint64* found = known(row))
        return *found;
    readAll();
    const qint64* found = known(row);
    return found ? *found : missingKey;
}

std::optional<qint64> ViewKeys::rowOf(qint64 wanted) const
{
    if (const auto found = std::find(added.begin(), added.end(), wanted); found != added.end())
        return baseCount + (found - added.begin());
    const auto findInRuns = [&]() -> std::optional<qint64> {
        for (const Run& run : runs) {
            if (const auto found = std::find(run.keys.begin(), run.keys.end(), wanted);
                found != run.keys.end())
                return run.start + (found - run.keys.begin());
        }
        return std::nullopt;
    };
    if (const auto found = findInRuns(); found || complete)
        return found;
    std::optional<qint64> row;
    if (place(wanted, row))
        return row;
    readAll();
    return findInRuns();
}

std::vector<std::pair<qint64, qint64>> ViewKeys::rowsRead() const
{
    std::vector<std::pair<qint64, qint64>> read;
    for (const Run& run : runs)
        read.emplace_back(run.start, run.end());
    if (!added.empty())
        read.emplace_back(baseCount, count());
    return read;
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
    // The rows after it move up by one, in every run.
    for (Run& run : runs) {
        if (row >= run.start && row < run.end())
            run.keys.erase(run.keys.begin() + (row - run.start));
        else if (run.start > row)
            --run.start;
    }
    runs.erase(std::remove_if(runs.begin(), runs.end(), [](const Run& run) { return run.keys.empty(); }),
               runs.end());
    --baseCount;
    // Runs that now meet are one.
    for (size_t i = 1; i < runs.size();) {
        if (runs[i - 1].end() == runs[i].start) {
            runs[i - 1].keys.insert(runs[i - 1].keys.end(), runs[i].keys.begin(), runs[i].keys.end());
            runs.erase(runs.begin() + static_cast<std::ptrdiff_t>(i));
        } else {
            ++i;
        }
    }
}
