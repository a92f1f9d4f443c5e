#include "data/sqlfunctions.h"

#include <QCollator>
#include <QLocale>
#include <QStringDecoder>
#include <algorithm>
#include <cstring>
#include <memory>
#include <sqlite3.h>
#include <vector>

namespace sqlorder {
namespace {

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

std::string_view trimmed(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.remove_suffix(1);
    return text;
}

// A number text split into sign, integer digits (no leading zeros) and fraction digits (no
// trailing zeros); nullopt when the text is not a plain decimal number.
struct NumberParts
{
    bool negative = false;
    std::string_view integer;
    std::string_view fraction;
};

std::optional<NumberParts> numberParts(std::string_view text)
{
    text = trimmed(text);
    NumberParts parts;
    if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
        parts.negative = text.front() == '-';
        text.remove_prefix(1);
    }
    size_t digits = 0;
    while (digits < text.size() && isDigit(text[digits]))
        ++digits;
    parts.integer = text.substr(0, digits);
    text.remove_prefix(digits);
    if (!text.empty() && (text.front() == '.' || text.front() == ',')) {
        text.remove_prefix(1);
        size_t fractionDigits = 0;
        while (fractionDigits < text.size() && isDigit(text[fractionDigits]))
            ++fractionDigits;
        parts.fraction = text.substr(0, fractionDigits);
        text.remove_prefix(fractionDigits);
    }
    if (!text.empty() || (parts.integer.empty() && parts.fraction.empty()))
        return std::nullopt;
    while (!parts.integer.empty() && parts.integer.front() == '0')
        parts.integer.remove_prefix(1);
    while (!parts.fraction.empty() && parts.fraction.back() == '0')
        parts.fraction.remove_suffix(1);
    if (parts.integer.empty() && parts.fraction.empty())
        parts.negative = false; // -0 is 0
    return parts;
}

int sign(int value)
{
    return (value > 0) - (value < 0);
}

int compareMagnitudes(const NumberParts& left, const NumberParts& right)
{
    if (left.integer.size() != right.integer.size())
        return left.integer.size() < right.integer.size() ? -1 : 1;
    if (const int integers = left.integer.compare(right.integer); integers != 0)
        return sign(integers);
    return sign(left.fraction.compare(right.fraction));
}

// Empty texts first, then the texts that read as keys in key order, then the others by bytes.
template <typename Compare>
int compareClassified(std::string_view left, std::string_view right, bool leftKnown, bool rightKnown,
                      Compare&& compareKnown)
{
    const bool leftEmpty = trimmed(left).empty();
    const bool rightEmpty = trimmed(right).empty();
    if (leftEmpty || rightEmpty)
        return leftEmpty && rightEmpty ? 0 : (leftEmpty ? -1 : 1);
    if (leftKnown != rightKnown)
        return leftKnown ? -1 : 1;
    // Equal values compare equal (their stored order decides); the others by their bytes.
    return leftKnown ? compareKnown() : sign(left.compare(right));
}

bool readNumber(std::string_view& text, int& value, int maxDigits)
{
    int digits = 0;
    value = 0;
    while (!text.empty() && isDigit(text.front()) && digits < maxDigits) {
        value = value * 10 + (text.front() - '0');
        text.remove_prefix(1);
        ++digits;
    }
    return digits > 0 && (text.empty() || !isDigit(text.front()));
}

bool validDate(int year, int month, int day)
{
    static constexpr int monthDays[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (year < 1 || month < 1 || month > 12 || day < 1 || day > monthDays[month - 1])
        return false;
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month != 2 || day <= 28 || leap;
}

} // namespace

int compareNumbers(std::string_view left, std::string_view right)
{
    const std::optional<NumberParts> a = numberParts(left);
    const std::optional<NumberParts> b = numberParts(right);
    return compareClassified(left, right, a.has_value(), b.has_value(), [&] {
        if (a->negative != b->negative)
            return a->negative ? -1 : 1;
        const int magnitude = compareMagnitudes(*a, *b);
        return a->negative ? -magnitude : magnitude;
    });
}

// Reads yyyy-mm-dd (also with / or .), and d/m/y or m/d/y with /, . or - between (a two-digit
// year is 20yy). A time after a blank is allowed and does not count.
std::optional<int> dateKey(std::string_view text, bool dayFirst)
{
    text = trimmed(text);
    if (const size_t blank = text.find(' '); blank != std::string_view::npos)
        text = text.substr(0, blank);
    int parts[3] = {0, 0, 0};
    size_t lengths[3] = {0, 0, 0};
    for (int i = 0; i < 3; ++i) {
        const size_t before = text.size();
        if (!readNumber(text, parts[i], 4))
            return std::nullopt;
        lengths[i] = before - text.size();
        if (i < 2) {
            if (text.empty() || (text.front() != '-' && text.front() != '/' && text.front() != '.'))
                return std::nullopt;
            text.remove_prefix(1);
        }
    }
    if (!text.empty())
        return std::nullopt;
    int year = 0;
    int month = 0;
    int day = 0;
    if (lengths[0] == 4) {
        year = parts[0];
        month = parts[1];
        day = parts[2];
    } else {
        if (lengths[2] != 4 && lengths[2] != 2)
            return std::nullopt;
        year = lengths[2] == 2 ? 2000 + parts[2] : parts[2];
        day = dayFirst ? parts[0] : parts[1];
        month = dayFirst ? parts[1] : parts[0];
    }
    if (!validDate(year, month, day))
        return std::nullopt;
    return year * 10000 + month * 100 + day;
}

bool localeDayFirst()
{
    const QString format = QLocale().dateFormat(QLocale::ShortFormat);
    const qsizetype day = format.indexOf(u'd');
    const qsizetype month = format.indexOf(u'M');
    return day < 0 || month < 0 || day < month;
}

int compareDates(std::string_view left, std::string_view right, bool dayFirst)
{
    const std::optional<int> a = dateKey(left, dayFirst);
    const std::optional<int> b = dateKey(right, dayFirst);
    return compareClassified(left, right, a.has_value(), b.has_value(), [&] { return sign(*a - *b); });
}

} // namespace sqlorder

