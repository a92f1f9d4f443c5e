#include "data/decimal.h"

#include <QRegularExpression>

#include <algorithm>
#include <cstdlib>

namespace {

// Room for a whole 96 x 96-bit product, and for a mantissa aligned to 28 more digits.
using Wide = std::array<quint32, 6>;

quint32 low32(quint64 value)
{
    return static_cast<quint32>(value & 0xffffffffu);
}

Wide widen(const std::array<quint32, 3>& limbs)
{
    return {limbs[0], limbs[1], limbs[2], 0, 0, 0};
}

bool allZero(const Wide& w)
{
    return std::all_of(w.begin(), w.end(), [](quint32 limb) { return limb == 0; });
}

bool fits96(const Wide& w)
{
    return w[3] == 0 && w[4] == 0 && w[5] == 0;
}

// w = w * factor + addend
void multiplyAdd(Wide& w, quint32 factor, quint32 addend)
{
    quint64 carry = addend;
    for (quint32& limb : w) {
        const quint64 value = quint64{limb} * factor + carry;
        limb = low32(value);
        carry = value >> 32;
    }
}

void scaleUp(Wide& w, int digits)
{
    for (int i = 0; i < digits; ++i)
        multiplyAdd(w, 10, 0);
}

// w = w / divisor; returns the remainder.
quint32 divide(Wide& w, quint32 divisor)
{
    quint64 remainder = 0;
    for (auto limb = w.rbegin(); limb != w.rend(); ++limb) {
        const quint64 current = (remainder << 32) | *limb;
        *limb = low32(current / divisor);
        remainder = current % divisor;
    }
    return low32(remainder);
}

void add(Wide& a, const Wide& b)
{
    quint64 carry = 0;
    for (std::size_t i = 0; i < a.size(); ++i) {
        const quint64 sum = quint64{a[i]} + b[i] + carry;
        a[i] = low32(sum);
        carry = sum >> 32;
    }
}

// a = a - b, for a >= b.
void subtract(Wide& a, const Wide& b)
{
    quint64 borrow = 0;
    for (std::size_t i = 0; i < a.size(); ++i) {
        const quint64 difference = quint64{a[i]} - b[i] - borrow;
        a[i] = low32(difference);
        borrow = (difference >> 32) & 1u;
    }
}

int compare(const Wide& a, const Wide& b)
{
    for (std::size_t i = a.size(); i-- > 0;) {
        if (a[i] != b[i])
            return a[i] < b[i] ? -1 : 1;
    }
    return 0;
}

Wide multiply(const std::array<quint32, 3>& a, const std::array<quint32, 3>& b)
{
    Wide product{};
    for (std::size_t i = 0; i < a.size(); ++i) {
        quint64 carry = 0;
        for (std::size_t j = 0; j < b.size(); ++j) {
            const quint64 value = quint64{a[i]} * b[j] + product[i + j] + carry;
            product[i + j] = low32(value);
            carry = value >> 32;
        }
        product[i + b.size()] = low32(carry);
    }
    return product;
}

bool takePrefix(QStringView& rest, QStringView prefix)
{
    if (prefix.isEmpty() || !rest.startsWith(prefix))
        return false;
    rest = rest.sliced(prefix.size());
    return true;
}

bool isBlank(QChar c)
{
    return c == u' ' || c == u'\t';
}

__extension__ typedef unsigned __int128 Wide128;

// 10^0 .. 10^19, all that a 64-bit mantissa can be scaled by without leaving 128 bits.
constexpr std::array<quint64, 20> powersOfTen = [] {
    std::array<quint64, 20> powers{};
    quint64 power = 1;
    for (quint64& entry : powers) {
        entry = power;
        power *= 10;
    }
    return powers;
}();

constexpr Wide128 limit96 = Wide128{1} << 96;

} // namespace

// An exact intermediate result and the digits already cut from it, turned into a Decimal by removing
// as few further digits as needed and rounding once, half to even.
struct DecimalBuilder
{
    Wide mantissa{};
    int scale = 0;
    bool negative = false;
    int dropped = 0;     // the most significant digit removed so far
    bool sticky = false; // a non-zero digit was removed below it
    int cutDigits = 0;   // fraction digits read past the limit

    void dropDigit()
    {
        sticky = sticky || dropped != 0;
        dropped = static_cast<int>(divide(mantissa, 10));
        --scale;
    }

