// Benchmark cases of the purchases: the totals of all products and the product list's count and
// total, on a database file that already holds the products.
#include "benchcase.h"
#include "data/database.h"
#include "data/dataerror.h"
#include "purchases/producttotals.h"

#include <cstdio>

namespace {

const QString sqliteSum = QStringLiteral("select count(*), total(\"Total Price of product\") from product");

// The two computations; what they found goes to stderr, to compare with the sqlite3 command.
void totalsCase(const QString& databasePath)
{
    try {
        const TotalFigures figures = totalsOfAllProducts(Database(databasePath));
        std::fprintf(stderr, "totals: %s, in ten years %s\n",
                     qPrintable(figureText(figures.total, QLocale::c())),
                     qPrintable(figureText(figures.inTenYears, QLocale::c())));
    } catch (const DataError& error) {
        std::fprintf(stderr, "totals: %s\n", qPrintable(error.text));
    }
}

void listCase(const QString& databasePath)
{
    try {
        const ProductSummary summary = summarizeProducts(Database(databasePath));
        std::fprintf(stderr, "list: %lld products, total %s\n", static_cast<long long>(summary.count),
                     qPrintable(figureText(summary.total, QLocale::c())));
    } catch (const DataError& error) {
        std::fprintf(stderr, "list: %s\n", qPrintable(error.text));
    }
}

} // namespace

// The same two, as cases of the benchmark driver (each in a process of its own).
QList<BenchCase> purchaseCases()
{
    return {
        {QStringLiteral("purchases-totals"), sqliteSum, totalsCase},
        {QStringLiteral("purchases-list-count+total"), sqliteSum, listCase},
    };
}
