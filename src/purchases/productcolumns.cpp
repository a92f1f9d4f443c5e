#include "purchases/productcolumns.h"

const QList<ProductColumn>& productColumns()
{
    static const QList<ProductColumn> columns = {
        {QStringLiteral("Product Name"), QStringLiteral("Product Name"), 1815, 2.4},
        {QStringLiteral("Product Number"), QStringLiteral("Product Number"), 1215, 1.2},
        {QStringLiteral("Purchase date"), QStringLiteral("Purchase date"), 1215, 1.3},
        {QStringLiteral("Payment"), QStringLiteral("Kind of purchase"), 1215, 1.2},
        {QStringLiteral("Product category"), QStringLiteral("Product category"), 1455, 1.5},
        {QStringLiteral("Price -kg or by unit-"), QStringLiteral("Price -kg or by unit-"), 1335, 1.1},
        {QStringLiteral("Quantity -kg or by unit-"), QStringLiteral("Quantity -kg or by unit-"), 1335, 1.1},
        {QStringLiteral("Total Price of product"), QStringLiteral("Total Price of product"), 1335, 1.2},
    };
    return columns;
}

const QList<int>& productAmountColumns()
{
    static const QList<int> columns = {5, 6, 7};
    return columns;
}
