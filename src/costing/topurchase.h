#pragma once

#include "costing/shoppinglist.h"

#include <QDate>
#include <QList>
#include <QString>

class Database;

// Lines of the shopping list turned into product records of the purchases, for the user to
// correct in the Purchase window as usual.
namespace costing {

struct PurchaseRecord
{
    QString name;     // the product's name, else the line's own
    QString date;     // the day of the purchase, ISO (2026-12-31)
    QString category; // of the product's latest purchase
    QString price;    // its price as stored; empty for a line without a price
    QString quantity; // the amount needed in the unit of the price (0.5 for 500 g priced per kg)
    QString total;    // the exact cost in the total's form (" 2.45"); empty without a price
    QString line;     // the key of the shopping line it comes from (its tick)
};

// One record per line, in the order given.
QList<PurchaseRecord> purchaseRecords(const QList<ShoppingLine>& lines, const QDate& day);

// Adds the records to the product table in one write transaction: all of them, or none when the
// file refuses one (the DataError says why). The same transaction clears the ticks of their lines,
// so that pressing To purchase... again, today or next week, does not buy them twice.
void addPurchases(const Database& database, const QList<PurchaseRecord>& records);

} // namespace costing
