/*
 * Creates a new SQLite database file by running one SQL script on a connection opened for it, and
 * refuses a path that already exists. The result is empty on success, else the reason as text.
 */
#include "schema.h"

#include "data/schemasql.h"

#include <filesystem>
#include <sqlite3.h>
#include <string>

namespace schema {

namespace {

// WAL is set before BEGIN because SQLite cannot switch to it inside a transaction. The tables and
// user_version commit together.
const std::string schemaSql = R"sql(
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
)sql" + std::string(schemasql::balanceTableV2) +
                              ";\n" + schemasql::costChoiceTable + ";\n" +
                              schemasql::costChoiceForgetTrigger +
                              R"sql(;
PRAGMA user_version = )sql" + std::to_string(schemasql::newestVersion) +
                              R"sql(;
COMMIT;
)sql";

} // namespace

std::string createDatabase(const std::string& path)
{
    // An error while looking counts as not existing, so the open below meets it and gives the
    // reason.
    std::error_code ignored;
    if (std::filesystem::exists(path, ignored))
        return "the file " + path + " exists already; it was left as it is";

    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_EXCLUSIVE,
                        nullptr) != SQLITE_OK) {
        // A failed open can still leave a handle, which holds the message, so it is read before
        // the close.
        std::string reason = db ? sqlite3_errmsg(db) : "out of memory";
        sqlite3_close(db);
        return "cannot create " + path + ": " + reason;
    }
    char* error = nullptr;
    const int code = sqlite3_exec(db, schemaSql.c_str(), nullptr, nullptr, &error);
    std::string reason = error ? error : "";
    sqlite3_free(error);
    sqlite3_exec(db, "PRAGMA synchronous = FULL", nullptr, nullptr, nullptr);
    sqlite3_close(db);
    if (code != SQLITE_OK) {
        // Comes after the close; a file left here would make the next try stop at the exists
        // check.
        std::filesystem::remove(path, ignored);
        return "cannot create " + path + ": " + reason;
    }
    return {};
}

} // namespace schema
