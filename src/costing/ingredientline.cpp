#include "costing/ingredientline.h"

#include "costing/kitchenmeasures.h"
#include "data/regionalamount.h"

#include <QHash>
#include <QRegularExpression>
#include <QStringList>
#include <algorithm>
#include <utility>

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

// "a", "eine", "une" before a kitchen measure: one of it ("a cup of milk", "a pinch of salt").
bool isArticle(const QString& word)
{
    static const QStringList words = {QStringLiteral("a"),   QStringLiteral("an"),   QStringLiteral("one"),
                                      QStringLiteral("ein"), QStringLiteral("eine"), QStringLiteral("un"),
                                      QStringLiteral("une")};
    return words.contains(word.toLower());
}

// The words between the two figures of a range: "2-3", "2 to 3", "2 bis 3", "2 à 3".
bool isRangeWord(const QString& word)
{
    static const QStringList words = {QStringLiteral("-"),      QStringLiteral("\u2013"),
                                      QStringLiteral("\u2014"), QStringLiteral("to"),
                                      QStringLiteral("bis"),    QStringLiteral("à")};
    return words.contains(word.toLower());
}

std::optional<IngredientUnit> unitOf(const QString& word)
{
    const auto found = unitWords().constFind(word.toLower());
    if (found == unitWords().constEnd())
        return std::nullopt;
    return *found;
}

bool isFractionCharacter(QChar c)
{
    // ½ ¼ ¾, then ⅓ ⅔ ⅕ ⅙ and ⅛ to ⅞ (of the block U+2150-215E).
    const char16_t code = c.unicode();
    return code == 0xbd || code == 0xbc || code == 0xbe || (code >= 0x2153 && code <= 0x215e);
}

// The fraction characters cooks type, by their value as numerator and denominator.
std::optional<std::pair<int, int>> vulgarFraction(const QString& word)
{
    static const QHash<QChar, std::pair<int, int>> fractions = {
        {u'\u00bd', {1, 2}}, {u'\u00bc', {1, 4}}, {u'\u00be', {3, 4}}, {u'\u2153', {1, 3}},
        {u'\u2154', {2, 3}}, {u'\u215b', {1, 8}}, {u'\u215c', {3, 8}}, {u'\u215d', {5, 8}},
        {u'\u215e', {7, 8}}, {u'\u2155', {1, 5}}, {u'\u2156', {2, 5}}, {u'\u2157', {3, 5}},
        {u'\u2158', {4, 5}}, {u'\u2159', {1, 6}}, {u'\u215a', {5, 6}}};
    if (word.size() != 1 || !isFractionCharacter(word.front()))
        return std::nullopt;
    const auto found = fractions.constFind(word.front());
    if (found == fractions.constEnd())
        return std::nullopt;
    return *found;
}

bool holdsDigit(const QString& word)
{
    for (const QChar c : word) {
        if (c.isDigit() || isFractionCharacter(c))
            return true;
    }
    return false;
}

bool isWholeNumber(const QString& word)
{
    return !word.isEmpty() && std::all_of(word.cbegin(), word.cend(), [](QChar c) { return c.isDigit(); });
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
    if (const auto vulgar = vulgarFraction(word))
        return fraction(vulgar->first, vulgar->second);
    return readRegionalAmount(word, locale);
}

bool isMeasureWord(const QString& word)
{
    return unitOf(word) || kitchenMeasureAt({word}, 0).length > 0;
}

// A word of figures split in the words the reading takes one at a time: "300g" -> "300", "g";
// "1½cups" -> "1", "½", "cups"; "2-3" -> "2", "-", "3". A word whose letters are no unit stays
// whole ("3rd").
QStringList splitFigures(const QStringList& words)
{
    static const QString figure =
        QStringLiteral("((?:\\d[\\d.,/]*|[.,]\\d[\\d.,]*)?[\u00bc-\u00be\u2153-\u215e]?)");
    static const QRegularExpression form(
        QStringLiteral("^%1(?:([-\u2013\u2014])%1)?(\\p{L}[\\p{L}.]*)?$").arg(figure));
    QStringList result;
    for (const QString& word : words) {
        // Most words are letters: only one that begins with a figure is looked at closely.
        const QChar first = word.front();
        if (!first.isDigit() && first != u'.' && first != u',' && !isFractionCharacter(first)) {
            result << word;
            continue;
        }
        const QRegularExpressionMatch match = form.match(word);
        const QString figure = match.captured(1);
        const QString dash = match.captured(2);
        const QString second = match.captured(3);
        const QString unit = match.captured(4);
        if (!match.hasMatch() || figure.isEmpty() || (!dash.isEmpty() && second.isEmpty()) ||
            (!unit.isEmpty() && !isMeasureWord(unit))) {
            result << word;
            continue;
        }
        // A whole number and a fraction character: "1½".
        const auto figures = [&result](const QString& text) {
            if (text.size() > 1 && isFractionCharacter(text.back()))
                result << text.chopped(1) << text.right(1);
            else
                result << text;
        };
        figures(figure);
        if (!dash.isEmpty()) {
            result << dash;
            figures(second);
        }
        if (!unit.isEmpty())
            result << unit;
    }
    return result;
}

