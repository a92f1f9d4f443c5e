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

// Vorn's side: the count of lines that found a product and a price, "29".
QString costCase(const QString& databasePath)
{
    try {
        const Database database(databasePath);
        costing::ensureNameIndex(database);
        const costing::RecipeCost cost = costing::costRecipe(database, -1, thirtyLines(), QLocale::c());
        std::fprintf(stderr, "costing: total %s, %d of %lld lines left out\n",
                     qPrintable(cost.total.toCanonicalText()), cost.leftOutCount,
                     static_cast<long long>(cost.lines.size()));
        return QString::number(cost.lines.size() - cost.leftOutCount);
    } catch (const DataError& error) {
        return error.text;
    }
}

// The same 30 look-ups by the name key as one query of the sqlite3 command: how many of the
// names were bought. The first case makes the same index on its side.
QString referenceLookups(bool makeIndex)
{
    const QString key = costing::keySql(QStringLiteral("\"Product Name\""));
    QStringList keys;
    for (int i = 0; i < 29; ++i)
        keys << QStringLiteral("'product %1'").arg(1 + i * 33331);
    keys << QStringLiteral("'saffron'");
    const QString index =
        makeIndex ? QStringLiteral("CREATE INDEX IF NOT EXISTS \"vorn_product_name_key\" ON product (%1); ")
                        .arg(key)
                  : QString();
    return index + QStringLiteral("select count(distinct %1) from product where %1 in (%2)")
                       .arg(key, keys.join(u','));
}

} // namespace

QList<BenchCase> costingCases()
{
    return {
        {QStringLiteral("recipe-cost-30-lines (index made on first use)"), QStringLiteral("product"),
         referenceLookups(true), costCase, BenchCase::Files::FreshCopies},
        {QStringLiteral("recipe-cost-30-lines"), QStringLiteral("product"), referenceLookups(false), costCase,
         BenchCase::Files::SameCopies},
    };
}
