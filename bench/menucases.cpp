// Benchmark cases of the week's menu: the shopping list of a menu of 50 recipes of 30 lines each,
// worked out against the products with their name index in place, and "To purchase..." of 200
// lines as one transaction.
#include "benchcase.h"
#include "costing/recipecosting.h"
#include "costing/shoppinglist.h"
#include "costing/topurchase.h"
#include "costing/weekmenu.h"
#include "data/database.h"
#include "data/dataerror.h"
#include "data/statement.h"

#include <QElapsedTimer>
#include <QStringList>
#include <cstdio>

namespace {

constexpr int menuRecipes = 50;
constexpr int linesPerRecipe = 30;

// The products the menus name: "Product 1", "Product 2000", ... spread over a million rows (on a
// smaller table fewer of them are there, on both sides alike).
int productOf(int pick)
{
    return 1 + pick * 1999;
}

// 50 recipes of 30 lines in grams, naming products of a pool of `pool` (so that recipes share
// ingredients, as a cook's do), all on the menu once; the name index made.
void writeMenu(const QString& databasePath, int pool)
{
    const Database database(databasePath);
    Statement(database.handle(), QStringLiteral("DELETE FROM recipes")).run();
    {
        WriteTransaction transaction(database);
        Statement add(database.handle(),
                      QStringLiteral(R"(INSERT INTO recipes ("Recipe Name", "Ingredients") VALUES (?, ?))"));
        for (int recipe = 0; recipe < menuRecipes; ++recipe) {
            QStringList lines;
            for (int line = 0; line < linesPerRecipe; ++line)
                lines << QStringLiteral("%1 g Product %2")
                             .arg(100 + line)
                             .arg(productOf((recipe * 7 + line * 13) % pool));
            add.reset();
            add.bind(1, QStringLiteral("Recipe %1").arg(recipe + 1));
            add.bind(2, lines.join(QStringLiteral("\r\n")));
            add.run();
        }
        transaction.commit();
    }
    for (int recipe = 1; recipe <= menuRecipes; ++recipe)
        costing::addToMenu(database, recipe, QStringLiteral("Recipe %1").arg(recipe), Decimal::fromInt(1));
    costing::ensureNameIndex(database);
}

double msSince(const QElapsedTimer& clock)
{
    return static_cast<double>(clock.nsecsElapsed()) / 1e6;
}

// Vorn's side: the list worked out as the window does (the file opened, the menu read, every line
// read, matched and priced); the count of its priced lines.
QString listCase(const QString& databasePath)
{
    try {
        QElapsedTimer clock;
        clock.start();
        const Database database(databasePath);
        const costing::ShoppingList list = costing::shoppingList(database, QLocale::c());
        reportOwnTime(msSince(clock));
        std::fprintf(stderr, "shopping list: %lld lines, total %s, %d without a price\n",
                     static_cast<long long>(list.lines.size()), qPrintable(list.total.toCanonicalText()),
                     list.unpricedCount);
        return QString::number(list.lines.size() - list.unpricedCount);
    } catch (const DataError& error) {
        return error.text;
    }
}

// Vorn's side: every line of the list sent to the purchases in one transaction (the time of that
// step alone); the rows added.
QString purchaseCase(const QString& databasePath)
{
    try {
        const Database database(databasePath);
        const costing::ShoppingList list = costing::shoppingList(database, QLocale::c());
        QElapsedTimer clock;
        clock.start();
        costing::addPurchases(database, costing::purchaseRecords(list.lines, QDate(2026, 12, 31)));
        reportOwnTime(msSince(clock));
        return QString::number(list.lines.size());
    } catch (const DataError& error) {
        return error.text;
    }
}

} // namespace

QList<BenchCase> menuCases()
{
    constexpr int listPool = 400;
    constexpr int purchasePool = 200;
    // No reference: the sqlite3 command's copy has no name index (the preparation makes it in Vorn's
    // copy alone), so its look-ups would scan the table.
    BenchCase list{QStringLiteral("shopping-list-50x30"), QStringLiteral("product"), QString(), listCase,
                   BenchCase::Files::FreshCopies};
    list.selfTimed = true;
    list.prepare = [](const QString& databasePath) { writeMenu(databasePath, listPool); };
    // The reference adds as many rows in one transaction of its own (into a table without the name
    // index, which Vorn's keeps up as it adds).
    BenchCase purchase{
        QStringLiteral("to-purchase-200-lines"), QStringLiteral("product"),
        QStringLiteral("BEGIN IMMEDIATE;\nWITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 "
                       "FROM n WHERE i < %1) INSERT INTO product (\"Product Name\", \"Purchase "
                       "date\") SELECT 'Product ' || i, '2026-12-31' FROM n;\nSELECT changes();\n"
                       "COMMIT;")
            .arg(purchasePool),
        purchaseCase, BenchCase::Files::FreshCopies};
    purchase.selfTimed = true;
    purchase.prepare = [](const QString& databasePath) { writeMenu(databasePath, purchasePool); };
    return {list, purchase};
}
