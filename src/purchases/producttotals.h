#pragma once

#include "data/decimal.h"

#include <QtGlobal>
#include <optional>

class Database;

// The number of products and the sum of their "Total Price of product".
struct ProductSummary
{
    qint64 count = 0;
    Decimal total;
};

// One pass over the table product, in exact decimal arithmetic. Each total is read as the
// decimal reading of the Purchase window reads it (the regional separator or a period, so the
// totals the window wrote read back under every locale); an empty or unreadable total counts 0.
// nullopt when the sum leaves the decimal range. Throws a DataError when the table cannot be read.
std::optional<ProductSummary> summarizeProducts(const Database& database);

// The figures of the totals window: the total, by month (x 4), by year (x 48) and in ten years
// (x 480), all exact.
struct TotalFigures
{
    Decimal total;
    Decimal byMonth;
    Decimal byYear;
    Decimal inTenYears;
};

// nullopt when a projection leaves the decimal range.
std::optional<TotalFigures> projectTotal(const Decimal& total);

// The totals of all products: summarizeProducts, then projectTotal.
std::optional<TotalFigures> totalsOfAllProducts(const Database& database);
