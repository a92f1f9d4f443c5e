#include "costing/weekmenu.h"

#include "data/database.h"
#include "data/dataerror.h"
#include "data/statement.h"
#include "data/tabledescription.h"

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
    Statement exists(
        database.handle(),
        QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name IN (?, ?)"));
    exists.bind(1, tables::weekMenu.tableName());
    exists.bind(2, tables::weekMenuBought.tableName());
    return exists.step() && exists.integer(0) == 2;
}

QList<MenuEntry> readMenu(const Database& database)
{
    QList<MenuEntry> menu;
    if (!hasMenu(database))
        return menu;
    Statement rows(database.handle(),
                   QStringLiteral("SELECT rowid, %1 FROM %2 ORDER BY rowid")
                       .arg(tables::weekMenu.quotedFieldList(), tables::weekMenu.quoted()));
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
                     QStringLiteral("INSERT INTO %1 (%2) VALUES (?, ?, ?)")
                         .arg(tables::weekMenu.quoted(), tables::weekMenu.quotedFieldList()));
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
    write(database,
          QStringLiteral("UPDATE %1 SET %2 = ? WHERE rowid = ?")
              .arg(tables::weekMenu.quoted(), tables::weekMenu.quoted(tables::MenuFactor)),
          [&](Statement& update) {
              update.bind(1, factor.toCanonicalText());
              update.bind(2, entryKey);
          });
}

void removeFromMenu(const Database& database, qint64 entryKey)
{
    write(database, QStringLiteral("DELETE FROM %1 WHERE rowid = ?").arg(tables::weekMenu.quoted()),
          [&](Statement& remove) { remove.bind(1, entryKey); });
}

void clearMenu(const Database& database)
{
    requireMenu(database);
    WriteTransaction transaction(database);
    for (const tables::Table* table : {&tables::weekMenu, &tables::weekMenuBought})
        Statement(database.handle(), QStringLiteral("DELETE FROM %1").arg(table->quoted())).run();
    transaction.commit();
}

QSet<QString> boughtLines(const Database& database)
{
    QSet<QString> bought;
    if (!hasMenu(database))
        return bought;
    Statement rows(database.handle(), QStringLiteral("SELECT %1 FROM %2")
                                          .arg(tables::weekMenuBought.quoted(tables::MenuBoughtLine),
                                               tables::weekMenuBought.quoted()));
    while (rows.step())
        bought.insert(rows.text(0));
    return bought;
}

void setBought(const Database& database, const QString& lineKey, bool bought)
{
    write(database,
          (bought ? QStringLiteral("INSERT OR IGNORE INTO %1 (%2) VALUES (?)")
                  : QStringLiteral("DELETE FROM %1 WHERE %2 = ?"))
              .arg(tables::weekMenuBought.quoted(), tables::weekMenuBought.quoted(tables::MenuBoughtLine)),
          [&](Statement& statement) { statement.bind(1, lineKey); });
}

} // namespace costing
