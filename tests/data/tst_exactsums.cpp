// The exact sum of stored amounts in SQL (vorn_decimal_sum), on a book in a file and on one on a
// PostgreSQL server: the same canonical text from both, never a binary fraction.
#include "data/database.h"
#include "data/exactsum.h"
#include "data/serverfunctions.h"
#include "data/statement.h"
#include "testbook.h"

#include <QtTest>

// Fills the product table of a fresh book with amounts kept as text, sums them in SQL and compares
// the resulting text. The data slots give the cases for both backends. The test slots insert
// through the book first, then open a Database, attach a SqlDecimalSum with its report, and only
// then run the query. One test sums a whole table, one sums by group, and one runs on a server
// book whose sum functions have been dropped.
class TestExactSums : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void sumIsTheCanonicalText_data();
    void sumIsTheCanonicalText();
    void eachGroupHasItsSum_data();
    void eachGroupHasItsSum();
    void serverBookMadeBeforeTheSumGetsIt();
};

void TestExactSums::sumIsTheCanonicalText_data()
{
    QTest::addColumn<Backend>("backend");
    QTest::addColumn<QStringList>("amounts"); // "<null>" stores NULL
    QTest::addColumn<QString>("sum");         // "<null>": out of range
    QTest::addColumn<int>("unreadable");      // counted on a file; a server leaves them out uncounted
    for (const Backend backend : bothBackends) {
        // The return type is spelled out because plain auto would drop the reference, and the <<
        // values must go into the table's own row.
        const auto row = [backend](const char* name) -> QTestData& { return newBackendRow(backend, name); };
        row("plain amounts") << QStringList{"12.50", " 7.5", "-6"} << "14" << 0;
        // In binary floating point 1000 - 999.9 comes out slightly above 0.1, so this row also
        // catches a sum made in doubles.
        row("no trailing zeros") << QStringList{"1000.000", "-999.9"} << "0.1" << 0;
        row("zero") << QStringList{"1000.000", "-1000"} << "0" << 0;
        // SQL's own sum() gives NULL over no rows; this one must give 0.
        row("no rows") << QStringList{} << "0" << 0;
        row("blank, empty and NULL add nothing") << QStringList{"", "  ", "<null>", "2"} << "2" << 0;
        // Only 3 counts. The other four are unreadable: a word, a decimal comma, an exponent, and
        // a space between sign and digit.
        row("what is no number is left out") << QStringList{"abc", "1,5", "3", "1e3", "- 2"} << "3" << 4;
        row("a point first or last") << QStringList{".5", "5.", "+2", "-0"} << "7.5" << 0;
        row("a negative sum") << QStringList{"-0.5", "0.25"} << "-0.25" << 0;
        row("28 digits") << QStringList{"1234567890123456789012345678", "1"} << "1234567890123456789012345679"
                         << 0;
        row("the smallest fraction") << QStringList{"0.0000000000000000000000000001", "1"}
                                     << "1.0000000000000000000000000001" << 0;
        // Both amounts have 29 fraction digits. Rounded one by one, halves to even, they end in
        // 5678 and 2 at the 28th place, which add up to 5680, and the last zero is dropped. Halves
        // rounded up would end in 5681.
        row("more than 28 fraction digits round half to even")
            << QStringList{"0.12345678901234567890123456785", "0.00000000000000000000000000015"}
            << "0.123456789012345678901234568" << 0;
        row("14 digits either side of the point")
            << QStringList{"12345678901234.12345678901234", " 1"} << "12345678901235.12345678901234" << 0;
        // A server checks a group's amounts joined by this control character.
        row("a control character in an amount") << QStringList{"1\0012", " 3"} << "3" << 1; // octal 001
        // The first amount is 2^96 - 1. Each amount is readable by itself, so nothing is counted;
        // only the total is too large, and the result is NULL, not a rounded number.
        row("a sum beyond the range") << QStringList{"79228162514264337593543950335", "1"} << "<null>" << 0;
        // Here a single amount is too large, ten times the one above. It is skipped and counted
        // like unreadable text, and the rest is still summed.
        row("an amount beyond the range is left out")
            << QStringList{"792281625142643375935439503350", "1"} << "1" << 1;
    }
}

