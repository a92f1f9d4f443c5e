/*
 * Walks a table in key order by running one query repeatedly, each time bound to the lowest key
 * still wanted. A full page leads to another query from just past its last key; a short one ends
 * the walk. Column 0 of each row is the key, so the description's columns sit one place further
 * on.
 */
#include "data/tablerows.h"

#include <QStringDecoder>
#include <cstring>
#include <limits>

namespace {

// Rows held at once: a server sends a whole page in one answer.
constexpr int pageRows = 5000;

QString pageQuery(Connection connection, const tables::Table& table)
{
    const QString key = QString::fromLatin1(connection.rowKey());
    return QStringLiteral("SELECT %1, %2 FROM %3 WHERE %1 >= ? ORDER BY %1 LIMIT %4")
        .arg(key, table.quotedFieldList(), table.quoted())
        .arg(pageRows);
}

} // namespace

TableRows::TableRows(Connection connection, const tables::Table& table)
    : connection(connection), described(table), rows(connection, pageQuery(connection, table))
{
    rows.bind(1, std::numeric_limits<qint64>::min());
}

bool TableRows::next()
{
    while (!finished) {
        if (rows.step()) {
            ++readInPage;
            lastKey = rows.integer(0);
            return true;
        }
        // A page shorter than a full one was the last.
        finished = readInPage < pageRows || lastKey == std::numeric_limits<qint64>::max();
        if (!finished) {
            rows.reset();
            // The largest possible key has already ended the walk, so the addition cannot
            // overflow. After 5000 rows ending at key 7200, the next page starts at 7201.
            rows.bind(1, lastKey + 1);
            readInPage = 0;
        }
    }
    return false;
}

bool TableRows::isPlainText(int column) const
{
    if (fileType(column) == SQLITE_BLOB)
        return false;
    const std::string_view bytes = utf8(column);
    if (std::memchr(bytes.data(), 0, bytes.size()))
        return false;
    // Stateless makes a sequence cut off at the end of the bytes an error, instead of holding it
    // for a next call.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    (void)decoder.decode(QByteArrayView(bytes.data(), qsizetype(bytes.size())));
    return !decoder.hasError();
}

int TableRows::fileType(int column) const
{
    if (connection.onServer())
        return isNull(column) ? SQLITE_NULL : SQLITE_TEXT;
    return sqlite3_value_type(rows.value(column + 1));
}

qint64 TableRows::count(Connection connection, const tables::Table& table)
{
    Statement counted(connection, QStringLiteral("SELECT count(*) FROM %1").arg(table.quoted()));
    return counted.step() ? counted.integer(0) : 0;
}
