#pragma once

#include "data/decimal.h"

#include <QString>
#include <QtGlobal>
#include <memory>
#include <optional>
#include <string_view>

class Database;
class RecordSet;
struct SqlCondition;

// The number of products and the sum of their "Total Price of product"; no sum when it leaves the
// decimal range (the count is right all the same).
struct ProductSummary
{
    qint64 count = 0;
    std::optional<Decimal> total;
    // Totals that are there but are no number the sum can take ('NaN', '1e400', 40 digits): left
    // out of the sum. The first is named by its row (1-based, in the order summed) and text.
    qint64 unreadable = 0;
    qint64 firstUnreadableRow = 0;
    QString firstUnreadableText;
};

// Sums product totals as they come, one stored text at a time (the pass that opens the product
// list hands them over); result() is what summarizeProducts gives over the same texts in that order.
class ProductSummer
{
public:
    ProductSummer();
    ~ProductSummer();
    ProductSummer(const ProductSummer&) = delete;
    ProductSummer& operator=(const ProductSummer&) = delete;

    void add(std::string_view storedTotal);
    ProductSummary result() const;

private:
    struct State;
    std::unique_ptr<State> state;
};

// The words beside a total that leaves totals out; empty when none was left out.
QString leftOutNote(const ProductSummary& summary);

// One pass over the table product, in exact decimal arithmetic. Each total is read in the stored
// form the Purchase window writes (a period, no grouping), alike under every regional setting; an
// empty total counts 0, an unreadable one is left out and counted in the summary.
// Throws a DataError when the table cannot be read.
ProductSummary summarizeProducts(const Database& database);
// The same over the products a filter shows (the product list's filter line).
ProductSummary summarizeProducts(const Database& database, const SqlCondition& filter);
// The same over the rows of a filtered record set, read by their keys: the filter is not run again.
ProductSummary summarizeShownProducts(const RecordSet& products);

// The figures of the totals window: the total, by month (x 4), by year (x 48) and in ten years
// (x 480), all exact; a figure that leaves the decimal range is not there.
struct TotalFigures
{
    std::optional<Decimal> total;
    std::optional<Decimal> byMonth;
    std::optional<Decimal> byYear;
    std::optional<Decimal> inTenYears;
    QString leftOut; // leftOutNote of the sum
};

TotalFigures projectTotal(const std::optional<Decimal>& total);

// The totals of all products: summarizeProducts, then projectTotal.
TotalFigures totalsOfAllProducts(const Database& database);

// A figure as the windows show it: the plain regional form, or the words saying that it could not
// be computed exactly.
QString figureText(const std::optional<Decimal>& figure, const QLocale& locale = QLocale());
