/*
 * Tests a decimal number type on reading, writing, arithmetic and ordering, comparing results as
 * text so that a failure shows the number itself. The table functions fill rows with text
 * operands; the tests turn these into values and turn a missing result into a marker word, so that
 * success and failure share one expected column. The last test uses no table: it draws random
 * cases, works them out here, sends the same cases to a Python script and compares the answers
 * line by line. The default locale is shared by the whole process, and tests that change it rely
 * on cleanup() to put the C locale back.
 */
#include "data/decimal.h"

#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QTest>

#include <algorithm>
#include <limits>

namespace {

// The largest mantissa, 2^96 - 1. It is odd, so a tie just above it rounds to the even 2^96 and
// leaves the range; several rows below depend on that.
const QString maxText = QStringLiteral("79228162514264337593543950335");
const QString overflow = QStringLiteral("overflow"); // also what the reference prints
const QString refused = QStringLiteral("refused");

// One row of a test table, the values in column order.
template <typename... Values> void row(const char* name, const Values&... values)
{
    (QTest::newRow(name) << ... << values);
}

QLocale german()
{
    return QLocale(QLocale::German, QLocale::Germany);
}

// The Swedish minus sign is U+2212 and not the ASCII hyphen, so these rows test the sign as well
// as the decimal comma.
QLocale swedish()
{
    return QLocale(QLocale::Swedish, QLocale::Sweden);
}

// For operands that must be valid. They are read in the C locale whatever the default is, and a
// bad one ends the whole run, since it is a mistake in the test and not a result to compare.
Decimal number(const QString& text)
{
    const std::optional<Decimal> value = Decimal::parse(text, QLocale::c());
    if (!value)
        qFatal("test operand is not a number: %s", qPrintable(text));
    return *value;
}

// An op other than "mul" and "add" is taken as a subtraction, so callers must pass one of the
// three names. An empty result means that the value left the range.
std::optional<Decimal> apply(const QString& op, const Decimal& a, const Decimal& b)
{
    if (op == u"mul")
        return a.multiplied(b);
    if (op == u"add")
        return a.added(b);
    return a.subtracted(b);
}

// The caller picks the word for a missing value: "refused" for text that cannot be read,
// "overflow" where the result is compared with the reference.
QString canonicalOr(const std::optional<Decimal>& value, const QString& failure)
{
    return value ? value->toCanonicalText() : failure;
}

QString referenceScript()
{
    // The variable takes precedence. Without it the script is looked for beside this source, at
    // the path the compiler recorded, so the source tree must still be in that place.
    const QString sourceDir = qEnvironmentVariable("VORN_SOURCE_DIR");
    if (!sourceDir.isEmpty())
        return sourceDir + QStringLiteral("/tests/data/decimal_reference.py");
    return QFileInfo(QStringLiteral(__FILE__)).absolutePath() + QStringLiteral("/decimal_reference.py");
}

// Digits of random length, often short or ending in 5 so that products and sums fall on ties.
QString randomDigits(QRandomGenerator& random, int maxDigits)
{
    // The upper bound of bounded() is exclusive: one time in three the count is 1 to 4, otherwise
    // 1 to maxDigits. Leading zeros can occur.
    const int count = random.bounded(3) == 0 ? random.bounded(1, 5) : random.bounded(1, maxDigits + 1);
    QString digits;
    for (int i = 0; i < count; ++i)
        digits.append(QChar(static_cast<char16_t>(u'0' + random.bounded(10))));
    if (random.bounded(4) == 0)
        digits.back() = u'5';
    return digits;
}

// Writes the digits with the point placed scale places from the right. The digits "5" with scale 3
// are padded to "0005" and give "0.005"; "123" with scale 1 needs no padding and gives "12.3".
QString randomNumberText(QRandomGenerator& random, int maxDigits, int maxScale)
{
    const QString digits = randomDigits(random, maxDigits);
    const int scale = random.bounded(maxScale + 1);
    // Padding to at least scale + 1 digits leaves one digit before the point. With scale 0 it adds
    // nothing.
    const QString padded = QString(std::max<qsizetype>(0, scale - digits.size() + 1), u'0') + digits;
    QString text = random.bounded(2) == 0 ? QString() : QStringLiteral("-");
    text += padded.left(padded.size() - scale);
    if (scale > 0)
        text += u'.' + padded.right(scale);
    return text;
}

// An operand that reads back exactly: at most 28 decimals and a mantissa within 96 bits.
QString randomOperand(QRandomGenerator& random)
{
    // One operand in ten is the largest or smallest value, so that sums and products reach the
    // edge of the range often enough.
    if (random.bounded(10) == 0)
        return (random.bounded(2) == 0 ? QString() : QStringLiteral("-")) + maxText;
    for (;;) {
        const QString text = randomNumberText(random, 29, Decimal::maxScale);
        const std::optional<Decimal> value = Decimal::parse(text, QLocale::c());
        // A scale other than the number of decimals written means that reading changed the form,
        // so another text is drawn. For example, 9 followed by 28 decimals of 9 needs a mantissa
        // above 96 bits and loses a decimal. A text without a point gives an empty section, which
        // demands scale 0.
        if (value && value->scale() == text.section(u'.', 1).size())
            return text;
    }
}

} // namespace

