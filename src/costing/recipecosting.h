#pragma once

#include "costing/ingredientline.h"
#include "data/connection.h"
#include "data/decimal.h"
#include "data/filedate.h"

#include <QHash>
#include <QList>
#include <QString>
#include <memory>
#include <optional>

class Database;
class Statement;

// What a recipe costs, from what was paid for its ingredients in the purchases.
//
// An ingredient's name is matched with the "Product Name" of the purchases, case, accents and a
// plural -s or -es tolerated; when several product names stand in the ingredient's name, the
// longest wins: the one of most words ("red onions" takes "Red onion" before "Onion"), then of most
// characters ("rice flour" takes "Flour" before "Rice"), then the one standing last ("rice milk"
// takes "Milk"). Of the purchases of that product the most recent counts: the latest "Purchase
// date" among those that read as dates (of one date, the one stored last: the highest row key), else
// the row stored last. Its "Price -kg or by unit-" is the price of one kilogram for a weight or a volume
// (a litre counted as a kilogram, as water, whatever the product) and of one unit for a count.
namespace costing {

// How a product's "Price -kg or by unit-" is meant. Where the user has said it (setPriceKind), a
// line whose unit is of another kind is left out with the reason ("bought per piece, needed in
// g"), never converted by a guess. Where nobody has, the price is taken as the line's unit makes
// it: per kilogram for a weight, per litre for a volume (a litre counted as a kilogram, as
// water), per piece for a count; such a price is marked as assumed.
enum class PriceKind {
    PerKilogram,
    PerLitre,
    PerPiece,
};

// "kg", "l", "piece": as the file keeps it and the windows show it.
QString priceKindText(PriceKind kind);
std::optional<PriceKind> priceKindFromText(const QString& text);
// The kind of unit a price of this kind is for.
UnitKind unitKindPricedBy(PriceKind kind);
// The kind a price is taken as for a line of this unit where none is set.
PriceKind assumedPriceKind(IngredientUnit unit);

struct CostedLine
{
    IngredientLine ingredient;
    QString product;             // the matched product's name, as stored; empty without a match
    QString price;               // its price as stored
    std::optional<Decimal> cost; // nullopt: left out of the total, see leftOut
    QString leftOut;             // why the line is not in the total, in words
    bool chosenByHand = false;   // the product was chosen by the user for this recipe
    // How the price was taken: the product's kind as set, or (priceKindAssumed) as the line's unit
    // makes it; nullopt without a product.
    std::optional<PriceKind> priceKind;
    bool priceKindAssumed = false;
};

struct RecipeCost
{
    QList<CostedLine> lines;
    Decimal total;              // of the lines that have a cost
    int leftOutCount = 0;       // lines without a cost
    bool totalTooLarge = false; // the sum does not fit the exact type: total is not shown
};

// The key under which product names are compared: accents taken off, lower case, trimmed. The
// same as keySql() computes inside the database, so an index can serve it.
QString nameKey(const QString& name);
// SQL that computes nameKey() of a field with the engine's built-in functions alone, so any
// program can still write the table with the index in place: the file's form, and the form for the
// connection's book (on a server under the "C" collation, whose lower() folds ASCII alone).
QString keySql(const QString& quotedField);
QString keySql(Connection connection, const QString& quotedField);

// Whether the file has the index that matching uses.
bool hasNameIndex(const Database& database);
// Makes that index in a write transaction of its own (the file checked to be still at its path
// first); throws the DataError of a failure, and nothing is made then. A second or more per
// 100,000 products: see nameindexbuild.h for the windows.
void makeNameIndex(const Database& database);
// Makes it when it is missing, at once. A file that can only be read is costed without it, more
// slowly.
void ensureNameIndex(const Database& database);

// The latest purchase of a product whose name has this key.
struct Purchase
{
    QString name;
    QString price;
    QString category; // its "Product category"
};
std::optional<Purchase> latestPurchase(const Database& database, const QString& key);

// The latest purchases of a connection looked up by key, one prepared statement for all, each
// key's answer kept: for costing many recipes in a row (the recipe list), which share most of
// their ingredients. What it keeps is as old as the lookup: a new one sees changed products.
class ProductLookup
{
public:
    explicit ProductLookup(const Database& database);
    ~ProductLookup();
    ProductLookup(const ProductLookup&) = delete;
    ProductLookup& operator=(const ProductLookup&) = delete;

    const Database& database() const { return connection; }
    std::optional<Purchase> latest(const QString& key);
    // The price kind set for the product of this name (see priceKindOf).
    std::optional<PriceKind> priceKind(const QString& productName);

private:
    const Database& connection;
    std::unique_ptr<Statement> byKey;
    QHash<QString, std::optional<Purchase>> known;
    std::optional<QHash<QString, PriceKind>> kinds;  // by the product's key, read at the first need
    SlashedDateOrder dateOrder = slashedDateOrder(); // of the locale at the lookup's start
};

// A cost in a few characters, for a column or a list: the total in the regional form, followed by
// how many lines it leaves out ("12.40 (2 left out)"); "too large" for a sum the exact type cannot
// hold; empty for a recipe of no lines.
QString summaryText(const RecipeCost& cost);

// Costs a recipe's ingredients. recipeKey is the recipe's row key (for the products chosen by hand
// for it), or -1 for a recipe not stored yet.
RecipeCost costRecipe(const Database& database, qint64 recipeKey, const QString& ingredients,
                      const QLocale& locale = QLocale());
RecipeCost costRecipe(ProductLookup& products, qint64 recipeKey, const QString& ingredients,
                      const QLocale& locale = QLocale());

// The product a name typed by hand stands for, read as matching reads names (case, accents, a
// plural -s or -es): its latest purchase; nullopt when no such product was bought.
std::optional<Purchase> productNamed(const Database& database, const QString& typed);

// The products whose key begins with what was typed (without its plural -s or -es), one name per
// key (as stored last), in the order of their keys, at most limit of them: the type-ahead of
// choosing a product by hand. A range of the name index with a LIMIT, so a million products
// answer at once; call it only where hasNameIndex() holds, a table scan otherwise.
QStringList productNamesStartingWith(const Database& database, const QString& typed, int limit);

// The price kind the user set for a product, by its name as matching reads names (case, accents,
// a plural -s or -es); nullopt where none is set, or the file keeps none (one not brought up to
// date).
std::optional<PriceKind> priceKindOf(const Database& database, const QString& productName);
// Sets a product's price kind for every recipe; nullopt goes back to taking it from each line's
// unit. Throws the DataError of a failure (a file that keeps no price kinds: ErrTableMissing).
void setPriceKind(const Database& database, const QString& productName, std::optional<PriceKind> kind);

// Remembers the product chosen by hand for an ingredient of a recipe (replacing an earlier one);
// an empty product name forgets the choice.
void rememberChoice(const Database& database, qint64 recipeKey, const QString& ingredientName,
                    const QString& productName);

} // namespace costing
