/*
 * Turns the week's menu into one list of things to buy, in two passes. The first has the
 * ingredients of the menu's recipes read and matched to products, multiplies the quantities by the
 * entry's factor and adds up lines that share a key. The second puts the sums into a readable
 * unit, prices them and adds up the total. A reason filled in by the first pass keeps the second
 * from pricing that line, so failures travel from one to the other in that field. Rounding and
 * trimming work on decimal text, so no binary floating point comes in.
 */
#include "costing/shoppinglist.h"

#include "costing/recipecosting.h"
#include "data/database.h"
#include "data/statement.h"
#include "data/tabledescription.h"

#include <QHash>
#include <QRegularExpression>

namespace costing {

namespace {

// The parse result is dereferenced unchecked, so text must be a number in the stored form: meant
// for literals.
Decimal stored(const char* text)
{
    return *Decimal::parseStored(text);
}

// The word becomes the start of a line's key, and ticks are kept in the file under that key:
// changing a word would cut existing ticks off from their lines.
QString kindKey(UnitKind kind)
{
    switch (kind) {
    case UnitKind::Weight:
        return QStringLiteral("weight");
    case UnitKind::Volume:
        return QStringLiteral("volume");
    case UnitKind::Count:
        break;
    }
    return QStringLiteral("count");
}

struct Recipe
{
    bool found = false;
    QString name;
    QString ingredients;
};

// One prepared statement serves the whole menu, so it is reset before the next key is bound. A
// recipe that is gone comes back with found false.
Recipe recipeOf(Statement& read, qint64 key)
{
    read.reset();
    read.bind(1, key);
    if (!read.step())
        return {};
    return {true, read.text(0), read.text(1)};
}

// Prices a summed line as recipe costing prices a line: its amount in kilograms, litres or pieces
// at the price of the latest purchase, where the product's price kind fits the line's kind of unit
// (where none is set, the line's unit gives it, a litre counted as a kilogram).
void price(ShoppingLine& line, std::optional<PriceKind> setKind)
{
    // Set before the checks below, so a line that ends without a cost still tells how its price
    // was to be taken.
    line.priceKindAssumed = !setKind;
    line.priceKind = setKind                         ? *setKind
                     : line.kind == UnitKind::Weight ? PriceKind::PerKilogram
                     : line.kind == UnitKind::Volume ? PriceKind::PerLitre
                                                     : PriceKind::PerPiece;
    // A product set as per piece and needed as 250 g ends here. The text uses line.unit, so the
    // shown unit must be filled in before this function is called.
    if (setKind && unitKindPricedBy(*setKind) != line.kind) {
        line.reason = QStringLiteral("bought per %1, needed in %2").arg(priceKindText(*setKind), line.unit);
        return;
    }
    const auto unitPrice = Decimal::parseStored(line.price.trimmed().toStdString());
    if (!unitPrice) {
        line.reason = QStringLiteral("The product's price cannot be read.");
        return;
    }
    // Exact, without rounding: 0.75 kg at 3.20 costs 2.40. No value comes back when the product
    // does not fit the exact type.
    line.cost = line.amount.multiplied(*unitPrice);
    if (!line.cost)
        line.reason = QStringLiteral("The cost is too large to be worked out exactly.");
}

void addRecipe(ShoppingLine& line, const QString& recipe)
{
    if (!line.recipes.contains(recipe))
        line.recipes << recipe;
}

} // namespace

Decimal withoutTrailingZeros(const Decimal& value)
{
    QString text = value.toCanonicalText();
    // Zeros are cut only behind a point, so 100 stays 100, while 2.0 loses its zero and then the
    // bare point.
    if (text.contains(u'.')) {
        while (text.endsWith(u'0'))
            text.chop(1);
        if (text.endsWith(u'.'))
            text.chop(1);
    }
    return Decimal::parseStored(text.toStdString()).value_or(value);
}

Decimal roundedToCents(const Decimal& value)
{
    // Two digits after the point, always ("2.50"); the digits beyond the cent decide, half to even.
    QString text = value.toCanonicalText();
    if (!text.contains(u'.'))
        text += u'.';
    // Guarantees two digits behind the point for the cut below: "2" has become "2." and is now
    // "2.00"; "2.5" becomes "2.500", kept as "2.50" with "0" as the rest.
    text += QStringLiteral("00");
    const qsizetype point = text.indexOf(u'.');
    const QString kept = text.left(point + 3);
    const QString rest = text.mid(point + 3);
    Decimal rounded = *Decimal::parseStored(kept.toStdString());
    // A leading 5 is more than half only if a digit other than zero follows. 2.3451 leaves "5100"
    // and goes up to 2.35; 2.345 leaves "500", an exact half, and stays at 2.34 because its last
    // kept digit is even.
    const bool moreThanHalf =
        !rest.isEmpty() &&
        (rest.front() > u'5' ||
         (rest.front() == u'5' && rest.mid(1).contains(QRegularExpression(QStringLiteral("[1-9]")))));
    const bool half = !rest.isEmpty() && rest.front() == u'5' && !moreThanHalf;
    const bool lastOdd = kept.back().digitValue() % 2 == 1;
    // The cent is added away from zero. Its sign comes from value, since the kept part may be
    // zero: -0.006 keeps "-0.00" and must become -0.01.
    if (moreThanHalf || (half && lastOdd))
        rounded = rounded.added(stored(value.isNegative() ? "-0.01" : "0.01")).value_or(rounded);
    return rounded;
}

QString centsText(const Decimal& value, bool regional, const QLocale& locale)
{
    QString text = roundedToCents(value).toCanonicalText();
    // Parsing and printing again need not keep both cent digits, so they are filled up here. A
    // point followed by one digit gives a difference of 2: "2.5" has size 3 and its point at 1.
    const qsizetype point = text.indexOf(u'.');
    if (point < 0)
        text += QStringLiteral(".00");
    else if (text.size() - point == 2)
        text += u'0';
    if (regional)
        text.replace(u'.', locale.decimalPoint()).replace(u'-', locale.negativeSign());
    return text;
}

std::pair<Decimal, QString> shownQuantity(UnitKind kind, const Decimal& amount)
{
    // Units are chosen by magnitude, so a negative amount gets the same unit as its positive twin.
    // Zero stays in the large unit. 0.75 kg becomes 750 g, 0.0005 kg becomes 500 mg and 0.0005 l
    // becomes 0.5 ml, as volumes have no smaller unit here.
    const Decimal one = Decimal::fromInt(1);
    const Decimal thousand = Decimal::fromInt(1000);
    const Decimal positive = amount.isNegative() ? Decimal().subtracted(amount).value_or(amount) : amount;
    const auto scaled = [&](const Decimal& factor) {
        return withoutTrailingZeros(amount.multiplied(factor).value_or(amount));
    };
    switch (kind) {
    case UnitKind::Weight:
        if (positive >= one || positive.isZero())
            return {withoutTrailingZeros(amount), QStringLiteral("kg")};
        if (positive >= stored("0.001"))
            return {scaled(thousand), QStringLiteral("g")};
        return {scaled(stored("1000000")), QStringLiteral("mg")};
    case UnitKind::Volume:
        if (positive >= one || positive.isZero())
            return {withoutTrailingZeros(amount), QStringLiteral("l")};
        return {scaled(thousand), QStringLiteral("ml")};
    case UnitKind::Count:
        break;
    }
    return {withoutTrailingZeros(amount), QStringLiteral("pieces")};
}

ShoppingList shoppingList(const Database& database, const QLocale& locale)
{
    // A lookup of its own makes the list see the purchases and price kinds as they are now, not as
    // an earlier lookup kept them.
    ProductLookup products(database);
    return shoppingList(products, readMenu(database), locale);
}

ShoppingList shoppingList(ProductLookup& products, const QList<MenuEntry>& menu, const QLocale& locale)
{
    ShoppingList list;
    // Holds positions rather than pointers, because list.lines may move its elements as it grows.
    QHash<QString, qsizetype> lineOfKey;
    Statement read(products.database().handle(),
                   QStringLiteral("SELECT %1, %2 FROM %3 WHERE %4 = ?")
                       .arg(tables::recipes.quoted(tables::RecipeName),
                            tables::recipes.quoted(tables::RecipeIngredients), tables::recipes.quoted(),
                            QString::fromLatin1(products.database().handle().rowKey())));
    for (const MenuEntry& entry : menu) {
        const Recipe recipe = recipeOf(read, entry.recipe);
        // A deleted recipe gives a note and the rest of the menu is still worked out.
        if (!recipe.found) {
            list.notes << QStringLiteral(
                              "The recipe \"%1\" is no longer in the book: its ingredients are not "
                              "on the list. Take it off the menu.")
                              .arg(entry.name);
            continue;
        }
        // The recipe's present name wins over the one stored with the menu entry, which steps in
        // when the present one is blank.
        const QString recipeName = recipe.name.trimmed().isEmpty() ? entry.name : recipe.name;
        const RecipeCost costed = costRecipe(products, entry.recipe, recipe.ingredients, locale);
        for (const CostedLine& costedLine : costed.lines) {
            const IngredientLine& ingredient = costedLine.ingredient;
            ShoppingLine line;
            line.product = costedLine.product;
            line.name = line.product.isEmpty() ? ingredient.name.trimmed() : line.product;
            line.price = costedLine.price;
            line.chosenByHand = costedLine.chosenByHand;
            // The letter keeps a product apart from an unmatched ingredient of the same name.
            // Different wordings that match one product share its key and so are added up.
            const QString nameKeyed =
                line.product.isEmpty() ? u'n' + nameKey(ingredient.name) : u'p' + nameKey(line.product);
            if (ingredient.reading == IngredientLine::Reading::Unreadable ||
                !ingredient.unknownUnit.isEmpty()) {
                line.sort = ShoppingLine::Sort::AsWritten;
                line.text = ingredient.text.trimmed();
                if (line.name.isEmpty())
                    line.name = line.text;
                // The menu entry's key is part of it, so the same text in two entries stays two
                // lines. The text is put in last, so a percent sign in it is not taken for a place
                // marker.
                line.key = QStringLiteral("as written %1 %2").arg(entry.key).arg(line.text);
                line.reason = costedLine.leftOut;
            } else if (ingredient.reading == IngredientLine::Reading::NoQuantity || !ingredient.quantity) {
                line.sort = ShoppingLine::Sort::NoQuantity;
                line.key = QStringLiteral("no quantity ") + nameKeyed;
                line.reason = ingredient.tooLittle.isEmpty()
                                  ? QStringLiteral("The line gives no quantity.")
                                  : QStringLiteral("too little to cost: %1").arg(ingredient.tooLittle);
            } else {
                line.kind = unitKind(ingredient.unit);
                line.key = kindKey(line.kind) + u' ' + nameKeyed;
                // First to the unit of the price, then times the menu's factor: 250 g is 0.25 kg,
                // and with factor 2 it is 0.5 kg. This is what lets grams and kilograms be added.
                const auto amount = ingredient.quantity->multiplied(toCostingUnits(ingredient.unit));
                const auto made = amount ? amount->multiplied(entry.factor) : std::nullopt;
                // When the quantity overflows, the amount is a mere zero; the reason set below
                // keeps it from being summed or priced.
                line.amount = made.value_or(Decimal());
                if (!made)
                    line.reason = QStringLiteral("The quantity is too large to be worked out exactly.");
            }
            const auto known = lineOfKey.constFind(line.key);
            if (known == lineOfKey.constEnd()) {
                addRecipe(line, recipeName);
                lineOfKey.insert(line.key, list.lines.size());
                list.lines << line;
                continue;
            }
            // The key begins with the sort or kind, so both lines are of the same sort here and,
            // if summed, in the same unit.
            ShoppingLine& summed = list.lines[*known];
            addRecipe(summed, recipeName);
            summed.chosenByHand = summed.chosenByHand || line.chosenByHand;
            // Amounts are added while neither side has a reason. Once one has failed, the sum can
            // no longer be complete, so the first reason stays and the line remains without a
            // cost.
            if (summed.sort == ShoppingLine::Sort::Summed && summed.reason.isEmpty() &&
                line.reason.isEmpty()) {
                if (const auto sum = summed.amount.added(line.amount))
                    summed.amount = *sum;
                else
                    summed.reason = QStringLiteral("The quantity is too large to be worked out exactly.");
            } else if (summed.reason.isEmpty()) {
                summed.reason = line.reason;
            }
        }
    }
    for (ShoppingLine& line : list.lines) {
        if (line.sort == ShoppingLine::Sort::Summed) {
            // Must come before price(), which names the unit in its reason. The amount itself
            // stays in the unit of the price.
            const auto [quantity, unit] = shownQuantity(line.kind, line.amount);
            line.quantity = quantity;
            line.unit = unit;
            if (line.reason.isEmpty()) {
                if (line.product.isEmpty())
                    line.reason = QStringLiteral("No product of that name was bought.");
                else
                    price(line, products.priceKind(line.product));
            }
        }
        // Done for lines without a quantity or a cost too, as long as they have a product.
        if (!line.product.isEmpty()) {
            if (const auto purchase = products.latest(nameKey(line.product)))
                line.category = purchase->category;
        }
        if (!line.cost) {
            ++list.unpricedCount;
            continue;
        }
        // After an overflow total holds just a part of the sum, so readers must look at
        // totalTooLarge first.
        if (const auto sum = list.total.added(*line.cost))
            list.total = *sum;
        else
            list.totalTooLarge = true;
    }
    return list;
}

QList<QStringList> shoppingListRows(const ShoppingList& list, bool regional, const QLocale& locale)
{
    const auto number = [&](const Decimal& value) {
        return regional ? value.toRegionalText(locale) : value.toCanonicalText();
    };
    QList<QStringList> rows = {{QStringLiteral("Product"), QStringLiteral("Quantity"), QStringLiteral("Unit"),
                                QStringLiteral("Cost"), QStringLiteral("Recipes")}};
    for (const ShoppingLine& line : list.lines) {
        // A line kept as written and without a product shows its full text, as its measure would
        // otherwise be lost from the row.
        const QString name =
            line.sort == ShoppingLine::Sort::AsWritten && line.product.isEmpty() ? line.text : line.name;
        rows << QStringList{name, line.quantity ? number(*line.quantity) : QString(), line.unit,
                            line.cost ? centsText(*line.cost, regional, locale) : QString(),
                            line.recipes.join(QStringLiteral("; "))};
    }
    return rows;
}

} // namespace costing
