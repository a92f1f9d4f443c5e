/*
 * Adds short decimal texts as integers, one running sum for each number of fraction digits, and
 * passes the rest through Decimal into a further sum; the sums meet only when the total is asked
 * for. The same adding-up is offered to SQLite as an aggregate: the step callback feeds one state
 * per group, the final callback writes its total and frees it, and both count what they leave out
 * in the caller's report.
 */
#include "data/exactsum.h"

#include "data/sqlfunctions.h"
#include "data/statement.h"

#include <algorithm>
#include <new>
#include <sqlite3.h>

ExactSum::ExactSum(const QLocale& locale) : locale(locale)
{
    // The plain path compares single bytes, so a separator outside ASCII or longer than one
    // character cannot be matched there; the period stands in for it.
    const QString point = locale.decimalPoint();
    regionalPoint =
        point.size() == 1 && point[0].unicode() < 0x80 ? static_cast<char>(point[0].unicode()) : '.';
}

ExactSum::Added ExactSum::add(std::string_view text)
{
    if (text.empty())
        return Taken;
    if (addPlain(text))
        return Taken;
    const QString written = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
    if (written.trimmed().isEmpty())
        return Taken; // blanks only: an empty total
    const std::optional<Decimal> term = Decimal::parse(written, locale);
    if (!term)
        return Unreadable;
    const std::optional<Decimal> sum = others.added(*term);
    if (!sum)
        return OutOfRange;
    others = *sum;
    return Taken;
}

std::optional<Decimal> ExactSum::total() const
{
    Decimal sum = others;
    for (int scale = 0; scale < maxPlainDigits + 1; ++scale) {
        if (byScale[scale] == 0)
            continue;
        const std::optional<Decimal> part = Decimal::parse(wideText(byScale[scale], scale), QLocale::c());
        if (!part)
            return std::nullopt;
        const std::optional<Decimal> next = sum.added(*part);
        if (!next)
            return std::nullopt;
        sum = *next;
    }
    return sum;
}

namespace {

bool isBlank(char c)
{
    return c == ' ' || c == '\t';
}

} // namespace

bool ExactSum::addPlain(std::string_view text)
{
    size_t begin = 0;
    size_t end = text.size();
    while (begin < end && isBlank(text[begin]))
        ++begin;
    while (end > begin && isBlank(text[end - 1]))
        --end;
    bool negative = false;
    if (begin < end && (text[begin] == '-' || text[begin] == '+')) {
        negative = text[begin] == '-';
        ++begin;
    }
    qint64 mantissa = 0;
    int digits = 0;
    int scale = -1; // -1 until the separator is met
    for (size_t i = begin; i < end; ++i) {
        const char c = text[i];
        if (c >= '0' && c <= '9') {
            // Eighteen digits stay below 10^18, which qint64 holds. Leading zeros count too, and
            // the scale cannot pass 18, the last index of byScale.
            if (++digits > maxPlainDigits)
                return false;
            mantissa = mantissa * 10 + (c - '0');
            if (scale >= 0)
                ++scale;
        } else if ((c == '.' || c == regionalPoint) && scale < 0) {
            scale = 0;
        } else {
            return false;
        }
    }
    if (digits == 0)
        return false;
    // Reached only when the whole text was plain, so a false return leaves the sums untouched and
    // add() can give the same text to Decimal::parse without counting it twice. "12.5" adds 125 to
    // byScale[1], "-6" takes 6 from byScale[0].
    byScale[std::max(scale, 0)] += negative ? -Wide(mantissa) : Wide(mantissa);
    return true;
}

QString ExactSum::wideText(Wide value, int scale)
{
    const bool negative = value < 0;
    QString digits;
    for (Wide rest = negative ? -value : value; rest != 0; rest /= 10)
        digits.prepend(QChar(static_cast<char16_t>(u'0' + static_cast<int>(rest % 10))));
    // Pads until a digit stands before the point: 5 at scale 2 becomes "005", then "0.05".
    while (digits.size() <= scale)
        digits.prepend(u'0');
    if (scale > 0)
        digits.insert(digits.size() - scale, u'.');
    return negative ? u'-' + digits : digits;
}

