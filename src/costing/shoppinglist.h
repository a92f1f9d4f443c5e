#pragma once

#include "costing/ingredientline.h"
#include "costing/recipecosting.h"
#include "costing/weekmenu.h"
#include "data/decimal.h"

#include <QList>
#include <QLocale>
#include <QString>
#include <QStringList>
#include <optional>

class Database;

// The shopping list of the week's menu: every ingredient line of the menu's recipes, read as the
// cost window reads it, multiplied by its recipe's factor and added up by product. Lines that
// match the same product (by name or chosen by hand for the recipe) and whose units are of one
// kind are one line of the list: weights (mg, g, kg), volumes (ml, l) or counts (pieces); units of
// different kinds stay apart, never converted into each other. Lines that match no product are
// added up by their name the same way. Lines without a quantity are listed once by name; lines
// that cannot be read or whose measure is not known stay as they are written, each with its
// recipe. Each line is priced as recipe costing prices it, from the product's latest purchase and
// its price kind (a line of another kind of unit is not priced), exactly; the total is the exact
// sum of the priced lines.
namespace costing {

struct ShoppingLine
{
    enum class Sort {
        Summed,     // a quantity of one kind, added up
        NoQuantity, // "Salt": listed once
        AsWritten,  // a line that cannot be read or whose measure is not known
    };
    Sort sort = Sort::Summed;
    QString key;                     // names the line from one computation to the next (ticks)
    QString name;                    // the matched product's name, else the line's own name
    QString product;                 // the matched product's name; empty without a match
    QString text;                    // AsWritten: the line as it stands in its recipe
    UnitKind kind = UnitKind::Count; // Summed: what its quantity measures
    Decimal amount;                  // Summed: in kilograms, litres or pieces (the units of a price)
    std::optional<Decimal> quantity; // Summed: in the unit shown
    QString unit;                    // "mg", "g", "kg", "ml", "l", "pieces"; empty without quantity
    QStringList recipes;             // the names of the recipes it comes from, each once
    QString category;                // of the product's latest purchase
    QString price;                   // that purchase's price as stored
    // How the price is taken: the product's kind as set, or (priceKindAssumed) as the line's unit
    // makes it; nullopt without a product or a quantity.
    std::optional<PriceKind> priceKind;
    bool priceKindAssumed = false;
    std::optional<Decimal> cost; // nullopt: not priced, see reason
    QString reason;              // why the line has no cost, in words
    bool chosenByHand = false;   // the product was chosen by hand in one of the recipes
};

struct ShoppingList
{
    QList<ShoppingLine> lines;
    QStringList notes;          // about the menu itself: a recipe deleted since it was chosen
    Decimal total;              // the exact sum of the lines' costs
    int unpricedCount = 0;      // lines without a cost
    bool totalTooLarge = false; // the sum does not fit the exact type
};

// The list of the menu in the file, or of the given entries.
ShoppingList shoppingList(const Database& database, const QLocale& locale = QLocale());
ShoppingList shoppingList(ProductLookup& products, const QList<MenuEntry>& menu,
                          const QLocale& locale = QLocale());

// The amount in the unit a person reads best: 1.25 kg rather than 1250 g, 750 g rather than
// 0.75 kg, 5 mg, 300 ml, 1.5 l; counts in pieces. amount is in kilograms, litres or pieces.
std::pair<Decimal, QString> shownQuantity(UnitKind kind, const Decimal& amount);

// The number without trailing zeros after its point: 1.250 is 1.25, 2.0 is 2.
Decimal withoutTrailingZeros(const Decimal& value);
// Rounded to the cent, half to even (2.345 is 2.34, 2.355 is 2.36).
Decimal roundedToCents(const Decimal& value);
// The same as text with both digits of the cents ("2.50"), in the stored form or the locale's.
QString centsText(const Decimal& value, bool regional = false, const QLocale& locale = QLocale());

// The list as rows of Product, Quantity, Unit, Cost, Recipes (the header row first): the
// quantities exact, in the stored form or the locale's; the costs rounded to the cent.
QList<QStringList> shoppingListRows(const ShoppingList& list, bool regional,
                                    const QLocale& locale = QLocale());

} // namespace costing
