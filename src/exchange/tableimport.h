#pragma once

#include "exchange/rowsource.h"
#include "exchange/tablefields.h"

#include <QList>
#include <QLocale>
#include <QString>
#include <functional>

class Database;

namespace exchange {

// For each source column, the index of the table's field it goes to, or -1 to skip it.
using ColumnMapping = QList<int>;

// The field each column names exactly (case and blanks ignored); -1 where none does, or where an
// earlier column took the field already.
ColumnMapping automaticMapping(const QStringList& columns, const TableFields& table);
// True when every column names a field of the table and no field twice: the columns of a table
// of this program, which import with no questions asked.
bool mapsCompletely(const QStringList& columns, const TableFields& table);

enum class ImportMode { Append, Replace };
enum class AmountForm { Regional, Stored };

struct ImportOptions
{
    ImportMode mode = ImportMode::Append;
    // The form an export writes by default, in every locale, so that a file exported and imported
    // with the defaults comes back as it was.
    AmountForm amounts = AmountForm::Stored;
    QLocale locale;
    bool snapshot = true; // a "before import" snapshot first, inside the import's write lock
    // The user chose to go on without the snapshot when the backups folder cannot be used.
    bool goOnWithoutSnapshot = false;
    // False when the caller holds the write transaction (several tables imported as one); the
    // caller then checks the file and takes the snapshot (BulkChange).
    bool ownTransaction = true;
    // Called when the rows are stored and the commit waits for the snapshot (a window names that
    // step); empty: none.
    std::function<void()> whileCopyFinishes = {};
};

struct ImportResult
{
    bool ok = false;
    qint64 rows = 0;      // rows stored
    qint64 replaced = 0;  // rows removed first, in Replace mode
    QString message;      // on failure: which place and column, and that nothing changed
    QString snapshotNote; // when the snapshot could not be taken
    // Refused because the backups folder cannot be used (the message says why): the caller may
    // ask and try again with goOnWithoutSnapshot.
    bool backupMissing = false;
};

// The text a value is stored as: amounts read in the chosen form become their stored form
// (a text already in the stored form is kept as it is); other values are kept as they are.
// Empty when the amount cannot be read (ok false).
QString storedAmount(const QString& text, AmountForm form, const QLocale& locale, bool& ok);

// A stored amount of a total field (TableFields::isTotal) in the form the Purchase window writes
// it: a blank before zero or a positive number (an export writes it without), every digit kept.
QString totalForm(const QString& stored);

// Called now and then with the rows stored so far; returning false cancels (nothing is changed).
using ImportProgress = std::function<bool(qint64 done)>;

// Stores the source's rows in the table through the mapping, all in one write transaction: the
// first row that cannot be stored stops it with a message naming its place and column, and the
// table is left as it was. Replace removes the table's rows in the same transaction. A damaged
// file is refused before anything is read from the source (see BulkChange).
ImportResult importRows(const Database& database, const TableFields& table, RowSource& source,
                        const ColumnMapping& mapping, const ImportOptions& options,
                        const ImportProgress& progress = {});

// What stands for the "before import" snapshot on a book on a server, which keeps no file to copy:
// said where a file's import would name its snapshot.
QString serverSnapshotNote();

// The number of rows of the table, for the question before Replace.
qint64 tableRowCount(const Database& database, const TableFields& table);

} // namespace exchange