    // Appends one digit read from a number's text; false when the integer part no longer fits.
    // Fraction digits past the limit are kept aside for rounding: the first of them and whether
    // any other is not zero.
    bool appendDigit(int digit, bool inFraction)
    {
        if (inFraction && scale == Decimal::maxScale) {
            if (cutDigits++ == 0)
                dropped = digit;
            else
                sticky = sticky || digit != 0;
            return true;
        }
        multiplyAdd(mantissa, 10, static_cast<quint32>(digit));
        if (inFraction)
            ++scale;
        return inFraction || fits96(mantissa);
    }

    Wide rounded() const
    {
        const bool odd = (mantissa[0] & 1u) != 0;
        Wide result = mantissa;
        if (dropped > 5 || (dropped == 5 && (sticky || odd)))
            multiplyAdd(result, 1, 1);
        return result;
    }

    std::optional<Decimal> build()
    {
        Wide result = rounded();
        while (scale > Decimal::maxScale || !fits96(result)) {
            if (scale == 0)
                return std::nullopt;
            dropDigit();
            result = rounded();
        }
        Decimal value;
        std::copy_n(result.begin(), value.m_mantissa.size(), value.m_mantissa.begin());
        value.m_scale = static_cast<quint8>(scale);
        value.m_negative = negative && !value.isZero();
        return value;
    }

    // The common case of amounts that fit 64 bits, in 128-bit arithmetic with no rounding;
    // nullopt when the general path must decide.
    static std::optional<Decimal> smallSum(const Decimal& a, const Decimal& b)
    {
        if (a.m_mantissa[2] != 0 || b.m_mantissa[2] != 0 || std::abs(a.m_scale - b.m_scale) >= 20)
            return std::nullopt;
        const int scale = std::max(a.m_scale, b.m_scale);
        const Wide128 x = Wide128{a.mantissa64()} * powersOfTen[static_cast<size_t>(scale - a.m_scale)];
        const Wide128 y = Wide128{b.mantissa64()} * powersOfTen[static_cast<size_t>(scale - b.m_scale)];
        Wide128 magnitude = 0;
        bool negative = a.m_negative;
        if (a.m_negative == b.m_negative) {
            magnitude = x + y;
            if (magnitude < x)
                return std::nullopt; // beyond 128 bits
        } else if (x >= y) {
            magnitude = x - y;
        } else {
            magnitude = y - x;
            negative = b.m_negative;
        }
        if (magnitude >= limit96)
            return std::nullopt;
        return of128(magnitude, scale, negative);
    }

    static Decimal of128(Wide128 magnitude, int scale, bool negative)
    {
        Decimal value;
        value.m_mantissa = {static_cast<quint32>(magnitude), static_cast<quint32>(magnitude >> 32),
                            static_cast<quint32>(magnitude >> 64)};
        value.m_scale = static_cast<quint8>(scale);
        value.m_negative = negative && magnitude != 0;
        return value;
    }

    static DecimalBuilder of(const Decimal& value, int scale)
    {
        DecimalBuilder builder{widen(value.m_mantissa), scale, value.m_negative};
        scaleUp(builder.mantissa, scale - value.m_scale);
        return builder;
    }
};

Decimal Decimal::fromInt(qint64 value)
{
    const quint64 magnitude = value < 0 ? 0 - static_cast<quint64>(value) : static_cast<quint64>(value);
    Decimal result;
    result.m_mantissa = {low32(magnitude), low32(magnitude >> 32), 0};
    result.m_negative = value < 0;
    return result;
}

