#include "data/regionalamount.h"

#include <QList>

namespace {

bool isBlank(QChar c)
{
    return c == u' ' || c == u'\t';
}

bool isSpaceLike(const QString& separator)
{
    return separator == u" " || separator == u"\u00a0" || separator == u"\u202f";
}

// The separators of an amount: a period, a comma, the locale's own decimal separator and its own
// grouping. Blanks of any width stand for a locale's blank grouping; they are one separator kind.
struct Separators
{
    explicit Separators(const QLocale& locale)
    {
        if (locale.decimalPoint() != u"." && locale.decimalPoint() != u",")
            otherPoint = locale.decimalPoint();
        const QString group = locale.groupSeparator();
        blankGroups = isSpaceLike(group);
        if (!blankGroups && group != u"." && group != u"," && group != otherPoint)
            otherGroup = group;
    }

    // The separator at the start of rest, taken off it ("" when there is none).
    QString take(QStringView& rest) const
    {
        const QChar c = rest.front();
        if (c == u'.' || c == u',') {
            rest = rest.sliced(1);
            return QString(c);
        }
        if (blankGroups && (c == u' ' || c == u'\u00a0' || c == u'\u202f')) {
            rest = rest.sliced(1);
            return QStringLiteral(" ");
        }
        for (const QString& own : {otherPoint, otherGroup}) {
            if (!own.isEmpty() && rest.startsWith(own)) {
                rest = rest.sliced(own.size());
                return own;
            }
        }
        return QString();
    }

    // Blanks and a locale's own grouping never separate the fraction.
    bool canBePoint(const QString& separator) const
    {
        return separator == u"." || separator == u"," || separator == otherPoint;
    }

    QString otherPoint;
    QString otherGroup;
    bool blankGroups = false;
};

// Runs of digits and the separators between them: runs.size() == separators.size() + 1.
struct Parts
{
    QStringList runs{QString()};
    QStringList separators;
};

std::optional<Parts> split(QStringView rest, const Separators& kinds)
{
    Parts parts;
    while (!rest.isEmpty()) {
        const QChar c = rest.front();
        if (c >= u'0' && c <= u'9') {
            parts.runs.last() += c;
            rest = rest.sliced(1);
            continue;
        }
        const QString separator = kinds.take(rest);
        if (separator.isEmpty())
            return std::nullopt;
        parts.separators << separator;
        parts.runs << QString();
    }
    return parts;
}

// The integer part grouped by thousands: a first group of one to three digits, then groups of three.
bool groupedCorrectly(const QStringList& groups)
{
    if (groups.first().isEmpty() || groups.first().size() > 3)
        return false;
    for (qsizetype i = 1; i < groups.size(); ++i) {
        if (groups[i].size() != 3)
            return false;
    }
    return true;
}

// Whether the one separator of "a?bbb" (three digits after it) is the decimal separator. It cannot
// group thousands after no digit, more than three, or a leading zero; otherwise the locale says.
bool threeDigitsAfterArePoint(const QString& before, const QString& separator, const QLocale& locale)
{
    if (before.isEmpty() || before.size() > 3 || before.front() == u'0')
        return true;
    const QString group = locale.groupSeparator();
    if (separator == locale.decimalPoint())
        return true;
    return !(separator == group || (separator == u" " && isSpaceLike(group)));
}

} // namespace

std::optional<QString> regionalAmountDigits(const QString& text, const QLocale& locale)
{
    QStringView rest(text);
    while (!rest.isEmpty() && isBlank(rest.front()))
        rest = rest.sliced(1);
    while (!rest.isEmpty() && isBlank(rest.back()))
        rest.chop(1);
    bool negative = false;
    if (rest.startsWith(u'-') ||
        (!locale.negativeSign().isEmpty() && rest.startsWith(locale.negativeSign()))) {
        negative = true;
        rest = rest.sliced(rest.startsWith(u'-') ? 1 : locale.negativeSign().size());
    } else if (rest.startsWith(u'+')) {
        rest = rest.sliced(1);
    } else if (!locale.positiveSign().isEmpty() && rest.startsWith(locale.positiveSign())) {
        rest = rest.sliced(locale.positiveSign().size());
    }
    const Separators kinds(locale);
    const std::optional<Parts> parts = split(rest, kinds);
    if (!parts)
        return std::nullopt;
    const QStringList& runs = parts->runs;
    const QStringList& separators = parts->separators;

    QStringList groups = runs; // the integer part, in groups
    QString fraction;
    bool point = false;
    if (separators.size() == 1) {
        point = kinds.canBePoint(separators[0]) &&
                (runs[1].size() != 3 || threeDigitsAfterArePoint(runs[0], separators[0], locale));
    } else if (separators.size() > 1) {
        const QString last = separators.last();
        const bool lastDiffers = separators.count(last) == 1;
        // The separators before the last one all group thousands, so they are all alike.
        if (separators.count(separators.first()) != separators.size() - (lastDiffers ? 1 : 0))
            return std::nullopt;
        point = lastDiffers && kinds.canBePoint(last);
        if (lastDiffers && !point)
            return std::nullopt;
    }
    if (point) {
        fraction = groups.takeLast();
        if (groups.size() > 1 && !groupedCorrectly(groups))
            return std::nullopt;
    } else if (groups.size() > 1 && !groupedCorrectly(groups)) {
        return std::nullopt;
    }
    const QString whole = groups.join(QString());
    if (whole.isEmpty() && fraction.isEmpty())
        return std::nullopt;
    QString digits = negative ? QStringLiteral("-") : QString();
    digits += whole.isEmpty() ? QStringLiteral("0") : whole;
    if (!fraction.isEmpty())
        digits += u'.' + fraction;
    return digits;
}

std::optional<Decimal> readRegionalAmount(const QString& text, const QLocale& locale)
{
    const std::optional<QString> digits = regionalAmountDigits(text, locale);
    return digits ? Decimal::parse(*digits, QLocale::c()) : std::nullopt;
}

bool isRegionalAmountOutOfRange(const QString& text, const QLocale& locale)
{
    return regionalAmountDigits(text, locale) && !readRegionalAmount(text, locale);
}
