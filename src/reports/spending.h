#pragma once

#include "data/exactsum.h"
#include "reports/reportfigures.h"

#include <QDate>
#include <vector>

class Database;

namespace reports {

// The sum of "Total Price of product" of one month and one "Product category" (empty for a
// product without one), exact; nullopt where it left the decimal range.
struct MonthCategoryAmount
{
    MonthKey month = undatedMonth;
    QString category;
    std::optional<Decimal> amount;
    qint64 products = 0;
};

// Spending by month, grouped in SQL by the month each "Purchase date" reads as (the one date
// rule, data/filedate.h) and by category.
struct SpendingByMonth
{
    // Every month and category that has products, months in order and the undated ones (no
    // readable date) last; within a month the categories in text order.
    std::vector<MonthCategoryAmount> groups;
    std::vector<MonthKey> months; // the dated months, in order
    // The categories a chart stacks: the five largest over the dated months, largest first; their
    // other categories are summed as "Other".
    QStringList largest;
    bool hasOther = false;
    qint64 undatedProducts = 0;
    std::optional<Decimal> undatedAmount; // nullopt when it left the decimal range
    qint64 slashedDates = 0;              // dates read by the locale's order of day and month
    SqlSumReport leftOut;                 // totals that are no number
};

inline const QString otherCategory = QStringLiteral("Other");
constexpr int largestCategories = 5;

// Throws a DataError when the table cannot be read.
SpendingByMonth spendingByMonth(const Database& database);

// The stacked amount of a month for one of the largest categories, or "Other" (the rest).
std::optional<Decimal> stackedAmount(const SpendingByMonth& spending, MonthKey month, const QString& stack);
// The stacks of the chart: the largest categories, then "Other" where there is one.
QStringList stacks(const SpendingByMonth& spending);

// Every month and category (no "Other"): Month, Category, Amount.
FigureTable monthCategoryTable(const SpendingByMonth& spending, AmountForm form,
                               const QLocale& locale = QLocale());
// What the chart shows: every dated month with its stacks, then the undated products.
FigureTable stackedTable(const SpendingByMonth& spending, AmountForm form, const QLocale& locale = QLocale());

// One category's spending in a period, with its share of the period's whole spending.
struct CategoryAmount
{
    QString category;
    std::optional<Decimal> amount;
    qint64 products = 0;
    QString share; // percent, one decimal, "12.5" (half to even from the exact share); empty when
                   // the whole is zero or not exact
};

struct SpendingByCategory
{
    std::vector<CategoryAmount> categories; // largest amount first; equal ones in text order
    std::optional<Decimal> total;
    qint64 slashedDates = 0;
    SqlSumReport leftOut;
};

// Spending by category over the products whose "Purchase date" reads as a date from from to to
// (either may be invalid: that end is open; both invalid: every product, undated ones too).
SpendingByCategory spendingByCategory(const Database& database, const QDate& from = {}, const QDate& to = {});

// Category, Amount, Share (the share in the form the amounts are written in).
FigureTable categoryTable(const SpendingByCategory& spending, AmountForm form,
                          const QLocale& locale = QLocale());

// part / whole in percent, rounded half to even to one decimal, exactly: "12.5", "-3.0";
// empty for a zero whole.
QString percentShare(const Decimal& part, const Decimal& whole);

} // namespace reports
