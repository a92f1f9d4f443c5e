// Benchmark cases of recipe costing: a recipe of 30 ingredient lines costed against the products,
// once while the name index is made (its first use on a file), then with the index in place; the
// recipe list's first opening on a file without the index; the type-ahead of choosing a product
// by hand; and the list's Cost column scrolled over a thousand recipes.
#include "benchcase.h"
#include "costing/recipecosting.h"
#include "data/database.h"
#include "data/databasefile.h"
#include "data/dataerror.h"
#include "data/statement.h"
#include "recipes/frmlist2.h"
#include "recipes/recipecostcolumn.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QLabel>
#include <QStringList>
#include <QTableView>
#include <QTimer>
#include <algorithm>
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

constexpr int listRecipes = 1000;
constexpr int costColumn = 5;

// A thousand recipes of twelve lines in the forms people write: ten name products of a pool of
// 3,000 spread over the table (so recipes share ingredients, as a cook's do), one matches nothing
// and one gives no quantity.
void writeListRecipes(const Database& database)
{
    Statement(database.handle(), QStringLiteral("DELETE FROM recipes")).run();
    Statement(database.handle(), QStringLiteral("BEGIN")).run();
    Statement add(database.handle(),
                  QStringLiteral(R"(INSERT INTO recipes ("Recipe Name", "Ingredients") VALUES (?, ?))"));
    for (int recipe = 1; recipe <= listRecipes; ++recipe) {
        QStringList lines;
        for (int line = 0; line < 10; ++line) {
            const int product = 1 + ((recipe * 7 + line * 311) % 3000) * 333;
            const QString measures[] = {QStringLiteral("%1 g").arg(50 + line * 25), QStringLiteral("1.5 kg"),
                                        QStringLiteral("%1 pcs").arg(line % 4 + 1), QStringLiteral("1/2 l"),
                                        QStringLiteral("%1 ml").arg(100 + line * 10)};
            lines << QStringLiteral("%1 Product %2").arg(measures[line % 5]).arg(product);
        }
        lines << QStringLiteral("1 pinch of saffron") << QStringLiteral("Salt");
        add.reset();
        add.bind(1, QStringLiteral("Recipe %1").arg(recipe));
        add.bind(2, lines.join(QStringLiteral("\r\n")));
        add.run();
    }
    Statement(database.handle(), QStringLiteral("COMMIT")).run();
}

ScrollDrag dragList(frmlist2& list)
{
    return dragScrollBar(list.findChild<QTableView*>());
}

void showList(frmlist2& list)
{
    list.show();
    auto* count = list.findChild<QLabel*>(QStringLiteral("Label2"));
    waitUntil([&] { return count->text() != QStringLiteral("0"); });
}

// The recipe list's first opening on a file whose products have no name index yet, as a user
// meets it: the time until the window responds (shown, its recipes counted, the first screen
// painted), until the costs on that screen are figures, and the longest the window left a 10 ms
// timer waiting meanwhile (what a user feels as a freeze), and how long a save made meanwhile took.
QString firstOpeningCase(const QString& databasePath)
{
    databaseFile::choose(QFileInfo(databasePath).absoluteFilePath());
    QElapsedTimer clock;
    clock.start();
    QElapsedTimer sinceTick;
    sinceTick.start();
    double longestStallMs = 0;
    QTimer tick;
    tick.setInterval(10);
    QObject::connect(&tick, &QTimer::timeout, [&] {
        longestStallMs = std::max(longestStallMs, static_cast<double>(sinceTick.nsecsElapsed()) / 1e6);
        sinceTick.restart();
    });
    tick.start();
    frmlist2 list;
    showList(list);
    auto* view = list.findChild<QTableView*>();
    view->viewport()->repaint();
    const double respondsMs = static_cast<double>(clock.nsecsElapsed()) / 1e6;
    const QAbstractItemModel* rows = view->model();
    const auto costShown = [&] { return rows->index(0, costColumn).data().toString(); };
    const QString pending = costShown();
    // The event loop idles as the program's does (processEvents would spin a core against the build).
    QEventLoop waiting;
    QObject::connect(rows, &QAbstractItemModel::dataChanged, &waiting, [&] {
        if (costShown() != RecipeCostColumn::pendingText)
            waiting.quit();
    });
    QTimer::singleShot(300000, &waiting, &QEventLoop::quit);
    // Two seconds in, a window of the program saves a recipe, as Update does: the build gives way.
    QString saved = QStringLiteral("no save: the costs came first");
    QTimer::singleShot(2000, &waiting, [&] {
        if (costShown() != RecipeCostColumn::pendingText)
            return;
        QElapsedTimer saving;
        saving.start();
        try {
            const Database window(databasePath);
            WriteTransaction transaction(window);
            Statement save(window.handle(),
                           QStringLiteral(R"(UPDATE recipes SET "Time" = ? WHERE rowid = 1)"));
            save.bind(1, QStringLiteral("12:30"));
            save.run();
            transaction.commit();
            saved = QStringLiteral("a save meanwhile took %1 ms")
                        .arg(static_cast<double>(saving.nsecsElapsed()) / 1e6, 0, 'f', 0);
        } catch (const DataError& error) {
            saved = QStringLiteral("a save meanwhile failed: ") + error.text;
        }
    });
    if (costShown() == RecipeCostColumn::pendingText)
        waiting.exec();
    view->viewport()->repaint();
    const double costsMs = static_cast<double>(clock.nsecsElapsed()) / 1e6;
    reportOwnTime(costsMs);
    return QStringLiteral("responds after %1 ms (first cost \"%2\"), costs shown after %3 ms (\"%4\"); "
                          "the window kept a timer waiting at most %5 ms; %6")
        .arg(respondsMs, 0, 'f', 0)
        .arg(pending)
        .arg(costsMs, 0, 'f', 0)
        .arg(costShown())
        .arg(longestStallMs, 0, 'f', 0)
        .arg(saved);
}