// A number from words[at] on, a whole number and a fraction taken together ("1 1/2", "1 ½"): the
// words it took, 0 for none.
int readFigure(const QStringList& words, qsizetype at, const QLocale& locale, std::optional<Decimal>& value)
{
    if (at >= words.size())
        return 0;
    value = readNumber(words[at], locale);
    if (!value)
        return 0;
    if (at + 1 < words.size() && isWholeNumber(words[at]) &&
        (words[at + 1].contains(u'/') || vulgarFraction(words[at + 1]))) {
        const auto part = readNumber(words[at + 1], locale);
        value = part ? value->added(*part) : std::nullopt;
        return value ? 2 : 0;
    }
    return 1;
}

// Reads a quantity (with an optional unit) from the front of words: how many words it took, 0
// when there is none. A kitchen measure counts as one only with a name after it when nameFollows
// ("2 cloves garlic"; "2 cloves" are the spice).
int readMeasure(const QStringList& words, const QLocale& locale, IngredientLine& line, bool nameFollows)
{
    if (words.isEmpty())
        return 0;
    std::optional<Decimal> quantity;
    int used = 0;
    // "a cup of milk": one of the measure that follows.
    if (isArticle(words[0])) {
        quantity = Decimal::fromInt(1);
        used = 1;
        const KitchenMeasure measure = kitchenMeasureAt(words, used);
        if (measure.length == 0 || (nameFollows && words.size() <= used + measure.length))
            return 0;
    } else {
        used = readFigure(words, 0, locale, quantity);
        if (used == 0)
            return 0;
    }
    // "2-3 eggs", "2 to 3 eggs": costed at the larger figure.
    if (used < words.size() - 1 && isRangeWord(words[used]) && !isArticle(words[0])) {
        std::optional<Decimal> upTo;
        if (const int taken = readFigure(words, used + 1, locale, upTo); taken > 0) {
            line.rangeFrom = std::min(*quantity, *upTo);
            quantity = std::max(*quantity, *upTo);
            used += 1 + taken;
        }
    }
    line.quantity = quantity;
    line.unit = IngredientUnit::None;
    if (words.size() > used) {
        if (const auto unit = unitOf(words[used])) {
            line.unit = *unit;
            ++used;
        } else {
            const KitchenMeasure measure = kitchenMeasureAt(words, used);
            if (measure.length > 0 && (!nameFollows || words.size() > used + measure.length)) {
                const QString written =
                    words.mid(measure.measuredFrom, used + measure.length - measure.measuredFrom).join(u' ');
                switch (measure.kind) {
                case MeasureKind::Teaspoon:
                    line.unit = IngredientUnit::Teaspoon;
                    break;
                case MeasureKind::Tablespoon:
                    line.unit = IngredientUnit::Tablespoon;
                    break;
                case MeasureKind::Cup:
                    line.unit = IngredientUnit::Cup;
                    break;
                case MeasureKind::NoQuantity:
                    line.tooLittle = written;
                    line.quantity.reset();
                    line.rangeFrom.reset();
                    break;
                case MeasureKind::Unconvertible:
                    line.unknownUnit = written;
                    break;
                }
                used += static_cast<int>(measure.length);
            }
        }
    }
    if (isArticle(words[0]) && line.unit == IngredientUnit::None && line.unknownUnit.isEmpty() &&
        line.tooLittle.isEmpty())
        return 0;
    return used;
}

QString joined(const QStringList& words)
{
    return words.join(u' ').trimmed();
}

// The name and the note after its first comma: "tahini, divided".
void setName(IngredientLine& line, const QString& written)
{
    QString name = written;
    const auto punctuation = [](QChar c) {
        return c.isSpace() || c == u',' || c == u';' || c == u':' || c == u'-' || c == u'\u2013' ||
               c == u'\u2014';
    };
    while (!name.isEmpty() && punctuation(name.back()))
        name.chop(1);
    const qsizetype comma = name.indexOf(u',');
    if (comma > 0) {
        line.note = name.mid(comma + 1).trimmed();
        name = name.left(comma).trimmed();
    }
    line.name = name;
}

// A measure too small to cost leaves the line without a quantity; one read is a quantity.
IngredientLine::Reading readingOf(const IngredientLine& line)
{
    return line.tooLittle.isEmpty() ? IngredientLine::Reading::Read : IngredientLine::Reading::NoQuantity;
}

} // namespace