namespace {

constexpr const char* sumName = "vorn_decimal_sum";

// The state of one group, in SQLite's aggregate context (zeroed memory until it is made).
struct GroupSum
{
    ExactSum sum;
    bool inRange = true;
};

// SQLite runs no constructor or destructor on its context memory, so that memory holds just a
// pointer, null until the first step makes the group.
struct GroupSlot
{
    GroupSum* group;
};

GroupSum* groupOf(sqlite3_context* context, bool make)
{
    auto* slot = static_cast<GroupSlot*>(sqlite3_aggregate_context(context, make ? sizeof(GroupSlot) : 0));
    if (!slot)
        return nullptr;
    if (!slot->group && make)
        slot->group = new (std::nothrow) GroupSum;
    return slot->group;
}

void sumStep(sqlite3_context* context, int, sqlite3_value** arguments)
{
    GroupSum* group = groupOf(context, true);
    if (!group) {
        sqlite3_result_error_nomem(context);
        return;
    }
    // Once out of range a group stays so: its later texts are neither added nor counted.
    if (!group->inRange || sqlite3_value_type(arguments[0]) == SQLITE_NULL)
        return;
    // The text is fetched before its length: fetching may convert the value, and the length must
    // be that of the converted text.
    const auto* bytes = reinterpret_cast<const char*>(sqlite3_value_text(arguments[0]));
    const std::string_view text(bytes ? bytes : "", static_cast<size_t>(sqlite3_value_bytes(arguments[0])));
    switch (group->sum.add(text)) {
    case ExactSum::Taken:
        break;
    case ExactSum::OutOfRange:
        group->inRange = false;
        break;
    case ExactSum::Unreadable: {
        auto& report = *static_cast<SqlSumReport*>(sqlite3_user_data(context));
        if (report.unreadable++ == 0)
            report.firstUnreadable =
                QString::fromUtf8(text.data(), static_cast<qsizetype>(std::min<size_t>(text.size(), 60)));
        break;
    }
    }
}

void sumFinal(sqlite3_context* context)
{
    GroupSum* group = groupOf(context, false);
    // Without a single step there is no group, and the result is "0" rather than NULL. The total
    // is taken before the group is deleted.
    std::optional<Decimal> total = group ? (group->inRange ? group->sum.total() : std::nullopt) : Decimal();
    delete group;
    if (!total) {
        ++static_cast<SqlSumReport*>(sqlite3_user_data(context))->outOfRange;
        sqlite3_result_null(context);
        return;
    }
    std::string text;
    total->canonicalBytes(text);
    // SQLite must copy the bytes, as the local string ends with this call.
    sqlite3_result_text(context, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
}

} // namespace

// SQLite keeps the address of report, so the report must outlive this object.
SqlDecimalSum::SqlDecimalSum(Connection on, SqlSumReport& report) : connection(on.file())
{
    if (on.server())
        registerSqlFunctions(on); // the book's own sum, and dates read as the user's locale writes them
    if (!connection)
        return;
    const int code = sqlite3_create_function_v2(connection, sumName, 1, SQLITE_UTF8 | SQLITE_DIRECTONLY,
                                                &report, nullptr, sumStep, sumFinal, nullptr);
    if (code != SQLITE_OK)
        throwEngineError(connection, code);
}

// Null callbacks remove the function; name, argument count and encoding must match the
// registration. Statements must have finished by then, as SQLite refuses to remove a function
// while any runs on the connection.
SqlDecimalSum::~SqlDecimalSum()
{
    if (connection)
        sqlite3_create_function_v2(connection, sumName, 1, SQLITE_UTF8, nullptr, nullptr, nullptr, nullptr,
                                   nullptr);
}
