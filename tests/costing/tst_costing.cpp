/*
 * Checks how ingredient text becomes a cost, from reading one line to matching a product, pricing
 * it and totalling a recipe. The data functions lay out rows of input and expected text, and the
 * tests with a book fill a fresh one through plain SQL, open a Database on its name and put their
 * questions to the costing functions. Exact figures are compared as canonical text, so a wrong
 * last digit fails a row. Later tests cover what the costing stores or builds beside the products:
 * price kinds, choices made by hand and the name index, which may be built on a background thread.
 */
#include "costingcases.h"
#include "data/database.h"
#include "fixture.h"
#include "testbook.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <memory>
#include <sqlite3.h>

#include <QTest>

// The data tables carry their cells as variants, so these two types have to be known to Qt's
// meta-type system before a column can hold them and QFETCH can take them out again.
Q_DECLARE_METATYPE(IngredientLine::Reading)
Q_DECLARE_METATYPE(IngredientUnit)

using Reading = IngredientLine::Reading;

// What a recipe costs: ingredient lines read, products matched, costs worked out exactly.
class TestCosting : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test runs each private slot as a test and first calls the slot of the same name ending in
    // _data to get its rows. The pairing is by name alone, so renaming one slot without the other
    // leaves its QFETCH calls with no data. A test without such a partner runs once.
    void readsIngredientLines_data();
    void readsIngredientLines();
    void matchesProducts_data();
    void matchesProducts();
    void readsTheFormsCooksWrite_data();
    void readsTheFormsCooksWrite();
    void measuresNotCostedSaySo_data();
    void measuresNotCostedSaySo();
    void priceKindsAgainstEachUnitKind_data();
    void priceKindsAgainstEachUnitKind();
    void priceKindIsReadAsMatchingReadsNames_data();
    void priceKindIsReadAsMatchingReadsNames();
    void costsExactlyAndListsWhatItLeavesOut_data();
    void costsExactlyAndListsWhatItLeavesOut();
    void costsTheSameInEveryLocale_data();
    void costsTheSameInEveryLocale();
    void latestPurchaseCounts_data();
    void latestPurchaseCounts();
    void latestPurchaseDatedTheSameInEveryLocale_data();
    void latestPurchaseDatedTheSameInEveryLocale();
    void aChoiceByHandIsRememberedForTheRecipe_data();
    void aChoiceByHandIsRememberedForTheRecipe();
    void indexKeyMatchesTheProgramsKey_data();
    void indexKeyMatchesTheProgramsKey();
    void nameIndexMadeAtOnceOrMeanwhile_data();
    void nameIndexMadeAtOnceOrMeanwhile();
    void nameIndexBuildStoppedLeavesNoIndex();
    void nameIndexNotMadeInAMovedFile_data();
    void nameIndexNotMadeInAMovedFile();
    void productsChosenByHandAreReadAsMatchingReadsThem_data();
    void productsChosenByHandAreReadAsMatchingReadsThem();

private:
    static void addProduct(const TestBook& book, const QString& name, const QString& price,
                           const QString& date = {});
};

// The cells of a row are streamed in the order the columns are added here, and each must have its
// column's type. A row that reads nothing gives an empty quantity, the unit None and, when the
// line is unreadable, an empty name.
void TestCosting::readsIngredientLines_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("line");
    QTest::addColumn<Reading>("reading");
    QTest::addColumn<QString>("quantity"); // canonical, empty for none
    QTest::addColumn<IngredientUnit>("unit");
    QTest::addColumn<QString>("name");

    const auto read = Reading::Read;
    QTest::newRow("name first") << "C"
                                << "Flour 300 g" << read << "300" << IngredientUnit::Gram << "Flour";
    QTest::newRow("measure first") << "C"
                                   << "300 g flour" << read << "300" << IngredientUnit::Gram << "flour";
    QTest::newRow("number against unit") << "C"
                                         << "300g Flour" << read << "300" << IngredientUnit::Gram << "Flour";
    QTest::newRow("bare count") << "C"
                                << "2 eggs" << read << "2" << IngredientUnit::None << "eggs";
    QTest::newRow("German comma") << "de_DE"
                                  << "1,5 kg potatoes" << read << "1.5" << IngredientUnit::Kilogram
                                  << "potatoes";
    QTest::newRow("French comma") << "fr_FR"
                                  << "1,5 kg pommes de terre" << read << "1.5" << IngredientUnit::Kilogram
                                  << "pommes de terre";
    QTest::newRow("period under German")
        << "de_DE"
        << "0.5 l Milch" << read << "0.5" << IngredientUnit::Litre << "Milch";
    // Before exactly three digits the locale decides: German groups by a period, so 1.500 is
    // fifteen hundred grams here, while the same figures under French further down are one and a
    // half.
    QTest::newRow("German grouping") << "de_DE"
                                     << "1.500 g Mehl" << read << "1500" << IngredientUnit::Gram << "Mehl";
    QTest::newRow("fraction") << "C"
                              << "1/2 l milk" << read << "0.5" << IngredientUnit::Litre << "milk";
    QTest::newRow("whole and fraction")
        << "C"
        << "1 1/2 kg sugar" << read << "1.5" << IngredientUnit::Kilogram << "sugar";
    QTest::newRow("gr") << "fr_FR"
                        << "250 gr de beurre" << read << "250" << IngredientUnit::Gram << "beurre";
    QTest::newRow("Stück") << "de_DE"
                           << "3 Stück Eier" << read << "3" << IngredientUnit::Piece << "Eier";
    QTest::newRow("pièces") << "fr_FR"
                            << "Oeufs 4 pièces" << read << "4" << IngredientUnit::Piece << "Oeufs";
    QTest::newRow("of") << "C"
                        << "20 cl of cream" << read << "20" << IngredientUnit::Centilitre << "cream";
    QTest::newRow("mg") << "C"
                        << "500 mg saffron" << read << "500" << IngredientUnit::Milligram << "saffron";
    QTest::newRow("dl") << "C"
                        << "Water 3 dl" << read << "3" << IngredientUnit::Decilitre << "Water";
    // A number after the name counts only with a unit, as in "Water 3 dl" above. Alone it could as
    // well be part of the name, so the line is refused instead of being taken for two lemons.
    QTest::newRow("bare count last") << "C"
                                     << "Lemons 2" << Reading::Unreadable << "" << IngredientUnit::None << "";
    // Once the measure at the front is read, later digits belong to the name. Without a measure in
    // front the same kind of number makes the line unreadable, as the row "number inside" shows.
    QTest::newRow("digits in the name after a unit")
        << "C"
        << "100 g flour type 405" << read << "100" << IngredientUnit::Gram << "flour type 405";
    // A line without a number is not an error: its whole text is kept as the name, so a product
    // can still be shown for it. An unreadable line keeps no name.
    QTest::newRow("no quantity") << "C"
                                 << "Salt" << Reading::NoQuantity << "" << IngredientUnit::None << "Salt";
    QTest::newRow("words only") << "C"
                                << "Pepper to taste" << Reading::NoQuantity << "" << IngredientUnit::None
                                << "Pepper to taste";
    // One separator before other than three digits reads alike in every locale; before three, as
    // the locale says.
    QTest::newRow("comma under C") << "C"
                                   << "1,5 kg potatoes" << read << "1.5" << IngredientUnit::Kilogram
                                   << "potatoes";
    QTest::newRow("period under French")
        << "fr_FR"
        << "0.25 l lait" << read << "0.25" << IngredientUnit::Litre << "lait";
    QTest::newRow("grouping under C") << "C"
                                      << "1,500 g flour" << read << "1500" << IngredientUnit::Gram << "flour";
    // French does not group by a period, so the period can only be the decimal separator and the
    // trailing zeros fall away: 1.500 becomes 1.5 in canonical text.
    QTest::newRow("no grouping by a period in French")
        << "fr_FR"
        << "1.500 kg farine" << read << "1.5" << IngredientUnit::Kilogram << "farine";
    QTest::newRow("number inside") << "C"
                                   << "Flour type 405 sifted" << Reading::Unreadable << ""
                                   << IngredientUnit::None << "";
    QTest::newRow("measure alone") << "C"
                                   << "300 g" << Reading::Unreadable << "" << IngredientUnit::None << "";
    QTest::newRow("two numbers") << "C"
                                 << "2 eggs 3" << Reading::Unreadable << "" << IngredientUnit::None << "";
    // The division cannot be done, so the line has to come back unreadable with no quantity, not
    // as zero or as the whole number 1.
    QTest::newRow("zero denominator")
        << "C"
        << "1/0 l milk" << Reading::Unreadable << "" << IngredientUnit::None << "";
}

