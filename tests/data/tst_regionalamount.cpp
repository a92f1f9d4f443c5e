// Amounts as users type them and regional files write them: one rule under every regional setting.
#include "data/regionalamount.h"

#include <QTest>

namespace {

const QStringList locales = {QStringLiteral("C"), QStringLiteral("de_DE"), QStringLiteral("fr_FR"),
                             QStringLiteral("en_US")};

} // namespace

class TestRegionalAmount : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void readsOneRuleInEveryLocale_data();
    void readsOneRuleInEveryLocale();
    void tooLargeIsToldApart();
};

void TestRegionalAmount::readsOneRuleInEveryLocale_data()
{
    QTest::addColumn<QString>("text");
    // The stored form read under C, de_DE, fr_FR and en_US; "-" where the text is no amount.
    QTest::addColumn<QStringList>("read");
    auto row = [](const char* name, const QString& text, const QStringList& read) {
        QTest::newRow(name) << text << read;
    };
    const auto same = [](const char* value) { return QStringList(4, QString::fromUtf8(value)); };
    // One separator, not three digits after it: the decimal separator everywhere.
    row("1,5", QStringLiteral("1,5"), same("1.5"));
    row("1.5", QStringLiteral("1.5"), same("1.5"));
    row("0.25", QStringLiteral("0.25"), same("0.25"));
    row("1,99", QStringLiteral("1,99"), same("1.99"));
    row("1.99", QStringLiteral("1.99"), same("1.99"));
    row("1234,5678", QStringLiteral("1234,5678"), same("1234.5678"));
    row(",5", QStringLiteral(",5"), same("0.5"));
    // Three digits after one separator: what the locale makes it (a period is no grouping in French).
    row("1,500", QStringLiteral("1,500"), {"1500", "1.500", "1.500", "1500"});
    row("1.500", QStringLiteral("1.500"), {"1.500", "1500", "1.500", "1.500"});
    row("12,345", QStringLiteral("12,345"), {"12345", "12.345", "12.345", "12345"});
    // It cannot group thousands after a zero or after more than three digits.
    row("0,500", QStringLiteral("0,500"), same("0.500"));
    row("1234.500", QStringLiteral("1234.500"), same("1234.500"));
    // A period and a comma: the last is the decimal separator.
    row("1.234,5", QStringLiteral("1.234,5"), same("1234.5"));
    row("1,234.5", QStringLiteral("1,234.5"), same("1234.5"));
    row("1.234.567,89", QStringLiteral("1.234.567,89"), same("1234567.89"));
    row("1,234,567", QStringLiteral("1,234,567"), same("1234567"));
    // A locale's blank grouping, in any of its widths.
    row("1 234,5", QStringLiteral("1 234,5"), {"-", "-", "1234.5", "-"});
    row("1\u202f234,5", QStringLiteral("1\u202f234,5"), {"-", "-", "1234.5", "-"});
    // Signs and blanks.
    row("-1,5", QStringLiteral("-1,5"), same("-1.5"));
    row("-1.500", QStringLiteral("-1.500"), {"-1.500", "-1500", "-1.500", "-1.500"});
    row("+2", QStringLiteral("+2"), same("2"));
    row("blanks around", QStringLiteral("  7.5 "), same("7.5"));
    row("total box form", QStringLiteral(" 0.995"), same("0.995"));
    row("whole number", QStringLiteral("42"), same("42"));
    // No amount.
    row("abc", QStringLiteral("abc"), same("-"));
    row("1.2.3", QStringLiteral("1.2.3"), same("-"));
    row("1,2,3", QStringLiteral("1,2,3"), same("-"));
    row("1.23.456", QStringLiteral("1.23.456"), same("-"));
    row("1,5.000", QStringLiteral("1,5.000"), same("-"));
    row("1.234,567.8", QStringLiteral("1.234,567.8"), same("-"));
    row("12a", QStringLiteral("12a"), same("-"));
    row("1e5", QStringLiteral("1e5"), same("-"));
    row("sign alone", QStringLiteral("-"), same("-"));
    row("separator alone", QStringLiteral(","), same("-"));
    row("blank inside under C", QStringLiteral("1 5"), {"-", "-", "-", "-"});
    row("empty", QString(), same("-"));
    row("blanks only", QStringLiteral("   "), same("-"));
}

void TestRegionalAmount::readsOneRuleInEveryLocale()
{
    QFETCH(QString, text);
    QFETCH(QStringList, read);
    for (qsizetype i = 0; i < locales.size(); ++i) {
        const QLocale locale(locales[i]);
        const std::optional<QString> digits = regionalAmountDigits(text, locale);
        QVERIFY2(digits.value_or(QStringLiteral("-")) == read[i],
                 qPrintable(QStringLiteral("%1 under %2: %3").arg(text, locales[i], digits.value_or("-"))));
        // The number is the digits' number.
        const std::optional<Decimal> value = readRegionalAmount(text, locale);
        QCOMPARE(value.has_value(), digits.has_value());
        if (value)
            QCOMPARE(*value, *Decimal::parse(*digits, QLocale::c()));
    }
}

void TestRegionalAmount::tooLargeIsToldApart()
{
    const QString large = QStringLiteral("99999999999999999999999999999,5");
    QVERIFY(!readRegionalAmount(large));
    QVERIFY(isRegionalAmountOutOfRange(large));
    QVERIFY(!isRegionalAmountOutOfRange(QStringLiteral("abc")));
    QVERIFY(!isRegionalAmountOutOfRange(QStringLiteral("1,5")));
}

QTEST_GUILESS_MAIN(TestRegionalAmount)
#include "tst_regionalamount.moc"
