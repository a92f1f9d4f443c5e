#pragma once

#include "data/csvfield.h"
#include "exchange/textcheck.h"

#include <QByteArray>
#include <QString>
#include <string>
#include <string_view>
#include <vector>

class QIODevice;

namespace exchange {

// One field in RFC 4180 form (data/csvfield.h).
using ::appendCsvField;

// One record read from CSV text.
struct CsvRecord
{
    std::vector<std::string> fields;
    std::vector<bool> quoted; // an unquoted empty field is a missing value
    qint64 line = 0;          // the line the record starts on, 1 for the first
};

// Reads RFC 4180 records from text bytes: quoted fields may hold the delimiter, doubled quotes
// and line breaks (kept as they are); records end with CRLF or LF. A quote left open, text after a
// closing quote, a field longer than maxFieldBytes or a record longer than maxLineBytes stops the
// reading with an error naming the line. The bytes are given whole, or read from a device in
// pieces, so that a file of any size takes no more memory than its longest record.
class CsvReader
{
public:
    CsvReader(const QByteArray& text, char delimiter);
    // head: the bytes already read from the device. Each piece read after them goes through the
    // check (which may be null) before it is read as records.
    CsvReader(QIODevice* device, const QByteArray& head, char delimiter, TextCheck* check);
    // False at the end or on an error (then error() is not empty).
    bool next(CsvRecord& record);
    QString error() const { return failure; }
    // The bytes read as records so far.
    qint64 position() const { return dropped + at; }
    // Whether bytes beyond the head were read from the device.
    bool readBeyondHead() const { return dropped > 0 || size > headSize; }

private:
    bool fill(qint64& fieldStart);
    bool tooLong(qint64 fieldStart, qint64 quotedBytes);

    QByteArray buffer;
    QIODevice* device = nullptr;
    TextCheck* check = nullptr;
    const char* data;
    qint64 size;
    qint64 headSize;
    qint64 at = 0;
    qint64 dropped = 0;     // bytes read and let go, before the buffer's first
    qint64 recordStart = 0; // in the buffer
    bool ended = false;
    qint64 line = 1;
    qint64 recordLine = 1;
    char delimiter;
    QString failure;
};

// "UTF-8", "Windows-1252", "Latin-1".
QString encodingName(Encoding encoding);

bool hasUtf8ByteOrderMark(const QByteArray& bytes);
// The bytes of a text in that encoding as UTF-8, in place (valid UTF-8 is left as it is).
void toUtf8(std::string& text, Encoding encoding);

// The delimiter among comma, semicolon, tab and bar that splits the first lines of the UTF-8 text
// into the same number of fields, more than one; comma when none does. cut: the text goes on
// after these bytes, so that their last record may be cut short.
char detectDelimiter(const QByteArray& utf8, bool cut = false);
// "comma", "semicolon", "tab", "bar".
QString delimiterName(char delimiter);

} // namespace exchange
