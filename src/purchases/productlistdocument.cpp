/*
 * Builds the content of the printed product list: headings, widths and footer are filled at once,
 * while a row is read from the record set only when content.row is called for it.
 */
#include "purchases/productlistdocument.h"

#include "binding/amounttext.h"
#include "data/recordset.h"
#include "platform/clocktext.h"
#include "purchases/productcolumns.h"

platform::TableContent productListDocument(const RecordSet& products, ReadFailure failed,
                                           const QString& countText, const QString& totalText,
                                           const QDateTime& printedAt, bool shown)
{
    platform::TableContent content;
    content.title = QStringLiteral("List of all products");
    content.dateText = platform::shortDateText(printedAt.date()) + QStringLiteral("  ") +
                       platform::longTimeText(printedAt.time());
    QList<int> fields;
    for (const ProductColumn& column : productColumns()) {
        content.headers << column.caption;
        content.columnWidths << column.printWidth;
        // Looked up by name, so the printed order does not depend on the order of the record set's
        // fields.
        fields << products.fieldIndex(column.field);
    }
    content.rightAlignedColumns = productAmountColumns();
    // Nothing typed is cut on paper. A name, a date or an amount that fits its column prints on one
    // line as before; a longer text goes on to further lines of its row.
    for (qsizetype column = 0; column < content.headers.size(); ++column)
        content.wrappedColumns << int(column);
    content.rowCount = products.recordCount();
    // The record set is captured by reference and must outlive the returned content; the field
    // indexes and the failure handler are held by the function itself.
    content.row = [&products, fields, failed = std::move(failed)](qint64 row) {
        QStringList cells = readRow(products, row, fields, failed);
        for (const int column : productAmountColumns())
            cells[column] = amounttext::shown(cells[column]);
        return cells;
    };
    // Both figures are printed as handed over. The flag changes only their wording, so the caller
    // must pass figures that match the rows of the record set.
    content.footerLines = {
        (shown ? QStringLiteral("Number of products (shown) : ") : QStringLiteral("Number of products : ")) +
            countText,
        (shown ? QStringLiteral("Total of products (shown) : ")
               : QStringLiteral("Total of all products : ")) +
            totalText};
    return content;
}