// The locale is handed to the reader with each line, so these rows do not depend on the regional
// settings of the machine that runs them.
void TestCosting::readsIngredientLines()
{
    QFETCH(QString, locale);
    QFETCH(QString, line);
    QFETCH(Reading, reading);
    QFETCH(QString, quantity);
    QFETCH(IngredientUnit, unit);
    QFETCH(QString, name);

    const IngredientLine read = readIngredientLine(line, QLocale(locale));
    // The line's text is kept just as it was given, whatever the reading makes of it, so a line
    // left out can still be shown to the user.
    QCOMPARE(read.text, line);
    QCOMPARE(read.reading, reading);
    // A missing quantity is turned into an empty string, which is what the rows expect for it. A
    // quantity of zero would give text and so could not pass for a missing one.
    QCOMPARE(read.quantity ? read.quantity->toCanonicalText() : QString(), quantity);
    QCOMPARE(read.unit, unit);
    QCOMPARE(read.name, name);
}

// Stores one purchase as a row of its own; calling it again with the same name adds another
// purchase instead of changing the first. Price and date are passed on as text, so tests can store
// values that are no price or no date, such as "a lot" or "some day".
void TestCosting::addProduct(const TestBook& book, const QString& name, const QString& price,
                             const QString& date)
{
    book.sql(
        QStringLiteral(R"(INSERT INTO product ("Product Name", "Price -kg or by unit-", "Purchase date") )"
                       R"(VALUES (?, ?, ?))"),
        {name, price, date});
}

// The rows give the product in the spelling the book stores, not the one in the ingredient line.
// The order of preference they fix is: more words first, then more characters, then the later
// place in the line.
void TestCosting::matchesProducts_data()
{
    QTest::addColumn<Backend>("backend");
    QTest::addColumn<QString>("ingredient");
    QTest::addColumn<QString>("product"); // empty: no match
    for (const Backend backend : bothBackends) {
        newBackendRow(backend, "same name") << "300 g Flour"
                                            << "Flour";
        newBackendRow(backend, "case") << "300 g FLOUR"
                                       << "Flour";
        newBackendRow(backend, "accents") << "200 g creme fraiche"
                                          << "Crème Fraîche";
        newBackendRow(backend, "accents typed") << "2 Äpfel"
                                                << "apfel";
        newBackendRow(backend, "plural s") << "2 eggs"
                                           << "Egg";
        newBackendRow(backend, "plural es") << "1 kg potatoes"
                                            << "Potato";
        newBackendRow(backend, "singular of plural") << "1 tomato"
                                                     << "Tomatoes";
        // Both "Onion" and "Red onion" are stored and both occur in this line. The name of two
        // words has to win, or red onions would be costed at the price of plain ones.
        newBackendRow(backend, "longest name") << "3 red onions"
                                               << "Red onion";
        newBackendRow(backend, "shorter inside") << "3 onions, chopped"
                                                 << "Onion";
        // Rice and Flour are one word each, so length decides: five characters against four. The
        // next row puts Flour first in the line, to show that length counts before position.
        newBackendRow(backend, "of one word count, the most characters") << "200 g rice flour"
                                                                         << "Flour";
        newBackendRow(backend, "the most characters, though earlier") << "100 g flour for the rice"
                                                                      << "Flour";
        // Rice and Milk have four characters each, so only the place in the line is left to
        // decide. This row and the next swap the two words, which rules out a fixed order such as
        // the alphabet or the order of storing.
        newBackendRow(backend, "of one length, the later") << "200 ml rice milk"
                                                           << "Milk";
        newBackendRow(backend, "of one length, the later, either way") << "200 g milk rice"
                                                                       << "Rice";
        newBackendRow(backend, "no such product") << "1 kg rhubarb"
                                                  << "";
        // The book holds "Apple", which "pineapple" ends in. Names are compared by whole words, so
        // this must find nothing.
        newBackendRow(backend, "part of a word is no match") << "1 kg pineapple"
                                                             << "";
        // The name runs to 41 words and starts with a stored product, yet nothing may match: the
        // limit holds for the whole name, and a shorter run inside it is not tried.
        newBackendRow(backend, "a name longer than any product's is not matched")
            << "300 g flour" + QString(" sifted").repeated(40) << "";
    }
}

void TestCosting::matchesProducts()
{
    // No backend for this row means the test returns without checking anything. The tests below
    // that run on both backends begin in the same way.
    const auto backend = caseBackend();
    if (!backend)
        return;
    QFETCH(QString, ingredient);
    QFETCH(QString, product);
    TestBook book(*backend);
    // Each product serves certain rows, so adding or dropping one can change the winner elsewhere.
    // Tomatoes is stored only in the plural and Potato only in the singular, so both directions of
    // the plural rule are covered.
    for (const QString& name :
         {QStringLiteral("Flour"), QStringLiteral("Crème Fraîche"), QStringLiteral("apfel"),
          QStringLiteral("Egg"), QStringLiteral("Potato"), QStringLiteral("Tomatoes"),
          QStringLiteral("Onion"), QStringLiteral("Red onion"), QStringLiteral("Apple"),
          QStringLiteral("Rice"), QStringLiteral("Milk")})
        addProduct(book, name, QStringLiteral("1"));
    const Database database(book.name());
    // The index is made before the costing, so these rows check the matching with an index in
    // place. Several tests below cost without this call, which covers the way without one.
    costing::ensureNameIndex(database);
    // The second argument is the recipe's row key, under which choices made by hand are kept. This
    // book stores no recipe and no choice, so with -1 the result is the matching's alone.
    const costing::RecipeCost cost = costing::costRecipe(database, -1, ingredient, QLocale::c());
    QCOMPARE(cost.lines.size(), 1);
    QCOMPARE(cost.lines[0].product, product);
}

namespace {

// The locales every table of forms is read under.
const QStringList formLocales = {QStringLiteral("C"), QStringLiteral("de_DE"), QStringLiteral("fr_FR")};

} // namespace

