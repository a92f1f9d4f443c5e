/*
 * Reads a date from text in one pass: blanks and a trailing time are cut off, three numbers with
 * one repeated separator are taken from the front, and the separator then decides which number is
 * the year, month and day. The locale matters only for slashed dates, through the order worked out
 * from its short date format.
 */
#include "data/filedate.h"

namespace {

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// One to `most` digits at the front of text, taken off it; nullopt for none or more.
std::optional<int> takeNumber(std::string_view& text, size_t most, size_t& length)
{
    length = 0;
    int value = 0;
    while (length < text.size() && isDigit(text[length])) {
        if (++length > most)
            return std::nullopt;
        // At most `most` digits get this far, so with the limit of 4 used below the value cannot
        // overflow. The length is handed back because the value alone cannot tell "26" from
        // "0026".
        value = value * 10 + (text[length - 1] - '0');
    }
    if (length == 0)
        return std::nullopt;
    text.remove_prefix(length);
    return value;
}

std::optional<QDate> validDate(int year, int month, int day)
{
    const QDate date(year, month, day);
    if (year < 1 || !date.isValid())
        return std::nullopt;
    return date;
}

} // namespace

SlashedDateOrder slashedDateOrder(const QLocale& locale)
{
    const QString format = locale.dateFormat(QLocale::ShortFormat);
    const qsizetype month = format.indexOf(u'M');
    const qsizetype day = format.indexOf(u'd');
    const qsizetype year = format.indexOf(u'y');
    // A part missing from the format (-1) does not count against the month. "M/d/yy" is month
    // first; "dd.MM.yy" and "yyyy-MM-dd" are day first.
    const bool monthFirst = month >= 0 && (day < 0 || month < day) && (year < 0 || month < year);
    return monthFirst ? SlashedDateOrder::MonthFirst : SlashedDateOrder::DayFirst;
}

std::optional<QDate> readFileDate(std::string_view text, SlashedDateOrder order)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    if (const size_t blank = text.find_first_of(" \t"); blank != std::string_view::npos) {
        const std::string_view after = text.substr(blank);
        // What follows a blank is a time, and nothing else: "01.12.2026 10:30".
        if (after.find_first_not_of(" \t") != std::string_view::npos &&
            !isDigit(after[after.find_first_not_of(" \t")]))
            return std::nullopt;
        text = text.substr(0, blank);
    }
    size_t lengths[3] = {0, 0, 0};
    int parts[3] = {0, 0, 0};
    char separator = 0;
    for (int i = 0; i < 3; ++i) {
        const auto number = takeNumber(text, 4, lengths[i]);
        if (!number)
            return std::nullopt;
        parts[i] = *number;
        if (i == 2)
            break;
        // Mixed separators such as "01.12/2026" are refused.
        if (text.empty() || (separator != 0 && text.front() != separator))
            return std::nullopt;
        separator = text.front();
        text.remove_prefix(1);
    }
    // Only a blank sets off a time, so "2026-12-01T10:30" leaves "T10:30" here and is refused.
    if (!text.empty())
        return std::nullopt;

    if (separator == '-') { // ISO: yyyy-mm-dd
        if (lengths[0] != 4 || lengths[1] > 2 || lengths[2] > 2)
            return std::nullopt;
        return validDate(parts[0], parts[1], parts[2]);
    }
    if (separator != '.' && separator != '/')
        return std::nullopt;
    if (lengths[0] > 2 || lengths[1] > 2 || (lengths[2] != 4 && lengths[2] != 2))
        return std::nullopt;
    int year = parts[2];
    // The number of digits decides, not the value: "01.12.26" is 2026, while "01.12.0026" stays in
    // the year 26.
    if (lengths[2] == 2)
        year += year < 50 ? 2000 : 1900;
    // "03/04/2026" is 4 March when the month comes first, else 3 April; "03.04.2026" is 3 April
    // under either order.
    const bool monthFirst = separator == '/' && order == SlashedDateOrder::MonthFirst;
    return validDate(year, monthFirst ? parts[0] : parts[1], monthFirst ? parts[1] : parts[0]);
}

std::optional<QDate> readFileDate(const QString& text, const QLocale& locale)
{
    const QByteArray utf8 = text.toUtf8();
    return readFileDate(std::string_view(utf8.constData(), static_cast<size_t>(utf8.size())),
                        slashedDateOrder(locale));
}