namespace {

// Group separators as users type them: a locale that groups with a (narrow) no-break space is
// also typed with a plain or a no-break space.
bool takeGroupSeparator(QStringView& rest, const QString& group)
{
    if (group.isEmpty())
        return false;
    if (takePrefix(rest, group))
        return true;
    const bool spaceLike = group == u"\u00a0" || group == u"\u202f";
    return spaceLike &&
           (takePrefix(rest, u" ") || takePrefix(rest, u"\u00a0") || takePrefix(rest, u"\u202f"));
}

// The number in the locale's form turned into the plain form "digits[.digits]" (sign apart), or
// nullopt. Group separators are taken only where they stand correctly: between groups of three
// digits of the integer part, the first group of one to three. The C locale is the stored form:
// a period and no grouping, the same under every regional setting.
std::optional<QString> plainDigits(QStringView rest, const QLocale& locale)
{
    const bool stored = locale.language() == QLocale::C;
    const QString point = stored ? QStringLiteral(".") : locale.decimalPoint();
    const QString group = stored || locale.groupSeparator() == point ? QString() : locale.groupSeparator();
    QString plain;
    bool grouped = false;
    int run = 0; // digits since the start or the last group separator
    while (!rest.isEmpty()) {
        if (takePrefix(rest, point)) {
            plain += u'.';
            break;
        }
        if (takeGroupSeparator(rest, group)) {
            if (run == 0 || run > 3 || (grouped && run != 3))
                return std::nullopt;
            grouped = true;
            run = 0;
            continue;
        }
        const QChar c = rest.front();
        if (c < u'0' || c > u'9')
            return std::nullopt;
        plain += c;
        ++run;
        rest = rest.sliced(1);
    }
    if (grouped && run != 3)
        return std::nullopt;
    for (const QChar c : rest) {
        if (c < u'0' || c > u'9')
            return std::nullopt;
        plain += c;
    }
    return plain;
}

// The text without the blanks around it and its sign.
QStringView unsignedPart(const QString& text, const QLocale& locale, bool& negative)
{
    QStringView rest(text);
    while (!rest.isEmpty() && isBlank(rest.front()))
        rest = rest.sliced(1);
    while (!rest.isEmpty() && isBlank(rest.back()))
        rest.chop(1);
    negative = takePrefix(rest, u"-") || takePrefix(rest, locale.negativeSign());
    if (!negative && !takePrefix(rest, u"+"))
        takePrefix(rest, locale.positiveSign());
    return rest;
}

} // namespace

std::optional<Decimal> Decimal::parse(const QString& text, const QLocale& locale)
{
    DecimalBuilder number;
    const std::optional<QString> plain = plainDigits(unsignedPart(text, locale, number.negative), locale);
    if (!plain)
        return std::nullopt;
    bool inFraction = false;
    bool anyDigit = false;
    for (const QChar character : *plain) {
        if (character == u'.') {
            inFraction = true;
            continue;
        }
        anyDigit = true;
        if (!number.appendDigit(character.unicode() - u'0', inFraction))
            return std::nullopt;
    }
    if (!anyDigit)
        return std::nullopt;
    return number.build();
}

bool Decimal::isOutOfRange(const QString& text, const QLocale& locale)
{
    bool negative = false;
    const std::optional<QString> plain = plainDigits(unsignedPart(text, locale, negative), locale);
    return plain && plain->contains(QRegularExpression(QStringLiteral("[0-9]"))) && !parse(text, locale);
}

std::optional<Decimal> Decimal::parseStored(std::string_view rest)
{
    const auto blank = [](char c) { return c == ' ' || c == '\t'; };
    while (!rest.empty() && blank(rest.front()))
        rest.remove_prefix(1);
    while (!rest.empty() && blank(rest.back()))
        rest.remove_suffix(1);

    DecimalBuilder number;
    if (!rest.empty() && (rest.front() == '-' || rest.front() == '+')) {
        number.negative = rest.front() == '-';
        rest.remove_prefix(1);
    }
    // Up to 19 digits (the usual stored amount): one 64-bit mantissa, nothing to round.
    if (rest.size() <= 20) {
        quint64 mantissa = 0;
        int digits = 0;
        int scale = -1; // until the point
        bool plain = true;
        for (const char c : rest) {
            if (c == '.' && scale < 0) {
                scale = 0;
            } else if (c >= '0' && c <= '9' && digits < 19) {
                mantissa = mantissa * 10 + static_cast<quint64>(c - '0');
                ++digits;
                scale += scale >= 0 ? 1 : 0;
            } else {
                plain = false;
                break;
            }
        }
        if (plain && digits > 0)
            return DecimalBuilder::of128(mantissa, std::max(scale, 0), number.negative);
        if (plain)
            return std::nullopt; // no digit at all
    }
    bool inFraction = false;
    bool anyDigit = false;
    for (const char c : rest) {
        if (c == '.' && !inFraction) {
            inFraction = true;
            continue;
        }
        if (c < '0' || c > '9')
            return std::nullopt;
        anyDigit = true;
        if (!number.appendDigit(c - '0', inFraction))
            return std::nullopt;
    }
    if (!anyDigit)
        return std::nullopt;
    return number.build();
}