// Covers spoons, cups, fractions, ranges and notes. Quantities are given in the base unit, so "2
// tbsp" is expected as 30 ml.
void TestCosting::readsTheFormsCooksWrite_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("quantity"); // in the base unit, canonical
    QTest::addColumn<QString>("baseUnit");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("rangeFrom"); // the smaller figure of a range, as written; empty for none

    // Adds each form once for every locale in formLocales, with the same expected result. A form
    // whose meaning depends on the locale, such as 1.500, therefore does not belong in this table.
    const auto form = [](const char* line, const char* quantity, const char* unit, const char* name,
                         const char* rangeFrom = "") {
        for (const QString& locale : formLocales)
            QTest::addRow("%s %s", line, qPrintable(locale)) << locale << QString::fromUtf8(line) << quantity
                                                             << unit << QString::fromUtf8(name) << rangeFrom;
    };
    // Spoons and cups: 5, 15 and 250 ml, in English, German and French, in any case.
    form("1 tsp salt", "5", "ml", "salt");
    form("2 tsps sugar", "10", "ml", "sugar");
    form("3 teaspoons sugar", "15", "ml", "sugar");
    form("2 tsp. salt", "10", "ml", "salt");
    form("1 Tbsp. olive oil", "15", "ml", "olive oil");
    form("3 TBSP vinegar", "45", "ml", "vinegar");
    form("2 tablespoons butter", "30", "ml", "butter");
    // A word such as "heaped" changes neither measure nor name: the spoon still counts as 15 ml
    // and the product is plain salt.
    form("1 heaped Tablespoon salt", "15", "ml", "salt");
    form("3tbsp olive oil", "45", "ml", "olive oil");
    form("Olive oil 3 tbsp", "45", "ml", "Olive oil");
    form("2 CUPS flour", "500", "ml", "flour");
    form("1 c. milk", "250", "ml", "milk");
    form("1 cup of lentils", "250", "ml", "lentils");
    // The article stands for the number one, so a line without any digit can still have a
    // quantity. Before a word that is no measure this table makes no such promise.
    form("a cup of milk", "250", "ml", "milk");
    form("2 EL Olivenöl", "30", "ml", "Olivenöl");
    form("1 TL Salz", "5", "ml", "Salz");
    form("3 Esslöffel Öl", "45", "ml", "Öl");
    form("2 Teelöffel Zucker", "10", "ml", "Zucker");
    form("1 Tasse Reis", "250", "ml", "Reis");
    form("2 Tassen Mehl", "500", "ml", "Mehl");
    // The French abbreviation begins with the same "c." that means a cup in "1 c. milk" above. The
    // longer form has to be recognised first, or a teaspoon of 5 ml would be costed as a cup of
    // 250 ml.
    form("1 c. à c. de sel", "5", "ml", "sel");
    // The elided "d'" is dropped from the name just as "de" and "of" are. Otherwise the name would
    // be "d'huile", which matches no product called by the bare word.
    form("1 c. à s. d'huile", "15", "ml", "huile");
    form("1 cuillère à café de sel", "5", "ml", "sel");
    form("2 cuillères à soupe de vinaigre", "30", "ml", "vinaigre");
    form("1 tasse de riz", "250", "ml", "riz");
    // Fractions: the characters alone, after a whole number, against it; a slash; a leading
    // separator. A third is read to 20 decimals, the rest cut off.
    form("½ cup milk", "125", "ml", "milk");
    form("1½ cups flour", "375", "ml", "flour");
    form("1 ½ cups flour", "375", "ml", "flour");
    form("¼ l cream", "250", "ml", "cream");
    form("¾ kg potatoes", "750", "g", "potatoes");
    form("⅛ tsp cayenne", "0.625", "ml", "cayenne");
    // One third is held as 0.33333333333333333333, and 250 times that is 83.3333333333333333325.
    // The 25 at the end comes from the cut, so the expected text must not be tidied to a row of
    // threes.
    form("⅓ cup sugar", "83.3333333333333333325", "ml", "sugar");
    // The fraction is cut, not rounded: 2.66666666666666666666 times 250 ends in 665. Rounding two
    // thirds up in the last place would end in 6675 and fail this row.
    form("2⅔ cups water", "666.666666666666666665", "ml", "water");
    // A fraction with no unit after it is a count, so half an onion is 0.5 pieces.
    form("½ onion", "0.5", "pcs", "onion");
    form("1/2 cup milk", "125", "ml", "milk");
    form("1 1/2 kg sugar", "1500", "g", "sugar");
    form(".5 cup milk", "125", "ml", "milk");
    form(",5 l Milch", "500", "ml", "Milch");
    // Units against their number, in the one rule of amounts (one separator before other than
    // three digits reads alike everywhere).
    form("300mg saffron", "0.3", "g", "saffron");
    form("1.5kg potatoes", "1500", "g", "potatoes");
    form("1,5kg Kartoffeln", "1500", "g", "Kartoffeln");
    form("0.25l milk", "250", "ml", "milk");
    // The name first with punctuation between, a note after a comma, "of".
    form("Flour, 300 g", "300", "g", "Flour");
    form("Flour: 300 g", "300", "g", "Flour");
    form("Flour - 300 g", "300", "g", "Flour");
    // What follows the comma after the name is a note to the cook and is dropped, so that the name
    // is just "tahini".
    form("2 tbsp tahini, divided", "30", "ml", "tahini");
    form("3 onions, finely chopped", "3", "pcs", "onions");
    form("200 g of flour", "200", "g", "flour");
    // Ranges, costed at their larger figure.
    form("2-3 eggs", "3", "pcs", "eggs", "2");
    form("2 to 3 eggs", "3", "pcs", "eggs", "2");
    form("2 – 3 eggs", "3", "pcs", "eggs", "2");
    form("2 bis 3 Eier", "3", "pcs", "Eier", "2");
    // Between two numbers "à" makes a range, while in "c. à c." it is part of a measure, so its
    // meaning hangs on what stands around it.
    form("2 à 3 œufs", "3", "pcs", "œufs", "2");
    // The hyphen ends the first figure, and 1½ is then read as one number: 1.5 times 250 is 375
    // ml. The smaller figure stays as written, 1 cup, and is not turned into millilitres.
    form("1-1½ cups milk", "375", "ml", "milk", "1");
    form("200-250g flour", "250", "g", "flour", "200");
    form("3 Stück Eier", "3", "pcs", "Eier");
}

// Each form as its quantity in grams, millilitres or pieces and its product's name, alike under
// every regional setting.
void TestCosting::readsTheFormsCooksWrite()
{
    QFETCH(QString, locale);
    QFETCH(QString, line);
    QFETCH(QString, quantity);
    QFETCH(QString, baseUnit);
    QFETCH(QString, name);
    QFETCH(QString, rangeFrom);

    const IngredientLine read = readIngredientLine(line, QLocale(locale));
    QCOMPARE(read.reading, Reading::Read);
    // The conversion gives no value when there is nothing to convert. Empty text then stands for
    // it and fails the row, since all rows here expect a quantity.
    const auto base = baseQuantity(read);
    QCOMPARE(base ? base->toCanonicalText() : QString(), quantity);
    QCOMPARE(baseUnitText(unitKind(read.unit)), baseUnit);
    QCOMPARE(read.name, name);
    QCOMPARE(read.rangeFrom ? read.rangeFrom->toCanonicalText() : QString(), rangeFrom);
    // A form in this table must also leave no word behind that was taken for a measure the reader
    // does not know, since such a word would keep the line from being costed.
    QVERIFY(read.unknownUnit.isEmpty());
}