// Shown by QCOMPARE when two values differ.
char* toString(const Decimal& value)
{
    // QTest::toString() allocates the text and QCOMPARE frees it, so nothing else may hold on to
    // this pointer.
    return QTest::toString(value.toCanonicalText());
}

// Qt Test runs each slot ending in _data first and then the slot of the same name once per row.
// The names and types in QFETCH must match those given to addColumn.
class TestDecimal : public QObject
{
    Q_OBJECT

private slots:
    // Runs after each data row, also when a check failed and the test returned early.
    void cleanup() { QLocale::setDefault(QLocale::c()); }

    void parse_data();
    void parse();
    void parseWithDefaultLocale_data();
    void parseWithDefaultLocale();
    void regionalForms_data();
    void regionalForms();
    void storedFormReadsAlikeEverywhere();
    void fromInt_data();
    void fromInt();
    void textForms_data();
    void textForms();
    void arithmetic_data();
    void arithmetic();
    void ordering_data();
    void ordering();
    void matchesReference();
};

void TestDecimal::parse_data()
{
    // Plain literals may fill this column, because Qt Test turns a const char* streamed into a row
    // into a QString.
    QTest::addColumn<QString>("text");
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<QString>("expected"); // canonical text, or "refused"

    const QLocale c = QLocale::c();
    row("integer", "42", c, "42");
    row("blanks around", " \t 7.5\t ", c, "7.5");
    row("plus", "+3", c, "3");
    row("minus", "-6", c, "-6");
    // Zero has no sign: "-0.00" must come out as "0", and parse() also checks that isNegative() is
    // false for it.
    row("minus zero", "-0.00", c, "0");
    row("leading and trailing zeros", "007.250", c, "7.25");
    row("digits before point only", "5.", c, "5");
    row("digits after point only", "-.5", c, "-0.5");
    row("largest", maxText, c, maxText);
    row("smallest", "-" + maxText, c, "-" + maxText);
    row("28 decimals kept", "0.1234567890123456789012345678", c, "0.1234567890123456789012345678");
    // The 29th decimal is 9, so the 28th goes up from 8 to 9.
    row("29th decimal rounds", "0.12345678901234567890123456789", c, "0.1234567890123456789012345679");
    // Exactly half of the smallest step. Of its neighbours 0 and 1 the even one is 0, while in the
    // next row 1.5 steps lie between 1 and 2 and go to 2.
    row("tie to even down", "0.00000000000000000000000000005", c, "0");
    row("tie to even up", "0.00000000000000000000000000015", c, "0.0000000000000000000000000002");
    // Digits after the 5 put this just above half a step, so it goes up. A reader that looked at
    // the 29th decimal alone would see a tie and give 0.
    row("above tie", "0.00000000000000000000000000005010", c, "0.0000000000000000000000000001");
    // With one decimal kept, the mantissa would be the largest value plus a half, which rounds to
    // 2^96 and does not fit. So no decimal is kept, and 33.55 at the end becomes 34.
    row("rounds to fit 96 bits", "7922816251426433759354395033.55", c, "7922816251426433759354395034");
    row("comma in German", "7,5", german(), "7.5");
    row("German grouping", "1.000,5", german(), "1000.5");
    row("lone decimals in German", ",5", german(), "0.5");
    row("Swedish minus sign", QString::fromUtf8("\u22127,5"), swedish(), "-7.5");

    row("empty", "", c, refused);
    row("blanks only", " \t ", c, refused);
    row("letters", "abc", c, refused);
    row("trailing letter", "12a", c, refused);
    row("two separators", "1.2.3", c, refused);
    row("comma in C locale", "1,5", c, refused);
    // The period is the German grouping sign, and "25" is not a group of three digits, so the text
    // is refused rather than read as -25.
    row("period in German", "-0.25", german(), refused);
    row("inner blank", "1 000", c, refused);
    row("blank after sign", "- 1", c, refused);
    row("two signs", "+-1", c, refused);
    row("trailing sign", "1-", c, refused);
    row("lone sign", "-", c, refused);
    row("lone separator", ".", c, refused);
    row("lone German separator", ",", german(), refused);
    row("exponent", "1e5", c, refused);
    // Blanks and tabs around a number are accepted, as shown above, but a line break is not.
    row("line break", "1\n", c, refused);
    row("one above range", "79228162514264337593543950336", c, refused);
    row("one below range", "-79228162514264337593543950336", c, refused);
    // A tie between the odd largest value and 2^96 goes to the even one, which is out of range.
    row("rounds above range", maxText + ".5", c, refused);
}

