#include "costing/ingredientline.h"

#include "costing/kitchenmeasures.h"
#include "data/regionalamount.h"

#include <QHash>
#include <QRegularExpression>
#include <QStringList>

namespace {

// The unit words users type, in English, French and German, folded to lower case.
const QHash<QString, IngredientUnit>& unitWords()
{
    static const QHash<QString, IngredientUnit> words = {
        {QStringLiteral("mg"), IngredientUnit::Milligram},
        {QStringLiteral("milligram"), IngredientUnit::Milligram},
        {QStringLiteral("milligrams"), IngredientUnit::Milligram},
        {QStringLiteral("milligramme"), IngredientUnit::Milligram},
        {QStringLiteral("milligrammes"), IngredientUnit::Milligram},
        {QStringLiteral("milligramm"), IngredientUnit::Milligram},
        {QStringLiteral("g"), IngredientUnit::Gram},
        {QStringLiteral("gr"), IngredientUnit::Gram},
        {QStringLiteral("grs"), IngredientUnit::Gram},
        {QStringLiteral("gram"), IngredientUnit::Gram},
        {QStringLiteral("grams"), IngredientUnit::Gram},
        {QStringLiteral("gramme"), IngredientUnit::Gram},
        {QStringLiteral("grammes"), IngredientUnit::Gram},
        {QStringLiteral("gramm"), IngredientUnit::Gram},
        {QStringLiteral("kg"), IngredientUnit::Kilogram},
        {QStringLiteral("kgs"), IngredientUnit::Kilogram},
        {QStringLiteral("kilo"), IngredientUnit::Kilogram},
        {QStringLiteral("kilos"), IngredientUnit::Kilogram},
        {QStringLiteral("kilogram"), IngredientUnit::Kilogram},
        {QStringLiteral("kilograms"), IngredientUnit::Kilogram},
        {QStringLiteral("kilogramme"), IngredientUnit::Kilogram},
        {QStringLiteral("kilogrammes"), IngredientUnit::Kilogram},
        {QStringLiteral("kilogramm"), IngredientUnit::Kilogram},
        {QStringLiteral("ml"), IngredientUnit::Millilitre},
        {QStringLiteral("millilitre"), IngredientUnit::Millilitre},
        {QStringLiteral("millilitres"), IngredientUnit::Millilitre},
        {QStringLiteral("milliliter"), IngredientUnit::Millilitre},
        {QStringLiteral("milliliters"), IngredientUnit::Millilitre},
        {QStringLiteral("cl"), IngredientUnit::Centilitre},
        {QStringLiteral("centilitre"), IngredientUnit::Centilitre},
        {QStringLiteral("centilitres"), IngredientUnit::Centilitre},
        {QStringLiteral("zentiliter"), IngredientUnit::Centilitre},
        {QStringLiteral("dl"), IngredientUnit::Decilitre},
        {QStringLiteral("decilitre"), IngredientUnit::Decilitre},
        {QStringLiteral("decilitres"), IngredientUnit::Decilitre},
        {QStringLiteral("deziliter"), IngredientUnit::Decilitre},
        {QStringLiteral("l"), IngredientUnit::Litre},
        {QStringLiteral("litre"), IngredientUnit::Litre},
        {QStringLiteral("litres"), IngredientUnit::Litre},
        {QStringLiteral("liter"), IngredientUnit::Litre},
        {QStringLiteral("liters"), IngredientUnit::Litre},
        {QStringLiteral("pc"), IngredientUnit::Piece},
        {QStringLiteral("pcs"), IngredientUnit::Piece},
        {QStringLiteral("piece"), IngredientUnit::Piece},
        {QStringLiteral("pieces"), IngredientUnit::Piece},
        {QStringLiteral("pièce"), IngredientUnit::Piece},
        {QStringLiteral("pièces"), IngredientUnit::Piece},
        {QStringLiteral("unit"), IngredientUnit::Piece},
        {QStringLiteral("units"), IngredientUnit::Piece},
        {QStringLiteral("unité"), IngredientUnit::Piece},
        {QStringLiteral("unités"), IngredientUnit::Piece},
        {QStringLiteral("stück"), IngredientUnit::Piece},
        {QStringLiteral("stk"), IngredientUnit::Piece},
        {QStringLiteral("stk."), IngredientUnit::Piece},
    };
    return words;
}

// The small words between a measure and its product: "300 g of flour", "20 cl de lait".
bool isConnective(const QString& word)
{
    static const QStringList words = {QStringLiteral("of"),  QStringLiteral("de"),  QStringLiteral("du"),
                                      QStringLiteral("des"), QStringLiteral("d'"),  QStringLiteral("von"),
                                      QStringLiteral("vom"), QStringLiteral("der"), QStringLiteral("la")};
    return words.contains(word.toLower());
}

std::optional<IngredientUnit> unitOf(const QString& word)
{
    const auto found = unitWords().constFind(word.toLower());
    if (found == unitWords().constEnd())
        return std::nullopt;
    return *found;
}

bool holdsDigit(const QString& word)
{
    for (const QChar c : word) {
        if (c.isDigit())
            return true;
    }
    return false;
}

// a / b for whole numbers, exact when b divides a power of ten, else rounded to the type's
// precision: the digits of the quotient by long division.
std::optional<Decimal> fraction(qint64 numerator, qint64 denominator)
{
    if (denominator <= 0)
        return std::nullopt;
    QString digits = QString::number(numerator / denominator);
    qint64 rest = numerator % denominator;
    if (rest != 0) {
        digits += u'.';
        for (int place = 0; place < 20 && rest != 0; ++place) {
            rest *= 10;
            digits += QChar(u'0' + static_cast<char16_t>(rest / denominator));
            rest %= denominator;
        }
    }
    return Decimal::parse(digits, QLocale::c());
}

std::optional<Decimal> readNumber(const QString& word, const QLocale& locale)
{
    static const QRegularExpression fractionForm(QStringLiteral("^(\\d{1,9})/(\\d{1,9})$"));
    const QRegularExpressionMatch match = fractionForm.match(word);
    if (match.hasMatch())
        return fraction(match.captured(1).toLongLong(), match.captured(2).toLongLong());
    return readRegionalAmount(word, locale);
}

// "300g" -> "300", "g": a number written against its unit.
QStringList splitNumberFromUnit(const QStringList& words)
{
    static const QRegularExpression stuck(QStringLiteral("^([0-9][0-9.,/]*)(\\p{L}+\\.?)$"));
    QStringList result;
    for (const QString& word : words) {
        const QRegularExpressionMatch match = stuck.match(word);
        if (match.hasMatch() &&
            (unitOf(match.captured(2)) || kitchenMeasureLength({match.captured(2)}, 0) > 0)) {
            result << match.captured(1) << match.captured(2);
        } else {
            result << word;
        }
    }
    return result;
}

// Reads a quantity (with an optional unit) from the front of words: how many words it took, 0
// when there is none. A kitchen measure counts as one only with a name after it when nameFollows
// ("2 cloves garlic"; "2 cloves" are the spice).
int readMeasure(const QStringList& words, const QLocale& locale, IngredientLine& line, bool nameFollows)
{
    if (words.isEmpty())
        return 0;
    auto quantity = readNumber(words[0], locale);
    if (!quantity)
        return 0;
    int used = 1;
    // "1 1/2": a whole number and a fraction.
    if (words.size() > 1 && words[1].contains(u'/')) {
        const auto part = readNumber(words[1], locale);
        if (!part)
            return 0;
        quantity = quantity->added(*part);
        if (!quantity)
            return 0;
        used = 2;
    }
    line.quantity = quantity;
    line.unit = IngredientUnit::None;
    if (words.size() > used) {
        if (const auto unit = unitOf(words[used])) {
            line.unit = *unit;
            ++used;
        } else {
            qsizetype measuredFrom = used;
            const qsizetype measure = kitchenMeasureLength(words, used, &measuredFrom);
            if (measure > 0 && (!nameFollows || words.size() > used + measure)) {
                line.unknownUnit = words.mid(measuredFrom, used + measure - measuredFrom).join(u' ');
                used += static_cast<int>(measure);
            }
        }
    }
    return used;
}

QString joined(const QStringList& words)
{
    return words.join(u' ').trimmed();
}

} // namespace

