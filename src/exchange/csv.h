#pragma once

#include <QByteArray>
#include <QString>
#include <string>
#include <string_view>
#include <vector>

namespace exchange {

// Appends one field in RFC 4180 form: quoted when it holds the delimiter, a quote, a line break
// or leading or trailing blanks, with its quotes doubled. An empty text is written as "" so that
// it reads back apart from a missing value (NULL), which is written as nothing.
void appendCsvField(QByteArray& out, std::string_view utf8, char delimiter, bool isNull = false);

// One record read from CSV text.
struct CsvRecord
{
    std::vector<std::string> fields;
    std::vector<bool> quoted; // an unquoted empty field is a missing value
    qint64 line = 0;          // the line the record starts on, 1 for the first
};

// Reads RFC 4180 records from UTF-8 bytes: quoted fields may hold the delimiter, doubled quotes
// and line breaks (kept as they are); records end with CRLF or LF. A quote left open, or text
// after a closing quote, stops the reading with an error naming the line.
class CsvReader
{
public:
    CsvReader(const QByteArray& utf8, char delimiter);
    // False at the end or on an error (then error() is not empty).
    bool next(CsvRecord& record);
    QString error() const { return failure; }
    qint64 position() const { return at; }

private:
    const char* data;
    qint64 size;
    qint64 at = 0;
    qint64 line = 1;
    char delimiter;
    QString failure;
};

enum class Encoding { Utf8, Windows1252, Latin1 };

// "UTF-8", "Windows-1252", "Latin-1".
QString encodingName(Encoding encoding);

// UTF-8 (a byte order mark or none) when the bytes are valid UTF-8; otherwise Windows-1252 when
// they use its letters in 0x80-0x9F, else Latin-1.
Encoding detectEncoding(const QByteArray& bytes);
bool hasUtf8ByteOrderMark(const QByteArray& bytes);
// The bytes as UTF-8, without a byte order mark.
QByteArray toUtf8(const QByteArray& bytes, Encoding encoding);

// The delimiter among comma, semicolon, tab and bar that splits the first lines of the UTF-8 text
// into the same number of fields, more than one; comma when none does.
char detectDelimiter(const QByteArray& utf8);
// "comma", "semicolon", "tab", "bar".
QString delimiterName(char delimiter);

} // namespace exchange