void TestDecimal::parse()
{
    QFETCH(QString, text);
    QFETCH(QLocale, locale);
    QFETCH(QString, expected);

    const std::optional<Decimal> value = Decimal::parse(text, locale);
    QCOMPARE(canonicalOr(value, refused), expected);
    // parseStored() takes no locale, so it can only be held against the rows that use the C form.
    if (locale == QLocale::c()) // the byte reader of stored amounts reads alike
        QCOMPARE(canonicalOr(Decimal::parseStored(text.toStdString()), refused), expected);
    if (value) {
        // The canonical text of a zero is exactly "0", without sign or decimals, so these two
        // checks can be derived from the expected text.
        QCOMPARE(value->isNegative(), expected.startsWith(u'-'));
        QCOMPARE(value->isZero(), expected == u"0");
    }
}

void TestDecimal::parseWithDefaultLocale_data()
{
    QTest::addColumn<QLocale>("defaultLocale");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    // Compared only where the text is accepted; for the refused rows the value is a mere filler.
    QTest::addColumn<QString>("regional");

    row("German comma", german(), "-7,5", "-7.5", "-7,5");
    row("German period", german(), "7.5", refused, "");
    row("C comma", QLocale::c(), "7,5", refused, "");
    row("C period", QLocale::c(), "0.25", "0.25", "0.25");
}

void TestDecimal::parseWithDefaultLocale()
{
    QFETCH(QLocale, defaultLocale);
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QFETCH(QString, regional);

    QLocale::setDefault(defaultLocale);
    // Without a locale argument both parse() and toRegionalText() follow the default locale, which
    // is why it has to be set first.
    const std::optional<Decimal> value = Decimal::parse(text);
    QCOMPARE(canonicalOr(value, refused), expected);
    if (value)
        QCOMPARE(value->toRegionalText(), regional);
}

