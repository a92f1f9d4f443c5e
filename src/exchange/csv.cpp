/*
 * Writes and reads CSV and works out how an unknown file is encoded and separated. Bytes from a
 * file first go through detectEncoding() and toUtf8(), since detectDelimiter() and CsvReader
 * expect UTF-8; detectDelimiter() runs a CsvReader over the start of the text once for each
 * candidate. CsvReader keeps a pointer into the caller's bytes, so these must stay alive and
 * unchanged while it reads.
 */
#include "exchange/csv.h"

#include <array>

namespace exchange {

void appendCsvField(QByteArray& out, std::string_view utf8, char delimiter, bool isNull)
{
    if (isNull)
        return;
    // The test for an empty text must come first: front() and back() are undefined on an empty
    // view.
    bool quote = utf8.empty() || utf8.front() == ' ' || utf8.back() == ' ' || utf8.front() == '\t' ||
                 utf8.back() == '\t';
    for (const char c : utf8) {
        if (c == delimiter || c == '"' || c == '\n' || c == '\r') {
            quote = true;
            break;
        }
    }
    if (!quote) {
        out.append(utf8.data(), static_cast<qsizetype>(utf8.size()));
        return;
    }
    out.append('"');
    for (const char c : utf8) {
        if (c == '"')
            out.append('"');
        out.append(c);
    }
    out.append('"');
}

CsvReader::CsvReader(const QByteArray& utf8, char delimiter)
    : data(utf8.constData()), size(utf8.size()), delimiter(delimiter)
{
}

bool CsvReader::next(CsvRecord& record)
{
    record.fields.clear();
    record.quoted.clear();
    // The end is tested before a record is begun, so a line break at the end of the text yields no
    // further empty record. An earlier error keeps every later call at false.
    if (at >= size || !failure.isEmpty())
        return false;
    record.line = line;
    std::string field;
    // Each pass reads one field and then looks at the byte behind it: a delimiter leads to another
    // pass, a line break or the end of the text finishes the record. With commas, "a," gives two
    // fields, because the pass after the comma adds an empty one.
    while (true) {
        field.clear();
        bool quoted = false;
        if (at < size && data[at] == '"') {
            quoted = true;
            // Kept because line moves on with line breaks inside the field, while the message
            // names the line where the quote was opened.
            const qint64 opened = line;
            ++at;
            while (true) {
                if (at >= size) {
                    failure = QStringLiteral("line %1: a quoted field is not closed").arg(opened);
                    return false;
                }
                const char c = data[at++];
                if (c == '"') {
                    if (at < size && data[at] == '"') {
                        field.push_back('"');
                        ++at;
                        continue;
                    }
                    break;
                }
                // Only LF counts, so a CRLF inside quotes moves the line number by one.
                if (c == '\n')
                    ++line;
                field.push_back(c);
            }
        } else {
            const qint64 start = at;
            while (at < size && data[at] != delimiter && data[at] != '\n' && data[at] != '\r' &&
                   data[at] != '"')
                ++at;
            if (at < size && data[at] == '"') {
                failure = QStringLiteral("line %1: a quote inside a field that is not quoted").arg(line);
                return false;
            }
            field.assign(data + start, static_cast<size_t>(at - start));
        }
        record.fields.push_back(field);
        record.quoted.push_back(quoted);
        if (at >= size)
            return true;
        const char c = data[at];
        if (c == delimiter) {
            ++at;
            continue;
        }
        // CRLF is taken as one break before the single bytes are tried; otherwise its LF would
        // start an empty record of its own.
        if (c == '\r' && at + 1 < size && data[at + 1] == '\n') {
            at += 2;
            ++line;
            return true;
        }
        if (c == '\n' || c == '\r') {
            ++at;
            ++line;
            return true;
        }
        // Only a quoted field can get here: an unquoted one ends at a delimiter, a line break, a
        // quote or the end of the text.
        failure = QStringLiteral("line %1: text after a closing quote").arg(line);
        return false;
    }
}

QString encodingName(Encoding encoding)
{
    switch (encoding) {
    case Encoding::Utf8:
        return QStringLiteral("UTF-8");
    case Encoding::Windows1252:
        return QStringLiteral("Windows-1252");
    case Encoding::Latin1:
        return QStringLiteral("Latin-1");
    }
    return {};
}

bool hasUtf8ByteOrderMark(const QByteArray& bytes)
{
    return bytes.startsWith("\xEF\xBB\xBF");
}

Encoding detectEncoding(const QByteArray& bytes)
{
    // Checked in place: decoding a large file only to see whether it decodes costs twice its size.
    if (bytes.isValidUtf8())
        return Encoding::Utf8;
    // Outside 0x80-0x9F the two encodings agree, so a text without such bytes reads the same under
    // either name.
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x80 && byte <= 0x9F)
            return Encoding::Windows1252;
    }
    return Encoding::Latin1;
}

namespace {

// Windows-1252's characters at 0x80-0x9F; the five bytes it leaves undefined keep their Latin-1
// code points, as Windows itself reads them.
constexpr std::array<char16_t, 32> windows1252High = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

} // namespace

QByteArray toUtf8(const QByteArray& bytes, Encoding encoding)
{
    if (encoding == Encoding::Utf8) {
        // Valid UTF-8 passes unchanged (the bytes are bound to the statements as they are); what
        // is not valid is replaced, so that nothing malformed reaches the file.
        const QByteArray body = hasUtf8ByteOrderMark(bytes) ? bytes.mid(3) : bytes;
        if (body.isValidUtf8())
            return body;
        return QString::fromUtf8(body).toUtf8();
    }
    // Each byte becomes exactly one UTF-16 unit, so the length is known beforehand and the loop
    // fills every place. In Windows-1252 the byte 0x80 takes entry 0, the euro sign U+20AC; 0xE9
    // stays U+00E9.
    QString text(bytes.size(), Qt::Uninitialized);
    QChar* out = text.data();
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        *out++ = encoding == Encoding::Windows1252 && byte >= 0x80 && byte <= 0x9F
                     ? QChar(windows1252High[byte - 0x80])
                     : QChar(byte);
    }
    return text.toUtf8();
}

char detectDelimiter(const QByteArray& utf8)
{
    static const char candidates[] = {',', ';', '\t', '|'};
    char best = ',';
    qsizetype bestFields = 1;
    const QByteArray head = utf8.left(64 * 1024);
    for (const char candidate : candidates) {
        CsvReader reader(head, candidate);
        CsvRecord record;
        qsizetype fields = -1;
        int records = 0;
        bool consistent = true;
        while (records < 20 && reader.next(record)) {
            // The head may cut the last record short; it does not count.
            if (reader.position() >= head.size() && head.size() < utf8.size())
                break;
            const auto count = static_cast<qsizetype>(record.fields.size());
            if (fields < 0)
                fields = count;
            else if (count != fields)
                consistent = false;
            ++records;
        }
        // A candidate wins only if all records looked at had the same number of fields, and more
        // than the best so far; on a tie the earlier candidate stays. For "a;b;c" above "1,5;2;3"
        // the comma gives 1 and then 2 fields and drops out, while the semicolon gives 3 and 3.
        if (records > 0 && consistent && fields > bestFields) {
            best = candidate;
            bestFields = fields;
        }
    }
    return best;
}

QString delimiterName(char delimiter)
{
    switch (delimiter) {
    case ',':
        return QStringLiteral("comma");
    case ';':
        return QStringLiteral("semicolon");
    case '\t':
        return QStringLiteral("tab");
    case '|':
        return QStringLiteral("bar");
    }
    return QString(QLatin1Char(delimiter));
}

} // namespace exchange