// The recipe list over a thousand recipes, the products' name index in place: dragged once with
// the Cost column hidden (what the list costs without it), then once with it, each recipe costed
// as its row comes into view (the time reported), then again with the figures kept.
QString listScrollCase(const QString& databasePath)
{
    QElapsedTimer indexing;
    try {
        const Database database(databasePath);
        writeListRecipes(database);
        indexing.start();
        costing::ensureNameIndex(database);
    } catch (const DataError& error) {
        return error.text;
    }
    const double indexMs = static_cast<double>(indexing.nsecsElapsed()) / 1e6;
    databaseFile::choose(QFileInfo(databasePath).absoluteFilePath());
    frmlist2 plain;
    plain.findChild<QTableView*>()->setColumnHidden(costColumn, true);
    showList(plain);
    const ScrollDrag without = dragList(plain);
    plain.close();

    frmlist2 list;
    showList(list);
    const ScrollDrag first = dragList(list);
    const ScrollDrag again = dragList(list);
    reportOwnTime(first.totalMs);
    auto* view = list.findChild<QTableView*>();
    const QAbstractItemModel* rows = view->model();
    return QStringLiteral("worst step %1 ms; without the column %2 ms (worst %3), again %4 ms (worst %5); "
                          "%6 of %7 recipes costed, the last \"%8\"; index made in %9 ms")
        .arg(first.worstMs, 0, 'f', 1)
        .arg(without.totalMs, 0, 'f', 1)
        .arg(without.worstMs, 0, 'f', 1)
        .arg(again.totalMs, 0, 'f', 1)
        .arg(again.worstMs, 0, 'f', 1)
        .arg(list.recipesCosted())
        .arg(rows->rowCount())
        .arg(rows->index(rows->rowCount() - 1, costColumn).data().toString())
        .arg(indexMs, 0, 'f', 0);
}

// Choosing a product by hand: the type-ahead's names asked for after each letter of a name typed,
// the index in place (the case before made it). The time reported is that of the queries alone.
QString typeAheadCase(const QString& databasePath)
{
    try {
        const Database database(databasePath);
        costing::ensureNameIndex(database);
        const QString typed = QStringLiteral("Product 12345");
        QElapsedTimer timer;
        double totalMs = 0;
        double worstMs = 0;
        qsizetype names = 0;
        for (qsizetype letters = 0; letters <= typed.size(); ++letters) {
            timer.start();
            names = costing::productNamesStartingWith(database, typed.left(letters), 50).size();
            const double ms = static_cast<double>(timer.nsecsElapsed()) / 1e6;
            totalMs += ms;
            worstMs = std::max(worstMs, ms);
        }
        reportOwnTime(totalMs);
        return QStringLiteral("%1 lookups, the slowest %2 ms; %3 names offered for \"%4\"")
            .arg(typed.size() + 1)
            .arg(worstMs, 0, 'f', 3)
            .arg(names)
            .arg(typed);
    } catch (const DataError& error) {
        return error.text;
    }
}

} // namespace

QList<BenchCase> costingCases()
{
    QList<BenchCase> cases = {
        {QStringLiteral("recipe-cost-30-lines (index made on first use)"), QStringLiteral("product"),
         referenceLookups(true), costCase, BenchCase::Files::FreshCopies},
        {QStringLiteral("recipe-cost-30-lines"), QStringLiteral("product"), referenceLookups(false), costCase,
         BenchCase::Files::SameCopies},
    };
    BenchCase typeAhead{QStringLiteral("product-type-ahead (choosing by hand)"), QStringLiteral("product"),
                        QString(), typeAheadCase, BenchCase::Files::SameCopies};
    typeAhead.selfTimed = true;
    cases << typeAhead;
    BenchCase firstOpening{QStringLiteral("recipe-list-first-opening (window)"), QStringLiteral("product"),
                           QString(), firstOpeningCase, BenchCase::Files::FreshCopies};
    firstOpening.selfTimed = true;
    firstOpening.prepare = [](const QString& databasePath) {
        try {
            writeListRecipes(Database(databasePath));
        } catch (const DataError& error) {
            std::fprintf(stderr, "recipes: %s\n", qPrintable(error.text));
        }
    };
    BenchCase scroll{QStringLiteral("recipe-list-scroll-cost (window)"), QStringLiteral("product"), QString(),
                     listScrollCase, BenchCase::Files::FreshCopies};
    scroll.selfTimed = true;
    return cases << firstOpening << scroll;
}
