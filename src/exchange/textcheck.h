#pragma once

#include <QString>
#include <QtGlobal>
#include <optional>

namespace exchange {

enum class Encoding { Utf8, Windows1252, Latin1 };

// The most a CSV file may hold in one field and in one line: far above any real value, low enough
// that a file without line breaks (a stream without end, a binary file) is refused early instead
// of filling the memory.
constexpr qint64 maxFieldBytes = qint64(1) << 20;
constexpr qint64 maxLineBytes = qint64(16) << 20;

// Watches the bytes of a text file as they are read, piece by piece, and stops at the first that
// cannot belong to one: a NUL byte (not a text file), a line longer than maxLineBytes, and, in a
// file read as UTF-8, a byte that is not UTF-8. Without a chosen encoding it finds the file's as it
// goes: UTF-8 once a multibyte sequence is valid, one byte a character (Windows-1252 when it uses
// 0x80-0x9F, else Latin-1) once a high byte is not UTF-8; a file with both is refused at its first
// byte that is not UTF-8, since reading it either way would garble part of it.
class TextCheck
{
public:
    explicit TextCheck(std::optional<Encoding> chosen = std::nullopt) : chosen(chosen) {}

    // False when these bytes end the reading; failure() says why and names the line.
    bool feed(const char* bytes, qint64 size);
    // The end of the file: false when it cuts a UTF-8 sequence short.
    bool finish();
    QString failure() const { return failed; }

    // The chosen encoding, or the one the bytes so far show (UTF-8 while they are all ASCII).
    Encoding encoding() const;

private:
    bool fail(const QString& why);
    bool badByte(qint64 atLine);
    bool lineTooLong();

    std::optional<Encoding> chosen;
    qint64 line = 1;
    qint64 lineBytes = 0;
    bool afterCarriageReturn = false;
    int continuations = 0; // bytes still owed by the UTF-8 sequence begun on sequenceLine
    unsigned char lowest = 0x80;
    unsigned char highest = 0xBF;
    qint64 sequenceLine = 0;
    qint64 firstUtf8Line = 0; // the first valid multibyte sequence
    qint64 firstBadLine = 0;  // the first byte that is not UTF-8
    bool windows1252Bytes = false;
    QString mixed; // why the file is refused, said at the end of the piece
    QString failed;
};

} // namespace exchange
