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
    const QLocale locale = QLocale::c(); // stored totals read alike under every regional setting
    ExactSum sum{locale};
    bool inRange = true;
    ProductSummary summary;
};

ProductSummer::ProductSummer() : state(std::make_unique<State>())
{
}

ProductSummer::~ProductSummer() = default;

// One product's total: counted, added while the sum is in range, and the first unreadable one
// remembered.
void ProductSummer::add(std::string_view text)
{
    ProductSummary& summary = state->summary;
    ++summary.count;
    if (!state->inRange)
        return;
    switch (state->sum.add(text)) {
    case ExactSum::Taken:
        break;
    case ExactSum::OutOfRange:
        state->inRange = false;
        break;
    case ExactSum::Unreadable:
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

ProductSummary summarizeProducts(const Database& database, const SqlCondition& filter)
{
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