// What a user types, read in the user's regional form: grouping taken only where it stands
// correctly, anything ambiguous or malformed refused rather than misread.
void TestDecimal::regionalForms_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected"); // canonical text, or "refused"

    const QString narrow = QStringLiteral("\u202f");
    row("C: period", "C", "1234.5", "1234.5");
    // The same text means 1 here and 1000 in the German row below, where the period groups.
    row("C: a period is no grouping", "C", "1.000", "1");
    row("C: no grouping", "C", "1,234.5", refused);
    row("C: comma", "C", "1,5", refused);
    row("en_US: grouped", "en_US", "1,234.5", "1234.5");
    row("en_US: two groups", "en_US", "-1,234,567", "-1234567");
    row("en_US: plain", "en_US", "1234.5", "1234.5");
    row("en_US: short group", "en_US", "12,34", refused);
    row("en_US: long group", "en_US", "1,2345", refused);
    // Once a separator is used, the first group may have one to three digits, and each later one
    // exactly three.
    row("en_US: first group too long", "en_US", "1234,567", refused);
    row("en_US: leading separator", "en_US", ",123", refused);
    row("en_US: trailing separator", "en_US", "123,", refused);
    row("en_US: grouping in the fraction", "en_US", "1.234,5", refused);
    row("de_DE: grouped with decimals", "de_DE", "1.234,50", "1234.5");
    row("de_DE: a thousand", "de_DE", "1.000", "1000");
    row("de_DE: comma", "de_DE", "1,234", "1.234");
    row("de_DE: plain", "de_DE", "1234,5", "1234.5");
    row("de_DE: two groups", "de_DE", "-1.234.567,891", "-1234567.891");
    row("de_DE: a period is no decimal point", "de_DE", "0.75", refused);
    row("de_DE: short group", "de_DE", "1.23", refused);
    row("de_DE: the English form", "de_DE", "1,234.5", refused);
    row("de_DE: a second comma", "de_DE", "1,2,3", refused);
    row("fr_FR: narrow no-break space", "fr_FR", "1" + narrow + "234,5", "1234.5");
    row("fr_FR: two groups", "fr_FR", "1" + narrow + "234" + narrow + "567", "1234567");
    // French locale data groups with U+202F, yet the no-break space U+00A0 and, in the next row,
    // the plain space are taken as well. The escape ends after four hex digits, so "234" is
    // ordinary text.
    row("fr_FR: no-break space", "fr_FR", "1\u00a0234,5", "1234.5");
    row("fr_FR: plain space", "fr_FR", "1 234,5", "1234.5");
    row("fr_FR: plain", "fr_FR", "1234,5", "1234.5");
    row("fr_FR: short group", "fr_FR", "12" + narrow + "34", refused);
    row("fr_FR: a period", "fr_FR", "1.5", refused);
    // The grouping is correct and the number is 2^96, one above the largest, so this is refused
    // for its size and not for its form.
    row("fr_FR: out of range", "fr_FR",
        "79" + narrow + "228" + narrow + "162" + narrow + "514" + narrow + "264" + narrow + "337" + narrow +
            "593" + narrow + "543" + narrow + "950" + narrow + "336",
        refused);
}

void TestDecimal::regionalForms()
{
    QFETCH(QString, locale);
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QLocale::setDefault(QLocale(locale));
    const std::optional<Decimal> value = Decimal::parse(text);
    QLocale::setDefault(QLocale::c());
    QCOMPARE(canonicalOr(value, refused), expected);
}

// Stored numbers are read in the stored form whatever the user's regional setting.
void TestDecimal::storedFormReadsAlikeEverywhere()
{
    // A locale passed to parse() must win over the default. If the German default leaked in, "
    // 1.234" would be read as 1234; with the English one, "1,234" would be accepted as a grouped
    // number.
    for (const char* name : {"C", "en_US", "de_DE", "fr_FR"}) {
        QLocale::setDefault(QLocale(QString::fromLatin1(name)));
        QCOMPARE(canonicalOr(Decimal::parse(QStringLiteral(" 1.234"), QLocale::c()), refused),
                 QStringLiteral("1.234"));
        QCOMPARE(canonicalOr(Decimal::parse(QStringLiteral("1,234"), QLocale::c()), refused), refused);
    }
    QLocale::setDefault(QLocale::c());
    // Out of range is told apart from malformed: 30 digits, or a correctly grouped German -2^96,
    // are numbers that do not fit. Text such as "1,5" in the C locale or a lone "." is no number
    // at all and gives false, as does a number that fits.
    QVERIFY(Decimal::isOutOfRange(QStringLiteral("123456789012345678901234567890"), QLocale::c()));
    QVERIFY(Decimal::isOutOfRange(QStringLiteral("-79.228.162.514.264.337.593.543.950.336"), german()));
    QVERIFY(!Decimal::isOutOfRange(maxText, QLocale::c()));
    QVERIFY(!Decimal::isOutOfRange(QStringLiteral("0.75"), german()));
    QVERIFY(!Decimal::isOutOfRange(QStringLiteral("1,5"), QLocale::c()));
    QVERIFY(!Decimal::isOutOfRange(QStringLiteral("."), QLocale::c()));
}

