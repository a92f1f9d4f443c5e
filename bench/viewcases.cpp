// Finding, sorting and filtering on a long table, as the product list does them: each case opens
// its own record set, as a window opening would.
#include "benchcase.h"
#include "data/database.h"
#include "data/recordset.h"
#include "purchases/producttotals.h"

#include <QElapsedTimer>
#include <QLocale>
#include <cstdio>

namespace {

// Both sides of a case take their columns from this one list: the find and the filter directly,
// the reference SQL through anyFieldLike. A field added or dropped here changes both alike, so
// their results stay comparable.
const QStringList productFields = {"Product Name",
                                   "Product Number",
                                   "Purchase date",
                                   "Kind of purchase",
                                   "Product category",
                                   "Price -kg or by unit-",
                                   "Quantity -kg or by unit-",
                                   "Total Price of product"};

} // namespace

// The alternatives come back without outer parentheses, so a caller that adds an AND has to wrap
// them, as the find references do. The pattern goes between single quotes as it is: a quote in it
// would end the literal, and a backslash makes the next wildcard literal. A null field cannot
// spoil a match, since NULL OR true is true.
QString anyFieldLike(const QString& pattern, const QString& like)
{
    QStringList alternatives;
    for (const QString& field : productFields)
        alternatives << QStringLiteral("\"%1\" %3 '%2' ESCAPE '\\'").arg(field, pattern, like);
    return alternatives.join(QStringLiteral(" OR "));
}

// Returns the stored key of the match, which is what the reference selects, or an empty string
// where the reference would print no row.
QString findNearTheEnd(const QString& path)
{
    Database database(path);
    RecordSet records(database, QStringLiteral("product"));
    // Starting on the first record goes with the reference's condition that the key be greater
    // than 1.
    records.moveFirst();
    const auto found = records.find(productFields, TextMatch{QStringLiteral("Product 999990")});
    // The log line and the bookmark below read the current record, so the match is made current
    // first; without one, row 0 gives the log something to show.
    records.moveTo(found ? found->row : 0);
    std::fprintf(stderr, "find: row %lld, %s\n", found ? static_cast<long long>(found->row) : -1LL,
                 qPrintable(records.currentValue(0)));
    return found ? QString::number(records.bookmark()) : QString();
}

QString sortByText(const QString& path, const QLocale& locale)
{
    // Set before the database is opened, because the order of the text collation follows the
    // default locale.
    QLocale::setDefault(locale);
    Database database(path);
    RecordSet records(database, QStringLiteral("product"));
    QElapsedTimer sorting;
    sorting.start();
    records.setView({{}, SortOrder{QStringLiteral("Product Name"), SortKind::Text, false}});
    QStringList shown;
    // Reads 50 rows without asking for the record count, so the table must hold at least as many
    // as the reference's LIMIT. The reads count in the logged time.
    for (qint64 row = 0; row < 50; ++row)
        shown << records.value(row, 0);
    std::fprintf(stderr, "sort: %lld rows, row 50 %s, the sort itself %.0f ms\n",
                 static_cast<long long>(records.recordCount()), qPrintable(shown.last()),
                 static_cast<double>(sorting.nsecsElapsed()) / 1e6);
    return shown.join(u'|');
}

namespace {

// Sorted by the product name with a product current, as the product list keeps it (the list opens
// on its last product): the sort finds where that product went, and the rows around it are read as
// the grid shows them: its place and the names of the two rows before and after it.
QString sortKeepingTheCurrent(const QString& path, bool last)
{
    QLocale::setDefault(QLocale::c());
    Database database(path);
    RecordSet records(database, QStringLiteral("product"));
    // The current product is chosen before the sort. The middle is a zero-based row, equal to the
    // reference's offset: of 1000 products, row 500.
    if (last)
        records.moveLast();
    else
        records.moveTo(records.recordCount() / 2);
    QElapsedTimer sorting;
    sorting.start();
    records.setView({{}, SortOrder{QStringLiteral("Product Name"), SortKind::Text, false}});
    const qint64 row = records.absolutePosition();
    QStringList shown{QString::number(row)};
    // Two rows either side, cut off at the ends of the list. With names Product 1 to Product
    // 1000000 in code point order, the last product goes to row 6, after Product 100000, and rows
    // 4 to 8 are read.
    for (qint64 near = std::max<qint64>(0, row - 2); near < std::min(records.recordCount(), row + 3); ++near)
        shown << records.value(near, 0);
    std::fprintf(stderr, "sort keeping the %s product: row %lld, %.0f ms\n", last ? "last" : "middle",
                 static_cast<long long>(row), static_cast<double>(sorting.nsecsElapsed()) / 1e6);
    return shown.join(u'|');
}

// The same on the sqlite3 command: the kept product's place counted, then the rows around it.
QString keptSortReference(const QString& keptRow)
{
    // The place is the number of rows whose pair of name and rowid is smaller, which makes it
    // zero-based and lets the rowid settle equal names. Coalesce keeps null names countable, as a
    // comparison with NULL would drop them. The rows around it sit in their own subquery because
    // an ORDER BY and LIMIT after UNION ALL would apply to the place too.
    return QStringLiteral(
               "with kept as (select rowid as k, coalesce(\"Product Name\", '') as v from product %1), "
               "place as (select count(*) as p from product, kept "
               "where (coalesce(\"Product Name\", ''), product.rowid) < (kept.v, kept.k)) "
               "select p from place union all select * from (select \"Product Name\" from product "
               "order by coalesce(\"Product Name\", ''), rowid limit 5 offset (select max(p - 2, 0) from "
               "place))")
        .arg(keptRow);
}

} // namespace

