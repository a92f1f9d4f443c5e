#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

// The rows as CSV text: fields as appendCsvField writes them, an empty one as nothing (these rows
// have no missing values to tell apart from an empty text), each line ended by CRLF.
QByteArray csvText(const QList<QStringList>& rows, char delimiter);

struct CsvRowsWritten
{
    QString failure;               // empty when every row was written; else why not, for the user
    bool toStandardOutput = false; // the file was the program's own standard output
};

// Writes rows that were worked out rather than read from a table (the first row the header) as a
// CSV file (csvText, in UTF-8) under a temporary name renamed when complete (ExportFile); the database file
// at databasePath, its companions and its backups are refused. The command line's and the menu window's
// shopping list both write through it, so that they write the same bytes.
CsvRowsWritten writeCsvRows(const QString& databasePath, const QString& path, const QList<QStringList>& rows,
                            char delimiter);
