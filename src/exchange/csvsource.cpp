/*
 * Turns CSV text from a file, a pipe or a byte array into a header row and records. Both load
 * functions end in open, which keeps the first bytes in head, has scanWhole check the rest where
 * the device can seek, finds the delimiter and calls restart. restart builds a new check and a new
 * reader over head and device and reads up to the header row, so a change of format needs no new
 * load. next then hands out the records until the end or a failure, and a failure stays until
 * restart clears it.
 */
#include "exchange/csvsource.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>

namespace exchange {

namespace {

// What the delimiter is found in, and what a stream keeps to be read again from the start.
constexpr qint64 headBytes = 64 * 1024;
constexpr qint64 pieceBytes = qint64(1) << 20;

// Reads until the buffer is full or the device ends (a pipe gives what it has at each read).
qint64 readFully(QIODevice& device, char* into, qint64 most)
{
    // A count below most means that the device has ended, not that a read came up short; open
    // relies on this to tell a whole text from a cut one.
    qint64 done = 0;
    while (done < most) {
        const qint64 got = device.read(into + done, most - done);
        if (got < 0)
            return -1;
        if (got == 0)
            break;
        done += got;
    }
    return done;
}

// A line with nothing on it; before the header row, blanks count as nothing too.
bool isBlank(const CsvRecord& record, bool blanksToo = false)
{
    // An empty line comes as one unquoted empty field. A line holding just "" is quoted, so it
    // counts as a row with an empty value.
    if (record.fields.size() != 1 || record.quoted[0])
        return false;
    const std::string& only = record.fields[0];
    return blanksToo ? only.find_first_not_of(" \t") == std::string::npos : only.empty();
}

} // namespace

bool CsvSource::load(const QString& path, std::optional<Encoding> encoding)
{
    device.reset();
    reader.reset();
    shownName = path;
    if (QFileInfo(path).isDir())
        return refuse(QStringLiteral("it is a folder, not a CSV file"));
    auto file = std::make_unique<QFile>(path);
    if (!file->open(QIODevice::ReadOnly | QIODevice::Unbuffered)) {
        failure = QStringLiteral("Cannot read %1: %2").arg(path, file->errorString());
        return false;
    }
    return open(std::move(file), path, encoding);
}

bool CsvSource::loadBytes(const QByteArray& bytes, std::optional<Encoding> encoding)
{
    // The data is set before opening, because QBuffer ignores setData while it is open. A buffer
    // can seek, so it takes the same way through scanWhole as a file.
    auto buffer = std::make_unique<QBuffer>();
    buffer->setData(bytes);
    buffer->open(QIODevice::ReadOnly);
    return open(std::move(buffer), QStringLiteral("the text"), encoding);
}

bool CsvSource::refuse(const QString& why)
{
    // Answers false so that a caller can return the refusal directly. The device is kept:
    // setFormat can still try another encoding or delimiter on it.
    failure = QStringLiteral("Cannot import %1: %2.").arg(shownName, why);
    reader.reset();
    header.clear();
    return false;
}

bool CsvSource::open(std::unique_ptr<QIODevice> opened, const QString& name, std::optional<Encoding> encoding)
{
    device = std::move(opened);
    shownName = name;
    chosenEncoding = encoding;
    reader.reset();
    head.resize(headBytes);
    const qint64 got = readFully(*device, head.data(), headBytes);
    if (got < 0)
        return refuse(device->errorString());
    head.resize(got);
    // The scan would use up a stream, so a stream skips it and is checked during the reading.
    if (!device->isSequential() && !scanWhole())
        return false;
    byteOrderMark = hasUtf8ByteOrderMark(head);
    // The mark's three bytes are cut off first, or they would count as part of the first field.
    // The second argument tells whether head was filled, so that the text may go on beyond it.
    detectedSeparator = detectDelimiter(byteOrderMark ? head.mid(3) : head, head.size() == headBytes);
    chosenDelimiter = detectedSeparator;
    return restart();
}

// The whole file in pieces, through the check alone: its encoding, or why it is refused.
bool CsvSource::scanWhole()
{
    // The device already stands behind head, so head is fed from memory and the loop goes on from
    // there. At the end of the data finish() has the last word.
    TextCheck scan(chosenEncoding);
    bool ok = scan.feed(head.constData(), head.size());
    QByteArray piece(pieceBytes, Qt::Uninitialized);
    while (ok) {
        const qint64 got = device->read(piece.data(), pieceBytes);
        if (got < 0)
            return refuse(device->errorString());
        ok = got == 0 ? scan.finish() : scan.feed(piece.constData(), got);
        if (got == 0)
            break;
    }
    if (!ok)
        return refuse(scan.failure());
    detected = scan.encoding();
    return true;
}

Encoding CsvSource::detectedEncoding() const
{
    // A stream's encoding is what its bytes so far show.
    return device && device->isSequential() && !chosenEncoding ? check.encoding() : detected;
}

void CsvSource::setFormat(Encoding encoding, char delimiter)
{
    chosenEncoding = encoding;
    chosenDelimiter = delimiter;
    restart();
}

bool CsvSource::restart()
{
    failure.clear();
    header.clear();
    if (!device)
        return false;
    if (device->isSequential()) {
        // While the reader has stayed within head, a stream can start over from memory; beyond
        // that the bytes are gone.
        if (reader && reader->readBeyondHead())
            return refuse(QStringLiteral("it is a stream, which can be read only once"));
        check = TextCheck(chosenEncoding);
    } else {
        // The reader gets head from memory and goes on with the device, which must therefore stand
        // just behind it.
        if (!device->seek(head.size()))
            return refuse(device->errorString());
        check = TextCheck(chosenEncoding ? *chosenEncoding : detected);
    }
    if (!check.feed(head.constData(), head.size()))
        return refuse(check.failure());
    const QByteArray text = hasUtf8ByteOrderMark(head) ? head.mid(3) : head;
    reader.emplace(device.get(), text, chosenDelimiter, &check);
    // Blank lines before the header row are passed over.
    while (reader->next(record)) {
        if (isBlank(record, true))
            continue;
        for (std::string& name : record.fields) {
            toUtf8(name, check.encoding());
            header.append(QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size())).trimmed());
        }
        return true;
    }
    if (!reader->error().isEmpty())
        return refuse(reader->error());
    return refuse(text.isEmpty() ? QStringLiteral("the file is empty")
                                 : QStringLiteral("it has no header row, only blank lines"));
}

bool CsvSource::next(SourceRow& row)
{
    if (!reader || !failure.isEmpty())
        return false;
    while (reader->next(record)) {
        // A blank line (a last line break too many) holds no row.
        if (isBlank(record))
            continue;
        if (record.fields.size() != static_cast<size_t>(header.size())) {
            failure = QStringLiteral("line %1 has %2 fields, the header row %3")
                          .arg(record.line)
                          .arg(record.fields.size())
                          .arg(header.size());
            return false;
        }
        row.place = record.line;
        // Swapping hands the row's old strings back to the record, so their memory can be used
        // again.
        row.values.swap(record.fields);
        row.missing.resize(record.quoted.size());
        const Encoding encoding = check.encoding();
        for (size_t i = 0; i < record.quoted.size(); ++i) {
            // An unquoted empty field is missing, a quoted one is an empty text: in a,,"" the
            // second value is missing and the third is not.
            row.missing[i] = !record.quoted[i] && row.values[i].empty();
            toUtf8(row.values[i], encoding);
        }
        return true;
    }
    return false;
}

QString CsvSource::error() const
{
    if (!failure.isEmpty() || !reader)
        return failure;
    return reader->error();
}

} // namespace exchange
