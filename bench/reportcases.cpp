// Benchmark cases of the reports: spending by month and by category over the whole product table,
// beside the sqlite3 command grouping the same file with its exact decimal_sum; and the chart of
// the balance over time drawn from its figures.
#include "benchcase.h"
#include "data/database.h"
#include "data/dataerror.h"
#include "reports/balanceovertime.h"
#include "reports/reportcharts.h"
#include "reports/spending.h"

#include <QChart>
#include <QChartView>
#include <QElapsedTimer>
#include <cstdio>
#include <sqlite3.h>

namespace {

// Twelve months and nine categories: the driver's file has one date and one category.
void spreadOverMonths(const QString& databasePath)
{
    sqlite3* db = nullptr;
    sqlite3_open(databasePath.toUtf8().constData(), &db);
    const char* sql =
        R"(UPDATE product SET "Purchase date" = printf('2026-%02d-%02d', rowid % 12 + 1, rowid % 28 + 1), )"
        R"("Product category" = 'category ' || (rowid % 9))";
    if (sqlite3_exec(db, sql, nullptr, nullptr, nullptr) != SQLITE_OK)
        std::fprintf(stderr, "spread: %s\n", sqlite3_errmsg(db));
    sqlite3_close(db);
}

// Every month and category with its exact sum, as the reference prints them (on one line, the
// driver's result).
QString monthCase(const QString& databasePath)
{
    try {
        const reports::SpendingByMonth spending = reports::spendingByMonth(Database(databasePath));
        QStringList lines;
        for (const reports::MonthCategoryAmount& group : spending.groups)
            lines.append(
                QStringList{reports::monthText(group.month), group.category,
                            group.amount ? group.amount->toCanonicalText() : QStringLiteral("out of range")}
                    .join(u'|'));
        return lines.join(u'|');
    } catch (const DataError& error) {
        return error.text;
    }
}

// Every category with its exact sum, the largest first.
QString categoryCase(const QString& databasePath)
{
    try {
        const reports::SpendingByCategory spending = reports::spendingByCategory(Database(databasePath));
        QStringList lines;
        for (const reports::CategoryAmount& category : spending.categories)
            lines.append(
                category.category + u'|' +
                (category.amount ? category.amount->toCanonicalText() : QStringLiteral("out of range")));
        return lines.join(u'|');
    } catch (const DataError& error) {
        return error.text;
    }
}

// The figures of the balance over time, then the chart drawn from them until it is painted: the
// time of the chart alone is reported.
QString balanceChartCase(const QString& databasePath)
{
    try {
        const reports::BalanceOverTime balance = reports::balanceOverTime(Database(databasePath));
        QElapsedTimer timer;
        timer.start();
        QChartView view(reports::balanceLineChart(balance, 800));
        view.resize(800, 500);
        view.show();
        view.grab(); // painted once, whole
        reportOwnTime(static_cast<double>(timer.nsecsElapsed()) / 1e6);
        return QStringLiteral("%1 rows").arg(balance.rows.size());
    } catch (const DataError& error) {
        return error.text;
    }
}

} // namespace

QList<BenchCase> reportCases()
{
    BenchCase month{
        QStringLiteral("report-spending-by-month"), QStringLiteral("product"),
        QStringLiteral(R"(SELECT substr("Purchase date", 1, 7) AS m, coalesce("Product category", '') )"
                       R"(AS c, decimal_sum("Total Price of product") FROM product GROUP BY m, c )"
                       R"(ORDER BY m, c)"),
        monthCase, BenchCase::Files::FreshCopies};
    month.prepare = spreadOverMonths;
    month.prepareReference = true;
    BenchCase category{QStringLiteral("report-spending-by-category"), QStringLiteral("product"),
                       QStringLiteral(R"(SELECT coalesce("Product category", '') AS c, )"
                                      R"(decimal_sum("Total Price of product") AS s FROM product GROUP BY c )"
                                      R"(ORDER BY s COLLATE decimal DESC, c)"),
                       categoryCase, BenchCase::Files::SameCopies};
    BenchCase chart{QStringLiteral("report-balance-chart (drawn from the figures)"),
                    QStringLiteral("balance"), QString(), balanceChartCase};
    chart.selfTimed = true;
    return {month, category, chart};
}
