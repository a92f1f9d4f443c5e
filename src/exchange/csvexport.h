#pragma once

#include "data/csvfield.h"
#include "data/querydescription.h"
#include "exchange/tablefields.h"

#include <QLocale>
#include <QString>
#include <QStringList>
#include <functional>

class Database;

namespace exchange {

struct ExportOptions
{
    char delimiter = ',';
    bool regionalAmounts = false; // amounts with the locale's decimal separator instead of the stored form
    QLocale locale;
    // Which rows, in which order: what a list shows. The default is every row in stored order.
    QueryDescription rows;
    // How many rows the view selects, when the caller has counted them already (a list shows its
    // count): the progress is told of that many, and the export counts none itself; -1: not known.
    qint64 knownRows = -1;
};

// The delimiter to propose (data/csvfield.h).
using ::proposedDelimiter;

struct ExportResult
{
    bool ok = false;
    bool cancelled = false;
    qint64 rows = 0;
    QString message;               // what went wrong, for the user
    bool toStandardOutput = false; // the rows went to the program's standard output
};

// Called now and then with the rows written and the rows in all; returning false cancels.
using ExportProgress = std::function<bool(qint64 done, qint64 total)>;

// Writes the table to a CSV file: a header row of the field names, then the rows the options'
// view selects in its order (every row in the table's order by default), in UTF-8 with CRLF line ends. A
// regular file is written under a temporary name and renamed only when complete (its mode and owner
// kept), so a failed or cancelled export leaves no half file (and an older file of that name as it
// was); a device or a named pipe that is there (/dev/stdout, /dev/null) is written in place. The
// database file, its companion files and its backups are refused (data/exporttarget.h).
ExportResult exportTable(const Database& database, const TableFields& table, const QString& path,
                         const ExportOptions& options, const ExportProgress& progress = {});

// Writes rows that were worked out rather than read from a table (the first row the header) the
// same way: UTF-8, CRLF, under a temporary name renamed when complete, the database file and its
// companions refused; an empty cell is written as nothing.
ExportResult exportRows(const QString& databasePath, const QString& path, const QList<QStringList>& rows,
                        char delimiter);

} // namespace exchange
