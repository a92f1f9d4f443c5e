/*
 * Checks the costing functions without a window, from recipes and prices to the purchases stored.
 * A case fills the same small book, puts recipes on its menu through makeMenu, has the shopping
 * list computed, and compares it as text through linesOf. Totals and roundings are compared with
 * Python's decimal module, so the expected figures do not come from the code under test. The row
 * counts, row keys and line positions used in the cases follow from the order in which fillBook
 * stores its data.
 */
#include "costing/recipecosting.h"
#include "costing/shoppinglist.h"
#include "costing/topurchase.h"
#include "costing/weekmenu.h"
#include "data/database.h"
#include "data/dataerror.h"
#include "data/statement.h"
#include "fixture.h"
#include "testbook.h"

#include <QProcess>
#include <QTest>

// The shopping list of the week's menu: lines added up by product and unit kind, priced exactly,
// and sent to the purchases all or nothing.
class TestShoppingList : public QObject
{
    Q_OBJECT
private slots:
    void addsUpByProductAndKind_data();
    void addsUpByProductAndKind();
    void totalIsTheExactSumRoundedOnce_data();
    void totalIsTheExactSumRoundedOnce();
    void pricesUnderEachPriceKind_data();
    void pricesUnderEachPriceKind();
    void roundsToTheCentHalfToEven_data();
    void roundsToTheCentHalfToEven();
    void aDeletedRecipeLeavesANote_data();
    void aDeletedRecipeLeavesANote();
    void menuIsKeptInTheFile_data();
    void menuIsKeptInTheFile();
    void toPurchaseStoresTheLinesExactly_data();
    void toPurchaseStoresTheLinesExactly();
    void toPurchaseAddsNothingWhenTheFileRefusesOne_data();
    void toPurchaseAddsNothingWhenTheFileRefusesOne();
};

