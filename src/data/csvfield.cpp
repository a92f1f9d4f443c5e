/*
 * Decides in one pass over a value whether it needs quotes and writes it in a second, and picks a
 * delimiter that suits a locale's numbers.
 */
#include "data/csvfield.h"

void appendCsvField(QByteArray& out, std::string_view utf8, char delimiter, bool isNull)
{
    if (isNull)
        return;
    // The emptiness test comes first because front() and back() are undefined on an empty view.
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

char proposedDelimiter(const QLocale& locale)
{
    return locale.decimalPoint() == QStringLiteral(",") ? ';' : ',';
}
