#include "data/sqlfunctions.h"

#include "data/filedate.h"
#include "data/serverconnection.h"
#include "data/serverlayout.h"

#include <QCollator>
#include <QHash>
#include <QLocale>
#include <QMutex>
#include <QStringDecoder>
#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <map>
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

std::optional<int> dateKey(std::string_view text, SlashedDateOrder order)
{
    const std::optional<QDate> date = readFileDate(text, order);
    if (!date)
        return std::nullopt;
    return date->year() * 10000 + date->month() * 100 + date->day();
}

int compareDates(std::string_view left, std::string_view right, SlashedDateOrder order)
{
    const std::optional<int> a = dateKey(left, order);
    const std::optional<int> b = dateKey(right, order);
    return compareClassified(left, right, a.has_value(), b.has_value(), [&] { return sign(*a - *b); });
}

} // namespace sqlorder

namespace {

// The collation's order of the printable ASCII characters at its first level (letters without
// their case), found once per locale from the collator itself: rank[c] orders c among them, 0 for
// a character outside. Used to decide a comparison from the first differing byte when both bytes
// are such characters of different rank, as they are in most comparisons of names; any other
// comparison goes to the collator. Empty (no shortcut) when two of these characters do not
// collate as two characters (a contraction, as "ch" in Czech).
struct AsciiRanks
{
    std::array<quint8, 128> rank{};
    bool usable = false;
};

AsciiRanks asciiRanksOf(const QLocale& locale)
{
    QCollator exact(locale);
    QCollator caseless(locale);
    caseless.setCaseSensitivity(Qt::CaseInsensitive);
    std::vector<QChar> characters;
    for (char16_t c = 0x20; c < 0x7f; ++c) {
        // A character the collation ignores has no rank: "xx" would equal "x".
        if (caseless.compare(QString(2, QChar(c)), QString(QChar(c))) > 0)
            characters.push_back(QChar(c));
    }
    AsciiRanks ranks;
    if (characters.size() < 2)
        return ranks;
    std::stable_sort(characters.begin(), characters.end(),
                     [&](QChar a, QChar b) { return caseless.compare(QString(a), QString(b)) < 0; });
    const QString lowest(characters.front());
    const QString highest(characters.back());
    // Two neighbours differ at the first level when the first is still before the second with
    // the highest character after it and the lowest after the second.
    quint8 rank = 1;
    ranks.rank[characters.front().unicode()] = rank;
    for (size_t i = 1; i < characters.size(); ++i) {
        const QString before = QString(characters[i - 1]) + highest;
        const QString after = QString(characters[i]) + lowest;
        if (exact.compare(before, after) < 0)
            ++rank;
        ranks.rank[characters[i].unicode()] = rank;
    }
    // Every pair must collate as its two characters: after x, the second character alone decides.
    for (const QChar first : characters) {
        for (size_t i = 1; i < characters.size(); ++i) {
            const int order =
                exact.compare(QString(first) + characters[i - 1], QString(first) + characters[i]);
            const bool sameRank =
                ranks.rank[characters[i - 1].unicode()] == ranks.rank[characters[i].unicode()];
            if (sameRank ? order == 0 : order >= 0)
                return AsciiRanks{};
            if (!sameRank && exact.compare(QString(first) + characters[i - 1] + highest,
                                           QString(first) + characters[i] + lowest) >= 0)
                return AsciiRanks{};
        }
    }
    ranks.usable = true;
    return ranks;
}

// Found once per locale: a sort registers the collations anew each time. Connections are opened
// in more than one thread (the product index is built in one of its own); a map keeps every
// locale's table in its place while others are added.
const AsciiRanks& asciiRanks(const QLocale& locale)
{
    static QMutex lock;
    static std::map<QString, AsciiRanks> known;
    const QString name = locale.bcp47Name();
    const QMutexLocker locked(&lock);
    auto found = known.find(name);
    if (found == known.end())
        found = known.emplace(name, asciiRanksOf(locale)).first;
    return found->second;
}

struct TextOrder
{
    QCollator collator;
    bool codePoints;
    const AsciiRanks* ranks = nullptr;
};

bool isAscii(unsigned char c)
{
    return c < 0x80;
}

// Where two byte strings first differ (common when they do not), eight bytes a step: most names
// compared in a sort share a long beginning.
int firstDifference(const unsigned char* a, const unsigned char* b, int common)
{
    int i = 0;
    for (; i + 8 <= common; i += 8) {
        std::uint64_t left = 0;
        std::uint64_t right = 0;
        std::memcpy(&left, a + i, 8);
        std::memcpy(&right, b + i, 8);
        if (left != right) {
            const std::uint64_t differing = left ^ right;
            const int bits = std::endian::native == std::endian::little ? std::countr_zero(differing)
                                                                        : std::countl_zero(differing);
            return i + bits / 8;
        }
    }
    while (i < common && a[i] == b[i])
        ++i;
    return i;
}

// The order of two UTF-8 texts when their first differing bytes decide it: both printable ASCII
// characters of different rank, or one text ending where the other goes on with one, each with
// an ASCII character (or the end) after it, so that no accent combines with it, and an ASCII
// character before it, so that it starts no contraction with a letter before. 0 when the
// collator must decide. i: where they first differ.
int orderByFirstDifference(const AsciiRanks& ranks, const unsigned char* a, int aLength,
                           const unsigned char* b, int bLength, int i)
{
    if (i > 0 && (!isAscii(a[i - 1]) || ranks.rank[a[i - 1]] == 0))
        return 0;
    const auto rankAt = [&](const unsigned char* text, int length) -> int {
        if (i >= length)
            return -1; // the text ended
        if (!isAscii(text[i]) || (i + 1 < length && !isAscii(text[i + 1])))
            return 0;
        return ranks.rank[text[i]];
    };
    const int left = rankAt(a, aLength);
    const int right = rankAt(b, bLength);
    if (left == 0 || right == 0 || left == right)
        return 0;
    // A text that ends before the other sorts first (-1 < any rank).
    return left < right ? -1 : 1;
}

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
    const auto* leftBytes = static_cast<const unsigned char*>(left);
    const auto* rightBytes = static_cast<const unsigned char*>(right);
    const int differing = firstDifference(leftBytes, rightBytes, std::min(leftLength, rightLength));
    if (differing == leftLength && differing == rightLength)
        return 0; // equal bytes
    if (order->ranks) {
        if (const int decided = orderByFirstDifference(*order->ranks, leftBytes, leftLength, rightBytes,
                                                       rightLength, differing))
            return decided;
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

int compareDateTexts(void* order, int leftLength, const void* left, int rightLength, const void* right)
{
    return sqlorder::compareDates(viewOf(left, leftLength), viewOf(right, rightLength),
                                  *static_cast<const SlashedDateOrder*>(order));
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
    const auto order = *static_cast<const SlashedDateOrder*>(sqlite3_user_data(context));
    const std::optional<int> key =
        text ? sqlorder::dateKey(viewOf(text, sqlite3_value_bytes(arguments[0])), order) : std::nullopt;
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

// vorn_month_key(text): the month a text reads as a date of, as the integer yyyymm, or NULL; an
// integer, so that grouping a million products by month compares no texts.
void monthKeyFunction(sqlite3_context* context, int, sqlite3_value** arguments)
{
    const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(arguments[0]));
    const auto order = *static_cast<const SlashedDateOrder*>(sqlite3_user_data(context));
    const std::optional<int> key =
        text ? sqlorder::dateKey(viewOf(text, sqlite3_value_bytes(arguments[0])), order) : std::nullopt;
    if (key)
        sqlite3_result_int(context, *key / 100);
    else
        sqlite3_result_null(context);
}

template <typename T> void destroy(void* pointer)
{
    delete static_cast<T*>(pointer);
}

} // namespace

void registerSqlFunctions(sqlite3* connection)
{
    const QLocale locale;
    const bool codePoints = locale.language() == QLocale::C;
    const AsciiRanks* ranks = codePoints ? nullptr : &asciiRanks(locale);
    auto* text = new TextOrder{QCollator(locale), codePoints, ranks && ranks->usable ? ranks : nullptr};
    sqlite3_create_collation_v2(connection, "vorn_text", SQLITE_UTF8, text, compareText, destroy<TextOrder>);
    sqlite3_create_collation_v2(connection, "vorn_number", SQLITE_UTF8, nullptr, compareNumberTexts, nullptr);
    sqlite3_create_collation_v2(connection, "vorn_date", SQLITE_UTF8,
                                new SlashedDateOrder(slashedDateOrder(locale)), compareDateTexts,
                                destroy<SlashedDateOrder>);
    sqlite3_create_function_v2(connection, "vorn_contains", 3, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr,
                               containsFunction, nullptr, nullptr, nullptr);
    sqlite3_create_function_v2(connection, "vorn_date_key", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC,
                               new SlashedDateOrder(slashedDateOrder(locale)), dateKeyFunction, nullptr,
                               nullptr, destroy<SlashedDateOrder>);
    sqlite3_create_function_v2(connection, "vorn_month_key", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC,
                               new SlashedDateOrder(slashedDateOrder(locale)), monthKeyFunction, nullptr,
                               nullptr, destroy<SlashedDateOrder>);
}

void registerSqlFunctions(Connection connection)
{
    if (connection.file())
        registerSqlFunctions(connection.file());
    else if (connection.server())
        serverlayout::prepareSession(*connection.server(),
                                     slashedDateOrder(QLocale()) == SlashedDateOrder::MonthFirst);
}

namespace sqlorder {

QString serverTextCollation(const ServerConnection& server)
{
    const QLocale locale;
    if (locale.language() == QLocale::C)
        return QStringLiteral("C"); // code points, as the file's vorn_text in the C locale
    // ICU's collation of the language where the server has it, the most particular form first.
    QStringList candidates{locale.bcp47Name(),
                           QLocale::languageToCode(locale.language()) + u'-' +
                               QLocale::territoryToCode(locale.territory()),
                           QLocale::languageToCode(locale.language()), QStringLiteral("und")};
    candidates.removeDuplicates();
    static QMutex lock;
    static QHash<QString, QString> known; // server and locale -> collation
    const QString asked = server.book() + u'\n' + locale.bcp47Name();
    const QMutexLocker locked(&lock);
    if (const auto found = known.constFind(asked); found != known.constEnd())
        return *found;
    QStringList names;
    for (const QString& candidate : candidates)
        names << candidate + QStringLiteral("-x-icu");
    const ServerRows rows = server.run(
        QStringLiteral("SELECT collname FROM pg_collation WHERE collname = ANY (string_to_array($1, ',')) "
                       "ORDER BY array_position(string_to_array($1, ','), collname::text) LIMIT 1"),
        {names.join(u',')});
    // Without ICU on the server: its byte order, the C locale's.
    const QString collation = rows.rows.empty() ? QStringLiteral("C") : rows.rows.front().at(0);
    known.insert(asked, collation);
    return collation;
}

} // namespace sqlorder
