/*
 * Turns the bytes of a CSV file into named columns and rows. loadBytes() keeps the raw bytes,
 * guesses encoding and delimiter and calls restart(), which reads the header; next() then delivers
 * the records below it. setFormat() starts again from the top with other settings. The reader is
 * made in restart(), so next() needs a load before it.
 */
#include "exchange/csvsource.h"

#include <QFile>

namespace exchange {

bool CsvSource::load(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        failure = QStringLiteral("Cannot read %1: %2").arg(path, file.errorString());
        return false;
    }
    loadBytes(file.readAll());
    return true;
}

void CsvSource::loadBytes(const QByteArray& bytes)
{
    raw = bytes;
    byteOrderMark = hasUtf8ByteOrderMark(raw);
    detected = detectEncoding(raw);
    chosenEncoding = detected;
    text = toUtf8(raw, chosenEncoding);
    detectedSeparator = detectDelimiter(text);
    chosenDelimiter = detectedSeparator;
    restart();
}

void CsvSource::setFormat(Encoding encoding, char delimiter)
{
    // Decoded from raw, so changing back and forth loses nothing. The old reader still points into
    // the former text until restart() builds a new one.
    if (encoding != chosenEncoding)
        text = toUtf8(raw, encoding);
    chosenEncoding = encoding;
    chosenDelimiter = delimiter;
    restart();
}

void CsvSource::restart()
{
    failure.clear();
    header.clear();
    reader.emplace(text, chosenDelimiter);
    if (reader->next(record)) {
        for (const std::string& name : record.fields)
            header.append(QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size())).trimmed());
    }
}

bool CsvSource::next(SourceRow& row)
{
    while (reader->next(record)) {
        // A blank line (a last line break too many) holds no row.
        if (record.fields.size() == 1 && record.fields[0].empty() && !record.quoted[0])
            continue;
        if (record.fields.size() != static_cast<size_t>(header.size())) {
            failure = QStringLiteral("line %1 has %2 fields, the header row %3")
                          .arg(record.line)
                          .arg(record.fields.size())
                          .arg(header.size());
            return false;
        }
        row.place = record.line;
        // Hands the strings over without a copy; the row's old ones land in record, which the next
        // read clears.
        row.values.swap(record.fields);
        row.missing.resize(record.quoted.size());
        // With commas, the line ,"" gives a missing value and then an empty text.
        for (size_t i = 0; i < record.quoted.size(); ++i)
            row.missing[i] = !record.quoted[i] && row.values[i].empty();
        return true;
    }
    return false;
}

QString CsvSource::error() const
{
    return failure.isEmpty() ? reader->error() : failure;
}

} // namespace exchange