void TestDecimal::fromInt_data()
{
    QTest::addColumn<qint64>("value");
    // The type is spelled out because a plain 0 would be streamed as an int, which does not match
    // the qint64 column.
    row("zero", qint64{0});
    row("minus one", qint64{-1});
    row("largest", std::numeric_limits<qint64>::max());
    // Its magnitude, 2^63, does not fit into qint64, so a conversion that simply negates the value
    // in that type would overflow.
    row("smallest", std::numeric_limits<qint64>::min());
}

void TestDecimal::fromInt()
{
    QFETCH(qint64, value);
    const Decimal decimal = Decimal::fromInt(value);
    QCOMPARE(decimal.toCanonicalText(), QString::number(value));
    QCOMPARE(decimal.isNegative(), value < 0);
    QVERIFY(decimal == number(QString::number(value)));
}

void TestDecimal::textForms_data()
{
    QTest::addColumn<QString>("value");
    // The total form puts a blank where a negative number has its minus sign: 7.5 gives " 7.5" and
    // -6 gives "-6". The other forms have no such blank.
    QTest::addColumn<QString>("total");
    QTest::addColumn<QString>("canonical");
    QTest::addColumn<QString>("german");
    QTest::addColumn<QString>("swedish");

    const QString minus = QString::fromUtf8("\u2212");
    row("fraction", "7.5", " 7.5", "7.5", "7,5", "7,5");
    row("negative", "-6", "-6", "-6", "-6", minus + "6");
    row("below one", "0.30", " 0.3", "0.3", "0,3", "0,3");
    row("negative below one", "-.25", "-0.25", "-0.25", "-0,25", minus + "0,25");
    row("zero", "0.000", " 0", "0", "0", "0");
    row("negative zero", "-0", " 0", "0", "0", "0");
    // Trailing zeros are dropped only behind the point, as the next row with 100 shows, and none
    // of the forms writes grouping signs.
    row("no grouping", "1234567.000", " 1234567", "1234567", "1234567", "1234567");
    row("tens kept", "100", " 100", "100", "100", "100");
    row("smallest step", "0.0000000000000000000000000001", " 0.0000000000000000000000000001",
        "0.0000000000000000000000000001", "0,0000000000000000000000000001", "0,0000000000000000000000000001");
    row("29 digits", "-7.9228162514264337593543950335", "-7.9228162514264337593543950335",
        "-7.9228162514264337593543950335", "-7,9228162514264337593543950335",
        minus + "7,9228162514264337593543950335");
    row("largest", maxText, " " + maxText, maxText, maxText, maxText);
}

void TestDecimal::textForms()
{
    QFETCH(QString, value);
    QFETCH(QString, total);
    QFETCH(QString, canonical);
    QFETCH(QString, german);
    QFETCH(QString, swedish);

    const Decimal decimal = number(value);
    QCOMPARE(decimal.toTotalText(), total);
    QCOMPARE(decimal.toCanonicalText(), canonical);
    // The buffer starts out filled, so the check fails if canonicalBytes() adds to the old content
    // instead of replacing it.
    std::string bytes = "left from before";
    decimal.canonicalBytes(bytes);
    QCOMPARE(QString::fromStdString(bytes), canonical);
    // The "::" is needed: the fetched column is a local variable with the same name and hides the
    // function.
    QCOMPARE(decimal.toRegionalText(::german()), german);
    QCOMPARE(decimal.toRegionalText(::swedish()), swedish);
    // Every form reads back as the same value.
    QVERIFY(Decimal::parse(total, QLocale::c()) == decimal);
    // Refused text gives an empty optional, which equals no value, so these checks also fail when
    // a form cannot be read at all.
    QVERIFY(Decimal::parse(german, ::german()) == decimal);
    QVERIFY(Decimal::parse(swedish, ::swedish()) == decimal);
}