namespace {

// The book of every case: four products bought (Butter twice: the later price counts) and three
// recipes.
void fillBook(const TestBook& book)
{
    // Six rows in all, so purchases added later have row keys above 6. The dearer, later Butter is
    // the one that counts: 250 g cost 2.45 at 9.80, where the older 8.00 would give 2.00. Flour
    // has no category.
    const QList<QStringList> products = {
        {"Butter", "8.00", "2026-11-01", "Dairy"},     {"Butter", "9.80", "2026-12-01", "Dairy"},
        {"Onion", "2.40", "2026-12-02", "Vegetables"}, {"Egg", "0.30", "2026-12-02", "Dairy"},
        {"Milk", "1.15", "2026-12-03", "Dairy"},       {"Flour", "1.10", "2026-12-03", ""},
    };
    for (const QStringList& product : products)
        book.sql(QStringLiteral(R"(INSERT INTO product ("Product Name", "Price -kg or by unit-", )"
                                R"("Purchase date", "Product category") VALUES (?, ?, ?, ?))"),
                 product);
    // Stored in this order the recipes get the keys 1, 2 and 3. Soup mixes cases, plurals and
    // units on purpose, and its last two lines are ones that cannot be read as an amount of a
    // product.
    const QList<QStringList> recipes = {
        {"Cake", "250 g butter\n3 eggs\n500 g flour\n100 g sugar\nSalt"},
        {"Soup",
         "100 g Butter\n200 g onions\n2 onions\n1 l milk\n50 g sugar\nsalt\n1 bunch chives\n3x? pepper"},
        {"Tea", "25 cl milk"},
    };
    for (const QStringList& recipe : recipes)
        book.sql(QStringLiteral(R"(INSERT INTO recipes ("Recipe Name", "Ingredients") VALUES (?, ?))"),
                 recipe);
}

// "Cake*1;Soup*2": the recipes by name, each with its factor.
void makeMenu(const Database& database, const QString& menu)
{
    // Empty parts are skipped, so an empty text makes an empty menu. An entry needs its "*" and a
    // factor that parseStored accepts, as both are used without a check.
    for (const QString& entry : menu.split(u';', Qt::SkipEmptyParts)) {
        const QStringList parts = entry.split(u'*');
        // The name of the row key column is asked from the connection and put into the text; the
        // recipe's name is bound as a value.
        Statement find(database.handle(), QStringLiteral(R"(SELECT %1 FROM recipes WHERE "Recipe Name" = ?)")
                                              .arg(QString::fromLatin1(database.handle().rowKey())));
        find.bind(1, parts[0]);
        // A recipe not in the book fails the case here, and the rest of the menu is not added.
        QVERIFY(find.step());
        costing::addToMenu(database, find.integer(0), parts[0],
                           *Decimal::parseStored(parts[1].toStdString()));
    }
}

// Each line as "name|quantity|unit|cost|recipes", the quantity and the cost exact.
QStringList linesOf(const costing::ShoppingList& list)
{
    // A line that could not be read shows its original text in place of a name. A missing quantity
    // is empty and a missing cost is "-", as in "Salt|||-|Cake". Trailing zeros of a cost are
    // dropped, so 0.90 is expected as "0.9".
    QStringList lines;
    for (const costing::ShoppingLine& line : list.lines)
        lines << QStringList{line.sort == costing::ShoppingLine::Sort::AsWritten ? line.text : line.name,
                             line.quantity ? line.quantity->toCanonicalText() : QString(), line.unit,
                             line.cost ? costing::withoutTrailingZeros(*line.cost).toCanonicalText()
                                       : QStringLiteral("-"),
                             line.recipes.join(QStringLiteral("; "))}
                     .join(u'|');
    return lines;
}

// Python's decimal module works the figure out, as an independent reference.
QString python(const QString& expression)
{
    // The expression is run as Python code, with 60 digits of precision instead of the default 28,
    // so the sums and products stay exact.
    QProcess process;
    process.start(
        QStringLiteral("python3"),
        {QStringLiteral("-c"),
         QStringLiteral("from decimal import *\ngetcontext().prec = 60\nprint(%1)").arg(expression)});
    // A failure is returned as text. It equals no figure, so the comparison fails and shows
    // Python's own error.
    if (!process.waitForFinished(30000) || process.exitCode() != 0)
        return QStringLiteral("python3 failed: ") + QString::fromUtf8(process.readAllStandardError());
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

} // namespace

void TestShoppingList::addsUpByProductAndKind_data()
{
    QTest::addColumn<Backend>("backend");
    QTest::addColumn<QString>("menu");
    QTest::addColumn<QStringList>("lines");
    // Every case is added once for each backend, under the same name.
    for (const Backend backend : bothBackends) {
        // The lines come in the order the recipe names them. Sugar has a quantity but no product,
        // salt neither, so both are without a cost.
        newBackendRow(backend, "one recipe")
            << "Cake*1"
            << QStringList{"Butter|250|g|2.45|Cake", "Egg|3|pieces|0.9|Cake", "Flour|500|g|0.55|Cake",
                           "sugar|100|g|-|Cake", "Salt|||-|Cake"};
        // 5 x 250 g = 1250 g is shown as 1.25 kg, while 500 g of sugar stay in grams.
        newBackendRow(backend, "factor: grams become kilograms")
            << "Cake*5"
            << QStringList{"Butter|1.25|kg|12.25|Cake", "Egg|15|pieces|4.5|Cake", "Flour|2.5|kg|2.75|Cake",
                           "sugar|500|g|-|Cake", "Salt|||-|Cake"};
        // Costs are not rounded line by line: 0.125 x 9.80 stays 1.225. Pieces may be broken too,
        // as in 1.5 eggs.
        newBackendRow(backend, "half a recipe")
            << "Cake*0.5"
            << QStringList{"Butter|125|g|1.225|Cake", "Egg|1.5|pieces|0.45|Cake", "Flour|250|g|0.275|Cake",
                           "sugar|50|g|-|Cake", "Salt|||-|Cake"};
        // Butter in both recipes is one line; onions by weight and by count stay apart; sugar matches
        // no product and is added up by name; salt is listed once; the lines not read stay as written.
        newBackendRow(backend, "two recipes")
            << "Cake*1;Soup*2"
            << QStringList{"Butter|450|g|4.41|Cake; Soup", "Egg|3|pieces|0.9|Cake", "Flour|500|g|0.55|Cake",
                           "sugar|200|g|-|Cake; Soup",     "Salt|||-|Cake; Soup",   "Onion|400|g|0.96|Soup",
                           "Onion|4|pieces|9.6|Soup",      "Milk|2|l|2.3|Soup",     "1 bunch chives|||-|Soup",
                           "3x? pepper|||-|Soup"};
        // The recipe stands on the menu twice, in two rows. 25 cl x (1 + 3) is one litre, and the
        // name appears once in the line.
        newBackendRow(backend, "a recipe twice, millilitres and litres")
            << "Tea*1;Tea*3" << QStringList{"Milk|1|l|1.15|Tea"};
        // 2 x 25 cl are shown as 500 ml, though the recipe counts in centilitres, and cost 0.5 x
        // 1.15 = 0.575.
        newBackendRow(backend, "less than a litre") << "Tea*2" << QStringList{"Milk|500|ml|0.575|Tea"};
        newBackendRow(backend, "empty menu") << "" << QStringList{};
    }
}

void TestShoppingList::addsUpByProductAndKind()
{
    const auto backend = caseBackend();
    if (!backend)
        return;
    QFETCH(QString, menu);
    QFETCH(QStringList, lines);
    TestBook book(*backend);
    fillBook(book);
    Database database(book.name());
    makeMenu(database, menu);
    // Computed from what the book holds, so the menu must have been stored before this call.
    const costing::ShoppingList list = costing::shoppingList(database);
    QCOMPARE(linesOf(list), lines);
    // Notes tell of recipes that are gone from the book; here all of them exist.
    QVERIFY(list.notes.isEmpty());
}

void TestShoppingList::totalIsTheExactSumRoundedOnce_data()
{
    QTest::addColumn<Backend>("backend");
    QTest::addColumn<QString>("menu");
    QTest::addColumn<QString>("reference"); // Python's sum of the lines' exact costs
    QTest::addColumn<int>("unpriced");
    for (const Backend backend : bothBackends) {
        // The terms add up to 4.41 + 0.90 + 0.55 + 0.96 + 9.60 + 2.30 = 18.72. Without a price are
        // sugar, salt, chives and pepper.
        newBackendRow(backend, "two recipes")
            << "Cake*1;Soup*2"
            << "Decimal('0.450')*Decimal('9.80') + 3*Decimal('0.30') + Decimal('0.5')*Decimal('1.10') + "
               "Decimal('0.4')*Decimal('2.40') + 4*Decimal('2.40') + 2*Decimal('1.15')"
            << 4;
        // Costs of three and four decimals: the total keeps every digit until it is rounded.
        newBackendRow(backend, "rounded once at the end")
            << "Cake*0.5;Tea*3"
            << "Decimal('0.125')*Decimal('9.80') + Decimal('1.5')*Decimal('0.30') + "
               "Decimal('0.25')*Decimal('1.10') + "
               "Decimal('0.75')*Decimal('1.15')"
            << 2;
    }
}

void TestShoppingList::totalIsTheExactSumRoundedOnce()
{
    const auto backend = caseBackend();
    if (!backend)
        return;
    QFETCH(QString, menu);
    QFETCH(QString, reference);
    QFETCH(int, unpriced);
    TestBook book(*backend);
    fillBook(book);
    Database database(book.name());
    makeMenu(database, menu);
    const costing::ShoppingList list = costing::shoppingList(database);
    // Lines without a cost are counted here and add nothing to the total.
    QCOMPARE(list.unpricedCount, unpriced);
    // The unrounded total is compared first. normalize() drops trailing zeros as
    // withoutTrailingZeros does, but it would write 20 as 2E+1, so a new case should not have a
    // total in whole tens.
    QCOMPARE(costing::withoutTrailingZeros(list.total).toCanonicalText(),
             python(QStringLiteral("(%1).normalize()").arg(reference)));
    // The rounded text is checked on its own: Cake*0.5;Tea*3 gives 1.225 + 0.45 + 0.275 + 0.8625 =
    // 2.8125, shown as 2.81.
    QCOMPARE(costing::centsText(list.total),
             python(QStringLiteral("(%1).quantize(Decimal('0.01'), ROUND_HALF_EVEN)").arg(reference)));
}

// Onions by weight and by count, milk by volume, each product's price kind set or not: a line of
// the kind its product is priced by is priced exactly, the others not, with the reason.
void TestShoppingList::pricesUnderEachPriceKind_data()
{
    QTest::addColumn<Backend>("backend");
    QTest::addColumn<QString>("onions"); // the onion's price kind: kg, l, piece or empty (not set)
    QTest::addColumn<QString>("milk");
    QTest::addColumn<QStringList>("lines"); // name|quantity|unit|priced per|cost or reason
    QTest::addColumn<QString>("reference"); // Python's total
    for (const Backend backend : bothBackends) {
        // The three lines are the same in every case; only the price kind and what follows from it
        // change.
        const QString weight = QStringLiteral("Onion|400|g|");
        const QString count = QStringLiteral("Onion|4|pieces|");
        const QString volume = QStringLiteral("Milk|2|l|");
        // With no kind set, the single onion price of 2.40 is used for both lines: 0.4 kg cost
        // 0.96 and 4 pieces cost 9.60.
        newBackendRow(backend, "not set: assumed from each unit")
            << ""
            << ""
            << QStringList{weight + "kg (assumed)|0.96", count + "piece (assumed)|9.6",
                           volume + "l (assumed)|2.3"}
            << "Decimal('0.4')*Decimal('2.40') + 4*Decimal('2.40') + 2*Decimal('1.15')";
        // Once the kind is set, the line counted in pieces loses its price and gives the reason
        // instead.
        newBackendRow(backend, "onions per kilogram")
            << "kg"
            << "l"
            << QStringList{weight + "kg|0.96", count + "kg|bought per kg, needed in pieces", volume + "l|2.3"}
            << "Decimal('0.4')*Decimal('2.40') + 2*Decimal('1.15')";
        // Milk per kilogram and needed in litres is not converted, so only the 4 onions are left
        // in the total.
        newBackendRow(backend, "onions per piece, milk per kilogram")
            << "piece"
            << "kg"
            << QStringList{weight + "piece|bought per piece, needed in g", count + "piece|9.6",
                           volume + "kg|bought per kg, needed in l"}
            << "4*Decimal('2.40')";
        // A kind that fits neither onion line leaves both unpriced; milk, not set, is still
        // assumed.
        newBackendRow(backend, "onions per litre")
            << "l"
            << ""
            << QStringList{weight + "l|bought per l, needed in g", count + "l|bought per l, needed in pieces",
                           volume + "l (assumed)|2.3"}
            << "2*Decimal('1.15')";
    }
}

void TestShoppingList::pricesUnderEachPriceKind()
{
    const auto backend = caseBackend();
    if (!backend)
        return;
    QFETCH(QString, onions);
    QFETCH(QString, milk);
    QFETCH(QStringList, lines);
    QFETCH(QString, reference);
    TestBook book(*backend);
    fillBook(book);
    // Replaces the soup so that every line has a product and a quantity. The loop below reads
    // quantity and price kind without a check and relies on that.
    book.sql(QStringLiteral(R"(UPDATE recipes SET "Ingredients" = ? WHERE "Recipe Name" = 'Soup')"),
             {QStringLiteral("200 g onions\n2 onions\n1 l milk")});
    Database database(book.name());
    // Set under the plural of the recipe, yet it must apply to the product stored as "Onion".
    costing::setPriceKind(database, QStringLiteral("onions"), costing::priceKindFromText(onions));
    costing::setPriceKind(database, QStringLiteral("Milk"), costing::priceKindFromText(milk));
    makeMenu(database, QStringLiteral("Soup*2"));
    const costing::ShoppingList list = costing::shoppingList(database);
    QStringList shown;
    // The last part is the cost when there is one and otherwise the reason for its absence.
    for (const costing::ShoppingLine& line : list.lines)
        shown << QStringList{line.name, line.quantity->toCanonicalText(), line.unit,
                             costing::priceKindText(*line.priceKind) +
                                 (line.priceKindAssumed ? QStringLiteral(" (assumed)") : QString()),
                             line.cost ? costing::withoutTrailingZeros(*line.cost).toCanonicalText()
                                       : line.reason}
                     .join(u'|');
    QCOMPARE(shown, lines);
    QCOMPARE(costing::withoutTrailingZeros(list.total).toCanonicalText(),
             python(QStringLiteral("(%1).normalize()").arg(reference)));
    // The reference has one term for each priced line, and n terms are joined by n - 1 plus signs.
    // With one plus there are two priced lines, so 3 - 1 - 1 = 1 is unpriced. A new case must keep
    // to that form.
    QCOMPARE(list.unpricedCount, 3 - int(reference.count(u'+')) - 1);
}

void TestShoppingList::roundsToTheCentHalfToEven_data()
{
    QTest::addColumn<QString>("value");
    // Exact halves go to the even cent: 2.345 to 2.34 and 2.355 to 2.36. Just above a half goes
    // up, as 2.3450001 to 2.35, and just below it goes down, and 99999.995 carries through to
    // 100000.00. No book is needed, so there is no backend column.
    for (const char* value : {"2.345", "2.355", "2.3450001", "0.005", "0.015", "-2.345", "-2.355", "7", "7.5",
                              "12.50", "0.0049999999999999999999999999", "99999.995"})
        QTest::newRow(value) << QString::fromLatin1(value);
}

void TestShoppingList::roundsToTheCentHalfToEven()
{
    QFETCH(QString, value);
    // The value goes through parseStored as text and never through a double, which could not hold
    // 2.345 exactly.
    QCOMPARE(costing::centsText(*Decimal::parseStored(value.toStdString())),
             python(QStringLiteral("Decimal('%1').quantize(Decimal('0.01'), ROUND_HALF_EVEN)").arg(value)));
}

void TestShoppingList::aDeletedRecipeLeavesANote_data()
{
    QTest::addColumn<Backend>("backend");
    addBackendRows();
}

void TestShoppingList::aDeletedRecipeLeavesANote()
{
    const auto backend = caseBackend();
    if (!backend)
        return;
    TestBook book(*backend);
    fillBook(book);
    Database database(book.name());
    makeMenu(database, QStringLiteral("Tea*1;Soup*1"));
    // Removed straight from the table after the menu was made, so the menu row now points to a
    // recipe that is gone.
    book.sql(QStringLiteral(R"(DELETE FROM recipes WHERE "Recipe Name" = 'Soup')"));
    const costing::ShoppingList list = costing::shoppingList(database);
    // Only Tea counts: 250 ml at 1.15 per litre are 0.2875. Nothing of Soup may remain, not even
    // its unread lines.
    QCOMPARE(linesOf(list), QStringList{"Milk|250|ml|0.2875|Tea"});
    QCOMPARE(list.notes.size(), 1);
    QVERIFY2(list.notes.first().contains(QStringLiteral("\"Soup\" is no longer in the book")),
             qPrintable(list.notes.first()));
    QCOMPARE(costing::readMenu(database).size(), 2); // the row stays until the user takes it off
}

void TestShoppingList::menuIsKeptInTheFile_data()
{
    QTest::addColumn<Backend>("backend");
    addBackendRows();
}

void TestShoppingList::menuIsKeptInTheFile()
{
    const auto backend = caseBackend();
    if (!backend)
        return;
    TestBook book(*backend);
    fillBook(book);
    {
        // This connection is closed at the end of the block, so the checks after it see only what
        // was stored.
        Database database(book.name());
        makeMenu(database, QStringLiteral("Cake*1;Tea*0.5"));
        // The first menu row is Cake; it is addressed by the key of that row.
        costing::setMenuFactor(database, costing::readMenu(database).first().key,
                               *Decimal::parseStored("2.50"));
        costing::setBought(database, QStringLiteral("weight pbutter"), true);
    }
    // The recipe is kept by row key and by name, so Tea is 3 as the third one stored. The factor
    // 2.50 is stored without its trailing zero.
    QCOMPARE(book.sql(QStringLiteral(R"(SELECT "Recipe", "Recipe Name", "Factor" FROM week_menu ORDER BY %1)")
                          .arg(book.rowKey())),
             (QStringList{"1|Cake|2.5", "3|Tea|0.5"}));
    Database again(book.name());
    QCOMPARE(costing::boughtLines(again), QSet<QString>{QStringLiteral("weight pbutter")});
    // Clearing the menu takes the ticks with it; otherwise an old tick would mark the same product
    // in the next week's list.
    costing::clearMenu(again);
    QVERIFY(costing::readMenu(again).isEmpty());
    QVERIFY(costing::boughtLines(again).isEmpty());
}

void TestShoppingList::toPurchaseStoresTheLinesExactly_data()
{
    QTest::addColumn<Backend>("backend");
    addBackendRows();
}

void TestShoppingList::toPurchaseStoresTheLinesExactly()
{
    const auto backend = caseBackend();
    if (!backend)
        return;
    TestBook book(*backend);
    fillBook(book);
    Database database(book.name());
    makeMenu(database, QStringLiteral("Cake*1;Soup*2"));
    const costing::ShoppingList list = costing::shoppingList(database);
    // The positions are those of the "two recipes" case above: Butter, sugar, Onion in pieces and
    // the chives. That gives a line with a price, one without a product, one by count and one not
    // read.
    const QList<costing::ShoppingLine> ticked = {list.lines[0], list.lines[3], list.lines[6], list.lines[8]};
    // Every line is ticked but only four are sent, so the check can tell clearing the sent ticks
    // from clearing all of them.
    for (const costing::ShoppingLine& line : list.lines)
        costing::setBought(database, line.key, true);
    // The date is passed in, so the result does not depend on the day of the run.
    costing::addPurchases(database, costing::purchaseRecords(ticked, QDate(2026, 12, 31)));
    // The lines sent lose their ticks with the same transaction; the others keep theirs.
    QSet<QString> stillTicked;
    // All keys less the four sent: six ticks must be left.
    for (const costing::ShoppingLine& line : list.lines)
        stillTicked.insert(line.key);
    for (const costing::ShoppingLine& line : ticked)
        stillTicked.remove(line.key);
    QCOMPARE(costing::boughtLines(database), stillTicked);
    // Row keys above 6 are the new purchases. Weights are stored in kilograms, so 450 g become
    // 0.45, and the price is copied as it was stored, 9.80. A total has a blank before a positive
    // number, and what is unknown stays empty.
    QCOMPARE(
        book.sql(
            QStringLiteral(
                R"(SELECT "Product Name", "Purchase date", "Product category", "Price -kg or by unit-", )"
                R"("Quantity -kg or by unit-", "Total Price of product" FROM product WHERE %1 > 6)")
                .arg(book.rowKey())),
        (QStringList{"Butter|2026-12-31|Dairy|9.80|0.45| 4.41", "sugar|2026-12-31|||0.2|",
                     "Onion|2026-12-31|Vegetables|2.40|4| 9.6", "1 bunch chives|2026-12-31||||"}));
}

void TestShoppingList::toPurchaseAddsNothingWhenTheFileRefusesOne_data()
{
    QTest::addColumn<Backend>("backend");
    addBackendRows();
}

void TestShoppingList::toPurchaseAddsNothingWhenTheFileRefusesOne()
{
    const auto backend = caseBackend();
    if (!backend)
        return;
    TestBook book(*backend);
    fillBook(book);
    Database database(book.name());
    makeMenu(database, QStringLiteral("Cake*1"));
    const costing::ShoppingList list = costing::shoppingList(database);
    // Only Butter is ticked, so its tick shows whether a failed run leaves ticks alone.
    costing::setBought(database, list.lines[0].key, true);
    // The file refuses the third record only (another program's rule, added after opening).
    if (*backend == Backend::Server) {
        // The server's trigger needs a function, so that is made first. It returns the new row for
        // other products, which lets them through.
        book.sql(
            QStringLiteral("CREATE FUNCTION refuse() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN IF "
                           "new.\"Product Name\" = 'Flour' THEN RAISE 'no more flour'; END IF; RETURN new; "
                           "END $$"));
        book.sql(
            QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON product FOR EACH ROW EXECUTE FUNCTION "
                           "refuse()"));
    } else {
        // ABORT undoes only the failing insert and leaves the transaction open, so removing the
        // records before it is up to addPurchases.
        book.sql(QStringLiteral(
            "CREATE TRIGGER refuse BEFORE INSERT ON product WHEN new.\"Product Name\" = 'Flour' "
            "BEGIN SELECT RAISE(ABORT, 'no more flour'); END"));
    }
    try {
        // Butter and Egg are inserted before Flour is refused, so there is something to take back.
        costing::addPurchases(database, costing::purchaseRecords(list.lines, QDate(2026, 12, 31)));
        QFAIL("the refused record was reported as stored");
    } catch (const DataError& error) {
        // The rule's own words must reach the caller, not just the fact of a failure.
        QVERIFY2(error.text.contains(QStringLiteral("no more flour")), qPrintable(error.text));
    }
    // Read on the connection opened before the rule came: a file with another program's trigger is
    // opened no more.
    Statement count(database.handle(), QStringLiteral("SELECT count(*) FROM product"));
    QVERIFY(count.step());
    // Counted on the same connection, which would also see uncommitted rows: had Butter and Egg
    // stayed, it would be 8.
    QCOMPARE(count.integer(0), 6);
    // Butter's tick is still there, although its record had been accepted before the failure.
    QCOMPARE(costing::boughtLines(database), QSet<QString>{list.lines[0].key});
}

#include "tst_shoppinglist.moc"
QObject* newShoppingListTest()
{
    return new TestShoppingList;
}
