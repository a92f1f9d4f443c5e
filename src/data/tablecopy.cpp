#include "data/tablecopy.h"

#include "data/dataerror.h"
#include "data/statement.h"
#include "data/tablerows.h"

#include <QByteArray>
#include <optional>
#include <vector>

namespace tablecopy {

namespace {

// Rows sent to a server in one INSERT: one round trip each, far fewer parameters than its limit.
constexpr int serverBatchRows = 200;

// "(?, ?::bigint, ...)": the row's fields, then its key. A server reads a whole number's text into
// its bigint columns.
QString valuesRow(const tables::Table& table, bool onServer)
{
    QStringList marks;
    for (const tables::Column& column : table.columns)
        marks << (onServer && QLatin1String(column.type) == QLatin1String("INTEGER")
                      ? QStringLiteral("?::bigint")
                      : QStringLiteral("?"));
    marks << (onServer ? QStringLiteral("?::bigint") : QStringLiteral("?"));
    return u'(' + marks.join(QStringLiteral(", ")) + u')';
}

QString insertRows(const tables::Table& table, Connection target, int rowCount)
{
    const QString row = valuesRow(table, target.onServer());
    QStringList rows;
    for (int i = 0; i < rowCount; ++i)
        rows << row;
    // A server's key is an identity it gives itself unless told to take the one given.
    return QStringLiteral("INSERT INTO %1 (%2, %3)%4 VALUES %5")
        .arg(table.quoted(), table.quotedFieldList(), QString::fromLatin1(target.rowKey()),
             target.onServer() ? QStringLiteral(" OVERRIDING SYSTEM VALUE") : QString(),
             rows.join(QStringLiteral(", ")));
}

// A file's rows go in one by one through one prepared statement, values bound as they are read.
void copyIntoFile(TableRows& rows, Connection target, const std::function<void()>& rowCopied)
{
    const tables::Table& table = rows.table();
    const int columns = int(table.columns.size());
    Statement insert(target, insertRows(table, target, 1));
    while (rows.next()) {
        for (int column = 0; column < columns; ++column) {
            if (!rows.onServer())
                insert.bind(column + 1, rows.fileValue(column)); // any type, unchanged
            else if (rows.isNull(column))
                insert.bindNull(column + 1);
            else
                insert.bind(column + 1, rows.utf8(column));
        }
        insert.bind(columns + 1, rows.key());
        insert.run();
        insert.reset();
        if (rowCopied)
            rowCopied();
    }
}

// A server's rows go in batches: one statement for many rows saves a round trip for each.
class ServerBatch
{
public:
    ServerBatch(const tables::Table& table, Connection target) : table(table), target(target) {}

    void add(const TableRows& rows)
    {
        for (int column = 0; column < int(table.columns.size()); ++column) {
            if (rows.isNull(column)) {
                values.emplace_back(std::nullopt);
                continue;
            }
            if (!rows.isPlainText(column))
                throw dataError(
                    ErrEngine,
                    {QStringLiteral("the field %1 of the row of key %2 of the table %3 holds bytes "
                                    "that are not text (or a NUL character), which a server's "
                                    "book cannot keep")
                         .arg(table.field(column))
                         .arg(rows.key())
                         .arg(table.tableName())});
            const std::string_view bytes = rows.utf8(column);
            values.emplace_back(QByteArray(bytes.data(), qsizetype(bytes.size())));
        }
        values.emplace_back(QByteArray::number(rows.key()));
        largestKey = std::max(largestKey.value_or(rows.key()), rows.key());
        if (++held == serverBatchRows)
            send();
    }

    void finish()
    {
        if (held > 0)
            send();
        moveIdentityPastKeys();
    }

private:
    void send()
    {
        Statement insert(target, insertRows(table, target, held));
        for (size_t i = 0; i < values.size(); ++i) {
            if (values[i])
                insert.bind(int(i) + 1, std::string_view(values[i]->constData(), size_t(values[i]->size())));
            else
                insert.bindNull(int(i) + 1);
        }
        insert.run();
        values.clear();
        held = 0;
    }

    // The identity gives the next new row the key after the largest one; an empty table (or one of
    // keys below 1, the sequence's least) starts at 1 again.
    void moveIdentityPastKeys()
    {
        const bool pastKeys = largestKey && *largestKey >= 1;
        Statement identity(
            target, QStringLiteral("SELECT setval(pg_get_serial_sequence(?, ?), ?::bigint, ?::boolean)"));
        identity.bind(1, table.quoted());
        identity.bind(2, QString::fromLatin1(target.rowKey()));
        identity.bind(3, pastKeys ? *largestKey : qint64(1));
        identity.bind(4, pastKeys ? QStringLiteral("true") : QStringLiteral("false"));
        identity.run();
    }

    const tables::Table& table;
    Connection target;
    std::vector<std::optional<QByteArray>> values;
    int held = 0;
    std::optional<qint64> largestKey;
};

} // namespace

void copyRows(TableRows& rows, Connection target, const std::function<void()>& rowCopied)
{
    if (!target.onServer())
        return copyIntoFile(rows, target, rowCopied);
    ServerBatch batch(rows.table(), target);
    while (rows.next()) {
        batch.add(rows);
        if (rowCopied)
            rowCopied();
    }
    batch.finish();
}

} // namespace tablecopy