void TestDecimal::arithmetic_data()
{
    QTest::addColumn<QString>("op");
    QTest::addColumn<QString>("a");
    QTest::addColumn<QString>("b");
    QTest::addColumn<QString>("expected"); // total text, or "overflow"

    const QString tiny = QStringLiteral("0.0000000000000000000000000001");
    const QString fraction28 = QStringLiteral("0.1234567890123456789012345678");
    row("tenth times three", "mul", "0.1", "3", " 0.3");
    row("price times quantity", "mul", "2.5", "3", " 7.5");
    row("negative price", "mul", "-2", "3", "-6");
    row("two negatives", "mul", "-2", "-3.0", " 6");
    row("negative times zero", "mul", "-2", "0", " 0");
    // The exact product has 56 decimals and is rounded to 28.
    row("fractions of 28 digits", "mul", fraction28, fraction28, " 0.0152415787532388367504953515");
    // Half a step lies between 0 and 1 and goes to the even 0; 1.5 steps in the next row go to 2.
    row("tiny halved ties to even", "mul", tiny, "0.5", " 0");
    row("tiny times 1.5 ties to even", "mul", tiny, "1.5", " 0.0000000000000000000000000002");
    // A product too small for 28 decimals becomes zero, and the zero loses the minus sign.
    row("negative underflow", "mul", "-" + tiny, tiny, " 0");
    // The exact half ends in 167.5; 167 is odd, so the tie goes up to 168.
    row("largest halved", "mul", maxText, "0.5", " 39614081257132168796771975168");
    row("largest times one", "mul", maxText, "1.000", " " + maxText);
    row("up to the largest", "mul", "7922816251426433759354395033.5", "10", " " + maxText);
    row("largest doubled", "mul", maxText, "-2", overflow);
    // The exact product is about 7.9 above the largest value, so it overflows instead of being cut
    // back to the largest.
    row("just above largest", "mul", maxText, "1.0000000000000000000000000001", overflow);
    row("30 integer digits", "mul", "100000000000000", "1000000000000000", overflow);

    row("tenths", "add", "0.1", "0.2", " 0.3");
    row("opposites", "add", "-1.5", "1.50", " 0");
    row("sign of larger", "add", "1.5", "-2", "-0.5");
    // The sum needs 29 digits and still fits, since its mantissa 10^28 + 1 is below the largest.
    row("29 digits kept", "add", "1", tiny, " 1.0000000000000000000000000001");
    // Here 28 decimals would need a mantissa of 10^29 + 1, which is too large. One decimal is
    // given up, and the lost 1 rounds down.
    row("30 digits round down", "add", "10", tiny, " 10");
    // At 27 decimals the addend is 1.5 steps, a tie that goes to the even 2.
    row("30 digits tie up", "add", "10", "0.0000000000000000000000000015", " 10.000000000000000000000000002");
    // The fraction has no room beside 29 digits: 0.4 is rounded away, while 0.5 in the next row is
    // a tie that goes to 2^96 and overflows.
    row("largest plus 0.4", "add", maxText, "0.4", " " + maxText);
    row("largest plus 0.5", "add", maxText, "0.5", overflow);
    row("largest plus one", "add", maxText, "1", overflow);
    row("smallest minus one", "add", "-" + maxText, "-1", overflow);

    row("difference", "sub", "0.3", "0.1", " 0.2");
    row("equal", "sub", "1", "1.000", " 0");
    row("below zero", "sub", "1.5", "2", "-0.5");
    row("minus smallest", "sub", "0", "-" + maxText, " " + maxText);
    row("largest minus minus one", "sub", maxText, "-1", overflow);
    row("smallest minus one", "sub", "-" + maxText, "1", overflow);
}

void TestDecimal::arithmetic()
{
    QFETCH(QString, op);
    QFETCH(QString, a);
    QFETCH(QString, b);
    QFETCH(QString, expected);

    const std::optional<Decimal> result = apply(op, number(a), number(b));
    QCOMPARE(result ? result->toTotalText() : overflow, expected);
    // Equal text is not enough: the result must also compare equal to the value read from the
    // expected text, whose leading blank parse() accepts.
    if (result)
        QCOMPARE(*result, number(expected));
}

