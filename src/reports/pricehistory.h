#pragma once

#include "reports/reportfigures.h"

#include <vector>

class Database;

namespace reports {

// One purchase of the product: its date (invalid where "Purchase date" reads as none) and its
// "Price -kg or by unit-" (nullopt where the text is no number; the text is kept).
struct PricePoint
{
    QDate date;
    std::optional<Decimal> price;
    QString priceText;
};

struct PriceHistory
{
    QString product;
    // The dated purchases in date order (equal dates in stored order), then the undated ones in
    // stored order.
    std::vector<PricePoint> points;
    std::optional<Decimal> lowest;
    std::optional<Decimal> highest;
    std::optional<Decimal> latest; // the price of the last purchase with a price, by date
    QDate latestDate;
    QString unit; // the product's price kind as the shopping list writes it ("kg", "l", "pieces"),
                  // empty where none is set
    qint64 unreadablePrices = 0;
    qint64 slashedDates = 0;
};

// The purchases of the product a name stands for, read as costing reads names ("butter" stands
// for "Butter", "Onions" for "onion"); its name as stored last in product. No purchase where the
// name stands for none. Throws a DataError when the table cannot be read.
PriceHistory priceHistory(const Database& database, const QString& product);

// Date, Price, Unit; an undated purchase's date is written "undated".
FigureTable priceTable(const PriceHistory& history, AmountForm form, const QLocale& locale = QLocale());

// "2026-12-01", or "undated".
QString dayText(const QDate& date);

} // namespace reports
