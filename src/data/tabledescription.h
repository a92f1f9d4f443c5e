#pragma once

#include <QString>
#include <QStringList>
#include <span>

// The one description of the tables of INVENTORY.MDB in the newest layout version: per table its
// name and its columns in stored order, each with its SQL type, constraints, amount rule, heading
// and width on screen. The fresh file's SQL, the upgrades that rebuild a table, the exchange's
// field lists, the windows' columns and the queries' field names are all made from it, so a
// column is added here once (with a schema version for the files that exist).
namespace tables {

// The layout this description gives; files record theirs in PRAGMA user_version.
constexpr int newestVersion = 5;

// How an amount column is kept right. Every amount is exact decimal text (period, no grouping):
// SQLite's own numeric types keep only 15 significant digits.
enum class AmountRule {
    None, // not an amount
    // The balance sheet's: a CHECK named after the field refuses what is not a number, so that a
    // refusal names the field.
    CheckedInFile,
    // The product's: no CHECK, since users' files hold free text there and the stored totals a
    // leading blank (" 7.5"); the windows and the import check what they write.
    CheckedOnTheWayIn,
};

struct Column
{
    const char* name;
    const char* type = "TEXT";
    const char* constraints = ""; // after the type: "NOT NULL"
    AmountRule amount = AmountRule::None;
    const char* heading = nullptr; // its title in a grid and on paper; null: its name
    int widthTwips = 0;            // in the grid of its list window; 0: no fixed width
    double printWidth = 0;         // relative, on paper; 0: not printed as a table column
    // An amount kept in the form the Purchase window's total box writes: a blank before zero or a
    // positive number (" 7.5", "-6").
    bool blankBeforePositive = false;

    QString fieldName() const { return QString::fromUtf8(name); }
    QString quoted() const; // as an SQL identifier (quotedIdentifier): "F*"
    QString title() const { return QString::fromUtf8(heading ? heading : name); }
    bool isAmount() const { return amount != AmountRule::None; }
};

struct Table
{
    const char* name;
    std::span<const Column> columns;
    const char* shownName = nullptr;      // as the windows name it ("Purchases"); null: not exchanged
    std::span<const int> primaryKey = {}; // its columns; empty: the rowid alone
    bool oneRow = false;                  // holds exactly one row, made with the file
    int since = 1;                        // the layout version that brought it

