#pragma once

#include "exchange/csv.h"
#include "exchange/rowsource.h"

#include <QByteArray>
#include <optional>

namespace exchange {

// A CSV file read for import: its bytes, the encoding and delimiter found in them (either can be
// set otherwise), the header row's names, then its records.
class CsvSource : public RowSource
{
public:
    // Reads the whole file; false with error() when it cannot be read.
    bool load(const QString& path);
    void loadBytes(const QByteArray& bytes);

    Encoding detectedEncoding() const { return detected; }
    bool hasByteOrderMark() const { return byteOrderMark; }
    char detectedDelimiter() const { return detectedSeparator; }
    // Reads again from the start with that encoding and delimiter.
    void setFormat(Encoding encoding, char delimiter);
    Encoding encoding() const { return chosenEncoding; }
    char delimiter() const { return chosenDelimiter; }

    QStringList columns() const override { return header; }
    bool next(SourceRow& row) override;
    QString error() const override;
    QString placeWord() const override { return QStringLiteral("line"); }

private:
    void restart();

    QByteArray raw;
    QByteArray text; // UTF-8
    Encoding detected = Encoding::Utf8;
    Encoding chosenEncoding = Encoding::Utf8;
    bool byteOrderMark = false;
    char detectedSeparator = ',';
    char chosenDelimiter = ',';
    QStringList header;
    std::optional<CsvReader> reader;
    CsvRecord record;
    QString failure;
};

} // namespace exchange
