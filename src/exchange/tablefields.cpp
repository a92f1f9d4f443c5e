#include "exchange/tablefields.h"

namespace exchange {

const QList<TableFields>& vornTables()
{
    static const QList<TableFields> tables = {
        {QStringLiteral("product"),
         {QStringLiteral("Product Name"), QStringLiteral("Product Number"), QStringLiteral("Purchase date"),
          QStringLiteral("Kind of purchase"), QStringLiteral("Product category"),
          QStringLiteral("Price -kg or by unit-"), QStringLiteral("Quantity -kg or by unit-"),
          QStringLiteral("Total Price of product")},
         {QStringLiteral("Price -kg or by unit-"), QStringLiteral("Quantity -kg or by unit-"),
          QStringLiteral("Total Price of product")},
         QStringLiteral("Purchases"),
         {QStringLiteral("Total Price of product")}},
        {QStringLiteral("infoinventaire"),
         {QStringLiteral("Store name"), QStringLiteral("Date"), QStringLiteral("Time")},
         {},
         QStringLiteral("Purchase heading")},
        {QStringLiteral("recipes"),
         {QStringLiteral("Recipe Name"), QStringLiteral("Date"), QStringLiteral("Time"),
          QStringLiteral("Ingredients"), QStringLiteral("Instructions")},
         {},
         QStringLiteral("Recipes")},
        {QStringLiteral("balance"),
         {QStringLiteral("Date"), QStringLiteral("Descriptions"), QStringLiteral("F*"),
          QStringLiteral("Debit"), QStringLiteral("Credit"), QStringLiteral("Balance")},
         {QStringLiteral("Debit"), QStringLiteral("Credit"), QStringLiteral("Balance")},
         QStringLiteral("Balance sheet")},
    };
    return tables;
}

QString comparableName(const QString& name)
{
    QString result;
    result.reserve(name.size());
    for (const QChar c : name) {
        if (!c.isSpace())
            result.append(c.toCaseFolded());
    }
    return result;
}

const TableFields* findTable(const QString& name)
{
    const QString wanted = comparableName(name);
    for (const TableFields& table : vornTables()) {
        if (comparableName(table.name) == wanted)
            return &table;
    }
    return nullptr;
}

} // namespace exchange
