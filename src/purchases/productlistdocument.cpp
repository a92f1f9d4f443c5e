#include "purchases/productlistdocument.h"

#include "data/recordset.h"
#include "platform/clocktext.h"
#include "purchases/productcolumns.h"

platform::TableContent productListDocument(const RecordSet& products, const QString& countText,
                                           const QString& totalText, const QDateTime& printedAt)
{
    platform::TableContent content;
    content.title = QStringLiteral("List of all products");
    content.dateText = platform::shortDateText(printedAt.date()) + QStringLiteral("  ") +
                       platform::longTimeText(printedAt.time());
    QList<int> fields;
    for (const ProductColumn& column : productColumns()) {
        content.headers << column.caption;
        content.columnWidths << column.printWidth;
        fields << products.fieldIndex(column.field);
    }
    content.rightAlignedColumns = {5, 6, 7};
    content.rowCount = products.recordCount();
    content.row = [&products, fields](qint64 row) {
        QStringList cells;
        try {
            for (int field : fields)
                cells << products.value(row, field);
        } catch (const DataError&) {
            // A row that can no longer be read prints empty rather than stopping the print.
            cells.clear();
        }
        return cells;
    };
    content.footerLines = {QStringLiteral("Number of products : ") + countText,
                           QStringLiteral("Total of all products : ") + totalText};
    return content;
}
