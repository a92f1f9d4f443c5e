/*
 * Turns stored amounts into the regional form and back by exchanging single characters, so no
 * digit is rounded or lost. Only stored() goes through a Decimal, because typed text may carry
 * grouping.
 */
#include "binding/amounttext.h"

#include "data/regionalamount.h"

#include <QRegularExpression>
#include <optional>

namespace amounttext {

QString shown(const QString& stored, const QLocale& locale)
{
    // The leading blank is the total box's form of a positive amount.
    static const QRegularExpression canonical(QStringLiteral("^ ?-?[0-9]+(\\.[0-9]+)?$"));
    if (!canonical.match(stored).hasMatch())
        return stored;
    QString text = stored;
    text.replace(u'.', locale.decimalPoint());
    text.replace(u'-', locale.negativeSign());
    return text;
}

QString shownPrice(const QString& stored, const QLocale& locale)
{
    QString text = stored.trimmed();
    // The parse is only a test: the trimmed text itself is returned, so "9.80" keeps its zero, and
    // a text that fails goes back with its blanks.
    if (!Decimal::parseStored(text.toStdString()))
        return stored;
    return text.replace(u'.', locale.decimalPoint()).replace(u'-', locale.negativeSign());
}

QString stored(const QString& typed, const QLocale& locale)
{
    const std::optional<Decimal> number = readRegionalAmount(typed, locale);
    return number ? number->toCanonicalText() : typed;
}

// The part need not be a whole amount, so nothing is checked.
QString storedSpelling(const QString& shownPart, const QLocale& locale)
{
    QString text = shownPart;
    text.replace(locale.decimalPoint(), QStringLiteral("."));
    text.replace(locale.negativeSign(), QStringLiteral("-"));
    return text;
}

} // namespace amounttext
