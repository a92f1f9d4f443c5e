/*
 * Keeps the week's menu and the ticks of its shopping list in two tables of the file. Reading a
 * file without these tables gives an empty result, while changing one throws. Changes run in a
 * write transaction of their own, and those of a single statement share write(). Ticks are stored
 * by the shopping line's key, with no link to a menu entry.
 */
#include "costing/weekmenu.h"

#include "costing/bookobjects.h"
#include "data/database.h"
#include "data/dataerror.h"
#include "data/statement.h"
#include "data/tabledescription.h"

#include <functional>

namespace costing {

namespace {

// Called ahead of the transaction, so a file without the tables is refused before a write begins.
void requireMenu(const Database& database)
{
    if (!hasMenu(database))
        throw DataError(ErrTableMissing, QStringLiteral("This file keeps no week's menu yet: it could not be "
                                                        "brought up to date."));
}

// The column that keys the menu's rows: rowid in a file, vorn_key on a server.
QString rowKey(const Database& database)
{
    return QString::fromLatin1(database.handle().rowKey());
}

// One statement in a write transaction of its own.
void write(const Database& database, const QString& sql, const std::function<void(Statement&)>& bind)
{
    requireMenu(database);
    WriteTransaction transaction(database);
    Statement statement(database.handle(), sql);
    // The caller fills in its values here, between preparing and running; an exception from it
    // leaves before the commit.
    bind(statement);
    statement.run();
    transaction.commit();
}

} // namespace

bool hasMenu(const Database& database)
{
    // Both tables must be there: a file with one of them counts as having no menu.
    return tablesHeld(database, {tables::weekMenu.tableName(), tables::weekMenuBought.tableName()}) == 2;
}

QList<MenuEntry> readMenu(const Database& database)
{
    QList<MenuEntry> menu;
    if (!hasMenu(database))
        return menu;
    // The row key is selected ahead of the table's own fields, so those start at column 1 and the
    // factor is column 3. Ordering by it gives the entries in a stable order.
    Statement rows(database.handle(),
                   QStringLiteral("SELECT %3, %1 FROM %2 ORDER BY %3")
                       .arg(tables::weekMenu.quotedFieldList(), tables::weekMenu.quoted(), rowKey(database)));
    while (rows.step()) {
        // A factor another program wrote that is no number counts once.
        const auto factor = Decimal::parseStored(rows.utf8(3));
        menu << MenuEntry{rows.integer(0), rows.integer(1), rows.text(2),
                          factor.value_or(Decimal::fromInt(1))};
    }
    return menu;
}

// Does not go through write(), because the new row's key must be handed back.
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
    // Read inside the transaction, while the insert above is still the last one made on this
    // connection.
    const qint64 key = database.lastInsertedKey();
    transaction.commit();
    return key;
}

// An entry key that is no longer there matches no row, and nothing changes.
void setMenuFactor(const Database& database, qint64 entryKey, const Decimal& factor)
{
    write(database,
          QStringLiteral("UPDATE %1 SET %2 = ? WHERE %3 = ?")
              .arg(tables::weekMenu.quoted(), tables::weekMenu.quoted(tables::MenuFactor), rowKey(database)),
          [&](Statement& update) {
              update.bind(1, factor.toCanonicalText());
              update.bind(2, entryKey);
          });
}

void removeFromMenu(const Database& database, qint64 entryKey)
{
    write(database,
          QStringLiteral("DELETE FROM %1 WHERE %2 = ?").arg(tables::weekMenu.quoted(), rowKey(database)),
          [&](Statement& remove) { remove.bind(1, entryKey); });
}

void clearMenu(const Database& database)
{
    // Menu and ticks go together in one transaction. A tick left behind would mark the same
    // product as bought on the next menu, since its key can come out the same.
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
    // Both statements take the same two names and one bound value, so one call serves either.
    // Ticking a ticked line or unticking an unticked one is no error.
    write(database,
          (bought ? QStringLiteral("INSERT INTO %1 (%2) VALUES (?) ON CONFLICT DO NOTHING")
                  : QStringLiteral("DELETE FROM %1 WHERE %2 = ?"))
              .arg(tables::weekMenuBought.quoted(), tables::weekMenuBought.quoted(tables::MenuBoughtLine)),
          [&](Statement& statement) { statement.bind(1, lineKey); });
}

} // namespace costing
