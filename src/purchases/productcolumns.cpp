/*
 * Derives the product list's columns, and the positions of its amount columns, from the table
 * description, building each list on the first call and handing out the same one afterwards.
 */
#include "purchases/productcolumns.h"

#include "data/tabledescription.h"

const QList<ProductColumn>& productColumns()
{
    static const QList<ProductColumn> columns = [] {
        QList<ProductColumn> made;
        for (const tables::Column& column : tables::product.columns)
            made << ProductColumn{column.title(), column.fieldName(), column.widthTwips, column.printWidth};
        return made;
    }();
    return columns;
}

const QList<int>& productAmountColumns()
{
    static const QList<int> columns = [] {
        // These positions also index productColumns(), since both walk the same description in
        // order.
        QList<int> made;
        for (int i = 0; i < int(tables::product.columns.size()); ++i) {
            if (tables::product.columns[i].isAmount())
                made << i;
        }
        return made;
    }();
    return columns;
}