IngredientLine readIngredientLine(const QString& text, const QLocale& locale)
{
    IngredientLine line;
    line.text = text;
    QStringList words = splitNumberFromUnit(text.simplified().split(u' ', Qt::SkipEmptyParts));
    if (words.isEmpty())
        return line;

    // A measure first: "300 g flour", "2 eggs", "300 g of flour".
    IngredientLine front = line;
    const int frontUsed = readMeasure(words, locale, front, true);
    if (frontUsed > 0) {
        QStringList rest = words.mid(frontUsed);
        if (!rest.isEmpty() && isConnective(rest.first()))
            rest.removeFirst();
        // After a unit the rest is the name, numbers and all ("100 g flour type 405"); after a bare
        // count a further number makes the line ambiguous ("2 eggs 3").
        const bool nameHoldsDigit = std::any_of(rest.cbegin(), rest.cend(), holdsDigit);
        const bool afterUnit = front.unit != IngredientUnit::None || !front.unknownUnit.isEmpty();
        if (!rest.isEmpty() && (afterUnit || !nameHoldsDigit)) {
            front.name = joined(rest);
            front.reading = IngredientLine::Reading::Read;
            return front;
        }
        return line; // numbers where a name should stand
    }

    // A measure last: "Flour 300 g", "Eggs 4 pcs".
    for (int start = 1; start < words.size(); ++start) {
        if (!holdsDigit(words[start]))
            continue;
        IngredientLine back = line;
        const QStringList tail = words.mid(start);
        // Here a unit is needed: in "Flour type 405" the number is part of the name.
        if (readMeasure(tail, locale, back, false) == tail.size() &&
            (back.unit != IngredientUnit::None || !back.unknownUnit.isEmpty())) {
            const QStringList head = words.mid(0, start);
            if (std::any_of(head.cbegin(), head.cend(), holdsDigit))
                return line;
            back.name = joined(head);
            back.reading = IngredientLine::Reading::Read;
            return back;
        }
        return line; // a number in the middle of the line, or one this reading does not know
    }

    // No number at all: a name alone.
    if (!std::any_of(words.cbegin(), words.cend(), holdsDigit)) {
        line.name = joined(words);
        line.reading = IngredientLine::Reading::NoQuantity;
    }
    return line;
}

