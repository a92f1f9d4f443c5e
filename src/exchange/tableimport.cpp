#include "exchange/tableimport.h"

#include "data/bulkchange.h"
#include "data/database.h"
#include "data/dataerror.h"
#include "data/decimal.h"
#include "data/regionalamount.h"
#include "data/statement.h"
#include "exchange/importwriter.h"

#include <optional>

namespace exchange {

// The result has one entry per column, in column order, since importRows pairs the two by
// position. With columns "product name" and "PRODUCT NAME", the first takes the field and the
// second gets -1.
ColumnMapping automaticMapping(const QStringList& columns, const TableFields& table)
{
    ColumnMapping mapping;
    QList<bool> taken(table.fields.size(), false);
    for (const QString& column : columns) {
        int found = -1;
        const QString wanted = comparableName(column);
        for (int i = 0; i < table.fields.size(); ++i) {
            if (!taken[i] && comparableName(table.fields[i]) == wanted) {
                found = i;
                taken[i] = true;
                break;
            }
        }
        mapping.append(found);
    }
    return mapping;
}

bool mapsCompletely(const QStringList& columns, const TableFields& table)
{
    // Without columns the mapping would be empty, hold no -1 and so pass for complete.
    if (columns.isEmpty())
        return false;
    const ColumnMapping mapping = automaticMapping(columns, table);
    return !mapping.contains(-1);
}

QString storedAmount(const QString& text, AmountForm form, const QLocale& locale, bool& ok)
{
    ok = true;
    if (text.isEmpty())
        return text;
    const auto stored = Decimal::parse(text, QLocale::c());
    if (form == AmountForm::Stored) {
        ok = stored.has_value();
        return ok ? text : QString();
    }
    const std::optional<QString> digits = regionalAmountDigits(text, locale);
    const auto regional = digits ? Decimal::parse(*digits, QLocale::c()) : std::nullopt;
    if (!regional) {
        ok = false;
        return {};
    }
    // "12.50" under a locale that writes it so stays "12.50", byte for byte.
    if (stored && *stored == *regional && stored->scale() == regional->scale())
        return text;
    // The digits as written, in the stored form ("1.234,50" is "1234.50").
    return *digits;
}

QString totalForm(const QString& stored)
{
    if (stored.isEmpty() || stored.startsWith(QLatin1Char(' ')) || stored.startsWith(QLatin1Char('-')))
        return stored;
    return QLatin1Char(' ') + stored;
}

QString serverSnapshotNote()
{
    return QStringLiteral("the book is on a server, whose own backups keep it; the import is one "
                          "transaction there, so a failure changes nothing.");
}

qint64 tableRowCount(const Database& database, const TableFields& table)
{
    // A table name cannot be a bound parameter, so it goes into the text as a quoted identifier.
    Statement count(database.handle(),
                    QStringLiteral("SELECT count(*) FROM %1").arg(quotedIdentifier(table.name)));
    return count.step() ? count.integer(0) : 0;
}

namespace {

QStringList quotedFields(const TableFields& table, const QList<int>& fields)
{
    QStringList names;
    for (const int field : fields)
        names.append(quotedIdentifier(table.fields[field]));
    return names;
}

// A message that is a sentence of its own, set in one that goes on: its final stop goes, so that
// none is doubled.
QString withoutStop(QString text)
{
    while (text.endsWith(QLatin1Char('.')))
        text.chop(1);
    return text;
}

QString stoppedAt(const RowSource& source, qint64 place, const QString& column, const QString& why)
{
    return QStringLiteral("The import stopped at %1 %2, column \"%3\": %4. Nothing was changed.")
        .arg(source.placeWord())
        .arg(place)
        .arg(column, withoutStop(why));
}

} // namespace

ImportResult importRows(const Database& database, const TableFields& table, RowSource& source,
                        const ColumnMapping& mapping, const ImportOptions& options,
                        const ImportProgress& progress)
{
    ImportResult result;
    const QStringList columns = source.columns();
    // A source without a header row (an empty file) would replace the table's rows with none.
    if (columns.isEmpty()) {
        result.message = source.error().isEmpty()
                             ? QStringLiteral("The source has no header row; nothing was changed.")
                             : QStringLiteral("%1 Nothing was changed.").arg(source.error());
        return result;
    }
    QList<int> sourceColumns; // the source column of each bound parameter
    QList<int> fields;
    for (int i = 0; i < mapping.size() && i < columns.size(); ++i) {
        if (mapping[i] >= 0) {
            if (fields.contains(mapping[i])) {
                result.message =
                    QStringLiteral("Two columns are mapped to the field \"%1\"; nothing was imported.")
                        .arg(table.fields[mapping[i]]);
                return result;
            }
            sourceColumns.append(i);
            fields.append(mapping[i]);
        }
    }
    const AmountForm amounts = source.amountsInStoredForm() ? AmountForm::Stored : options.amounts;

    std::optional<BulkChange> transaction;
    // Whatever stops the import leaves the table as it was: nothing stored, nothing replaced. A
    // damaged page of the file may be what stopped it: the damage is told then.
    const auto failed = [&transaction](ImportResult& stopped, bool cancelled = false) -> ImportResult {
        if (transaction && !cancelled) {
            if (const std::optional<DataError> damage = transaction->damage())
                stopped.message = damage->text;
        }
        stopped.rows = 0;
        stopped.replaced = 0;
        return stopped;
    };
    SourceRow row;
    qint64 place = 0;
    int column = -1; // the source column being stored, for a refusal's message
    const auto columnName = [&](int at) { return at >= 0 ? columns[at] : QString(); };
    // Per parameter: its field is an amount, a total (stored with its blank).
    std::vector<bool> isAmount;
    std::vector<bool> isTotal;
    for (const int field : fields) {
        isAmount.push_back(table.isDecimal(field));
        isTotal.push_back(table.isTotal(field));
    }
    // The bytes bound to each parameter stay until the row is stored: the totals given their blank
    // and the regional amounts in their stored form are kept here.
    std::vector<std::string> converted(static_cast<size_t>(fields.size()));
    std::optional<ImportWriter> writer;
    try {
        if (options.ownTransaction) {
            // A copy to go back to, taken before the table changes, inside the import's lock.
            BulkBackup backup;
            if (options.snapshot)
                backup.kind = SnapshotKind::BeforeImport;
            backup.goOnWithout = options.goOnWithoutSnapshot;
            backup.whileCopyFinishes = options.whileCopyFinishes;
            transaction.emplace(database, backup);
        }
        if (options.mode == ImportMode::Replace) {
            Statement clear(database.handle(),
                            QStringLiteral("DELETE FROM %1").arg(quotedIdentifier(table.name)));
            clear.run();
            result.replaced = database.changedRows();
        }
        ImportWriter& insert =
            writer.emplace(database, quotedIdentifier(table.name), quotedFields(table, fields));
        while (source.next(row)) {
            place = row.place;
            for (int p = 0; p < fields.size(); ++p) {
                const auto at = static_cast<size_t>(p);
                const auto from = static_cast<size_t>(sourceColumns[p]);
                column = sourceColumns[p];
                if (row.missing[from]) {
                    insert.bindNull(p);
                    continue;
                }
                const std::string& value = row.values[from];
                if (!isAmount[at]) {
                    insert.bind(p, value);
                    continue;
                }
                // The stored form is read on the bytes as they are; the regional form by its rule.
                bool ok = true;
                std::string_view stored = value;
                if (amounts == AmountForm::Stored) {
                    ok = value.empty() || Decimal::parseStored(value).has_value();
                } else {
                    const QString text =
                        QString::fromUtf8(value.data(), static_cast<qsizetype>(value.size()));
                    const QString regional = storedAmount(text, amounts, options.locale, ok);
                    if (ok && regional != text) {
                        converted[at] = regional.toStdString();
                        stored = converted[at];
                    }
                }
                if (!ok) {
                    // A row kept for the server's next batch and refused there stops the import
                    // first, as it would have on a file.
                    const qint64 refusedAt = place;
                    column = -1;
                    insert.flush(place);
                    result.message = stoppedAt(
                        source, refusedAt, columnName(sourceColumns[p]),
                        QStringLiteral("\"%1\" is not a number for \"%2\"")
                            .arg(QString::fromUtf8(value.data(), static_cast<qsizetype>(value.size())),
                                 table.fields[fields[p]]));
                    return failed(result);
                }
                if (isTotal[at] && !stored.empty() && stored.front() != ' ' && stored.front() != '-') {
                    std::string& total = converted[at];
                    if (stored.data() == total.data()) {
                        total.insert(0, 1, ' ');
                    } else {
                        total.assign(1, ' ');
                        total.append(stored);
                    }
                    stored = total;
                }
                insert.bind(p, stored);
            }
            column = -1;
            insert.store(place);
            ++result.rows;
            if (progress && result.rows % 4096 == 0 && !progress(result.rows)) {
                result.message = QStringLiteral("The import was cancelled; nothing was changed.");
                return failed(result, true);
            }
        }
        insert.flush(place);
        if (!source.error().isEmpty()) {
            result.message = QStringLiteral("The import stopped: %1. Nothing was changed.")
                                 .arg(withoutStop(source.error()));
            return failed(result);
        }
        if (transaction) {
            transaction->commit();
            result.snapshotNote = transaction->backupNote();
            if (options.snapshot && database.onServer())
                result.snapshotNote = serverSnapshotNote();
        }
    } catch (const DataError& error) {
        if (error.number == ErrCancelled) {
            result.message = QStringLiteral("The import was cancelled; nothing was changed.");
            return failed(result, true);
        }
        if (error.number == ErrDamagedFile || error.number == ErrNoBackup) {
            result.backupMissing = error.number == ErrNoBackup;
            result.message = error.text; // it says that nothing was changed
            return failed(result);
        }
        // A refusal of the database names the field; the column is the one mapped to it, and the
        // value the one the refused row gave it.
        QString where = columnName(column);
        QString why = error.text;
        if (!error.field.isEmpty()) {
            const int field = static_cast<int>(table.fields.indexOf(error.field));
            const qsizetype at = fields.indexOf(field);
            if (at >= 0) {
                where = columns[sourceColumns[at]];
                if (error.number == ErrValueRefused && writer)
                    why = dataError(ErrValueRefused, {error.field, writer->refusedValue(int(at))}).text;
            }
        }
        result.message =
            place > 0 && !where.isEmpty()
                ? stoppedAt(source, place, where, why)
                : QStringLiteral("The import failed: %1. Nothing was changed.").arg(withoutStop(error.text));
        return failed(result);
    }
    result.ok = true;
    return result;
}

} // namespace exchange