void TestDecimal::ordering_data()
{
    QTest::addColumn<QString>("a");
    QTest::addColumn<QString>("b");
    QTest::addColumn<int>("expected");

    // Equality goes by value and not by form: 150 at scale 2 is the same number as 15 at scale 1.
    row("trailing zero", "1.50", "1.5", 0);
    row("negative trailing zero", "-0.1", "-0.10", 0);
    row("zeros", "-0", "0.00", 0);
    row("negative below zero", "-1", "0", -1);
    row("negatives", "-2", "-1.5", -1);
    row("tiny above zero", "0.0000000000000000000000000001", "0", 1);
    row("largest", maxText, "79228162514264337593543950334", 1);
    // Neither scale nor digit count decides the order; the two must be brought to a common scale,
    // where they differ by the smallest step.
    row("scale against size", "1.0000000000000000000000000001", "1", 1);
}

void TestDecimal::ordering()
{
    QFETCH(QString, a);
    QFETCH(QString, b);
    QFETCH(int, expected);

    const Decimal x = number(a);
    const Decimal y = number(b);
    // Comparing the expected int with 0 turns -1, 0 or 1 into an ordering. The next line swaps the
    // operands and must give the mirrored answer.
    QCOMPARE(x <=> y, expected <=> 0);
    QCOMPARE(y <=> x, 0 <=> expected);
    QCOMPARE(x == y, expected == 0);
}

// Thousands of random sums, differences, products and readings against Python's decimal module.
void TestDecimal::matchesReference()
{
    const QStringList ops = {QStringLiteral("mul"), QStringLiteral("add"), QStringLiteral("sub")};
    // The fixed seed gives the same cases in each run, so a failure can be repeated.
    QRandomGenerator random(20240611);
    QStringList cases;
    QStringList results;
    for (int i = 0; i < 4000; ++i) {
        // Every fourth case is a reading, which makes 1000 readings and 3000 calculations.
        if (i % 4 == 0) {
            // Up to 60 digits and 35 decimals go beyond what the type holds, so rounding and
            // overflow both occur.
            const QString text = randomNumberText(random, 60, 35);
            cases << QStringLiteral("parse ") + text;
            // The generated text is well formed, so reading can fail only because of the range,
            // hence the word "overflow".
            results << canonicalOr(Decimal::parse(text, QLocale::c()), overflow);
            // The byte reader of stored amounts, with its 64-bit shortcut, reads alike.
            QCOMPARE(canonicalOr(Decimal::parseStored(text.toStdString()), overflow), results.last());
            continue;
        }
        const QString op = ops[random.bounded(3)];
        // The operands are drawn in separate statements. As arguments of one call their order
        // would be left to the compiler, and the seed would no longer fix the cases.
        const QString a = randomOperand(random);
        const QString b = randomOperand(random);
        cases << op + u' ' + a + u' ' + b;
        const std::optional<Decimal> result = apply(op, number(a), number(b));
        results << canonicalOr(result, overflow);
        if (result) {
            std::string bytes;
            result->canonicalBytes(bytes);
            QCOMPARE(QString::fromStdString(bytes), results.last());
        }
    }

    QProcess reference;
    reference.start(QStringLiteral("python3"), {referenceScript()});
    QVERIFY2(reference.waitForStarted(), qPrintable(reference.errorString()));
    reference.write((cases.join(u'\n') + u'\n').toUtf8());
    // Closing the channel gives the script its end of input; a script that reads until then would
    // otherwise wait forever, and so would the unlimited wait below.
    reference.closeWriteChannel();
    QVERIFY(reference.waitForFinished(-1));
    QVERIFY2(reference.exitCode() == 0, reference.readAllStandardError().constData());

    const QStringList expected =
        QString::fromUtf8(reference.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
    // Answers are matched by position, so the counts must agree before the loop indexes both
    // lists.
    QCOMPARE(expected.size(), cases.size());
    for (qsizetype i = 0; i < cases.size(); ++i)
        QVERIFY2(results[i] == expected[i],
                 qPrintable(cases[i] + " gave " + results[i] + ", expected " + expected[i]));
    // The mix must reach both the range edge and plain results, or the comparison proves little.
    QVERIFY(expected.count(overflow) > 0);
    QVERIFY(expected.count(overflow) < expected.size() / 2);
}

// Runs without a GUI application, so no display is needed.
QTEST_GUILESS_MAIN(TestDecimal)
#include "tst_decimal.moc"
