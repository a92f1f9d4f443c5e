#include "exchange/csvexport.h"

#include "data/csvrows.h"
#include "data/database.h"
#include "data/dataerror.h"
#include "data/decimal.h"
#include "data/exportfile.h"
#include "data/exporttarget.h"
#include "data/statement.h"
#include "exchange/csv.h"

#include <QFile>
#include <algorithm>
#include <cerrno>
#include <memory>
#include <optional>

namespace exchange {

namespace {

// The rows as a list shows them: its filter, its order (equal values in stored order).
QString selectText(Connection connection, const TableFields& table, const QueryDescription& rows)
{
    QStringList columns;
    for (const QString& field : table.fields)
        columns.append(quotedIdentifier(field));
    return QStringLiteral("SELECT %1 FROM %2")
               .arg(columns.join(QLatin1Char(',')), quotedIdentifier(table.name)) +
           rows.whereClause(connection) + rows.orderByClause(connection);
}

// An amount as the file holds it, every digit kept: in the stored form, a total without the
// blank before it that the Purchase window writes (spreadsheets read " 0.995" as text); in the
// regional form, with the locale's decimal separator and minus sign ("12.50" is "12,50", not
// "12,5"). A text that is not a number (possible in product) goes out as it is.
QString exportedAmount(const QString& stored, bool total, const ExportOptions& options)
{
    if (!Decimal::parse(stored, QLocale::c()))
        return stored;
    if (!options.regionalAmounts)
        return total && stored.startsWith(QLatin1Char(' ')) ? stored.mid(1) : stored;
    QString text = stored.trimmed();
    text.replace(QLatin1Char('.'), options.locale.decimalPoint());
    if (text.startsWith(QLatin1Char('-')))
        text.replace(0, 1, options.locale.negativeSign());
    return text;
}

// The file an export writes, open; nullopt with the reason in result.message where it may not be
// written (the database file or its companions) or cannot be opened.
std::optional<ExportFile> openExport(const QString& databasePath, const QString& path, ExportResult& result)
{
    result.message = forbiddenExportTarget(databasePath, path);
    if (!result.message.isEmpty())
        return std::nullopt;
    std::optional<ExportFile> file(std::in_place, path);
    result.message = file->open();
    if (!result.message.isEmpty())
        return std::nullopt;
    return file;
}

} // namespace

ExportResult exportTable(const Database& database, const TableFields& table, const QString& path,
                         const ExportOptions& options, const ExportProgress& progress)
{
    ExportResult result;
    std::optional<ExportFile> opened = openExport(database.filePath(), path, result);
    if (!opened)
        return result;
    ExportFile& file = *opened;
    const auto cancelled = [&] {
        file.cancel();
        result.cancelled = true;
        result.message = file.writesInPlace()
                             ? QStringLiteral("The export was cancelled.")
                             : QStringLiteral("The export was cancelled; no file was written.");
        return result;
    };
    try {
        // A filter is read through once more for a count: done only when nobody counted before.
        qint64 total = std::max<qint64>(options.knownRows, 0);
        if (progress && options.knownRows < 0) {
            Statement count(database.handle(),
                            QStringLiteral("SELECT count(*) FROM %1").arg(quotedIdentifier(table.name)) +
                                options.rows.whereClause(database.handle()));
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

        // The amounts to look at: every one in the regional form; in the stored form only a total
        // that begins with its blank. The others go out as stored, byte for byte.
        std::vector<bool> amount;
        for (int i = 0; i < table.fields.size(); ++i)
            amount.push_back(options.regionalAmounts ? table.isDecimal(i) : table.isTotal(i));

        Statement rows(database.handle(), selectText(database.handle(), table, options.rows));
        options.rows.bind(rows);
        const int columns = static_cast<int>(table.fields.size());
        bool written = true;
        while (written && rows.step()) {
            for (int i = 0; i < columns; ++i) {
                if (i > 0)
                    buffer.append(options.delimiter);
                if (amount[static_cast<size_t>(i)] && !rows.isNull(i) &&
                    (options.regionalAmounts || rows.utf8(i).starts_with(' '))) {
                    // A stored text that is not a number (possible in product) goes out as it is.
                    const QByteArray text = exportedAmount(rows.text(i), table.isTotal(i), options).toUtf8();
                    appendCsvField(buffer,
                                   std::string_view(text.constData(), static_cast<size_t>(text.size())),
                                   options.delimiter);
                } else {
                    appendCsvField(buffer, rows.utf8(i), options.delimiter, rows.isNull(i));
                }
            }
            buffer.append("\r\n");
            ++result.rows;
            if (buffer.size() > (1 << 20) - 4096) {
                written = file.write(buffer);
                buffer.clear();
            }
            if (progress && result.rows % 4096 == 0 && !progress(result.rows, total))
                return cancelled();
        }
        if (written)
            file.write(buffer);
        if (progress)
            progress(result.rows, total);
    } catch (const DataError& error) {
        // A statement stopped by Cancel (the connection's stop flag).
        if (error.number == ErrCancelled)
            return cancelled();
        file.cancel();
        result.message = error.text;
        return result;
    }
    result.message = file.finish();
    result.toStandardOutput = file.writesStandardOutput();
    result.ok = result.message.isEmpty();
    return result;
}

ExportResult exportRows(const QString& databasePath, const QString& path, const QList<QStringList>& rows,
                        char delimiter)
{
    const CsvRowsWritten written = writeCsvRows(databasePath, path, rows, delimiter);
    ExportResult result;
    result.message = written.failure;
    result.ok = result.message.isEmpty();
    if (result.ok)
        result.rows = std::max<qint64>(0, rows.size() - 1);
    result.toStandardOutput = written.toStandardOutput;
    return result;
}

} // namespace exchange