void TestExactSums::sumIsTheCanonicalText()
{
    QFETCH(QStringList, amounts);
    QFETCH(QString, sum);
    QFETCH(int, unreadable);
    const std::optional<Backend> backend = caseBackend();
    if (!backend)
        return;
    const TestBook book(*backend);
    for (const QString& amount : amounts) {
        // The list holds only strings, so the marker is turned into a literal NULL here; an empty
        // string goes in as an empty string.
        if (amount == QLatin1String("<null>"))
            book.sql(QStringLiteral("INSERT INTO product (\"Total Price of product\") VALUES (NULL)"));
        else
            book.sql(QStringLiteral("INSERT INTO product (\"Total Price of product\") VALUES (?)"), {amount});
    }
    const Database database(book.name());
    SqlSumReport report;
    const SqlDecimalSum summing(database.handle(), report);
    Statement total(database.handle(),
                    QStringLiteral("SELECT vorn_decimal_sum(\"Total Price of product\") FROM product"));
    QVERIFY(total.step());
    // NULL is mapped back to the marker, so an out of range sum can't pass for an empty text.
    QCOMPARE(total.isNull(0) ? QStringLiteral("<null>") : total.text(0), sum);
    if (*backend == Backend::File)
        QCOMPARE(report.unreadable, unreadable);
}

void TestExactSums::eachGroupHasItsSum_data()
{
    QTest::addColumn<Backend>("backend");
    addBackendRows();
}

void TestExactSums::eachGroupHasItsSum()
{
    const std::optional<Backend> backend = caseBackend();
    if (!backend)
        return;
    const TestBook book(*backend);
    // The groups' rows are interleaved, so a total carried from one group into another would show:
    // bread is 2.40 - 0.4 = 2, fruit 0.1 + 0.2 = 0.3.
    book.sql(QStringLiteral("INSERT INTO product (\"Product category\", \"Total Price of product\") VALUES "
                            "(?, ?), (?, ?), (?, ?), (?, ?)"),
             {"fruit", "0.1", "bread", "2.40", "fruit", "0.2", "bread", "-0.4"});
    const Database database(book.name());
    SqlSumReport report;
    const SqlDecimalSum summing(database.handle(), report);
    Statement totals(
        database.handle(),
        QStringLiteral("SELECT \"Product category\", vorn_decimal_sum(\"Total Price of product\") "
                       "FROM product GROUP BY \"Product category\" ORDER BY \"Product category\""));
    QStringList rows;
    while (totals.step())
        rows << totals.text(0) + u'|' + totals.text(1);
    QCOMPARE(rows, (QStringList{"bread|2", "fruit|0.3"}));
}

// Server only: a file's connection gets its functions registered at every opening.
void TestExactSums::serverBookMadeBeforeTheSumGetsIt()
{
    if (!testserver::required())
        return;
    const TestBook book(Backend::Server);
    book.sql(QStringLiteral("INSERT INTO product (\"Total Price of product\") VALUES (?), (?)"),
             {"1.5", "2"});
    book.sql(QStringLiteral("DROP AGGREGATE vorn_decimal_sum(text)"));
    // The marker function goes as well as the aggregate, and both before the Database below is
    // opened, so that connection finds neither.
    book.sql(QStringLiteral("DROP FUNCTION %1()").arg(QLatin1String(serverlayout::functionsMarker)));
    const Database database(book.name());
    SqlSumReport report;
    const SqlDecimalSum summing(database.handle(), report);
    Statement total(database.handle(),
                    QStringLiteral("SELECT vorn_decimal_sum(\"Total Price of product\") FROM product"));
    QVERIFY(total.step());
    QCOMPARE(total.text(0), QStringLiteral("3.5"));
}

QTEST_GUILESS_MAIN(TestExactSums)
#include "tst_exactsums.moc"
