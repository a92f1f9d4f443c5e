/*
 * Holds SQL scripts, one for each layout version from 1 to 4, that build a whole book in an empty
 * SQLite file. Each script switches to WAL, creates its tables in one transaction and sets
 * user_version before COMMIT, so a file carries its version number once its tables stand. Version
 * 1 is written out by itself with a macro for its amount columns. Versions 2 to 4 grow from one
 * shared text: 2 and 3 append their own ending to it, and 4 is made by replacing a line of 3.
 */
#pragma once

#include <QString>

// The layouts that earlier versions of newdb gave a fresh file, as they made them. Never edit these:
// they stand for files that users have; the upgrades must lead each to the newest layout.
namespace shippedlayouts {

// Version 1: the amounts' CHECK in GLOB patterns alone.
// clang-format off
#define DECIMAL_FIELD(name) \
    "\"" name "\" TEXT CONSTRAINT \"" name "\" CHECK (\"" name "\" IS NULL OR \"" name "\" = '' OR " \
    "(trim(\"" name "\") = \"" name "\" AND \"" name "\" GLOB '*[0-9]*' AND " \
    "NOT \"" name "\" GLOB '*[^0-9.+-]*' AND \"" name "\" NOT GLOB '*.*.*' AND " \
    "substr(\"" name "\", 2) NOT GLOB '*[+-]*' AND \"" name "\" NOT GLOB '*[+-]'))"

// The raw string is closed round each DECIMAL_FIELD so that the macro can expand, and the compiler
// joins the pieces again. The CHECK lets NULL, '' and '007.50' through. It refuses '7,50' for the
// comma, ' 7' for the blank, '1.2.3' for the second point and '1-2' for a sign after the first
// character. The journal mode comes before BEGIN because SQLite cannot switch to WAL inside a
// transaction.
inline constexpr const char* version1 = R"sql(
PRAGMA journal_mode = WAL;
BEGIN;
CREATE TABLE "product" (
    "Product Name" TEXT,
    "Product Number" TEXT,
    "Purchase date" TEXT,
    "Kind of purchase" TEXT,
    "Product category" TEXT,
    "Price -kg or by unit-" TEXT,
    "Quantity -kg or by unit-" TEXT,
    "Total Price of product" TEXT
);
CREATE TABLE "infoinventaire" (
    "Store name" TEXT,
    "Date" TEXT,
    "Time" TEXT
);
INSERT INTO "infoinventaire" DEFAULT VALUES;
CREATE TABLE "recipes" (
    "Recipe Name" TEXT,
    "Date" TEXT,
    "Time" TEXT,
    "Ingredients" TEXT,
    "Instructions" TEXT
);
CREATE TABLE "balance" (
    "Date" TEXT,
    "Descriptions" TEXT,
    "F*" TEXT,
    )sql" DECIMAL_FIELD("Debit") R"sql(,
    )sql" DECIMAL_FIELD("Credit") R"sql(,
    )sql" DECIMAL_FIELD("Balance") R"sql(
);
PRAGMA user_version = 1;
COMMIT;
)sql";


