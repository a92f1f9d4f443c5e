/*
 * Walks two books side by side and puts the first mismatch into words. firstDifference takes the
 * tables in turn, tableDifference compares row counts, then keys and fields, and sameValue decides
 * on one field. The first non-empty text ends the walk, so later tables go unread.
 */
#include "data/bookcompare.h"

#include "data/tabledescription.h"
#include "data/tablerows.h"

namespace bookcompare {

namespace {

bool sameValue(const TableRows& book, const TableRows& copy, int column, bool compareTypes)
{
    // The types first: reading the bytes may convert the value.
    if (book.isNull(column) != copy.isNull(column))
        return false;
    // The bytes alone cannot tell the integer 5 from the text "5", since both read as the same
    // text.
    if (compareTypes && book.fileType(column) != copy.fileType(column))
        return false;
    return book.utf8(column) == copy.utf8(column);
}

QString tableDifference(Connection book, Connection copy, const tables::Table& table,
                        const std::function<void()>& rowCompared)
{
    const qint64 inBook = TableRows::count(book, table);
    const qint64 inCopy = TableRows::count(copy, table);
    if (inBook != inCopy)
        return QStringLiteral("the table %1 holds %2 rows in the copy and %3 in the book copied")
            .arg(table.tableName())
            .arg(inCopy)
            .arg(inBook);
    // One server book is enough to leave the types out, since only files have SQLite types.
    const bool compareTypes = !book.onServer() && !copy.onServer();
    TableRows bookRows(book, table);
    TableRows copyRows(copy, table);
    while (bookRows.next()) {
        if (!copyRows.next())
            return QStringLiteral("the table %1 ends early in the copy").arg(table.tableName());
        // Both sides advance together: keys 1, 2, 4 against 1, 3, 4 pass the count and are
        // reported here at the second row, as 2 against 3.
        if (bookRows.key() != copyRows.key())
            return QStringLiteral("the row of key %1 of the table %2 has the key %3 in the copy")
                .arg(bookRows.key())
                .arg(table.tableName())
                .arg(copyRows.key());
        for (int column = 0; column < int(table.columns.size()); ++column) {
            if (!sameValue(bookRows, copyRows, column, compareTypes))
                return QStringLiteral("the field %1 of the row of key %2 of the table %3 differs in the copy")
                    .arg(table.field(column))
                    .arg(bookRows.key())
                    .arg(table.tableName());
        }
        // The callback may throw to end the comparison, as the counter in bookcopy does once its
        // stop flag is set.
        if (rowCompared)
            rowCompared();
    }
    if (copyRows.next())
        return QStringLiteral("the table %1 holds more rows in the copy").arg(table.tableName());
    return {};
}

} // namespace

QString firstDifference(Connection book, Connection copy, const std::function<void()>& rowCompared)
{
    for (const tables::Table* table : tables::fileTables) {
        QString difference = tableDifference(book, copy, *table, rowCompared);
        if (!difference.isEmpty())
            return difference;
    }
    return {};
}

} // namespace bookcompare
