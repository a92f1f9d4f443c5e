#pragma once

#include <QLocale>
#include <QString>

#include <array>
#include <compare>
#include <optional>
#include <string>
#include <string_view>

// An exact decimal number: a 96-bit unsigned mantissa, a scale of 0..28 digits after the point and a
// sign. Prices, quantities and totals are kept in it so that no binary rounding creeps into a total.
class Decimal
{
public:
    static constexpr int maxScale = 28;

    Decimal() = default;
    static Decimal fromInt(qint64 value);

    // Reads a number in the locale's form: an optional sign, digits, the locale's decimal separator,
    // and its group separators where they stand correctly ("1.234,5" in German). QLocale::c() reads
    // the stored form (a period, no grouping), alike under every regional setting. Blanks around
    // the number are ignored. Extra fraction digits are rounded half to even; an integer part that
    // does not fit, or anything that is not such a number, gives nullopt. What users type and
    // regional files hold is read by readRegionalAmount() (data/regionalamount.h), one rule for all.
    static std::optional<Decimal> parse(const QString& text, const QLocale& locale = QLocale());
    // True for a number of the locale's form that parse() refuses only because it is out of range
    // (more than 28 significant digits before the point).
    static bool isOutOfRange(const QString& text, const QLocale& locale = QLocale());
    // parse(text, QLocale::c()) on bytes as SQLite hands them over: no QString, no locale, for
    // loops over a million stored amounts.
    static std::optional<Decimal> parseStored(std::string_view text);

    // Exact results, rounded half to even only when they would not fit otherwise; nullopt when the
    // integer part of the result is out of range.
    std::optional<Decimal> multiplied(const Decimal& other) const;
    std::optional<Decimal> added(const Decimal& other) const;
    std::optional<Decimal> subtracted(const Decimal& other) const;

    bool isZero() const;
    bool isNegative() const { return m_negative; }
    int scale() const { return m_scale; }

    std::strong_ordering operator<=>(const Decimal& other) const;
    bool operator==(const Decimal& other) const { return (*this <=> other) == 0; }

    // " 7.5", "-6", " 0": the form the total box shows, blank for zero or positive, always a period.
    QString toTotalText() const;
    // "7.5", "-6", "0": the form stored in the database.
    QString toCanonicalText() const;
    // The canonical form as bytes, into a buffer kept from call to call.
    void canonicalBytes(std::string& out) const;
    // Like the canonical form, with the locale's decimal separator and minus sign.
    QString toRegionalText(const QLocale& locale = QLocale()) const;

private:
    friend struct DecimalBuilder;
    quint64 mantissa64() const { return quint64{m_mantissa[1]} << 32 | m_mantissa[0]; }
    QString text(const QString& point, const QString& minus) const;

    std::array<quint32, 3> m_mantissa{}; // little-endian 32-bit limbs
    quint8 m_scale = 0;
    bool m_negative = false; // never set for zero
};
