#pragma once

// The layout of INVENTORY.MDB by version, as plain SQL (no Qt, so that newdb can use it). The
// version is kept in PRAGMA user_version: newdb creates the newest; the upgrade steps
// (schemaversion.cpp) lead an older file there.
namespace schemasql {

constexpr int newestVersion = 3;

// A decimal amount is kept as exact text: an optional sign, digits and at most one period (or
// empty). The CHECK is named after its field, so that a refusal names the field.
//
// Version 1 says so with GLOB patterns alone, which costs about 2 s per million stored values.
#define VORN_DECIMAL_RULE(name)                                                                              \
    "(trim(\"" name "\") = \"" name "\" AND \"" name "\" GLOB '*[0-9]*' AND "                                \
    "NOT \"" name "\" GLOB '*[^0-9.+-]*' AND \"" name "\" NOT GLOB '*.*.*' AND "                             \
    "substr(\"" name "\", 2) NOT GLOB '*[+-]*' AND \"" name "\" NOT GLOB '*[+-]')"
#define VORN_DECIMAL_FIELD_V1(name)                                                                          \
    "\"" name "\" TEXT CONSTRAINT \"" name "\" CHECK (\"" name "\" IS NULL OR \"" name                       \
    "\" = '' OR " VORN_DECIMAL_RULE(name) ")"
// Version 2 keeps the same rule and first tries a test made of casts and comparisons only, which
// SQLite evaluates without a function call: a text that is SQLite's own plain rendering of a
// number between 0.0001 and 10^15 in size (exponent forms fall outside that range) satisfies the
// rule. Every other text ("12.50", 28 digits, "+5") goes on to the patterns.
#define VORN_DECIMAL_FIELD_V2(name)                                                                          \
    "\"" name "\" TEXT CONSTRAINT \"" name "\" CHECK (\"" name "\" = '' OR \"" name "\" IS NULL OR "         \
    "(CAST(CAST(\"" name "\" AS NUMERIC) AS TEXT) = \"" name "\" AND "                                       \
    "CAST(\"" name "\" AS NUMERIC) BETWEEN -1e15 AND 1e15 AND (CAST(\"" name "\" AS NUMERIC) = 0 OR "        \
    "CAST(\"" name "\" AS NUMERIC) NOT BETWEEN -0.0001 AND 0.0001)) OR " VORN_DECIMAL_RULE(name) ")"

#define VORN_BALANCE_TABLE(table, field)                                                                     \
    "CREATE TABLE \"" table "\" (\"Date\" TEXT, \"Descriptions\" TEXT, \"F*\" TEXT, " field(                 \
        "Debit") ", " field("Credit") ", " field("Balance") ")"

// The table balance of each version.
inline constexpr const char* balanceTableV1 = VORN_BALANCE_TABLE("balance", VORN_DECIMAL_FIELD_V1);
inline constexpr const char* balanceTableV2 = VORN_BALANCE_TABLE("balance", VORN_DECIMAL_FIELD_V2);
// Version 2's table under the name it has while the upgrade fills it.
inline constexpr const char* upgradedBalanceTableV2 =
    VORN_BALANCE_TABLE("vorn_upgraded_balance", VORN_DECIMAL_FIELD_V2);

// The amount rule as a condition on one field, to find the row an upgrade stumbled over.
inline constexpr const char* debitBreaksRule = "\"Debit\" <> '' AND NOT " VORN_DECIMAL_RULE("Debit");
inline constexpr const char* creditBreaksRule = "\"Credit\" <> '' AND NOT " VORN_DECIMAL_RULE("Credit");
inline constexpr const char* balanceBreaksRule = "\"Balance\" <> '' AND NOT " VORN_DECIMAL_RULE("Balance");

// Version 3: the product chosen by hand for an ingredient of a recipe, when costing it; forgotten
// with the recipe.
inline constexpr const char* costChoiceTable =
    "CREATE TABLE IF NOT EXISTS \"recipe_cost_choice\" (\"Recipe\" INTEGER NOT NULL, \"Ingredient\" TEXT NOT "
    "NULL, "
    "\"Product Name\" TEXT NOT NULL, PRIMARY KEY (\"Recipe\", \"Ingredient\"))";
inline constexpr const char* costChoiceForgetTrigger =
    "CREATE TRIGGER IF NOT EXISTS \"recipe_cost_choice_forget\" AFTER DELETE ON \"recipes\" BEGIN "
    "DELETE FROM \"recipe_cost_choice\" WHERE \"Recipe\" = old.rowid; END";

#undef VORN_BALANCE_TABLE
#undef VORN_DECIMAL_FIELD_V2
#undef VORN_DECIMAL_FIELD_V1
#undef VORN_DECIMAL_RULE

} // namespace schemasql
