#include "purchases/producttotals.h"

#include "data/database.h"
#include "data/exactsum.h"
#include "data/querydescription.h"
#include "data/recordset.h"
#include "data/statement.h"
#include "data/tabledescription.h"

#include <QLocale>
#include <algorithm>
#include <string_view>

struct ProductSummer::State
{
    // Declared before sum, which keeps a reference to it; members are built in this order and
    // destroyed in reverse.
    const QLocale locale = QLocale::c(); // stored totals read alike under every regional setting
    ExactSum sum{locale};
    bool inRange = true;
    ProductSummary summary;
};

ProductSummer::ProductSummer() : state(std::make_unique<State>())
{
}

// Defined here because unique_ptr needs the complete State to delete it, and the header only
// declares that type.
ProductSummer::~ProductSummer() = default;

// One product's total: counted, added while the sum is in range, and the first unreadable one
// remembered.
void ProductSummer::add(std::string_view text)
{
    ProductSummary& summary = state->summary;
    ++summary.count;
    // Once the sum has left the range, later texts are only counted.
    if (!state->inRange)
        return;
    switch (state->sum.add(text)) {
    case ExactSum::Taken:
        break;
    case ExactSum::OutOfRange:
        state->inRange = false;
        break;
    case ExactSum::Unreadable:
        // True for the first unreadable text alone. The count already includes this row, which
        // makes the row number 1-based.
        if (summary.unreadable++ == 0) {
            summary.firstUnreadableRow = summary.count;
            summary.firstUnreadableText =
                QString::fromUtf8(text.data(), static_cast<qsizetype>(std::min<size_t>(text.size(), 60)));
        }
        break;
    }
}

ProductSummary ProductSummer::result() const
{
    ProductSummary summary = state->summary;
    if (state->inRange)
        summary.total = state->sum.total();
    return summary;
}

ProductSummary summarizeProducts(const Database& database)
{
    return summarizeProducts(database, SqlCondition{});
}

namespace {

// What no stored total holds (a control character), between the totals a server joins into one.
constexpr char joiner = '\x01';

// A server sends a million totals as one text, joined in the order of its scan, in half the time
// of a million rows. A total that holds the joiner after all makes the parts more than the rows:
// nullopt then, and the rows are read one by one.
std::optional<ProductSummary> summarizeJoined(const Database& database, const SqlCondition& filter)
{
    Statement joined(database.handle(),
                     QStringLiteral("SELECT count(*), string_agg(coalesce(%1, ''), ?) FROM %2")
                             .arg(tables::product.quoted(tables::ProductTotal), tables::product.quoted()) +
                         QueryDescription{filter, {}}.whereClause(database.handle()));
    joined.bind(1, std::string_view(&joiner, 1));
    QueryDescription{filter, {}}.bind(joined, 2);
    joined.step();
    const qint64 rows = joined.integer(0);
    const std::string_view all = joined.utf8(1);
    if (rows == 0)
        return ProductSummer().result();
    if (std::count(all.begin(), all.end(), joiner) != rows - 1)
        return std::nullopt;
    ProductSummer summer;
    for (size_t start = 0;;) {
        const size_t end = all.find(joiner, start);
        summer.add(all.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
        if (end == std::string_view::npos)
            break;
        start = end + 1;
    }
    return summer.result();
}

} // namespace

ProductSummary summarizeProducts(const Database& database, const SqlCondition& filter)
{
    if (database.onServer()) {
        if (std::optional<ProductSummary> summary = summarizeJoined(database, filter))
            return *summary;
    }
    Statement totals(database.handle(),
                     QStringLiteral("SELECT %1 FROM %2")
                             .arg(tables::product.quoted(tables::ProductTotal), tables::product.quoted()) +
                         QueryDescription{filter, {}}.whereClause(database.handle()));
    QueryDescription{filter, {}}.bind(totals);
    // The texts are read as bytes, without a QString each.
    ProductSummer summer;
    while (totals.step())
        summer.add(totals.utf8(0));
    return summer.result();
}

ProductSummary summarizeShownProducts(const RecordSet& products)
{
    ProductSummer summer;
    products.forEachFilteredValue(products.fieldIndex(tables::product.field(tables::ProductTotal)),
                                  [&](std::string_view total) { summer.add(total); });
    return summer.result();
}

TotalFigures projectTotal(const std::optional<Decimal>& total)
{
    if (!total)
        return {};
    // Each projection multiplies the total itself, so one can be missing while a smaller one is
    // there. A total of 2.50 gives 10, 120 and 1200.
    return TotalFigures{total, total->multiplied(Decimal::fromInt(4)),
                        total->multiplied(Decimal::fromInt(48)), total->multiplied(Decimal::fromInt(480)),
                        QString()};
}

TotalFigures totalsOfAllProducts(const Database& database)
{
    const ProductSummary summary = summarizeProducts(database);
    TotalFigures figures = projectTotal(summary.total);
    figures.leftOut = leftOutNote(summary);
    return figures;
}

QString leftOutNote(const ProductSummary& summary)
{
    if (summary.unreadable == 0)
        return QString();
    // The stored text is filled in last, so a "%1" inside it is not taken for a place marker; the
    // same holds for the longer note below.
    const QString first =
        QStringLiteral("row %1: \"%2\"").arg(summary.firstUnreadableRow).arg(summary.firstUnreadableText);
    if (summary.unreadable == 1)
        return QStringLiteral("Leaves out 1 total that is not a number (%1).").arg(first);
    return QStringLiteral("Leaves out %1 totals that are not numbers (the first in %2).")
        .arg(summary.unreadable)
        .arg(first);
}

QString figureText(const std::optional<Decimal>& figure, const QLocale& locale)
{
    return figure ? figure->toRegionalText(locale) : QStringLiteral("too large to be added up exactly");
}
