// The price routines: decimal reading, presence check, sign check and total computation.
#include "purchases/priceroutines.h"
#include "purchasetests.h"

#include <QtTest>

// Checks the routines in two layers: first reading texts, multiplying them and judging signs on
// plain strings, then the routines that work on the three line edits of a PriceBoxes. The string
// tests run from tables, one row per case; the box tests are single runs in which each step builds
// on the state left by the one before.
class TestPriceRoutines : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void readsDecimals_data();
    void readsDecimals();
    void computesTheTotalText_data();
    void computesTheTotalText();
    void signsAreReadBeforeTheyAreCompared_data();
    void signsAreReadBeforeTheyAreCompared();
    void onlyAnEmptyTextIsMissing();
    void boxRoutinesWriteAndWarn();
};

void TestPriceRoutines::readsDecimals_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("value"); // canonical form, empty when unreadable
    QTest::newRow("period") << "C"
                            << "2.5"
                            << "2.5";
    QTest::newRow("blanks around") << "C"
                                   << "  7.5 "
                                   << "7.5";
    QTest::newRow("total box form") << "C"
                                    << " 7.5"
                                    << "7.5";
    QTest::newRow("comma locale, comma") << "de_DE"
                                         << "2,5"
                                         << "2.5";
    QTest::newRow("comma locale, grouped") << "de_DE"
                                           << "1.234,5 "
                                           << "1234.5";
    QTest::newRow("comma locale: a period groups thousands") << "de_DE"
                                                             << "1.000"
                                                             << "1000";
    // A group would need three digits, so a period before one digit is the decimal sign even here,
    // while 1.000 above is a thousand. Totals are written with a period under de_DE too, so the
    // total box's own text has to read back this way.
    QTest::newRow("comma locale: a period before one digit") << "de_DE"
                                                             << " 7.5"
                                                             << "7.5";
    // The comma is read as the decimal sign here too, though C writes a period.
    QTest::newRow("comma under C") << "C"
                                   << "2,5"
                                   << "2.5";
    QTest::newRow("negative") << "C"
                              << "-0.25"
                              << "-0.25";
    // Kept to the last digit, which a double with its 15 to 17 digits could not do. The next row,
    // 29 nines, is out of range and counts as unreadable instead of being rounded.
    QTest::newRow("28 digits") << "C"
                               << "1234567890123456789012345678"
                               << "1234567890123456789012345678";
    QTest::newRow("beyond the range") << "C"
                                      << "99999999999999999999999999999"
                                      << "";
    QTest::newRow("empty") << "C"
                           << ""
                           << "";
    QTest::newRow("blanks only") << "C"
                                 << "   "
                                 << "";
    QTest::newRow("letters") << "C"
                             << "abc"
                             << "";
    QTest::newRow("two separators") << "C"
                                    << "1.2.3"
                                    << "";
}

void TestPriceRoutines::readsDecimals()
{
    QFETCH(QString, locale);
    QFETCH(QString, text);
    QFETCH(QString, value);
    LocaleScope regional(locale);
    const std::optional<Decimal> read = readDecimal(text);
    // An unreadable text turns into an empty string, which is how the table writes it; a null and
    // an empty QString compare equal.
    QCOMPARE(read ? read->toCanonicalText() : QString(), value);
}

// A total that is not negative starts with a blank where the minus would stand, zero included. It
// is written with a period in both locales and without grouping, whatever was typed.
void TestPriceRoutines::computesTheTotalText_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("price");
    QTest::addColumn<QString>("quantity");
    QTest::addColumn<QString>("total"); // empty when the computation fails
    QTest::newRow("2.5 x 3") << "C"
                             << "2.5"
                             << "3"
                             << " 7.5";
    QTest::newRow("negative has no blank") << "C"
                                           << "-2"
                                           << "3"
                                           << "-6";
    QTest::newRow("zero has the blank") << "C"
                                        << "0"
                                        << "5"
                                        << " 0";
    // Binary doubles would give 0.30000000000000004 here.
    QTest::newRow("exact, no binary rounding") << "C"
                                               << "0.1"
                                               << "3"
                                               << " 0.3";
    QTest::newRow("no exponent, no grouping") << "C"
                                              << "12345678.91"
                                              << "1000"
                                              << " 12345678910";
    QTest::newRow("comma locale writes a period") << "de_DE"
                                                  << "2,5"
                                                  << "3"
                                                  << " 7.5";
    QTest::newRow("comma locale, grouping typed") << "de_DE"
                                                  << "1.000"
                                                  << "0,5"
                                                  << " 500";
    QTest::newRow("price not a number") << "C"
                                        << "abc"
                                        << "2"
                                        << "";
    QTest::newRow("quantity empty") << "C"
                                    << "2"
                                    << ""
                                    << "";
    // The price has 29 digits and ten times that has 30, more than the 29 nines that readDecimal()
    // turns down, so there is no total.
    QTest::newRow("product beyond the range") << "C"
                                              << "79228162514264337593543950335"
                                              << "10"
                                              << "";
}

