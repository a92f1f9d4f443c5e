#pragma once

#include <QByteArray>
#include <QLocale>
#include <string_view>

// Appends one field in RFC 4180 form: quoted when it holds the delimiter, a quote, a line break
// or leading or trailing blanks, with its quotes doubled. An empty text is written as "" so that
// it reads back apart from a missing value (NULL), which is written as nothing. Every CSV file the
// program writes (the table exports, the reports' figures) goes through it.
void appendCsvField(QByteArray& out, std::string_view utf8, char delimiter, bool isNull = false);

// The delimiter to propose: semicolon where the locale's decimal separator is a comma.
char proposedDelimiter(const QLocale& locale = QLocale());
