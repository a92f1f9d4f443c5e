/*
 * Lets the database group and add up product totals by month and category, or by category over a
 * period, then ranks the groups, forms totals and shares, and writes them as tables. An amount
 * without a value stands for a sum that has no exact result, and addTo carries that gap into the
 * totals built from it. For the monthly report, spendingByMonth picks the largest categories, and
 * stacks and stackedAmount then work from its result without going back to the database.
 */
#include "reports/spending.h"

#include "data/database.h"
#include "data/querydescription.h"
#include "data/statement.h"
#include "data/tabledescription.h"

#include <algorithm>
#include <map>

namespace reports {

namespace {

// Dates written with slashes that read as dates: their day and month follow the locale.
QString slashedCount()
{
    // An integer sum on both engines (a server adds up no booleans).
    return QStringLiteral(
               "sum(CASE WHEN instr(%1, '/') > 0 AND vorn_month_key(%1) IS NOT NULL THEN 1 ELSE 0 END)")
        .arg(tables::product.quoted(tables::PurchaseDate));
}

// The category, the sum of the totals, the count and the slashed dates of a group of products; the
// categories in the order of their bytes on both engines.
QString categorySums(Connection connection)
{
    // The callers read these columns by position: spendingByCategory from 0, spendingByMonth from
    // 1 because it puts the month first. The coalesce joins products with a NULL category and
    // those with an empty one in a single group.
    return QStringLiteral(R"(coalesce(%1, '')%4 AS "category", vorn_decimal_sum(%2), count(*), %3)")
        .arg(tables::product.quoted(tables::ProductCategory), tables::product.quoted(tables::ProductTotal),
             slashedCount(), byteOrder(connection));
}

std::optional<Decimal> sumText(const Statement& rows, int column)
{
    if (rows.isNull(column))
        return std::nullopt;
    return Decimal::parseStored(rows.utf8(column));
}

// Once either side is empty the sum is cleared, and no later term brings it back. A running sum
// must therefore start from Decimal(), not from an empty optional.
void addTo(std::optional<Decimal>& sum, const std::optional<Decimal>& term)
{
    if (sum && term)
        sum = sum->added(*term);
    else
        sum.reset();
}

// Largest first; among equal amounts (or sums out of range, which come last) the names in order.
bool largerFirst(const std::optional<Decimal>& a, const QString& nameA, const std::optional<Decimal>& b,
                 const QString& nameB)
{
    if (a.has_value() != b.has_value())
        return !a.has_value();
    if (a && *a != *b)
        return *a > *b;
    // The names are distinct within a report, so equal amounts still have one definite order.
    return nameA < nameB;
}

} // namespace

SpendingByMonth spendingByMonth(const Database& database)
{
    SpendingByMonth spending;
    // Set up before the statement that calls vorn_decimal_sum and, being declared first, outlives
    // it.
    const SqlDecimalSum sum(database.handle(), spending.leftOut);
    Statement rows(database.handle(),
                   QStringLiteral(R"(SELECT vorn_month_key(%1) AS "month", %2 FROM %3 )"
                                  R"(GROUP BY "month", "category" ORDER BY "month", "category")")
                       .arg(tables::product.quoted(tables::PurchaseDate), categorySums(database.handle()),
                            tables::product.quoted()));
    // NULL months may sort first or last depending on the engine; collecting their groups apart
    // puts them last on both.
    std::vector<MonthCategoryAmount> undated;
    std::map<QString, std::optional<Decimal>> byCategory;
    spending.undatedAmount = Decimal();
    while (rows.step()) {
        MonthCategoryAmount group;
        group.month = rows.isNull(0) ? undatedMonth : static_cast<MonthKey>(rows.integer(0));
        group.category = rows.text(1);
        group.amount = sumText(rows, 2);
        group.products = rows.integer(3);
        spending.slashedDates += rows.integer(4);
        // Undated groups end here, so they count neither in months nor in the ranking of
        // categories.
        if (group.month == undatedMonth) {
            spending.undatedProducts += group.products;
            addTo(spending.undatedAmount, group.amount);
            undated.push_back(std::move(group));
            continue;
        }
        // The rows arrive sorted by month, so comparing with the last month kept is enough to
        // avoid duplicates.
        if (spending.months.empty() || spending.months.back() != group.month)
            spending.months.push_back(group.month);
        auto [category, added] = byCategory.try_emplace(group.category, Decimal());
        addTo(category->second, group.amount);
        spending.groups.push_back(std::move(group));
    }
    spending.groups.insert(spending.groups.end(), undated.begin(), undated.end());

    std::vector<std::pair<QString, std::optional<Decimal>>> ranked(byCategory.begin(), byCategory.end());
    std::sort(ranked.begin(), ranked.end(),
              [](const auto& a, const auto& b) { return largerFirst(a.second, a.first, b.second, b.first); });
    for (size_t i = 0; i < ranked.size() && i < largestCategories; ++i)
        spending.largest.append(ranked[i].first);
    // Five categories fill the stacks without a rest; a sixth brings in "Other".
    spending.hasOther = ranked.size() > largestCategories;
    return spending;
}

QStringList stacks(const SpendingByMonth& spending)
{
    QStringList names = spending.largest;
    if (spending.hasOther)
        names.append(otherCategory);
    return names;
}

// Goes through all groups on each call. Zero means that the month has nothing in that stack or
// that its amounts cancel out; an empty result means that a sum in it has no exact value.
std::optional<Decimal> stackedAmount(const SpendingByMonth& spending, MonthKey month, const QString& stack)
{
    const bool other = spending.hasOther && stack == otherCategory && !spending.largest.contains(stack);
    std::optional<Decimal> amount = Decimal();
    for (const MonthCategoryAmount& group : spending.groups) {
        if (group.month != month)
            continue;
        const bool inStack = other ? !spending.largest.contains(group.category) : group.category == stack;
        if (inStack)
            addTo(amount, group.amount);
    }
    return amount;
}

FigureTable monthCategoryTable(const SpendingByMonth& spending, AmountForm form, const QLocale& locale)
{
    FigureTable table{{QStringLiteral("Month"), QStringLiteral("Category"), QStringLiteral("Amount")}, {}};
    for (const MonthCategoryAmount& group : spending.groups)
        table.rows.append({monthText(group.month), group.category, amountText(group.amount, form, locale)});
    return table;
}

FigureTable stackedTable(const SpendingByMonth& spending, AmountForm form, const QLocale& locale)
{
    FigureTable table{{QStringLiteral("Month"), QStringLiteral("Category"), QStringLiteral("Amount")}, {}};
    const QStringList names = stacks(spending);
    for (const MonthKey month : spending.months) {
        for (const QString& name : names) {
            const std::optional<Decimal> amount = stackedAmount(spending, month, name);
            // A month without spending in a stack gets no row, while an amount without a value
            // passes this check and is shown in words.
            if (amount && amount->isZero())
                continue;
            table.rows.append({monthText(month), name.isEmpty() ? QStringLiteral("(no category)") : name,
                               amountText(amount, form, locale)});
        }
    }
    // Placed after the months because these products belong to none; the category column holds
    // their count, such as "(3 products)".
    if (spending.undatedProducts > 0)
        table.rows.append(
            {monthText(undatedMonth),
             QStringLiteral("(%1)").arg(spending.undatedProducts == 1
                                            ? QStringLiteral("1 product")
                                            : QStringLiteral("%1 products").arg(spending.undatedProducts)),
             amountText(spending.undatedAmount, form, locale)});
    return table;
}

SpendingByCategory spendingByCategory(const Database& database, const QDate& from, const QDate& to)
{
    SpendingByCategory spending;
    const SqlDecimalSum sum(database.handle(), spending.leftOut);
    // An invalid date is passed as an empty text, which leaves that end of the period open.
    const SqlCondition period = dateRangeCondition(tables::product.field(tables::PurchaseDate),
                                                   from.isValid() ? from.toString(Qt::ISODate) : QString(),
                                                   to.isValid() ? to.toString(Qt::ISODate) : QString());
    const QueryDescription query{period, {}};
    Statement rows(
        database.handle(),
        QStringLiteral("SELECT %1 FROM %2").arg(categorySums(database.handle()), tables::product.quoted()) +
            query.whereClause(database.handle()) + QStringLiteral(R"( GROUP BY "category")"));
    query.bind(rows);
    spending.total = Decimal();
    while (rows.step()) {
        CategoryAmount category{rows.text(0), sumText(rows, 1), rows.integer(2), QString()};
        spending.slashedDates += rows.integer(3);
        addTo(spending.total, category.amount);
        spending.categories.push_back(std::move(category));
    }
    std::sort(spending.categories.begin(), spending.categories.end(), [](const auto& a, const auto& b) {
        return largerFirst(a.amount, a.category, b.amount, b.category);
    });
    // Shares need the finished total, hence a second pass. With amounts 30 and 10 the total is 40
    // and the shares are "75.0" and "25.0". One amount without a value empties the total and so
    // leaves each share empty.
    if (spending.total) {
        for (CategoryAmount& category : spending.categories) {
            if (category.amount)
                category.share = percentShare(*category.amount, *spending.total);
        }
    }
    return spending;
}

FigureTable categoryTable(const SpendingByCategory& spending, AmountForm form, const QLocale& locale)
{
    FigureTable table{{QStringLiteral("Category"), QStringLiteral("Amount"), QStringLiteral("Share")}, {}};
    for (const CategoryAmount& category : spending.categories) {
        // A copy, so that the report keeps its form with a point: "12.5" becomes "12,5" under
        // German settings and stays "12.5" in the stored form.
        QString share = category.share;
        // Its one decimal kept ("100.0"), in the locale's signs.
        if (form == AmountForm::Regional)
            share.replace(u'.', locale.decimalPoint()).replace(u'-', locale.negativeSign());
        table.rows.append({category.category, amountText(category.amount, form, locale), share});
    }
    return table;
}

} // namespace reports
