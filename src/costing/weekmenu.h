#pragma once

#include "data/decimal.h"

#include <QList>
#include <QSet>
#include <QString>

class Database;

// The week's menu as the file keeps it: the recipes chosen for the week, each with how many times
// it is made, and the lines of its shopping list ticked as bought. A menu row names its recipe by
// the recipe's row key (rowid in a file, vorn_key on a server) and keeps the name the recipe had when it was
// chosen, so that a recipe deleted since can still be named. Every change is a write transaction of its own;
// a failure throws the DataError and changes nothing.
namespace costing {

struct MenuEntry
{
    qint64 key = 0;    // the menu row's key
    qint64 recipe = 0; // the recipe's key
    QString name;      // the recipe's name when it was chosen
    Decimal factor;    // how many times the recipe is made
};

// Whether the file keeps a menu (an older file that could not be brought up to date does not).
bool hasMenu(const Database& database);

// The menu in the order it was made.
QList<MenuEntry> readMenu(const Database& database);
// Adds a recipe; returns the new row's key. A recipe may stand on the menu more than once.
qint64 addToMenu(const Database& database, qint64 recipeKey, const QString& recipeName,
                 const Decimal& factor);
void setMenuFactor(const Database& database, qint64 entryKey, const Decimal& factor);
void removeFromMenu(const Database& database, qint64 entryKey);
// A new week: no recipe on the menu, nothing ticked.
void clearMenu(const Database& database);

// The keys of the shopping list's lines ticked as bought.
QSet<QString> boughtLines(const Database& database);
void setBought(const Database& database, const QString& lineKey, bool bought);

} // namespace costing
