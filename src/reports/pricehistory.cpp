#include "reports/pricehistory.h"

#include "costing/recipecosting.h"
#include "data/database.h"
#include "data/filedate.h"
#include "data/statement.h"
#include "data/tabledescription.h"

namespace reports {

QString dayText(const QDate& date)
{
    return date.isValid() ? date.toString(Qt::ISODate) : QStringLiteral("undated");
}

PriceHistory priceHistory(const Database& database, const QString& product)
{
    PriceHistory history;
    history.product = product;
    // The name is read as costing reads it (case, accents, a plural -s or -es), and every purchase
    // under the same key is the product's.
    const std::optional<costing::Purchase> named = costing::productNamed(database, product);
    if (!named)
        return history;
    history.product = named->name;
    // The unit as the shopping list writes it: "kg", "l", "pieces".
    if (const std::optional<costing::PriceKind> kind = costing::priceKindOf(database, named->name))
        history.unit =
            *kind == costing::PriceKind::PerPiece ? QStringLiteral("pieces") : costing::priceKindText(*kind);
    Statement rows(database.handle(),
                   QStringLiteral(R"(SELECT vorn_date_key(%1) AS "day", %2, %5 FROM %3 WHERE %4 = ? )"
                                  R"(ORDER BY "day" NULLS LAST, %6)")
                       .arg(tables::product.quoted(tables::PurchaseDate),
                            tables::product.quoted(tables::ProductPrice), tables::product.quoted(),
                            costing::keySql(tables::product.quoted(tables::ProductName)),
                            slashedFlag(tables::product.quoted(tables::PurchaseDate)),
                            QLatin1String(database.handle().rowKey())));
    rows.bind(1, costing::nameKey(named->name));
    while (rows.step()) {
        PricePoint point;
        if (!rows.isNull(0)) {
            point.date = QDate::fromString(rows.text(0), Qt::ISODate);
            history.slashedDates += rows.integer(2);
        }
        point.priceText = rows.text(1).trimmed();
        point.price = Decimal::parseStored(point.priceText.toStdString());
        if (point.price) {
            if (!history.lowest || *point.price < *history.lowest)
                history.lowest = point.price;
            if (!history.highest || *point.price > *history.highest)
                history.highest = point.price;
            // Dated purchases come first, so an undated one is the latest only where none is dated.
            if (point.date.isValid() || !history.latestDate.isValid()) {
                history.latest = point.price;
                history.latestDate = point.date;
            }
        } else if (!point.priceText.isEmpty()) {
            ++history.unreadablePrices;
        }
        history.points.push_back(std::move(point));
    }
    return history;
}

FigureTable priceTable(const PriceHistory& history, AmountForm form, const QLocale& locale)
{
    FigureTable table{{QStringLiteral("Date"), QStringLiteral("Price"), QStringLiteral("Unit")}, {}};
    for (const PricePoint& point : history.points)
        // The stored form is the price as stored ("2.30"), digits and all.
        table.rows.append({dayText(point.date),
                           point.price && form == AmountForm::Regional
                               ? amountText(*point.price, form, locale)
                               : point.priceText,
                           history.unit});
    return table;
}

} // namespace reports
