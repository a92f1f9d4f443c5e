#include "reports/spending.h"

#include <algorithm>
#include <string>

namespace reports {

namespace {

// Non-negative integers as decimal digit strings without leading zeros ("0" for zero): the share
// of amounts of up to 28 digits each needs more than 128 bits, and a few divisions per report
// need no faster arithmetic.
using Digits = std::string;

Digits trimmed(Digits digits)
{
    const size_t first = digits.find_first_not_of('0');
    return first == Digits::npos ? Digits("0") : digits.substr(first);
}

int compare(const Digits& a, const Digits& b)
{
    if (a.size() != b.size())
        return a.size() < b.size() ? -1 : 1;
    return a.compare(b) < 0 ? -1 : (a == b ? 0 : 1);
}

// a - b, for a >= b.
Digits minus(const Digits& a, const Digits& b)
{
    Digits result = a;
    int borrow = 0;
    for (size_t i = 0; i < result.size(); ++i) {
        const size_t at = result.size() - 1 - i;
        int digit = (result[at] - '0') - borrow - (i < b.size() ? b[b.size() - 1 - i] - '0' : 0);
        borrow = digit < 0 ? 1 : 0;
        result[at] = static_cast<char>('0' + digit + borrow * 10);
    }
    return trimmed(result);
}

// The quotient and remainder of a / b, for b > 0, by long division.
std::pair<Digits, Digits> divided(const Digits& a, const Digits& b)
{
    Digits quotient;
    Digits rest = "0";
    for (const char digit : a) {
        rest = trimmed(rest + digit);
        char count = '0';
        while (compare(rest, b) >= 0) {
            rest = minus(rest, b);
            ++count;
        }
        quotient += count;
    }
    return {trimmed(quotient), rest};
}

Digits doubled(const Digits& digits)
{
    Digits result(digits.size(), '0');
    int carry = 0;
    for (size_t i = digits.size(); i-- > 0;) {
        const int digit = (digits[i] - '0') * 2 + carry;
        result[i] = static_cast<char>('0' + digit % 10);
        carry = digit / 10;
    }
    return trimmed(carry ? '1' + result : result);
}

Digits plusOne(Digits digits)
{
    for (size_t i = digits.size(); i-- > 0;) {
        if (digits[i] != '9') {
            ++digits[i];
            return digits;
        }
        digits[i] = '0';
    }
    return '1' + digits;
}

// The digits of a number's magnitude and how many of them stand after the point.
std::pair<Digits, int> magnitude(const Decimal& number)
{
    QString text = number.toCanonicalText();
    if (text.startsWith(u'-'))
        text.remove(0, 1);
    const qsizetype point = text.indexOf(u'.');
    const int scale = point < 0 ? 0 : static_cast<int>(text.size() - point - 1);
    text.remove(u'.');
    return {trimmed(text.toStdString()), scale};
}

} // namespace

QString percentShare(const Decimal& part, const Decimal& whole)
{
    if (whole.isZero())
        return QString();
    // part / whole * 1000 in tenths of a percent: |p| * 10^ws * 1000 / (|w| * 10^ps).
    const auto [partDigits, partScale] = magnitude(part);
    const auto [wholeDigits, wholeScale] = magnitude(whole);
    const Digits numerator = trimmed(partDigits + Digits(static_cast<size_t>(wholeScale) + 3, '0'));
    const Digits denominator = trimmed(wholeDigits + Digits(static_cast<size_t>(partScale), '0'));
    auto [tenths, rest] = divided(numerator, denominator);
    // Half to even: up when the rest is more than half, or exactly half and the tenths are odd.
    const int half = compare(doubled(rest), denominator);
    if (half > 0 || (half == 0 && (tenths.back() - '0') % 2 == 1))
        tenths = plusOne(tenths);
    const bool negative = part.isNegative() != whole.isNegative() && tenths != "0";
    if (tenths.size() < 2)
        tenths.insert(0, 2 - tenths.size(), '0');
    QString text = QString::fromStdString(tenths);
    text.insert(text.size() - 1, u'.');
    return negative ? u'-' + text : text;
}

} // namespace reports
