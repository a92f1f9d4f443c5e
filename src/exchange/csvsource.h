#pragma once

#include "exchange/csv.h"
#include "exchange/rowsource.h"
#include "exchange/textcheck.h"

#include <QByteArray>
#include <memory>
#include <optional>

class QIODevice;

namespace exchange {

// A CSV file read for import, in pieces (a file of any size takes no more memory than its longest
// record): the encoding and delimiter found in it (either can be set otherwise), the header row's
// names, then its records. A file is read through once first, to find its encoding and to refuse
// what is not a text file before a row is read; a stream (a pipe) can be read only once and is
// checked as it is read instead, its encoding found from the bytes so far.
class CsvSource : public RowSource
{
public:
    // encoding: the one the user chose, or none to find it. False with error() when the file
    // cannot be read or is refused (not a text file, a line too long, encodings mixed, no header).
    bool load(const QString& path, std::optional<Encoding> encoding = std::nullopt);
    bool loadBytes(const QByteArray& bytes, std::optional<Encoding> encoding = std::nullopt);

    Encoding detectedEncoding() const;
    bool hasByteOrderMark() const { return byteOrderMark; }
    char detectedDelimiter() const { return detectedSeparator; }
    // Reads again from the start with that encoding and delimiter.
    void setFormat(Encoding encoding, char delimiter);
    Encoding encoding() const { return check.encoding(); }
    char delimiter() const { return chosenDelimiter; }

    QStringList columns() const override { return header; }
    bool next(SourceRow& row) override;
    QString error() const override;
    QString placeWord() const override { return QStringLiteral("line"); }

private:
    bool open(std::unique_ptr<QIODevice> opened, const QString& name, std::optional<Encoding> encoding);
    bool scanWhole();
    bool restart();
    bool refuse(const QString& why);

    std::unique_ptr<QIODevice> device;
    QString shownName;
    QByteArray head; // the first bytes, kept for the next reading from the start
    std::optional<Encoding> chosenEncoding;
    Encoding detected = Encoding::Utf8;
    bool byteOrderMark = false;
    char detectedSeparator = ',';
    char chosenDelimiter = ',';
    QStringList header;
    TextCheck check; // of the reading under way
    std::optional<CsvReader> reader;
    CsvRecord record;
    QString failure;
};

} // namespace exchange
