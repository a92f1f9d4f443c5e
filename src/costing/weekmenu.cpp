#include "costing/weekmenu.h"

#include "data/database.h"
#include "data/dataerror.h"
#include "data/statement.h"

#include <functional>

namespace costing {

namespace {

void requireMenu(const Database& database)
{
    if (!hasMenu(database))
        throw DataError(ErrTableMissing, QStringLiteral("This file keeps no week's menu yet: it could not be "
                                                        "brought up to date."));
}

// One statement in a write transaction of its own.
void write(const Database& database, const QString& sql, const std::function<void(Statement&)>& bind)
{
    requireMenu(database);
    WriteTransaction transaction(database);
    Statement statement(database.handle(), sql);
    bind(statement);
    statement.run();
    transaction.commit();
}

} // namespace

bool hasMenu(const Database& database)
{
    Statement exists(database.handle(),
                     QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name IN "
                                    "('week_menu', 'week_menu_bought')"));
    return exists.step() && exists.integer(0) == 2;
}

QList<MenuEntry> readMenu(const Database& database)
{
    QList<MenuEntry> menu;
    if (!hasMenu(database))
        return menu;
    Statement rows(database.handle(),
                   QStringLiteral(R"(SELECT rowid, "Recipe", "Recipe Name", "Factor" FROM "week_menu" )"
                                  R"(ORDER BY rowid)"));
    while (rows.step()) {
        // A factor another program wrote that is no number counts once.
        const auto factor = Decimal::parseStored(rows.utf8(3));
        menu << MenuEntry{rows.integer(0), rows.integer(1), rows.text(2),
                          factor.value_or(Decimal::fromInt(1))};
    }
    return menu;
}

qint64 addToMenu(const Database& database, qint64 recipeKey, const QString& recipeName, const Decimal& factor)
{
    requireMenu(database);
    WriteTransaction transaction(database);
    Statement insert(database.handle(),
                     QStringLiteral(R"(INSERT INTO "week_menu" ("Recipe", "Recipe Name", "Factor") )"
                                    R"(VALUES (?, ?, ?))"));
    insert.bind(1, recipeKey);
    insert.bind(2, recipeName);
    insert.bind(3, factor.toCanonicalText());
    insert.run();
    const qint64 key = database.lastInsertedKey();
    transaction.commit();
    return key;
}

void setMenuFactor(const Database& database, qint64 entryKey, const Decimal& factor)
{
    write(database, QStringLiteral(R"(UPDATE "week_menu" SET "Factor" = ? WHERE rowid = ?)"),
          [&](Statement& update) {
              update.bind(1, factor.toCanonicalText());
              update.bind(2, entryKey);
          });
}

void removeFromMenu(const Database& database, qint64 entryKey)
{
    write(database, QStringLiteral(R"(DELETE FROM "week_menu" WHERE rowid = ?)"),
          [&](Statement& remove) { remove.bind(1, entryKey); });
}

void clearMenu(const Database& database)
{
    requireMenu(database);
    WriteTransaction transaction(database);
    Statement(database.handle(), QStringLiteral(R"(DELETE FROM "week_menu")")).run();
    Statement(database.handle(), QStringLiteral(R"(DELETE FROM "week_menu_bought")")).run();
    transaction.commit();
}

QSet<QString> boughtLines(const Database& database)
{
    QSet<QString> bought;
    if (!hasMenu(database))
        return bought;
    Statement rows(database.handle(), QStringLiteral(R"(SELECT "Line" FROM "week_menu_bought")"));
    while (rows.step())
        bought.insert(rows.text(0));
    return bought;
}

void setBought(const Database& database, const QString& lineKey, bool bought)
{
    write(database,
          bought ? QStringLiteral(R"(INSERT OR IGNORE INTO "week_menu_bought" ("Line") VALUES (?))")
                 : QStringLiteral(R"(DELETE FROM "week_menu_bought" WHERE "Line" = ?)"),
          [&](Statement& statement) { statement.bind(1, lineKey); });
}

} // namespace costing