// Version 2: the amounts' CHECK tries casts first; balance in one line.
inline constexpr const char* version2Tables = R"sql(
PRAGMA journal_mode = WAL;
BEGIN;
CREATE TABLE "product" (
    "Product Name" TEXT,
    "Product Number" TEXT,
    "Purchase date" TEXT,
    "Kind of purchase" TEXT,
    "Product category" TEXT,
    "Price -kg or by unit-" TEXT,
    "Quantity -kg or by unit-" TEXT,
    "Total Price of product" TEXT
);
CREATE TABLE "infoinventaire" (
    "Store name" TEXT,
    "Date" TEXT,
    "Time" TEXT
);
INSERT INTO "infoinventaire" DEFAULT VALUES;
CREATE TABLE "recipes" (
    "Recipe Name" TEXT,
    "Date" TEXT,
    "Time" TEXT,
    "Ingredients" TEXT,
    "Instructions" TEXT
);
CREATE TABLE "balance" ("Date" TEXT, "Descriptions" TEXT, "F*" TEXT, "Debit" TEXT CONSTRAINT "Debit" CHECK ("Debit" = '' OR )sql"
    R"sql("Debit" IS NULL OR (CAST(CAST("Debit" AS NUMERIC) AS TEXT) = "Debit" AND CAST("Debit" AS NUMERIC) BETWEEN -1e15 AND 1e15 AND )sql"
    R"sql((CAST("Debit" AS NUMERIC) = 0 OR CAST("Debit" AS NUMERIC) NOT BETWEEN -0.0001 AND 0.0001)) OR (trim("Debit") = "Debit" AND )sql"
    R"sql("Debit" GLOB '*[0-9]*' AND NOT "Debit" GLOB '*[^0-9.+-]*' AND "Debit" NOT GLOB '*.*.*' AND substr("Debit", 2) NOT GLOB '*[+-]*' )sql"
    R"sql(AND "Debit" NOT GLOB '*[+-]')), "Credit" TEXT CONSTRAINT "Credit" CHECK ("Credit" = '' OR "Credit" IS NULL OR )sql"
    R"sql((CAST(CAST("Credit" AS NUMERIC) AS TEXT) = "Credit" AND CAST("Credit" AS NUMERIC) BETWEEN -1e15 AND 1e15 AND )sql"
    R"sql((CAST("Credit" AS NUMERIC) = 0 OR CAST("Credit" AS NUMERIC) NOT BETWEEN -0.0001 AND 0.0001)) OR (trim("Credit") = "Credit" AND )sql"
    R"sql("Credit" GLOB '*[0-9]*' AND NOT "Credit" GLOB '*[^0-9.+-]*' AND "Credit" NOT GLOB '*.*.*' AND substr("Credit", 2) NOT GLOB )sql"
    R"sql('*[+-]*' AND "Credit" NOT GLOB '*[+-]')), "Balance" TEXT CONSTRAINT "Balance" CHECK ("Balance" = '' OR "Balance" IS NULL OR )sql"
    R"sql((CAST(CAST("Balance" AS NUMERIC) AS TEXT) = "Balance" AND CAST("Balance" AS NUMERIC) BETWEEN -1e15 AND 1e15 AND )sql"
    R"sql((CAST("Balance" AS NUMERIC) = 0 OR CAST("Balance" AS NUMERIC) NOT BETWEEN -0.0001 AND 0.0001)) OR (trim("Balance") = "Balance" )sql"
    R"sql(AND "Balance" GLOB '*[0-9]*' AND NOT "Balance" GLOB '*[^0-9.+-]*' AND "Balance" NOT GLOB '*.*.*' AND )sql"
    R"sql(substr("Balance", 2) NOT GLOB '*[+-]*' AND "Balance" NOT GLOB '*[+-]')));
)sql";
// version2Tables ends with its transaction still open, so it is no complete script. The text added
// here stamps the version and commits; without it the tables would be rolled back when the
// connection closes.
inline const QString version2 = QString::fromUtf8(version2Tables) + QStringLiteral("PRAGMA user_version = 2;\nCOMMIT;\n");

// Version 3: the products chosen by hand when costing a recipe, forgotten with the recipe.
inline constexpr const char* version3Additions = R"sql(CREATE TABLE IF NOT EXISTS "recipe_cost_choice" )sql"
    R"sql(("Recipe" INTEGER NOT NULL, "Ingredient" TEXT NOT NULL, "Product Name" TEXT NOT NULL, PRIMARY KEY )sql"
    R"sql(("Recipe", "Ingredient"));
CREATE TRIGGER IF NOT EXISTS "recipe_cost_choice_forget" AFTER DELETE ON "recipes" BEGIN DELETE FROM )sql"
    R"sql("recipe_cost_choice" WHERE "Recipe" = old.rowid; END;
PRAGMA user_version = 3;
COMMIT;
)sql";
// Takes the same open transaction as version 2 but ends it with its own additions, so the number 2
// is never written. The trigger compares "Recipe" with old.rowid: deleting the recipe of rowid 7
// deletes the choices stored under 7.
inline const QString version3 = QString::fromUtf8(version2Tables) + QString::fromUtf8(version3Additions);

// Version 4: the week's menu and the lines of its shopping list ticked as bought.
inline constexpr const char* version4Additions = R"sql(CREATE TABLE "week_menu" ("Recipe" INTEGER NOT NULL, )sql"
    R"sql("Recipe Name" TEXT NOT NULL DEFAULT '', "Factor" TEXT NOT NULL DEFAULT '1');
CREATE TABLE "week_menu_bought" ("Line" TEXT NOT NULL, PRIMARY KEY ("Line"));
PRAGMA user_version = 4;
)sql";
// Puts the menu tables where version 3 stamped its number, so the stamp becomes 4 and the COMMIT
// after it still closes the transaction. The searched text must match that line exactly, line
// break included: replace() changes nothing when it finds no match, and the script would then
// build a version 3 file. The copy is needed because replace() works in place and version3 is
// const.
inline const QString version4 = QString(version3).replace(QStringLiteral("PRAGMA user_version = 3;\n"),
                                                          QString::fromUtf8(version4Additions));
// clang-format on

#undef DECIMAL_FIELD

} // namespace shippedlayouts
