// vorn_bench_sort LOCALE FILE: the reference of the sorts in a locale: the first 50 product names in
// the order of the collation Vorn registers for that locale (vorn_text, its QCollator), sorted by
// SQLite on the C API and printed one a line. Qt Core only, for the collator.
#include "data/sqlfunctions.h"

#include <QLocale>
#include <QString>
#include <cstdio>
#include <sqlite3.h>

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s LOCALE FILE\n", argv[0]);
        return 2;
    }
    QLocale::setDefault(QLocale(QString::fromUtf8(argv[1])));
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(argv[2], &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        std::fprintf(stderr, "open: %s\n", sqlite3_errmsg(db));
        sqlite3_close(db);
        return 1;
    }
    registerSqlFunctions(db);
    // The order of the product list's sort by a text field: the collated text, then the stored order.
    sqlite3_stmt* sorted = nullptr;
    if (sqlite3_prepare_v2(db,
                           "SELECT \"Product Name\" FROM product ORDER BY coalesce(\"Product Name\", '')"
                           " COLLATE vorn_text, rowid LIMIT 50",
                           -1, &sorted, nullptr) != SQLITE_OK) {
        std::fprintf(stderr, "prepare: %s\n", sqlite3_errmsg(db));
        sqlite3_close(db);
        return 1;
    }
    int step = SQLITE_ROW;
    while ((step = sqlite3_step(sorted)) == SQLITE_ROW) {
        const auto* name = reinterpret_cast<const char*>(sqlite3_column_text(sorted, 0));
        std::printf("%s\n", name ? name : "");
    }
    sqlite3_finalize(sorted);
    sqlite3_close(db);
    return step == SQLITE_DONE ? 0 : 1;
}