namespace {

struct TextOrder
{
    QCollator collator;
    bool codePoints;
};

std::string_view viewOf(const void* data, int length)
{
    return {static_cast<const char*>(data), static_cast<size_t>(length)};
}

int compareText(void* context, int leftLength, const void* left, int rightLength, const void* right)
{
    const auto* order = static_cast<const TextOrder*>(context);
    if (order->codePoints) {
        // UTF-8 byte order is code point order, as SQLite's BINARY.
        const int common = std::memcmp(left, right, static_cast<size_t>(std::min(leftLength, rightLength)));
        return common != 0 ? common : leftLength - rightLength;
    }
    // Decoded into buffers kept between calls: a sort compares a million times.
    static thread_local std::vector<QChar> leftText;
    static thread_local std::vector<QChar> rightText;
    auto decode = [](std::vector<QChar>& buffer, const void* bytes, int length) {
        buffer.resize(static_cast<size_t>(length) + 1);
        QStringDecoder utf8(QStringDecoder::Utf8);
        QChar* end =
            utf8.appendToBuffer(buffer.data(), QByteArrayView(static_cast<const char*>(bytes), length));
        return QStringView(buffer.data(), end - buffer.data());
    };
    const QStringView a = decode(leftText, left, leftLength);
    const QStringView b = decode(rightText, right, rightLength);
    const int collated = order->collator.compare(a, b);
    // Texts the collation holds equal still get one fixed order.
    return collated != 0 ? collated : a.compare(b);
}

int compareNumberTexts(void*, int leftLength, const void* left, int rightLength, const void* right)
{
    return sqlorder::compareNumbers(viewOf(left, leftLength), viewOf(right, rightLength));
}

int compareDateTexts(void* dayFirst, int leftLength, const void* left, int rightLength, const void* right)
{
    return sqlorder::compareDates(viewOf(left, leftLength), viewOf(right, rightLength),
                                  *static_cast<const bool*>(dayFirst));
}

QString argumentText(sqlite3_value* value)
{
    const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(value));
    return text ? QString::fromUtf8(text, sqlite3_value_bytes(value)) : QString();
}

void containsFunction(sqlite3_context* context, int, sqlite3_value** arguments)
{
    const QString text = argumentText(arguments[0]);
    const QString needle = argumentText(arguments[1]);
    const bool whole = sqlite3_value_int(arguments[2]) != 0;
    const bool found =
        whole ? text.compare(needle, Qt::CaseInsensitive) == 0 : text.contains(needle, Qt::CaseInsensitive);
    sqlite3_result_int(context, found ? 1 : 0);
}

void dateKeyFunction(sqlite3_context* context, int, sqlite3_value** arguments)
{
    const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(arguments[0]));
    const bool first = *static_cast<bool*>(sqlite3_user_data(context));
    const std::optional<int> key =
        text ? sqlorder::dateKey(viewOf(text, sqlite3_value_bytes(arguments[0])), first) : std::nullopt;
    if (!key) {
        sqlite3_result_null(context);
        return;
    }
    const QByteArray iso = QStringLiteral("%1-%2-%3")
                               .arg(*key / 10000, 4, 10, QLatin1Char('0'))
                               .arg(*key / 100 % 100, 2, 10, QLatin1Char('0'))
                               .arg(*key % 100, 2, 10, QLatin1Char('0'))
                               .toLatin1();
    sqlite3_result_text(context, iso.constData(), static_cast<int>(iso.size()), SQLITE_TRANSIENT);
}

template <typename T> void destroy(void* pointer)
{
    delete static_cast<T*>(pointer);
}

} // namespace

void registerSqlFunctions(sqlite3* connection)
{
    const QLocale locale;
    auto* text = new TextOrder{QCollator(locale), locale.language() == QLocale::C};
    sqlite3_create_collation_v2(connection, "vorn_text", SQLITE_UTF8, text, compareText, destroy<TextOrder>);
    sqlite3_create_collation_v2(connection, "vorn_number", SQLITE_UTF8, nullptr, compareNumberTexts, nullptr);
    sqlite3_create_collation_v2(connection, "vorn_date", SQLITE_UTF8, new bool(sqlorder::localeDayFirst()),
                                compareDateTexts, destroy<bool>);
    sqlite3_create_function_v2(connection, "vorn_contains", 3, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr,
                               containsFunction, nullptr, nullptr, nullptr);
    sqlite3_create_function_v2(connection, "vorn_date_key", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC,
                               new bool(sqlorder::localeDayFirst()), dateKeyFunction, nullptr, nullptr,
                               destroy<bool>);
}