// Two outcomes are kept apart: a measure that has no fixed weight or volume, and one too small to
// matter. The reason quotes the word as the line spells it, accents and capitals included.
void TestCosting::measuresNotCostedSaySo_data()
{
    QTest::addColumn<Backend>("backend");
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("ingredient");
    QTest::addColumn<QString>("leftOut"); // empty: costed
    QTest::addColumn<QString>("cost");

    for (const Backend backend : bothBackends) {
        // A line left out has a reason and no cost, and a counted line has a cost and no reason.
        // The two helpers fill the other cell with an empty string, so no row can expect both.
        const auto notCosted = [backend](const char* locale, const char* line, const char* reason) {
            newBackendRow(backend, line)
                << locale << QString::fromUtf8(line) << QString::fromUtf8(reason) << "";
        };
        const auto count = [backend](const char* line, const char* cost) {
            newBackendRow(backend, line) << "C" << line << "" << cost;
        };
        // Measures of no weight or volume.
        notCosted("C", "1 bunch parsley", "unit not known: bunch");
        notCosted("C", "1 can tomatoes", "unit not known: can");
        // With a name after it, "cloves" is a measure of garlic. The last row of the table has the
        // same word with nothing after it, and there it is the product itself.
        notCosted("C", "2 cloves garlic", "unit not known: cloves");
        notCosted("C", "2 slices tomato", "unit not known: slices");
        notCosted("C", "3 sprigs parsley", "unit not known: sprigs");
        notCosted("C", "1 handful parsley", "unit not known: handful");
        notCosted("C", "A bunch of parsley", "unit not known: bunch");
        notCosted("C", "1 dessertspoon salt", "unit not known: dessertspoon");
        notCosted("de_DE", "1 Bund Petersilie", "unit not known: Bund");
        notCosted("de_DE", "2 Zehen Knoblauch", "unit not known: Zehen");
        notCosted("de_DE", "1 Dose Tomaten", "unit not known: Dose");
        notCosted("de_DE", "1 Päckchen Backpulver", "unit not known: Päckchen");
        notCosted("fr_FR", "1 gousse d'ail", "unit not known: gousse");
        notCosted("fr_FR", "1 boîte de tomates", "unit not known: boîte");
        notCosted("fr_FR", "1 botte de persil", "unit not known: botte");
        // The whole phrase is quoted as the unknown unit. Stopping at "c." would read it as a cup
        // and cost 250 ml of salt.
        notCosted("fr_FR", "1 c. à dessert de sel", "unit not known: c. à dessert");
        // Too little to cost: listed without a quantity.
        notCosted("C", "1 pinch of salt", "too little to cost: pinch");
        notCosted("C", "a pinch of salt", "too little to cost: pinch");
        // The small measure is also found after the comma, where other words would be dropped as a
        // note. Without that, the line would only be reported as having no quantity.
        notCosted("C", "Salt, a pinch", "too little to cost: pinch");
        notCosted("C", "a dash olive oil", "too little to cost: dash");
        notCosted("C", "1 dash olive oil", "too little to cost: dash");
        notCosted("de_DE", "1 Prise Salz", "too little to cost: Prise");
        notCosted("de_DE", "eine Prise Salz", "too little to cost: Prise");
        notCosted("fr_FR", "1 pincée de sel", "too little to cost: pincée");
        notCosted("fr_FR", "une pincée de sel", "too little to cost: pincée");
        // Words that are no measure keep the line a count of the product.
        count("2 onions", "0.8");
        count("4 eggs", "1");
        // Adjectives such as "large" and "ripe" are not measures, so the line stays a count: 2
        // times 0.25 is 0.5 here, and 3 times 0.6 is 1.8 in the next row.
        count("2 large eggs", "0.5");
        count("3 ripe tomatoes", "1.8");
        count("2 cloves", "0.2"); // the spice: no name follows the word
    }
}

// A measure the reader cannot convert, or one too small to cost, leaves its line out of the total
// with the reason; a word that is not a measure keeps the line a count of the product.
void TestCosting::measuresNotCostedSaySo()
{
    const auto backend = caseBackend();
    if (!backend)
        return;
    QFETCH(QString, locale);
    QFETCH(QString, ingredient);
    QFETCH(QString, leftOut);
    QFETCH(QString, cost);
    TestBook book(*backend);
    // No product is stored under the German or French names, such as Petersilie or persil. Those
    // rows still expect the measure as the reason, so the check of the measure has to come before
    // the report of a missing product.
    for (const auto& [name, price] : {std::pair{"Olive oil", "8.99"},
                                      {"Parsley", "1.5"},
                                      {"Salt", "0.5"},
                                      {"Onion", "0.4"},
                                      {"Egg", "0.25"},
                                      {"Tomato", "0.6"},
                                      {"Garlic", "0.3"},
                                      {"Cloves", "0.1"}})
        addProduct(book, QString::fromUtf8(name), QString::fromUtf8(price));
    const Database database(book.name());
    const costing::RecipeCost costed = costing::costRecipe(database, -1, ingredient, QLocale(locale));
    QCOMPARE(costed.lines.size(), 1);
    const costing::CostedLine& line = costed.lines[0];
    QCOMPARE(line.cost ? line.cost->toCanonicalText() : QString(), cost);
    QCOMPARE(line.leftOut, leftOut);
    // The count has to agree with the line: a line with a reason is counted once and a costed line
    // not at all.
    QCOMPARE(costed.leftOutCount, leftOut.isEmpty() ? 0 : 1);
}

