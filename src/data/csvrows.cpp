/*
 * Builds the whole CSV text in memory and hands it to an ExportFile in one write; a refused target
 * or failed opening returns early with the reason in failure.
 */
#include "data/csvrows.h"

#include "data/csvfield.h"
#include "data/exportfile.h"
#include "data/exporttarget.h"

QByteArray csvText(const QList<QStringList>& rows, char delimiter)
{
    QByteArray out;
    for (const QStringList& row : rows) {
        for (qsizetype i = 0; i < row.size(); ++i) {
            if (i > 0)
                out.append(delimiter);
            const QByteArray utf8 = row[i].toUtf8();
            // The null flag keeps an empty field from becoming a pair of quotes: a, empty, b with
            // a semicolon gives a;;b.
            appendCsvField(out, std::string_view(utf8.constData(), static_cast<size_t>(utf8.size())),
                           delimiter, utf8.isEmpty());
        }
        out.append("\r\n");
    }
    return out;
}

CsvRowsWritten writeCsvRows(const QString& databasePath, const QString& path, const QList<QStringList>& rows,
                            char delimiter)
{
    CsvRowsWritten written;
    // Asked before the ExportFile exists, so that a refused path is not opened.
    written.failure = forbiddenExportTarget(databasePath, path);
    if (!written.failure.isEmpty())
        return written;
    ExportFile file(path);
    written.failure = file.open();
    if (!written.failure.isEmpty())
        return written;
    file.write(csvText(rows, delimiter));
    written.failure = file.finish();
    written.toStandardOutput = file.writesStandardOutput();
    return written;
}
