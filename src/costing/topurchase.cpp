/*
 * Carries shopping lines over into the purchases in two steps: purchaseRecords() makes plain
 * records without touching the file, and addPurchases() stores them. Between the two a caller can
 * still change or drop records. A record carries the key of its shopping line, by which the second
 * step clears the tick.
 */
#include "costing/topurchase.h"

#include "data/database.h"
#include "data/statement.h"
#include "data/tabledescription.h"

namespace costing {

QList<PurchaseRecord> purchaseRecords(const QList<ShoppingLine>& lines, const QDate& day)
{
    QList<PurchaseRecord> records;
    for (const ShoppingLine& line : lines) {
        PurchaseRecord record;
        record.name =
            line.sort == ShoppingLine::Sort::AsWritten && line.product.isEmpty() ? line.text : line.name;
        record.date = day.toString(Qt::ISODate);
        record.category = line.category;
        record.line = line.key;
        // Taken from amount, not from the shown quantity: 750 g is stored as 0.75, which fits a
        // price per kilogram.
        if (line.sort == ShoppingLine::Sort::Summed)
            record.quantity = withoutTrailingZeros(line.amount).toCanonicalText();
        if (line.cost) {
            record.price = line.price.trimmed();
            record.total = line.cost->toTotalText();
        }
        records << record;
    }
    return records;
}

void addPurchases(const Database& database, const QList<PurchaseRecord>& records)
{
    WriteTransaction transaction(database);
    using namespace tables;
    // The order must match the values array below, and the count the six question marks.
    const ProductField fields[] = {ProductName,  PurchaseDate,    ProductCategory,
                                   ProductPrice, ProductQuantity, ProductTotal};
    QStringList names;
    for (const ProductField field : fields)
        names << product.quoted(field);
    Statement insert(database.handle(), QStringLiteral("INSERT INTO %1 (%2) VALUES (?, ?, ?, ?, ?, ?)")
                                            .arg(product.quoted(), names.join(QStringLiteral(", "))));
    for (const PurchaseRecord& record : records) {
        insert.reset();
        const QString values[] = {record.name,  record.date,     record.category,
                                  record.price, record.quantity, record.total};
        for (int field = 0; field < 6; ++field)
            insert.bind(field + 1, values[field]);
        insert.run();
    }
    // A line without a tick simply deletes no row.
    Statement untick(database.handle(),
                     QStringLiteral("DELETE FROM %1 WHERE %2 = ?")
                         .arg(weekMenuBought.quoted(), weekMenuBought.quoted(MenuBoughtLine)));
    for (const PurchaseRecord& record : records) {
        untick.reset();
        untick.bind(1, record.line);
        untick.run();
    }
    // An error thrown above leaves before this point, so neither new records nor cleared ticks
    // remain.
    transaction.commit();
}

} // namespace costing
