/*
 * Sorts the tables of an Access file before any target is touched: those that match a known table
 * in name and columns, others, and those that cannot be read. The matches then go one by one
 * through importRows, inside a single BulkChange held here, so one commit covers them all or
 * nothing is kept. The report doubles as control state: a message set while the tables are stored
 * prevents the commit, and its lines survive only a success.
 */
#include "exchange/vornimport.h"

#include "data/bulkchange.h"
#include "data/database.h"
#include "data/dataerror.h"
#include "data/newdatabase.h"
#include "data/serverconnection.h"
#include "exchange/accessfile.h"
#include "exchange/rowcount.h"
#include "exchange/tableimport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace exchange {

QString besideAccessFile(const QString& accessPath)
{
    const QFileInfo access(accessPath);
    // Only the last suffix is dropped: "stock.old.mdb" gives "stock.old (Vorn).MDB".
    return access.absoluteDir().filePath(access.completeBaseName() + QStringLiteral(" (Vorn).MDB"));
}

bool importVornAccessFile(const QString& accessPath, const QString& target, VornImportReport& report,
                          bool goOnWithoutBackup)
{
    QString error;
    const std::unique_ptr<AccessFile> access = AccessFile::open(accessPath, error);
    if (!access) {
        report.message = error;
        return false;
    }
    // The row source opened while sorting is the one read later by importRows. It is owned here,
    // while the table is only pointed to.
    struct Match
    {
        QString accessTable;
        const TableFields* table;
        std::unique_ptr<RowSource> rows;
    };
    std::vector<Match> matches;
    QStringList others;
    QStringList unreadable;
    bool vornTableUnreadable = false;
    for (const QString& name : access->tables()) {
        const TableFields* table = findTable(name);
        std::unique_ptr<RowSource> rows = access->table(name, error);
        if (!rows) {
            unreadable.append(name);
            // Only a name that findTable knows counts here; an unreadable table of another name
            // does not stop the import as long as something matches.
            vornTableUnreadable = vornTableUnreadable || table;
        } else if (table && mapsCompletely(rows->columns(), *table)) {
            // Every column has found a field, so the mapping made later holds no -1 and no column
            // is dropped silently. One unknown column sends the whole table to the others.
            matches.push_back({name, table, std::move(rows)});
        } else {
            others.append(name);
        }
    }
    // A table that cannot be read is damage, not a table of another program: nothing is brought in
    // that would leave part of the old file behind without a word.
    if (vornTableUnreadable || (matches.empty() && !unreadable.isEmpty())) {
        report.damaged = true;
        report.message = QStringLiteral("%1 is damaged: its %2 %3 cannot be read. Nothing was imported; "
                                        "bring in a copy of the file that is whole.")
                             .arg(QFileInfo(accessPath).fileName(),
                                  unreadable.size() == 1 ? QStringLiteral("table") : QStringLiteral("tables"),
                                  unreadable.join(QStringLiteral(", ")));
        return false;
    }
    if (matches.empty()) {
        report.message =
            QStringLiteral("%1 holds none of the tables product, infoinventaire, recipes and balance "
                           "with their fields; import its tables with File > Import... instead")
                .arg(QFileInfo(accessPath).fileName());
        return false;
    }

    const bool fresh = target.isEmpty();
    // A book on a server is named by its address, which is no path.
    const bool onServer = !fresh && isServerAddress(target);
    report.target = fresh      ? besideAccessFile(accessPath)
                    : onServer ? target
                               : QFileInfo(target).absoluteFilePath();
    // Checked before createDatabase and before the target is opened, so a target naming the source
    // by the same absolute path is refused untouched.
    if (!onServer &&
        QFileInfo(report.target).absoluteFilePath() == QFileInfo(accessPath).absoluteFilePath()) {
        report.message = QStringLiteral("the Access file is never written; name another Vorn file");
        return false;
    }
    if (fresh) {
        const std::string failure = schema::createDatabase(QFile::encodeName(report.target).toStdString());
        if (!failure.empty()) {
            // Returning here skips the removal further down, which therefore only deletes a file
            // that createDatabase reported as made.
            report.message = QString::fromStdString(failure);
            return false;
        }
    }
    bool done = false;
    QString writtenName; // the file, or the server book as messages name it
    try {
        // The database and the transaction live only in this block, so both are destroyed before a
        // new file is removed below.
        Database database(report.target);
        writtenName = onServer ? database.bookName() : report.target;
        // A new file has nothing to go back to.
        BulkBackup backup;
        if (!fresh)
            backup.kind = SnapshotKind::BeforeImport;
        backup.goOnWithout = goOnWithoutBackup;
        BulkChange transaction(database, backup);
        for (Match& match : matches) {
            ImportOptions options;
            // A new file's one empty heading row gives way to the old file's rows.
            options.mode = fresh ? ImportMode::Replace : ImportMode::Append;
            options.snapshot = false;
            // With this false, importRows neither begins nor commits a transaction, and its own
            // check for damage has none to ask; that is why damage is asked for here after a
            // failure.
            options.ownTransaction = false;
            const ColumnMapping mapping = automaticMapping(match.rows->columns(), *match.table);
            const ImportResult result = importRows(database, *match.table, *match.rows, mapping, options);
            if (!result.ok) {
                // A damaged page of the file may be what stopped the table.
                const std::optional<DataError> damage = transaction.damage();
                report.message = damage
                                     ? damage->text
                                     : QStringLiteral("table %1: %2").arg(match.accessTable, result.message);
                // The message just set keeps the commit from running, so the tables already stored
                // are not committed either.
                break;
            }
            report.lines.append(QStringLiteral("imported %1 of %2 into %3")
                                    .arg(rowCount(result.rows), match.accessTable, match.table->name));
        }
        // The caller must pass a report whose message is empty, since an old text would count as a
        // failure here.
        if (report.message.isEmpty()) {
            transaction.commit();
            const QString note = onServer ? serverSnapshotNote() : transaction.backupNote();
            if (!note.isEmpty())
                report.lines.prepend(QStringLiteral("no snapshot before the import: %1").arg(note));
            done = true;
        }
    } catch (const DataError& failure) {
        report.message = failure.text;
        report.backupMissing = failure.number == ErrNoBackup;
    }
    if (!done) {
        if (fresh)
            QFile::remove(report.target);
        // These lines tell of tables imported before the failure, which were not kept.
        report.lines.clear();
        return false;
    }
    for (const QString& name : others)
        report.lines.append(QStringLiteral("left out %1: not a table of Vorn 1.0").arg(name));
    for (const QString& name : unreadable)
        report.lines.append(QStringLiteral("left out %1: it cannot be read, the file is damaged").arg(name));
    report.lines.append(QStringLiteral("wrote %1").arg(writtenName));
    return true;
}

} // namespace exchange
