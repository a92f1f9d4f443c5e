/*
 * Exports the rows a query description selects from a table as CSV. exportTable() writes the
 * header, then steps through the statement built by selectText(), turns each value into a field
 * with appendCsvField() and gathers the bytes in a buffer that goes to a QSaveFile piece by piece.
 * Only commit() at the very end puts the file in place, so a return before it leaves the target as
 * it was.
 */
#include "exchange/csvexport.h"

#include "data/database.h"
#include "data/dataerror.h"
#include "data/decimal.h"
#include "data/statement.h"
#include "exchange/csv.h"

#include <QSaveFile>

namespace exchange {

char proposedDelimiter(const QLocale& locale)
{
    // An amount such as 12,50 would otherwise hold the delimiter and need quotes.
    return locale.decimalPoint() == QStringLiteral(",") ? ';' : ',';
}

namespace {

// The rows as a list shows them: its filter, its order (equal values in stored order).
QString selectText(const TableFields& table, const QueryDescription& rows)
{
    // The columns follow table.fields, so column i of the result is field i; exportTable() relies
    // on this for the header and for isDecimal(i).
    QStringList columns;
    for (const QString& field : table.fields)
        columns.append(quotedIdentifier(field));
    return QStringLiteral("SELECT %1 FROM %2")
               .arg(columns.join(QLatin1Char(',')), quotedIdentifier(table.name)) +
           rows.whereClause() + rows.orderByClause();
}

// The stored text with the locale's decimal separator and minus sign, every digit kept ("12.50"
// is "12,50", not "12,5"); a text that is not a number (possible in product) goes out as it is.
QString regionalText(const QString& stored, const QLocale& locale)
{
    // The parse is only a test, in the C locale because the stored form has a point. Its value is
    // not used: the text itself is changed below, which keeps the digits as stored.
    if (!Decimal::parse(stored, QLocale::c()))
        return stored;
    QString text = stored.trimmed();
    text.replace(QLatin1Char('.'), locale.decimalPoint());
    if (text.startsWith(QLatin1Char('-')))
        text.replace(0, 1, locale.negativeSign());
    return text;
}

} // namespace

ExportResult exportTable(const Database& database, const TableFields& table, const QString& path,
                         const ExportOptions& options, const ExportProgress& progress)
{
    ExportResult result;
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        result.message = QStringLiteral("Cannot write %1: %2").arg(path, file.errorString());
        return result;
    }
    try {
        qint64 total = 0;
        // Counting is an extra query, made only when somebody follows the progress. It takes the
        // same where clause and bindings as the export, so that total matches the rows selected
        // there.
        if (progress) {
            Statement count(database.handle(),
                            QStringLiteral("SELECT count(*) FROM %1").arg(quotedIdentifier(table.name)) +
                                options.rows.whereClause());
            options.rows.bind(count);
            if (count.step())
                total = count.integer(0);
        }
        QByteArray buffer;
        buffer.reserve(1 << 20);
        for (int i = 0; i < table.fields.size(); ++i) {
            if (i > 0)
                buffer.append(options.delimiter);
            const QByteArray name = table.fields[i].toUtf8();
            appendCsvField(buffer, std::string_view(name.constData(), static_cast<size_t>(name.size())),
                           options.delimiter);
        }
        buffer.append("\r\n");

        // Without regionalAmounts every entry is false and amounts go out in their stored form.
        std::vector<bool> decimal;
        for (int i = 0; i < table.fields.size(); ++i)
            decimal.push_back(options.regionalAmounts && table.isDecimal(i));

        Statement rows(database.handle(), selectText(table, options.rows));
        options.rows.bind(rows);
        const int columns = static_cast<int>(table.fields.size());
        while (rows.step()) {
            for (int i = 0; i < columns; ++i) {
                if (i > 0)
                    buffer.append(options.delimiter);
                // NULL must take the other branch, which passes isNull on and so writes nothing.
                if (decimal[static_cast<size_t>(i)] && !rows.isNull(i)) {
                    // A stored text that is not a number (possible in product) goes out as it is.
                    const QString stored = rows.text(i);
                    const QByteArray text = regionalText(stored, options.locale).toUtf8();
                    appendCsvField(buffer,
                                   std::string_view(text.constData(), static_cast<size_t>(text.size())),
                                   options.delimiter);
                } else {
                    appendCsvField(buffer, rows.utf8(i), options.delimiter, rows.isNull(i));
                }
            }
            buffer.append("\r\n");
            ++result.rows;
            // The buffer is written out once it passes 1048576 - 4096 = 1044480 bytes, so it holds
            // about a megabyte at most plus one row, however large the table is.
            if (buffer.size() > (1 << 20) - 4096) {
                // A failed write only ends the loop: QSaveFile remembers the error, and commit()
                // below then fails and reports it.
                if (file.write(buffer) != buffer.size())
                    break;
                buffer.clear();
            }
            if (progress && result.rows % 4096 == 0 && !progress(result.rows, total)) {
                file.cancelWriting();
                result.cancelled = true;
                result.message = QStringLiteral("The export was cancelled; no file was written.");
                return result;
            }
        }
        // For a table without rows this is the header alone. The progress call after it comes too
        // late to cancel, so its answer is ignored.
        file.write(buffer);
        if (progress)
            progress(result.rows, total);
    } catch (const DataError& error) {
        file.cancelWriting();
        result.message = error.text;
        return result;
    }
    if (!file.commit()) {
        result.message = QStringLiteral("Cannot write %1: %2").arg(path, file.errorString());
        return result;
    }
    result.ok = true;
    return result;
}

} // namespace exchange