IngredientLine readIngredientLine(const QString& text, const QLocale& locale)
{
    IngredientLine line;
    line.text = text;
    QStringList words = splitFigures(text.simplified().split(u' ', Qt::SkipEmptyParts));
    if (words.isEmpty())
        return line;

    // A measure first: "300 g flour", "2 eggs", "300 g of flour", "a pinch of salt".
    IngredientLine front = line;
    const int frontUsed = readMeasure(words, locale, front, true);
    if (frontUsed > 0) {
        QStringList rest = words.mid(frontUsed);
        if (!rest.isEmpty() && isConnective(rest.first()))
            rest.removeFirst();
        // "d'huile", "l'huile": the product is "huile".
        static const QRegularExpression elided(QStringLiteral("^[dlDL]['’](?=\\p{L})"));
        if (!rest.isEmpty())
            rest.first().remove(elided);
        // After a unit the rest is the name, numbers and all ("100 g flour type 405"); after a bare
        // count a further number makes the line ambiguous ("2 eggs 3").
        const bool nameHoldsDigit = std::any_of(rest.cbegin(), rest.cend(), holdsDigit);
        const bool afterUnit =
            front.unit != IngredientUnit::None || !front.unknownUnit.isEmpty() || !front.tooLittle.isEmpty();
        if (!rest.isEmpty() && (afterUnit || !nameHoldsDigit)) {
            setName(front, joined(rest));
            if (!front.name.isEmpty()) {
                front.reading = readingOf(front);
                return front;
            }
        }
        return line; // numbers where a name should stand
    }

    // A measure last: "Flour 300 g", "Flour, 300 g", "Eggs 4 pcs", "Salt, a pinch".
    for (int start = 1; start < words.size(); ++start) {
        if (!holdsDigit(words[start]) && !isArticle(words[start]))
            continue;
        IngredientLine back = line;
        const QStringList tail = words.mid(start);
        // Here a unit is needed: in "Flour type 405" the number is part of the name.
        if (readMeasure(tail, locale, back, false) == tail.size() &&
            (back.unit != IngredientUnit::None || !back.unknownUnit.isEmpty() || !back.tooLittle.isEmpty())) {
            const QStringList head = words.mid(0, start);
            if (std::any_of(head.cbegin(), head.cend(), holdsDigit))
                return line;
            setName(back, joined(head));
            if (back.name.isEmpty())
                return line;
            back.reading = readingOf(back);
            return back;
        }
        if (isArticle(words[start]))
            continue; // a word of the name ("Salt a la Provence")
        return line;  // a number in the middle of the line, or one this reading does not know
    }

    // No number at all: a name alone.
    if (!std::any_of(words.cbegin(), words.cend(), holdsDigit)) {
        setName(line, joined(words));
        line.reading =
            line.name.isEmpty() ? IngredientLine::Reading::Unreadable : IngredientLine::Reading::NoQuantity;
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
    case IngredientUnit::Teaspoon:
        return QStringLiteral("tsp");
    case IngredientUnit::Tablespoon:
        return QStringLiteral("tbsp");
    case IngredientUnit::Cup:
        return QStringLiteral("cup");
    }
    return {};
}

UnitKind unitKind(IngredientUnit unit)
{
    switch (unit) {
    case IngredientUnit::Milligram:
    case IngredientUnit::Gram:
    case IngredientUnit::Kilogram:
        return UnitKind::Weight;
    case IngredientUnit::Millilitre:
    case IngredientUnit::Centilitre:
    case IngredientUnit::Decilitre:
    case IngredientUnit::Litre:
    case IngredientUnit::Teaspoon:
    case IngredientUnit::Tablespoon:
    case IngredientUnit::Cup:
        return UnitKind::Volume;
    case IngredientUnit::None:
    case IngredientUnit::Piece:
        return UnitKind::Count;
    }
    return UnitKind::Count;
}

QString baseUnitText(UnitKind kind)
{
    switch (kind) {
    case UnitKind::Weight:
        return QStringLiteral("g");
    case UnitKind::Volume:
        return QStringLiteral("ml");
    case UnitKind::Count:
        return QStringLiteral("pcs");
    }
    return {};
}

Decimal toBaseUnits(IngredientUnit unit)
{
    const auto factor = [](const char* text) {
        return *Decimal::parse(QString::fromLatin1(text), QLocale::c());
    };
    switch (unit) {
    case IngredientUnit::Milligram:
        return factor("0.001");
    case IngredientUnit::Centilitre:
        return Decimal::fromInt(10);
    case IngredientUnit::Decilitre:
        return Decimal::fromInt(100);
    case IngredientUnit::Kilogram:
    case IngredientUnit::Litre:
        return Decimal::fromInt(1000);
    case IngredientUnit::Teaspoon:
        return Decimal::fromInt(5);
    case IngredientUnit::Tablespoon:
        return Decimal::fromInt(15);
    case IngredientUnit::Cup:
        return Decimal::fromInt(250);
    case IngredientUnit::Gram:
    case IngredientUnit::Millilitre:
    case IngredientUnit::Piece:
    case IngredientUnit::None:
        return Decimal::fromInt(1);
    }
    return Decimal::fromInt(1);
}

std::optional<Decimal> baseQuantity(const IngredientLine& line)
{
    if (!line.quantity)
        return std::nullopt;
    return line.quantity->multiplied(toBaseUnits(line.unit));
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
    case IngredientUnit::Teaspoon:
        return factor("0.005");
    case IngredientUnit::Tablespoon:
        return factor("0.015");
    case IngredientUnit::Cup:
        return factor("0.25");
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