std::optional<Decimal> Decimal::multiplied(const Decimal& other) const
{
    DecimalBuilder product;
    product.mantissa = multiply(m_mantissa, other.m_mantissa);
    product.scale = m_scale + other.m_scale;
    product.negative = m_negative != other.m_negative;
    return product.build();
}

std::optional<Decimal> Decimal::added(const Decimal& other) const
{
    if (const std::optional<Decimal> sum = DecimalBuilder::smallSum(*this, other))
        return sum;
    const int scale = std::max(m_scale, other.m_scale);
    DecimalBuilder sum = DecimalBuilder::of(*this, scale);
    const DecimalBuilder addend = DecimalBuilder::of(other, scale);
    if (sum.negative == addend.negative) {
        add(sum.mantissa, addend.mantissa);
    } else if (compare(sum.mantissa, addend.mantissa) >= 0) {
        subtract(sum.mantissa, addend.mantissa);
    } else {
        Wide difference = addend.mantissa;
        subtract(difference, sum.mantissa);
        sum.mantissa = difference;
        sum.negative = addend.negative;
    }
    return sum.build();
}

std::optional<Decimal> Decimal::subtracted(const Decimal& other) const
{
    Decimal negated = other;
    negated.m_negative = !other.m_negative && !other.isZero();
    return added(negated);
}

bool Decimal::isZero() const
{
    return m_mantissa[0] == 0 && m_mantissa[1] == 0 && m_mantissa[2] == 0;
}

std::strong_ordering Decimal::operator<=>(const Decimal& other) const
{
    if (m_negative != other.m_negative)
        return m_negative ? std::strong_ordering::less : std::strong_ordering::greater;
    const int scale = std::max(m_scale, other.m_scale);
    const int magnitude =
        compare(DecimalBuilder::of(*this, scale).mantissa, DecimalBuilder::of(other, scale).mantissa);
    return m_negative ? 0 <=> magnitude : magnitude <=> 0;
}

QString Decimal::text(const QString& point, const QString& minus) const
{
    QString digits;
    for (Wide rest = widen(m_mantissa); !allZero(rest);)
        digits.append(QChar(static_cast<char16_t>(u'0' + divide(rest, 10))));
    while (digits.size() <= m_scale)
        digits.append(u'0');
    std::reverse(digits.begin(), digits.end());

    QString fraction = digits.right(m_scale);
    while (fraction.endsWith(u'0'))
        fraction.chop(1);
    QString result = m_negative ? minus : QString();
    result += digits.left(digits.size() - m_scale);
    if (!fraction.isEmpty())
        result += point + fraction;
    return result;
}

void Decimal::canonicalBytes(std::string& out) const
{
    // Digits from the lowest up, then turned around: at most 29 digits, a point and a sign.
    char digits[40];
    int count = 0;
    if (m_mantissa[2] == 0) {
        for (quint64 rest = mantissa64(); rest != 0; rest /= 10)
            digits[count++] = static_cast<char>('0' + rest % 10);
    } else {
        for (Wide rest = widen(m_mantissa); !allZero(rest);)
            digits[count++] = static_cast<char>('0' + divide(rest, 10));
    }
    while (count <= m_scale)
        digits[count++] = '0';
    int fractionEnd = 0; // the lowest fraction digit kept: trailing zeros go
    while (fractionEnd < m_scale && digits[fractionEnd] == '0')
        ++fractionEnd;
    char text[48];
    int length = 0;
    if (m_negative)
        text[length++] = '-';
    for (int i = count - 1; i >= m_scale; --i)
        text[length++] = digits[i];
    if (fractionEnd < m_scale) {
        text[length++] = '.';
        for (int i = m_scale - 1; i >= fractionEnd; --i)
            text[length++] = digits[i];
    }
    out.assign(text, static_cast<size_t>(length));
}

QString Decimal::toTotalText() const
{
    return m_negative ? toCanonicalText() : u' ' + toCanonicalText();
}

QString Decimal::toCanonicalText() const
{
    return text(QStringLiteral("."), QStringLiteral("-"));
}

QString Decimal::toRegionalText(const QLocale& locale) const
{
    return text(locale.decimalPoint(), locale.negativeSign());
}
