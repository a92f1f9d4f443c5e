/*
 * Splits CSV bytes into records, and helps prepare them by guessing the delimiter and converting
 * text to UTF-8. The reader scans a buffer that starts at the current record; when it runs out,
 * fill() drops the bytes before that record and appends a piece from the device. Positions in the
 * buffer are therefore kept as offsets, which fill() shifts. The first failure is final: each
 * later call of next() returns false.
 */
#include "exchange/csv.h"

#include <QIODevice>
#include <algorithm>
#include <array>

namespace exchange {

// ended starts as true, so fill() never reaches for the device, which is null here. data points
// into the member's own buffer, which is declared, and so built, before it.
CsvReader::CsvReader(const QByteArray& text, char delimiter)
    : buffer(text), data(buffer.constData()), size(buffer.size()), headSize(size), ended(true),
      delimiter(delimiter)
{
}

CsvReader::CsvReader(QIODevice* device, const QByteArray& head, char delimiter, TextCheck* check)
    : buffer(head), device(device), check(check), data(buffer.constData()), size(buffer.size()),
      headSize(size), delimiter(delimiter)
{
}

namespace {

constexpr qint64 pieceBytes = qint64(1) << 20;

QString fieldTooLong(qint64 line)
{
    return QStringLiteral("line %1: a field is longer than %2 MiB").arg(line).arg(maxFieldBytes >> 20);
}

QString recordTooLong(qint64 line)
{
    return QStringLiteral("line %1 is longer than %2 MiB").arg(line).arg(maxLineBytes >> 20);
}

} // namespace

// fieldStart is -1 when no unquoted field is open, and quotedBytes is 0 when no quoted one is. The
// record's limit is tested first, so it names the error when both are passed. Also true when an
// earlier failure stands.
bool CsvReader::tooLong(qint64 fieldStart, qint64 quotedBytes)
{
    if (at - recordStart > maxLineBytes)
        failure = recordTooLong(recordLine);
    else if (quotedBytes > maxFieldBytes || (fieldStart >= 0 && at - fieldStart > maxFieldBytes))
        failure = fieldTooLong(recordLine);
    return !failure.isEmpty();
}

// Reads the next piece from the device onto the end of the buffer, letting go of the bytes before
// the current record. fieldStart (an unquoted field's first byte, or -1) moves with them.
bool CsvReader::fill(qint64& fieldStart)
{
    // Testing the limits before reading keeps an endless record from growing the buffer more than
    // one piece past its limit.
    if (ended || !failure.isEmpty() || tooLong(fieldStart, 0))
        return false;
    // With recordStart 700, at 1000 and fieldStart 950, the offsets become 0, 300 and 250 while
    // dropped grows by 700, so position() still gives the same place.
    if (recordStart > 0) {
        buffer.remove(0, recordStart);
        at -= recordStart;
        if (fieldStart >= 0)
            fieldStart -= recordStart;
        dropped += recordStart;
        recordStart = 0;
    }
    const qint64 old = buffer.size();
    buffer.resize(old + pieceBytes);
    const qint64 got = device->read(buffer.data() + old, pieceBytes);
    buffer.resize(old + std::max<qint64>(got, 0));
    // Resizing may have moved the bytes, so the pointer is taken anew.
    data = buffer.constData();
    size = buffer.size();
    if (got < 0) {
        failure = QStringLiteral("line %1 cannot be read: %2").arg(line).arg(device->errorString());
        return false;
    }
    if (got == 0) {
        ended = true;
        if (check && !check->finish())
            failure = check->failure();
        return false;
    }
    if (check && !check->feed(data + old, got)) {
        failure = check->failure();
        return false;
    }
    return true;
}

bool CsvReader::next(CsvRecord& record)
{
    // The strings of the record before are written over, so that a row costs no allocation.
    size_t count = 0;
    // Cuts off what a longer record before left behind: after five fields, a record of three drops
    // the last two. A field that failed is not counted either.
    const auto finish = [&](bool read) {
        record.fields.resize(count);
        record.quoted.resize(count);
        return read;
    };
    if (!failure.isEmpty())
        return finish(false);
    // Set before the first more(), so that a fill() there can let go of the whole record before.
    recordStart = at;
    recordLine = line;
    qint64 fieldStart = -1;
    const auto more = [&] { return at < size || fill(fieldStart); };
    // The end of the text here is the normal end: no record and no error, as for an empty text.
    if (!more())
        return finish(false);
    record.line = line;
    while (true) {
        if (count == record.fields.size()) {
            record.fields.emplace_back();
            record.quoted.push_back(false);
        }
        std::string& field = record.fields[count];
        field.clear();
        bool quoted = false;
        fieldStart = -1;
        if (more() && data[at] == '"') {
            quoted = true;
            // The line moves on inside the field, but the message names the one where the quote
            // was opened.
            const qint64 opened = line;
            ++at;
            while (true) {
                if (!more()) {
                    if (failure.isEmpty())
                        failure = QStringLiteral("line %1: a quoted field is not closed").arg(opened);
                    return finish(false);
                }
                const char c = data[at++];
                if (c == '"') {
                    // A doubled quote stands for one, so "a""b" gives a"b; a quote followed by
                    // anything else, or by the end, closes the field. The second quote may lie in
                    // the next piece, hence more().
                    if (more() && data[at] == '"') {
                        field.push_back('"');
                        ++at;
                        continue;
                    }
                    break;
                }
                if (c == '\n')
                    ++line;
                field.push_back(c);
                if (static_cast<qint64>(field.size()) > maxFieldBytes && tooLong(-1, qint64(field.size())))
                    return finish(false);
            }
        } else {
            // The field may be empty: "a," at the end of the text gives two fields, and an empty
            // line gives a record of one empty field.
            fieldStart = at;
            // The inner loop scans what is in the buffer; at its end, fill() shifts both offsets
            // and the scan goes on where it stopped.
            do {
                while (at < size && data[at] != delimiter && data[at] != '\n' && data[at] != '\r' &&
                       data[at] != '"')
                    ++at;
            } while (at >= size && fill(fieldStart));
            if (at < size && data[at] == '"') {
                failure = QStringLiteral("line %1: a quote inside a field that is not quoted").arg(line);
                return finish(false);
            }
            // A field that ended inside the buffer met no limit test in fill(), so it is tested
            // here.
            if (!failure.isEmpty() || tooLong(fieldStart, 0))
                return finish(false);
            field.assign(data + fieldStart, static_cast<size_t>(at - fieldStart));
        }
        // Catches a piece that failed while looking past a closing quote, and a record that grew
        // too long through quoted fields.
        if (!failure.isEmpty() || tooLong(-1, 0))
            return finish(false);
        record.quoted[count] = quoted;
        ++count;
        fieldStart = -1;
        // The last record needs no line break: the end of the text completes it, unless reading on
        // failed.
        if (!more())
            return finish(failure.isEmpty());
        const char c = data[at];
        if (c == delimiter) {
            ++at;
            continue;
        }
        // CRLF counts as one line even when a piece ends between its two bytes; a CR alone ends
        // the record too.
        if (c == '\n' || c == '\r') {
            ++at;
            ++line;
            if (c == '\r' && more() && data[at] == '\n')
                ++at;
            return finish(failure.isEmpty());
        }
        // Only a quoted field gets here, as the scan of an unquoted one stops at nothing but a
        // delimiter, a line break or a quote.
        failure = QStringLiteral("line %1: text after a closing quote").arg(line);
        return finish(false);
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

namespace {

// Windows-1252's characters at 0x80-0x9F; the five bytes it leaves undefined keep their Latin-1
// code points, as Windows itself reads them.
constexpr std::array<char16_t, 32> windows1252High = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

} // namespace

void toUtf8(std::string& text, Encoding encoding)
{
    // UTF-8 was checked as it was read; ASCII reads alike in all three.
    if (encoding == Encoding::Utf8 ||
        std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; }))
        return;
    std::string out;
    out.reserve(text.size() * 2);
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x80) {
            out.push_back(c);
            continue;
        }
        const char16_t code =
            encoding == Encoding::Windows1252 && byte <= 0x9F ? windows1252High[byte - 0x80] : char16_t(byte);
        // No code here needs more than three bytes. 0xE9 becomes C3 A9; 0x80 in Windows-1252 is
        // 0x20AC and becomes E2 82 AC.
        if (code < 0x800) {
            out.push_back(static_cast<char>(0xC0 | (code >> 6)));
        } else {
            out.push_back(static_cast<char>(0xE0 | (code >> 12)));
            out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
        }
        out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    }
    text.swap(out);
}

char detectDelimiter(const QByteArray& utf8, bool cut)
{
    static const char candidates[] = {',', ';', '\t', '|'};
    char best = ',';
    // Starting from 1 demands at least two fields. A tie keeps the earlier candidate: lines like
    // "a;b,c" split in two by comma and by semicolon, and comma stays.
    qsizetype bestFields = 1;
    const QByteArray head = utf8.left(64 * 1024);
    cut = cut || head.size() < utf8.size();
    for (const char candidate : candidates) {
        CsvReader reader(head, candidate);
        CsvRecord record;
        qsizetype fields = -1;
        int records = 0;
        bool consistent = true;
        // A candidate that runs into a syntax error stops there and is judged by the records read
        // before it.
        while (records < 20 && reader.next(record)) {
            // The head may cut the last record short; it does not count.
            if (cut && reader.position() >= head.size())
                break;
            const auto count = static_cast<qsizetype>(record.fields.size());
            if (fields < 0)
                fields = count;
            else if (count != fields)
                consistent = false;
            ++records;
        }
        // No records means no evidence, as when the first record alone fills a cut head; the
        // candidate is passed over then.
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
    // Another delimiter is shown as the character itself.
    return QString(QLatin1Char(delimiter));
}

} // namespace exchange