namespace {

// Python's decimal module on "mul a b" lines (tests/data/decimal_reference.py): one result a line.
QStringList referenceResults(const QStringList& cases)
{
    // The variable must name the root of the source tree. If it is unset the path starts at
    // /tests, the script is not found there and the callers' size checks fail.
    const QString sourceDir = qEnvironmentVariable("VORN_SOURCE_DIR");
    QProcess reference;
    reference.start(QStringLiteral("python3"),
                    {sourceDir + QStringLiteral("/tests/data/decimal_reference.py")});
    // If Python cannot be started the list is empty. The callers compare its size with the number
    // of cases, so a missing interpreter fails the data function instead of passing with nothing
    // compared.
    if (!reference.waitForStarted())
        return {};
    reference.write((cases.join(u'\n') + u'\n').toUtf8());
    // Closing the channel tells the script that its input has ended. A script reading to the end
    // would otherwise wait for more, and the wait below has no time limit.
    reference.closeWriteChannel();
    reference.waitForFinished(-1);
    // The empty piece after the last line break is skipped, so the list has one entry for each
    // case and can be indexed by the position of the case.
    return QString::fromUtf8(reference.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
}

// The threads this test program runs now (Linux lists them under /proc/self/task).
qsizetype threadsRunning()
{
    // Each thread appears there as one directory, so leaving out the entries for the directory
    // itself and its parent gives the exact number, the main thread included.
    return QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size();
}

} // namespace

// Works out its expected costs while the rows are being made. The rows are first collected without
// costs, the reference then computes them all in two runs of Python, and only after that are the
// rows added for each backend. Calling Python once for every row would give the same table far
// more slowly.
void TestCosting::priceKindsAgainstEachUnitKind_data()
{
    QTest::addColumn<Backend>("backend");
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("kind"); // as set; empty: not set
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("price");
    QTest::addColumn<QString>("pricedPer"); // how the price is taken, "(assumed)" where nobody set it
    QTest::addColumn<QString>("cost");      // canonical; empty: left out
    QTest::addColumn<QString>("leftOut");

    // One ingredient line with the figures the reference needs for it. The factor takes the
    // written quantity to the unit a price is given for: 250 g times 0.001 is 0.25 kg, which at
    // 3.47 costs 0.8675.
    struct Line
    {
        const char* text;
        const char* quantity; // as the rule reads it
        const char* factor;   // to kilograms, litres or pieces
        const char* kind;     // that a price must be of to fit
        const char* neededIn;
    };
    const Line lines[] = {
        {"250 g stock", "250", "0.001", "kg", "g"},
        {"1,5 kg stock", "1.5", "1", "kg", "kg"},
        {"300mg stock", "300", "0.000001", "kg", "mg"},
        {"2 tbsp stock", "2", "0.015", "l", "tbsp"},
        {"1½ cups stock", "1.5", "0.25", "l", "cup"},
        {"⅓ cup stock", "0.33333333333333333333", "0.25", "l", "cup"},
        {"0,75 l stock", "0.75", "1", "l", "l"},
        {"3 stock", "3", "1", "piece", "pieces"},
        {"2-3 stock", "3", "1", "piece", "pieces"},
    };
    const QStringList prices = {QStringLiteral("3.47"), QStringLiteral("1.2345678901234567")};
    // A row waiting for its cost. Its reference stays -1 when the price does not fit the line,
    // since such a row has no multiplication among the cases and expects an empty cost.
    struct Row
    {
        QString locale, kind, line, price, pricedPer, leftOut;
        qsizetype reference = -1; // the row's case among the reference's
    };
    QList<Row> rows;
    QStringList amounts; // quantity times factor, then that times the price
    QStringList priceOfAmount;
    // Three locales, four settings of the kind and nine lines make 108 rows for each backend. In
    // 54 of them a cost is expected: for each locale all nine lines with no kind set, and nine
    // more where the set kind fits.
    for (const QString& locale : formLocales) {
        for (const QString& kind :
             {QString(), QStringLiteral("kg"), QStringLiteral("l"), QStringLiteral("piece")}) {
            for (qsizetype i = 0; i < std::ssize(lines); ++i) {
                // Short prices, and long ones whose products are rounded.
                const Line& line = lines[i];
                // The two prices alternate along the lines instead of being crossed with them,
                // which halves the table while each line still has a fixed price.
                const QString& price = prices[i % prices.size()];
                {
                    Row row{locale, kind, QString::fromUtf8(line.text), price, {}, {}};
                    const QString fits = QString::fromLatin1(line.kind);
                    // A set kind that differs from the line's own leaves the line out. With "kg"
                    // set, "3 stock" is expected to say "bought per kg, needed in pieces".
                    if (!kind.isEmpty() && kind != fits) {
                        row.pricedPer = kind;
                        row.leftOut = QStringLiteral("bought per %1, needed in %2").arg(kind, line.neededIn);
                    } else {
                        row.pricedPer = kind.isEmpty() ? fits + QStringLiteral(" (assumed)") : kind;
                        // The index is taken before the case is appended, so it is the position
                        // the case is about to get. Both lists grow together here and must stay in
                        // step, because the second run pairs them by position.
                        row.reference = amounts.size();
                        amounts << QStringLiteral("mul %1 %2").arg(line.quantity, line.factor);
                        priceOfAmount << price;
                    }
                    rows << row;
                }
            }
        }
    }
    // The second multiplication needs the result of the first, hence two runs: quantity times
    // factor, then that amount times the price.
    const QStringList inBaseUnits = referenceResults(amounts);
    // A failed comparison leaves the data function at once. Without it a short answer from the
    // reference would let the lookups below run past the end of a list.
    QCOMPARE(inBaseUnits.size(), amounts.size());
    QStringList costCases;
    for (qsizetype i = 0; i < inBaseUnits.size(); ++i)
        costCases << QStringLiteral("mul %1 %2").arg(inBaseUnits[i], priceOfAmount[i]);
    const QStringList costs = referenceResults(costCases);
    QCOMPARE(costs.size(), costCases.size());
    for (const Backend backend : bothBackends) {
        for (const Row& row : rows)
            newBackendRow(
                backend,
                qPrintable(QStringLiteral("%1 %2 %3 at %4")
                               .arg(row.locale, row.kind.isEmpty() ? QStringLiteral("unset") : row.kind,
                                    row.line, row.price)))
                << row.locale << row.kind << row.line << row.price << row.pricedPer
                << (row.reference < 0 ? QString() : costs[row.reference]) << row.leftOut;
    }
}

// A price kind set by the user prices the lines of its unit kind and leaves the others out with
// the reason, never converted; where none is set, the line's unit says, and the price is marked as
// assumed. The costs are Python's decimal module's to the last digit.
void TestCosting::priceKindsAgainstEachUnitKind()
{
    const auto backend = caseBackend();
    if (!backend)
        return;
    QFETCH(QString, locale);
    QFETCH(QString, kind);
    QFETCH(QString, line);
    QFETCH(QString, price);
    QFETCH(QString, pricedPer);
    QFETCH(QString, cost);
    QFETCH(QString, leftOut);
    TestBook book(*backend);
    addProduct(book, QStringLiteral("Stock"), price);
    const Database database(book.name());
    // With an empty kind the product has to end up with none, as the rows marked "(assumed)"
    // expect. The kind is set before costing because the costing looks it up in the book.
    costing::setPriceKind(database, QStringLiteral("Stock"), costing::priceKindFromText(kind));
    const costing::RecipeCost costed = costing::costRecipe(database, -1, line, QLocale(locale));
    QCOMPARE(costed.lines.size(), 1);
    const costing::CostedLine& read = costed.lines[0];
    QCOMPARE(read.product, QStringLiteral("Stock"));
    // The kind is reported even when the line is left out for it, so that the user can see which
    // setting did not fit.
    QVERIFY(read.priceKind);
    QCOMPARE(costing::priceKindText(*read.priceKind) +
                 (read.priceKindAssumed ? QStringLiteral(" (assumed)") : QString()),
             pricedPer);
    QCOMPARE(read.cost ? read.cost->toCanonicalText() : QString(), cost);
    QCOMPARE(read.leftOut, leftOut);
}

// A kind is set for a product by its name as matching reads it, and one kind stands for its
// spellings; a file brought up to date keeps none until one is set.
void TestCosting::priceKindIsReadAsMatchingReadsNames_data()
{
    QTest::addColumn<Backend>("backend");
    addBackendRows();
}

void TestCosting::priceKindIsReadAsMatchingReadsNames()
{
    const auto backend = caseBackend();
    if (!backend)
        return;
    TestBook book(*backend);
    addProduct(book, QStringLiteral("Crème fraîche"), QStringLiteral("2"));
    const Database database(book.name());
    QVERIFY(!costing::priceKindOf(database, QStringLiteral("Crème fraîche")));
    // The name is given in capitals and without accents, unlike the stored product. The two reads
    // after it use the stored spelling and a plural, and both must find this one setting.
    costing::setPriceKind(database, QStringLiteral("CREME FRAICHE"), costing::PriceKind::PerLitre);
    QCOMPARE(costing::priceKindOf(database, QStringLiteral("Crème fraîche")), costing::PriceKind::PerLitre);
    QCOMPARE(costing::priceKindOf(database, QStringLiteral("crème fraîches")), costing::PriceKind::PerLitre);
    costing::setPriceKind(database, QStringLiteral("Crème fraîches"), costing::PriceKind::PerKilogram);
    // Setting the kind under the plural has to replace the earlier entry, not add a second. The
    // single row left carries the key of the spelling used last, with the plural kept.
    QCOMPARE(book.sql(QStringLiteral(R"(SELECT "Product", "Priced per" FROM product_price_kind)")),
             QStringList{"creme fraiches|kg"});
    QCOMPARE(costing::priceKindOf(database, QStringLiteral("Crème fraîche")),
             costing::PriceKind::PerKilogram);
    // Passing no kind removes the entry. It is removed by the singular though it was stored under
    // the plural, so removal follows the same rule of names as reading.
    costing::setPriceKind(database, QStringLiteral("creme fraiche"), std::nullopt);
    QCOMPARE(book.sql(QStringLiteral("SELECT count(*) FROM product_price_kind")), QStringList{"0"});
}

void TestCosting::costsExactlyAndListsWhatItLeavesOut_data()
{
    QTest::addColumn<Backend>("backend");
    addBackendRows();
}

void TestCosting::costsExactlyAndListsWhatItLeavesOut()
{
    const auto backend = caseBackend();
    if (!backend)
        return;
    TestBook book(*backend);
    addProduct(book, QStringLiteral("Flour"), QStringLiteral("1.2"));
    addProduct(book, QStringLiteral("Milk"), QStringLiteral("0.99"));
    addProduct(book, QStringLiteral("Egg"), QStringLiteral("0.25"));
    addProduct(book, QStringLiteral("Salt"), QStringLiteral("0.5"));
    addProduct(book, QStringLiteral("Butter"), QStringLiteral("a lot"));
    const Database database(book.name());
    // The text has Windows line ends and one blank line, and it mixes three lines that can be
    // costed with four that fail for different reasons, in an order the checks below rely on.
    const QString ingredients = QStringLiteral(
        "Flour 300 g\r\n1/2 l milk\r\n3 eggs\r\nSalt\r\n\r\n100 g butter\r\n1 kg rhubarb\r\nFlour type 405");
    const costing::RecipeCost cost = costing::costRecipe(database, -1, ingredients, QLocale::c());

    QCOMPARE(cost.lines.size(), 7); // the blank line is no ingredient
    const QStringList costs = [&] {
        QStringList texts;
        for (const auto& line : cost.lines)
            texts << (line.cost ? line.cost->toCanonicalText() : QStringLiteral("-"));
        return texts;
    }();
    // The costs are 0.3 times 1.2, 0.5 times 0.99 and 3 times 0.25. They add up to 1.605, so the
    // lines left out add nothing to the total and are only counted.
    QCOMPARE(costs, (QStringList{"0.36", "0.495", "0.75", "-", "-", "-", "-"}));
    QCOMPARE(cost.total.toCanonicalText(), QStringLiteral("1.605"));
    QCOMPARE(cost.leftOutCount, 4);
    QCOMPARE(cost.lines[3].leftOut, QStringLiteral("The line gives no quantity."));
    // Salt is matched although its line has no quantity, so the result can name the product even
    // where there is nothing to cost.
    QCOMPARE(cost.lines[3].product, QStringLiteral("Salt"));
    QCOMPARE(cost.lines[4].leftOut, QStringLiteral("The product's price cannot be read."));
    QCOMPARE(cost.lines[5].leftOut, QStringLiteral("No product of that name was bought."));
    QCOMPARE(cost.lines[6].leftOut, QStringLiteral("The line cannot be read."));
    QCOMPARE(cost.lines[6].ingredient.text, QStringLiteral("Flour type 405"));

    // 28 significant digits times a large quantity cannot be held: left out, never rounded away.
    addProduct(book, QStringLiteral("Gold"), QStringLiteral("7922816251426433759354395033"));
    const auto tooLarge = costing::costRecipe(database, -1, QStringLiteral("1000 kg gold"), QLocale::c());
    // A thousand times the price has 31 digits. The line must then carry no cost at all, together
    // with a reason, and not a rounded figure that looks exact.
    QVERIFY(!tooLarge.lines[0].cost);
    QCOMPARE(tooLarge.lines[0].leftOut, QStringLiteral("The cost is too large to be worked out exactly."));
}

void TestCosting::latestPurchaseCounts_data()
{
    QTest::addColumn<Backend>("backend");
    addBackendRows();
}

void TestCosting::latestPurchaseCounts()
{
    const auto backend = caseBackend();
    if (!backend)
        return;
    TestBook book(*backend);
    // The rows are stored out of date order and in two spellings, with an undated one last. Flour
    // must give 3, from the purchase of 20 December, so neither the last row nor the first
    // spelling may win.
    addProduct(book, QStringLiteral("Flour"), QStringLiteral("2"), QStringLiteral("2026-12-01"));
    addProduct(book, QStringLiteral("flour"), QStringLiteral("3"), QStringLiteral("2026-12-20"));
    addProduct(book, QStringLiteral("Flour"), QStringLiteral("1"), QStringLiteral("2026-11-05"));
    addProduct(book, QStringLiteral("Flour"), QStringLiteral("9"), QStringLiteral("some day"));
    addProduct(book, QStringLiteral("Sugar"), QStringLiteral("4"), QStringLiteral("someday"));
    addProduct(book, QStringLiteral("Sugar"), QStringLiteral("5"));
    const Database database(book.name());
    // The latest date among the dated ones, whatever the row order; the latest row where none is.
    QCOMPARE(costing::latestPurchase(database, QStringLiteral("flour"))->price, QStringLiteral("3"));
    // Neither Sugar row has a date that can be read, so the one stored last counts. Text that is
    // no date weighs the same as no date at all.
    QCOMPARE(costing::latestPurchase(database, QStringLiteral("sugar"))->price, QStringLiteral("5"));
    QVERIFY(!costing::latestPurchase(database, QStringLiteral("salt")));
    // Of two purchases on one date, the one stored last: the higher row key, whatever the order the
    // rows were written in (a server's key is written by hand only when asked to).
    const QString keyGiven =
        *backend == Backend::Server ? QStringLiteral(" OVERRIDING SYSTEM VALUE") : QString();
    // The key 20 is written first and 10 second, both for the same day. The expected price 7
    // belongs to key 20, so a rule that went by the order of writing would give 6 and fail.
    for (const QStringList& row : {QStringList{"20", "7"}, QStringList{"10", "6"}})
        book.sql(QStringLiteral(R"(INSERT INTO product (%1, "Product Name", "Price -kg or by unit-", )"
                                R"("Purchase date")%2 VALUES (?, 'Rice', ?, '2026-12-01'))")
                     .arg(book.rowKey(), keyGiven),
                 row);
    QCOMPARE(costing::latestPurchase(database, QStringLiteral("rice"))->price, QStringLiteral("7"));
}

void TestCosting::latestPurchaseDatedTheSameInEveryLocale_data()
{
    QTest::addColumn<Backend>("backend");
    QTest::addColumn<QString>("locale");
    for (const Backend backend : bothBackends) {
        for (const char* locale : {"C", "de_DE", "fr_FR", "en_US"})
            newBackendRow(backend, locale) << QString::fromLatin1(locale);
    }
}

// "01.02.26" is the 1st of February 2026 in every locale, so it is later than a purchase of 2025.
void TestCosting::latestPurchaseDatedTheSameInEveryLocale()
{
    const auto backend = caseBackend();
    if (!backend)
        return;
    QFETCH(QString, locale);
    // Sets the program's default locale for one row. The destructor runs even when a failed
    // comparison returns early, so no later test runs under this row's locale.
    struct DefaultLocale
    {
        explicit DefaultLocale(const QString& name) { QLocale::setDefault(QLocale(name)); }
        ~DefaultLocale() { QLocale::setDefault(QLocale::c()); }
    } inLocale(locale);
    TestBook book(*backend);
    addProduct(book, QStringLiteral("Flour"), QStringLiteral("2"), QStringLiteral("01.02.26"));
    addProduct(book, QStringLiteral("Flour"), QStringLiteral("3"), QStringLiteral("2025-06-01"));
    const Database database(book.name());
    // The locale is given both here and as the default, so a date read by way of either one is
    // covered.
    const costing::RecipeCost cost =
        costing::costRecipe(database, -1, QStringLiteral("1 kg flour\r\n2 kg flour"), QLocale(locale));
    // Three kilograms at 2 make 6. If the two-digit year were taken for 1926, the purchase of 2025
    // would be the later one and the total would be 9.
    QCOMPARE(cost.total.toCanonicalText(), QStringLiteral("6"));
}

void TestCosting::aChoiceByHandIsRememberedForTheRecipe_data()
{
    QTest::addColumn<Backend>("backend");
    addBackendRows();
}

void TestCosting::aChoiceByHandIsRememberedForTheRecipe()
{
    const auto backend = caseBackend();
    if (!backend)
        return;
    TestBook book(*backend);
    addProduct(book, QStringLiteral("Flour"), QStringLiteral("1"));
    addProduct(book, QStringLiteral("Organic spelt flour"), QStringLiteral("4"));
    // The book starts without recipes, so Bread gets the row key 1 and Cake 2. The calls below use
    // these numbers, and the order of the two inserts therefore matters.
    book.sql(QStringLiteral(
        R"(INSERT INTO recipes ("Recipe Name", "Ingredients") VALUES ('Bread', '500 g flour'))"));
    book.sql(QStringLiteral(
        R"(INSERT INTO recipes ("Recipe Name", "Ingredients") VALUES ('Cake', '500 g flour'))"));
    const Database database(book.name());

    // The choice is kept for one recipe and one ingredient name. The costing below writes "Flour"
    // with a capital and still has to find it, so the name is compared by its key.
    costing::rememberChoice(database, 1, QStringLiteral("flour"), QStringLiteral("Organic spelt flour"));
    auto bread = costing::costRecipe(database, 1, QStringLiteral("500 g Flour"), QLocale::c());
    QCOMPARE(bread.lines[0].product, QStringLiteral("Organic spelt flour"));
    QVERIFY(bread.lines[0].chosenByHand);
    // Half a kilogram at 4 is 2. The plain match would have given 0.5, so the total shows that the
    // chosen product's price was used.
    QCOMPARE(bread.total.toCanonicalText(), QStringLiteral("2"));
    // Another recipe keeps its own match.
    QCOMPARE(costing::costRecipe(database, 2, QStringLiteral("500 g flour"), QLocale::c()).lines[0].product,
             QStringLiteral("Flour"));
    // A new purchase of the chosen product counts at once.
    addProduct(book, QStringLiteral("Organic spelt flour"), QStringLiteral("6"));
    // The total rises to 3, half of the new price 6, without the choice being made again. The
    // choice thus stands for a product name, and its price is looked up at each costing.
    QCOMPARE(
        costing::costRecipe(database, 1, QStringLiteral("500 g flour"), QLocale::c()).total.toCanonicalText(),
        QStringLiteral("3"));
    // Forgotten on request, and when the recipe is deleted.
    costing::rememberChoice(database, 1, QStringLiteral("flour"), QString());
    // An empty product name takes the choice back, after which the recipe falls back to the
    // ordinary match.
    QCOMPARE(costing::costRecipe(database, 1, QStringLiteral("500 g flour"), QLocale::c()).lines[0].product,
             QStringLiteral("Flour"));
    costing::rememberChoice(database, 2, QStringLiteral("flour"), QStringLiteral("Organic spelt flour"));
    // The recipe is deleted by plain SQL, not through the costing functions, so the database
    // itself has to clear the choices that belong to it. The count of 0 also confirms that the
    // choice for recipe 1 was removed above.
    book.sql(QStringLiteral("DELETE FROM recipes WHERE %1 = 2").arg(book.rowKey()));
    QCOMPARE(book.sql(QStringLiteral("SELECT count(*) FROM recipe_cost_choice")), QStringList{"0"});
}

void TestCosting::indexKeyMatchesTheProgramsKey_data()
{
    QTest::addColumn<Backend>("backend");
    addBackendRows();
}

void TestCosting::indexKeyMatchesTheProgramsKey()
{
    const auto backend = caseBackend();
    if (!backend)
        return;
    TestBook book(*backend);
    // The names cover spaces at both ends, accents on capitals, a sharp s, a cedilla and a tilde,
    // and letters outside the Latin alphabet: places where a database's text functions and the
    // program's could differ.
    const QStringList names = {QStringLiteral("  Crème Brûlée "), QStringLiteral("ÉPINARDS"),
                               QStringLiteral("Straße"), QStringLiteral("ÇA ÑO"), QStringLiteral("Жито")};
    for (const QString& name : names)
        addProduct(book, name, QStringLiteral("1"));
    // The database computes the key for each stored name. Sorting by row key gives the order in
    // which the names were added, which the list built below repeats.
    const QStringList inDatabase =
        book.sql(QStringLiteral(R"(SELECT %1 FROM product ORDER BY %2)")
                     .arg(costing::keySql(Database(book.name()).handle(), QStringLiteral("\"Product Name\"")),
                          book.rowKey()));
    QStringList inProgram;
    for (const QString& name : names)
        inProgram << costing::nameKey(name);
    // The keys computed in SQL and the program's keys must be equal letter for letter. If they
    // differed, a name looked up by the program's key would miss the row stored under the
    // database's.
    QCOMPARE(inDatabase, inProgram);
    // Comparing the two sides with each other would also pass if both were wrong in the same way,
    // so two keys are checked against fixed text as well.
    QCOMPARE(inProgram.first(), QStringLiteral("creme brulee"));
    QCOMPARE(inProgram[1], QStringLiteral("epinards"));
}

void TestCosting::nameIndexMadeAtOnceOrMeanwhile_data()
{
    QTest::addColumn<Backend>("backend");
    QTest::addColumn<qint64>("atOnceBelow");
    QTest::addColumn<bool>("indexBefore");
    QTest::addColumn<bool>("readyAtOnce");
    for (const Backend backend : bothBackends) {
        // The book holds five products. A limit of 100 lets the index be made at once, while no
        // table is below 0, so that limit sends the work to the background. An index that already
        // exists is ready whatever the limit.
        newBackendRow(backend, "a small table at once") << qint64(100) << false << true;
        newBackendRow(backend, "a large table meanwhile") << qint64(0) << false << false;
        newBackendRow(backend, "an index made before") << qint64(0) << true << true;
    }
}

// The index is made, at once or in the background, and the costs are those worked out without it.
void TestCosting::nameIndexMadeAtOnceOrMeanwhile()
{
    const auto backend = caseBackend();
    if (!backend)
        return;
    QFETCH(qint64, atOnceBelow);
    QFETCH(bool, indexBefore);
    QFETCH(bool, readyAtOnce);
    // The limit has to be in force before the build is asked for below, because that is when the
    // choice between at once and in the background is made.
    const AtOnceBelow limit(atOnceBelow);
    TestBook book(*backend);
    for (const QString& name : {QStringLiteral("Flour"), QStringLiteral("Milk"), QStringLiteral("Onion"),
                                QStringLiteral("Red onion"), QStringLiteral("Salt")})
        addProduct(book, name, QStringLiteral("1.5"));
    const Database database(book.name());
    // The costs are taken before any index exists. They are the measure for the comparison at the
    // end, so this line must stay above everything that could make one.
    const QStringList scanned = linesOf(costing::costRecipe(database, -1, panCakes, QLocale::c()));
    // The index is made through a second connection to the same book, and the next check asks the
    // first one, so an index made elsewhere has to be noticed.
    if (indexBefore)
        costing::ensureNameIndex(Database(book.name()));
    QCOMPARE(costing::hasNameIndex(database), indexBefore);

    const std::shared_ptr<NameIndexBuild> build = NameIndexBuild::forFile(database);
    QCOMPARE(build->ready(), readyAtOnce);
    // While a build is running, a second request for the same book gets the same object, so two
    // windows do not build twice. Once the index is there nothing needs sharing and each request
    // gets an object of its own.
    QCOMPARE(NameIndexBuild::forFile(database).get() == build.get(), !readyAtOnce); // shared meanwhile
    // This wait keeps the event loop running, so a result delivered from the worker thread can
    // arrive. A plain blocking wait here could hold up the very event it waits for.
    QTRY_VERIFY(build->ready());
    QCOMPARE(build->failure(), QString());
    QVERIFY(costing::hasNameIndex(database));
    QCOMPARE(linesOf(costing::costRecipe(database, -1, panCakes, QLocale::c())), scanned);
    if (*backend == Backend::File)
        QCOMPARE(book.sql(QStringLiteral("PRAGMA integrity_check")), QStringList{"ok"});
}

// The last window gone stops a build that waits for the file (another program writing), and
// nothing of it is left: no index, no thread still running.
// A file's alone: a server's build does not wait for another program's write.
void TestCosting::nameIndexBuildStoppedLeavesNoIndex()
{
    // With a limit of 0 the build goes to a worker thread, which is the thing to be stopped here.
    const AtOnceBelow limit(0);
    TestBook book(Backend::File);
    addProduct(book, QStringLiteral("Flour"), QStringLiteral("1.5"));
    const Database database(book.name());
    sqlite3* otherProgram = nullptr;
    QCOMPARE(sqlite3_open(book.name().toUtf8().constData(), &otherProgram), SQLITE_OK);
    // An immediate transaction takes SQLite's write lock at once, without writing anything.
    // Readers can go on, but the build's own write has to wait until the COMMIT below.
    QCOMPARE(sqlite3_exec(otherProgram, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    // Counted after the other connection is open and just before the build starts, so that the one
    // extra thread can only be the worker.
    const qsizetype threadsBefore = threadsRunning();
    std::shared_ptr<NameIndexBuild> build = NameIndexBuild::forFile(database);
    QVERIFY(!build->ready());
    QCOMPARE(threadsRunning(), threadsBefore + 1); // the build's worker, waiting for the file
    // This releases the last reference. The number of threads is compared straight afterwards with
    // no waiting, so the destructor must stop the worker and wait for its end before it returns.
    build.reset();
    QCOMPARE(threadsRunning(), threadsBefore);
    // The lock is given back only after the build is gone. Releasing it earlier could let the
    // worker finish, and the check for a missing index would then fail by chance.
    QCOMPARE(sqlite3_exec(otherProgram, "COMMIT", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(otherProgram);
    QVERIFY(!costing::hasNameIndex(database));
    // A new build finds the file free.
    build = NameIndexBuild::forFile(database);
    QTRY_VERIFY(build->ready());
    QVERIFY(costing::hasNameIndex(database));
}

// Both ways of making the index are tried, since each has to check for itself that the file is
// still where it was opened.
void TestCosting::nameIndexNotMadeInAMovedFile_data()
{
    QTest::addColumn<qint64>("atOnceBelow");
    QTest::newRow("at once") << qint64(100);
    QTest::newRow("meanwhile") << qint64(0);
}

// The index is a write like any other: a file renamed while it is open gets nothing, neither the
// file the window still reads nor anything at its old path; the costing goes on without it.
// A file's alone: a server book has no path to move.
void TestCosting::nameIndexNotMadeInAMovedFile()
{
    QFETCH(qint64, atOnceBelow);
    const AtOnceBelow limit(atOnceBelow);
    TestBook book(Backend::File);
    addProduct(book, QStringLiteral("Flour"), QStringLiteral("1.5"));
    const Database database(book.name());
    const QString aside = QFileInfo(book.name()).absolutePath() + QStringLiteral("/aside.MDB");
    // The new name is in the same directory, so this is a plain rename. The open connection keeps
    // reading the same file under its new name, while the path it was opened by no longer exists.
    QVERIFY(QFile::rename(book.name(), aside));
    const std::shared_ptr<NameIndexBuild> build = NameIndexBuild::forFile(database);
    // The build reports ready although it has made nothing. Ready therefore means that the attempt
    // is over, and whether an index exists has to be asked separately.
    QTRY_VERIFY(build->ready());
    QVERIFY(!costing::hasNameIndex(database));
    // The product is still found, by reading the table without an index: one kilogram at 1.5, then
    // the total as the last entry.
    QCOMPARE(linesOf(costing::costRecipe(database, -1, QStringLiteral("1 kg flour"), QLocale::c())),
             (QStringList{"Flour|1.5", "1.5"}));
}

// A name typed by hand is read as the matching reads names; the type-ahead offers the names that
// begin with it, singular or plural, one per product (named as stored last), a bounded number.
void TestCosting::productsChosenByHandAreReadAsMatchingReadsThem_data()
{
    QTest::addColumn<Backend>("backend");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("product"); // the one it stands for; empty: none
    QTest::addColumn<QStringList>("offered");
    for (const Backend backend : bothBackends) {
        // Onions and onions are one product, named as stored last, hence the small letter. Onion
        // rings comes first because a space sorts before the s.
        newBackendRow(backend, "singular of a plural") << "onion"
                                                       << "onions" << QStringList{"Onion rings", "onions"};
        // The beginning of a name is enough for an offer but not for a choice, so "CREME" stands
        // for no product and still brings up Crème fraîche.
        newBackendRow(backend, "case and accents") << "CREME"
                                                   << "" << QStringList{"Crème fraîche"};
        newBackendRow(backend, "whole name, accents") << "creme FRAICHE"
                                                      << "Crème fraîche" << QStringList{"Crème fraîche"};
        newBackendRow(backend, "plural of a singular") << "apples"
                                                       << "Apple" << QStringList{"Apple"};
        // With nothing typed, all names begin with it and the bound of two cuts the list after the
        // first two in order. The product stored with an empty name must not take up one of these
        // places.
        newBackendRow(backend, "nothing typed: the first names")
            << ""
            << "" << QStringList{"Apple", "Crème fraîche"};
        newBackendRow(backend, "no such product") << "rhubarb"
                                                  << "" << QStringList{};
    }
}

void TestCosting::productsChosenByHandAreReadAsMatchingReadsThem()
{
    const auto backend = caseBackend();
    if (!backend)
        return;
    QFETCH(QString, typed);
    QFETCH(QString, product);
    QFETCH(QStringList, offered);
    TestBook book(*backend);
    // Two products are stored in two spellings each and one row has no name. The order matters:
    // Apple comes after apple and onions after Onions, and the later spelling is the one expected.
    for (const char* name : {"Onions", "apple", "Onion rings", "Crème fraîche", "Apple", "onions", ""})
        addProduct(book, QString::fromUtf8(name), QStringLiteral("1"));
    const Database database(book.name());
    costing::ensureNameIndex(database);
    const auto named = costing::productNamed(database, typed);
    QCOMPARE(named ? named->name : QString(), product);
    // The last argument is the most names to return. Two is enough for the longest list in the
    // table and still shows the cut for the empty text.
    QCOMPARE(costing::productNamesStartingWith(database, typed, 2), offered);
}

void TestCosting::costsTheSameInEveryLocale_data()
{
    QTest::addColumn<Backend>("backend");
    QTest::addColumn<QString>("locale");
    for (const Backend backend : bothBackends) {
        for (const char* locale : {"C", "de_DE", "fr_FR", "en_US"})
            newBackendRow(backend, locale) << QString::fromLatin1(locale);
    }
}

// The README's own example: one file, one cost, whatever the regional settings.
void TestCosting::costsTheSameInEveryLocale()
{
    const auto backend = caseBackend();
    if (!backend)
        return;
    QFETCH(QString, locale);
    TestBook book(*backend);
    addProduct(book, QStringLiteral("Potato"), QStringLiteral("1.99"));
    addProduct(book, QStringLiteral("Butter"), QStringLiteral("8"));
    const costing::RecipeCost cost = costing::costRecipe(
        Database(book.name()), -1, QStringLiteral("1,5 kg potatoes\r\n0.25 kg butter"), QLocale(locale));
    // Checked before the total, so a line that failed to read under some locale shows up as left
    // out and not just as a wrong sum.
    QCOMPARE(cost.leftOutCount, 0);
    // 1.5 times 1.99 is 2.985, and 0.25 times 8 is 2. One amount is written with a comma and the
    // other with a period, and neither has three digits after it, so both read alike in each
    // locale.
    QCOMPARE(cost.total.toCanonicalText(), QStringLiteral("4.985"));
}

// Makes the main function that runs the slots above. The class is declared in this source file and
// not in a header, so the meta-object code that Q_OBJECT needs is included after it.
QTEST_MAIN(TestCosting)
#include "tst_costing.moc"