void TestPriceRoutines::computesTheTotalText()
{
    QFETCH(QString, locale);
    QFETCH(QString, price);
    QFETCH(QString, quantity);
    QFETCH(QString, total);
    LocaleScope regional(locale);
    // A failed computation becomes an empty string, which no successful total can be, as it holds
    // at least a digit.
    QCOMPARE(totalText(price, quantity).value_or(QString()), total);
}

void TestPriceRoutines::signsAreReadBeforeTheyAreCompared_data()
{
    QTest::addColumn<QString>("price");
    QTest::addColumn<QString>("quantity");
    QTest::addColumn<int>("signs");
    QTest::newRow("both positive") << "2"
                                   << "3" << int(Signs::NotNegative);
    QTest::newRow("zero passes") << "0"
                                 << "0" << int(Signs::NotNegative);
    QTest::newRow("negative price") << "-1"
                                    << "2" << int(Signs::Negative);
    QTest::newRow("negative quantity") << "1"
                                       << "-0.5" << int(Signs::Negative);
    // Both texts must be readable before a sign counts: the negative price is not reported while
    // the quantity is no number, and the next row has it the other way round.
    QTest::newRow("negative price, quantity not a number") << "-1"
                                                           << "x" << int(Signs::Unreadable);
    QTest::newRow("price not a number, negative quantity") << "x"
                                                           << "-1" << int(Signs::Unreadable);
    QTest::newRow("empty price") << ""
                                 << "-1" << int(Signs::Unreadable);
}

void TestPriceRoutines::signsAreReadBeforeTheyAreCompared()
{
    QFETCH(QString, price);
    QFETCH(QString, quantity);
    QFETCH(int, signs);
    QCOMPARE(int(readSigns(price, quantity)), signs);
}

void TestPriceRoutines::onlyAnEmptyTextIsMissing()
{
    QLineEdit price, quantity, total;
    const PriceBoxes boxes{&price, &quantity, &total};
    QVERIFY(priceOrQuantityEmpty(boxes));
    price.setText(QStringLiteral("2"));
    QVERIFY(priceOrQuantityEmpty(boxes));
    // A blank counts as filled in, although readDecimal() cannot read it, so passing this check
    // does not mean that the two texts can be multiplied.
    quantity.setText(QStringLiteral(" "));
    QVERIFY(!priceOrQuantityEmpty(boxes));
}

void TestPriceRoutines::boxRoutinesWriteAndWarn()
{
    MessageLog messages;
    QLineEdit price(QStringLiteral("-1")), quantity(QStringLiteral("2")), total(QStringLiteral("old"));
    const PriceBoxes boxes{&price, &quantity, &total};
    // A negative but readable price raises the warning and still returns true, and the total is
    // computed all the same: -1 x 2 = -2, with no blank in front, replaces the old text.
    QVERIFY(signCheck(boxes));
    QCOMPARE(messages.texts, QStringList{expectedMessage::enterDecimals});
    QVERIFY(computeTotal(boxes));
    QCOMPARE(total.text(), QStringLiteral("-2"));

    messages.clear();
    // The price is still -1, but with an unreadable quantity the sign check returns false and
    // stays silent, like the rows above that expect Unreadable. The log was emptied first, so the
    // check for no messages covers this half alone.
    quantity.setText(QStringLiteral("two"));
    QVERIFY(!signCheck(boxes));
    QVERIFY(!computeTotal(boxes));
    QVERIFY(messages.texts.isEmpty());
    QCOMPARE(total.text(), QStringLiteral("-2")); // a failed computation leaves the box alone
}

// The caller gets an object without a parent and has to delete it.
QObject* newPriceRoutineTest()
{
    return new TestPriceRoutines;
}

#include "tst_priceroutines.moc"
