// Benchmark cases of recipe costing: a recipe of 30 ingredient lines costed against the products,
// once while the name index is made (its first use on a file), then with the index in place.
#include "benchcase.h"
#include "data/database.h"
#include "data/dataerror.h"
#include "recipes/recipecosting.h"

#include <QStringList>
#include <cstdio>

namespace {

// 30 lines in the forms people write, naming products spread over the table (the benchmark's
// products are called "Product 1" ... "Product N"), and one that matches nothing.
QString thirtyLines()
{
    QStringList lines;
    for (int i = 0; i < 29; ++i)
        lines << QStringLiteral("%1 g Product %2").arg(100 + i).arg(1 + i * 33331);
    lines << QStringLiteral("1 pinch of saffron");
    return lines.join(QStringLiteral("\r\n"));
}

void costCase(const QString& databasePath)
{
    try {
        const Database database(databasePath);
        costing::ensureNameIndex(database);
        const costing::RecipeCost cost = costing::costRecipe(database, -1, thirtyLines(), QLocale::c());
        std::fprintf(stderr, "costing: total %s, %d of %lld lines left out\n",
                     qPrintable(cost.total.toCanonicalText()), cost.leftOutCount,
                     static_cast<long long>(cost.lines.size()));
    } catch (const DataError& error) {
        std::fprintf(stderr, "costing: %s\n", qPrintable(error.text));
    }
}

// The same 30 look-ups of the latest purchase by the name key, as one query of the sqlite3
// command.
QString referenceLookups()
{
    QStringList keys;
    for (int i = 0; i < 29; ++i)
        keys << QStringLiteral("'product %1'").arg(1 + i * 33331);
    keys << QStringLiteral("'saffron'");
    return QStringLiteral("select count(*) from product where %1 in (%2)")
        .arg(costing::keySql(QStringLiteral("\"Product Name\"")), keys.join(u','));
}

} // namespace

QList<BenchCase> costingCases()
{
    return {
        {QStringLiteral("recipe-cost-30-lines (index made on first use)"), referenceLookups(), costCase,
         true},
        {QStringLiteral("recipe-cost-30-lines"), referenceLookups(), costCase},
    };
}