QList<IngredientLine> readIngredients(const QString& ingredients, const QLocale& locale)
{
    static const QRegularExpression lineBreak(QStringLiteral("\r\n|\n|\r"));
    QList<IngredientLine> lines;
    for (const QString& text : ingredients.split(lineBreak)) {
        if (!text.trimmed().isEmpty())
            lines << readIngredientLine(text, locale);
    }
    return lines;
}

QString unitText(IngredientUnit unit)
{
    switch (unit) {
    case IngredientUnit::None:
        return {};
    case IngredientUnit::Milligram:
        return QStringLiteral("mg");
    case IngredientUnit::Gram:
        return QStringLiteral("g");
    case IngredientUnit::Kilogram:
        return QStringLiteral("kg");
    case IngredientUnit::Millilitre:
        return QStringLiteral("ml");
    case IngredientUnit::Centilitre:
        return QStringLiteral("cl");
    case IngredientUnit::Decilitre:
        return QStringLiteral("dl");
    case IngredientUnit::Litre:
        return QStringLiteral("l");
    case IngredientUnit::Piece:
        return QStringLiteral("pcs");
    }
    return {};
}

Decimal toCostingUnits(IngredientUnit unit)
{
    const auto factor = [](const char* text) {
        return *Decimal::parse(QString::fromLatin1(text), QLocale::c());
    };
    switch (unit) {
    case IngredientUnit::Milligram:
        return factor("0.000001");
    case IngredientUnit::Gram:
    case IngredientUnit::Millilitre:
        return factor("0.001");
    case IngredientUnit::Centilitre:
        return factor("0.01");
    case IngredientUnit::Decilitre:
        return factor("0.1");
    case IngredientUnit::Kilogram:
    case IngredientUnit::Litre:
    case IngredientUnit::Piece:
    case IngredientUnit::None:
        return Decimal::fromInt(1);
    }
    return Decimal::fromInt(1);
}

bool isMeasured(IngredientUnit unit)
{
    return unit != IngredientUnit::None && unit != IngredientUnit::Piece;
}