QString filterByText(const QString& path)
{
    Database database(path);
    RecordSet records(database, QStringLiteral("product"));
    QueryDescription view;
    // Among the names Product 1 to Product 1000000 this matches 11: Product 99999 and Product
    // 999990 to Product 999999.
    view.filter = matchCondition(productFields, TextMatch{QStringLiteral("Product 99999")});
    QElapsedTimer filtering;
    filtering.start();
    records.setView(view);
    const QString first = records.value(0, 0);
    // Taken after the first row is read and before the summary; the second logged figure runs from
    // the same start and so includes both.
    const double keysMs = static_cast<double>(filtering.nsecsElapsed()) / 1e6;
    const ProductSummary summary = summarizeShownProducts(records);
    std::fprintf(stderr, "filter: keys %.0f ms, all %.0f ms; ", keysMs,
                 static_cast<double>(filtering.nsecsElapsed()) / 1e6);
    std::fprintf(stderr, "%lld rows (%lld counted), total %s, first %s\n",
                 static_cast<long long>(records.recordCount()), static_cast<long long>(summary.count),
                 summary.total ? qPrintable(summary.total->toCanonicalText()) : "-", qPrintable(first));
    return QStringLiteral("%1|%2")
        .arg(summary.count)
        .arg(summary.total ? summary.total->toCanonicalText() : QString());
}

// Each case pairs a function with a reference giving the same values in the same order, so a
// changed pattern, row limit or sort has to be changed on both sides.
QList<BenchCase> viewCases()
{
    // German order is the collator's: the reference sorts by the same collation function on the
    // SQLite C API.
    BenchCase germanSort{QStringLiteral("sort-text-first-50-de_DE"), QStringLiteral("product"),
                         QStringLiteral("vorn_bench_sort de_DE"), [](const QString& path) {
                             return sortByText(path, QLocale(QStringLiteral("de_DE")));
                         }};
    // Marks the reference as a program with its arguments instead of SQL: vorn_text exists only on
    // connections where it has been registered, which the sqlite3 command does not do.
    germanSort.programReference = true;
    return {
        {QStringLiteral("find-next-near-end"), QStringLiteral("product"),
         QStringLiteral("select rowid from product where (") +
             anyFieldLike(QStringLiteral("%Product 999990%")) +
             QStringLiteral(") and rowid > 1 order by rowid limit 1"),
         findNearTheEnd},
        // The C locale's collation is code point order, SQLite's own BINARY.
        {QStringLiteral("sort-text-first-50"), QStringLiteral("product"),
         QStringLiteral("select \"Product Name\" from product order by coalesce(\"Product Name\", ''), "
                        "rowid limit 50"),
         [](const QString& path) { return sortByText(path, QLocale::c()); }},
        germanSort,
        {QStringLiteral("sort-text-keeping-the-last"), QStringLiteral("product"),
         keptSortReference(QStringLiteral("order by rowid desc limit 1")),
         [](const QString& path) { return sortKeepingTheCurrent(path, true); }},
        {QStringLiteral("sort-text-keeping-the-middle"), QStringLiteral("product"),
         keptSortReference(
             QStringLiteral("order by rowid limit 1 offset (select count(*) / 2 from product)")),
         [](const QString& path) { return sortKeepingTheCurrent(path, false); }},
        {QStringLiteral("filter-text-count+total"), QStringLiteral("product"),
         QStringLiteral(
             "select count(*), coalesce(decimal_sum(\"Total Price of product\"), 0) from product where ") +
             anyFieldLike(QStringLiteral("%Product 99999%")),
         filterByText},
    };
}
