#include "exchange/textcheck.h"

#include <cstring>

namespace exchange {

namespace {

constexpr quint64 lowBits = 0x0101010101010101ULL;
constexpr quint64 highBits = 0x8080808080808080ULL;

// Whether one of the word's bytes is 0 (exact for words of ASCII bytes).
bool hasZeroByte(quint64 word)
{
    return ((word - lowBits) & ~word & highBits) != 0;
}

} // namespace

Encoding TextCheck::encoding() const
{
    if (chosen)
        return *chosen;
    if (firstBadLine == 0)
        return Encoding::Utf8;
    return windows1252Bytes ? Encoding::Windows1252 : Encoding::Latin1;
}

bool TextCheck::fail(const QString& why)
{
    failed = why;
    return false;
}

bool TextCheck::lineTooLong()
{
    return fail(QStringLiteral("line %1 is longer than %2 MiB").arg(line).arg(maxLineBytes >> 20));
}

bool TextCheck::badByte(qint64 atLine)
{
    if (chosen) {
        if (*chosen != Encoding::Utf8)
            return true;
        return fail(QStringLiteral("line %1 holds a byte that is not UTF-8").arg(atLine));
    }
    if (firstBadLine == 0)
        firstBadLine = atLine;
    if (firstUtf8Line == 0)
        return true;
    // Left for the end of the piece: a NUL byte after it says better what the file is.
    if (mixed.isEmpty())
        mixed = firstBadLine == firstUtf8Line
                    ? QStringLiteral("line %1 holds UTF-8 and bytes that are not UTF-8; if the file has "
                                     "another encoding, choose it")
                          .arg(firstBadLine)
                    : QStringLiteral("line %1 holds a byte that is not UTF-8, in a file that is UTF-8 "
                                     "elsewhere (line %2); if it has another encoding, choose it")
                          .arg(firstBadLine)
                          .arg(firstUtf8Line);
    return true;
}

bool TextCheck::feed(const char* bytes, qint64 size)
{
    if (!failed.isEmpty())
        return false;
    // The UTF-8 rules are needed unless a one-byte encoding was chosen.
    const bool utf8Rules = !chosen || *chosen == Encoding::Utf8;
    for (qint64 i = 0; i < size; ++i) {
        // Eight plain ASCII bytes at a time (no NUL, no line break, no high byte): most of a file.
        if (continuations == 0) {
            while (i + 8 <= size) {
                quint64 word;
                std::memcpy(&word, bytes + i, 8);
                if ((word & highBits) != 0 || hasZeroByte(word) || hasZeroByte(word ^ (lowBits * '\n')) ||
                    hasZeroByte(word ^ (lowBits * '\r')))
                    break;
                afterCarriageReturn = false;
                i += 8;
                if ((lineBytes += 8) > maxLineBytes)
                    return lineTooLong();
            }
            if (i >= size)
                break;
        }
        const auto byte = static_cast<unsigned char>(bytes[i]);
        if (continuations > 0) {
            if (byte >= lowest && byte <= highest) {
                lowest = 0x80;
                highest = 0xBF;
                if (--continuations == 0 && firstUtf8Line == 0) {
                    firstUtf8Line = sequenceLine;
                    if (firstBadLine != 0 && !badByte(firstBadLine))
                        return false;
                }
                if (++lineBytes > maxLineBytes)
                    return lineTooLong();
                continue;
            }
            // The sequence breaks off: its first byte is not UTF-8, this one starts afresh.
            continuations = 0;
            lowest = 0x80;
            highest = 0xBF;
            if (!badByte(sequenceLine))
                return false;
        }
        if (byte < 0x80) {
            if (byte == '\n' || byte == '\r') {
                // CRLF is one line break, a lone CR or LF one each.
                if (!(byte == '\n' && afterCarriageReturn))
                    ++line;
                afterCarriageReturn = byte == '\r';
                lineBytes = 0;
                continue;
            }
            afterCarriageReturn = false;
            if (byte == 0)
                return fail(QStringLiteral("line %1 holds a NUL byte: it is not a text file").arg(line));
        } else {
            afterCarriageReturn = false;
            if (byte <= 0x9F)
                windows1252Bytes = true;
            if (utf8Rules) {
                sequenceLine = line;
                if (byte >= 0xC2 && byte <= 0xDF) {
                    continuations = 1;
                } else if (byte >= 0xE0 && byte <= 0xEF) {
                    continuations = 2;
                    lowest = byte == 0xE0 ? 0xA0 : 0x80;  // no overlong forms
                    highest = byte == 0xED ? 0x9F : 0xBF; // no surrogates
                } else if (byte >= 0xF0 && byte <= 0xF4) {
                    continuations = 3;
                    lowest = byte == 0xF0 ? 0x90 : 0x80;
                    highest = byte == 0xF4 ? 0x8F : 0xBF; // nothing above U+10FFFF
                } else if (!badByte(line)) {
                    return false;
                }
            }
        }
        if (++lineBytes > maxLineBytes)
            return lineTooLong();
    }
    return mixed.isEmpty() || fail(mixed);
}

bool TextCheck::finish()
{
    if (!failed.isEmpty())
        return false;
    if (continuations > 0) {
        continuations = 0;
        badByte(sequenceLine);
    }
    return mixed.isEmpty() ? failed.isEmpty() : fail(mixed);
}

} // namespace exchange
