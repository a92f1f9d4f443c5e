/*
 * Collects one row's field texts in the order asked for.
 */
#include "binding/rowreader.h"

QStringList readRow(const RecordSet& records, qint64 row, const QList<int>& fields, const ReadFailure& failed)
{
    QStringList cells;
    cells.reserve(fields.size());
    try {
        for (const int field : fields)
            cells << records.value(row, field);
    } catch (const DataError& error) {
        // Drops any cells read before the throw, keeping one entry per field.
        cells = QStringList(fields.size(), unreadableCell);
        if (failed)
            failed(error);
    }
    return cells;
}