    QString tableName() const { return QString::fromUtf8(name); }
    QString quoted() const;
    QString field(int column) const { return columns[column].fieldName(); }
    QString quoted(int column) const { return columns[column].quoted(); }
    QStringList fieldNames() const;
    QString quotedFieldList() const; // "Date", "Descriptions", ... as a SELECT or INSERT lists them
};

// The columns of each table by position.
enum ProductField : int {
    ProductName,
    ProductNumber,
    PurchaseDate,
    KindOfPurchase,
    ProductCategory,
    ProductPrice,
    ProductQuantity,
    ProductTotal
};
enum HeadingField : int { StoreName, HeadingDate, HeadingTime };
enum RecipeField : int { RecipeName, RecipeDate, RecipeTime, RecipeIngredients, RecipeInstructions };
enum BalanceField : int {
    BalanceDate,
    BalanceDescriptions,
    BalanceMark,
    BalanceDebit,
    BalanceCredit,
    BalanceRunningTotal
};
enum CostChoiceField : int { CostChoiceRecipe, CostChoiceIngredient, CostChoiceProduct };
enum MenuField : int { MenuRecipe, MenuRecipeName, MenuFactor };
enum MenuBoughtField : int { MenuBoughtLine };
enum PriceKindField : int { PriceKindProduct, PriceKindPricedPer };

// What was bought: one row per product of a purchase.
inline constexpr Column productColumns[] = {
    {.name = "Product Name", .widthTwips = 1815, .printWidth = 2.4},
    {.name = "Product Number", .widthTwips = 1215, .printWidth = 1.2},
    {.name = "Purchase date", .widthTwips = 1215, .printWidth = 1.3},
    {.name = "Kind of purchase", .heading = "Payment", .widthTwips = 1215, .printWidth = 1.2},
    {.name = "Product category", .widthTwips = 1455, .printWidth = 1.5},
    {.name = "Price -kg or by unit-",
     .amount = AmountRule::CheckedOnTheWayIn,
     .widthTwips = 1335,
     .printWidth = 1.1},
    {.name = "Quantity -kg or by unit-",
     .amount = AmountRule::CheckedOnTheWayIn,
     .widthTwips = 1335,
     .printWidth = 1.1},
    {.name = "Total Price of product",
     .amount = AmountRule::CheckedOnTheWayIn,
     .widthTwips = 1335,
     .printWidth = 1.2,
     .blankBeforePositive = true},
};
inline constexpr Table product{.name = "product", .columns = productColumns, .shownName = "Purchases"};

// The purchase's heading: the store, the date and the time, one row.
inline constexpr Column headingColumns[] = {{.name = "Store name"}, {.name = "Date"}, {.name = "Time"}};
inline constexpr Table infoinventaire{
    .name = "infoinventaire", .columns = headingColumns, .shownName = "Purchase heading", .oneRow = true};

inline constexpr Column recipeColumns[] = {
    {.name = "Recipe Name", .widthTwips = 1300}, {.name = "Date", .widthTwips = 1000},
    {.name = "Time", .widthTwips = 650},         {.name = "Ingredients", .widthTwips = 950},
    {.name = "Instructions", .widthTwips = 950},
};
inline constexpr Table recipes{.name = "recipes", .columns = recipeColumns, .shownName = "Recipes"};

// The personal balance sheet. Widths are the least each column is given; Descriptions takes the
// room left.
inline constexpr Column balanceColumns[] = {
    {.name = "Date", .widthTwips = 870},
    {.name = "Descriptions"},
    {.name = "F*", .widthTwips = 345},
    {.name = "Debit", .amount = AmountRule::CheckedInFile, .widthTwips = 1320},
    {.name = "Credit", .amount = AmountRule::CheckedInFile, .widthTwips = 1170},
    {.name = "Balance", .amount = AmountRule::CheckedInFile, .widthTwips = 1545},
};
inline constexpr Table balance{.name = "balance", .columns = balanceColumns, .shownName = "Balance sheet"};

// Since version 3: the product chosen by hand for an ingredient of a recipe (by the recipe's rowid),
// when costing it; forgotten with the recipe (forgetCostChoicesTrigger).
inline constexpr Column costChoiceColumns[] = {
    {.name = "Recipe", .type = "INTEGER", .constraints = "NOT NULL"},
    {.name = "Ingredient", .constraints = "NOT NULL"},
    {.name = "Product Name", .constraints = "NOT NULL"},
};
inline constexpr int costChoiceKey[] = {CostChoiceRecipe, CostChoiceIngredient};
inline constexpr Table costChoice{
    .name = "recipe_cost_choice", .columns = costChoiceColumns, .primaryKey = costChoiceKey, .since = 3};

// Since version 4: the week's menu, in the order it was made. A row names its recipe by the
// recipe's rowid and keeps the name the recipe had, so that a recipe deleted since is still named;
// the factor (how many times the recipe is made) is exact decimal text.
inline constexpr Column weekMenuColumns[] = {
    {.name = "Recipe", .type = "INTEGER", .constraints = "NOT NULL"},
    {.name = "Recipe Name", .constraints = "NOT NULL DEFAULT ''"},
    {.name = "Factor", .constraints = "NOT NULL DEFAULT '1'"},
};
inline constexpr Table weekMenu{.name = "week_menu", .columns = weekMenuColumns, .since = 4};

// Since version 4: the lines of the menu's shopping list ticked as bought, by the line's key.
inline constexpr Column weekMenuBoughtColumns[] = {{.name = "Line", .constraints = "NOT NULL"}};
inline constexpr int weekMenuBoughtKey[] = {MenuBoughtLine};
inline constexpr Table weekMenuBought{.name = "week_menu_bought",
                                      .columns = weekMenuBoughtColumns,
                                      .primaryKey = weekMenuBoughtKey,
                                      .since = 4};

// Since version 5: how a product's "Price -kg or by unit-" is meant, per kilogram, per litre or per
// piece, set by the user where costing uses the price and kept for every recipe. A product is
// named by its key as costing's matching reads names (case and accents folded).
inline constexpr Column priceKindColumns[] = {
    {.name = "Product", .constraints = "NOT NULL"},
    {.name = "Priced per", .constraints = "NOT NULL CHECK (\"Priced per\" IN ('kg', 'l', 'piece'))"},
};
inline constexpr int priceKindKey[] = {PriceKindProduct};
inline constexpr Table priceKind{
    .name = "product_price_kind", .columns = priceKindColumns, .primaryKey = priceKindKey, .since = 5};

// Every table of the file, in the order a fresh file makes them.
inline constexpr const Table* fileTables[] = {&product,    &infoinventaire, &recipes,        &balance,
                                              &costChoice, &weekMenu,       &weekMenuBought, &priceKind};
// The four tables a user reads and writes, which import and export exchange.
inline constexpr const Table* exchangedTables[] = {&product, &infoinventaire, &recipes, &balance};

// The form of the exact-decimal CHECK. Both keep the same rule: an optional sign, digits and at
// most one period, or empty.
enum class CheckForm {
    // Version 1: GLOB patterns alone, which cost about 2 s per million stored values.
    Patterns,
    // Version 2 on: first a test of casts and comparisons only, then the patterns.
    CastsFirst,
};

struct CreateOptions
{
    QString asName = {};                      // the table made under another name; empty: its own
    CheckForm checks = CheckForm::CastsFirst; // the newest
    bool ifNotExists = false;
};

// One column as CREATE TABLE or ALTER TABLE ... ADD COLUMN give it: "Debit" TEXT CONSTRAINT ...
QString columnDefinition(const Column& column, CheckForm checks = CheckForm::CastsFirst);
// CREATE TABLE for the table in one line.
QString createTable(const Table& table, const CreateOptions& options = {});
// The amount rule of an exact-decimal column as a condition that holds for a text that breaks it.
QString breaksDecimalRule(const Column& column);

// The trigger that forgets a recipe's cost choices when the recipe is deleted (since version 3).
QString forgetCostChoicesTrigger();
// The triggers this program makes, in the text they are made with.
QStringList triggers();

// The statements that give an empty database the newest layout: the tables, the one heading row,
// the triggers, the version. Without transaction or journal mode.
QString freshLayout();

} // namespace tables
