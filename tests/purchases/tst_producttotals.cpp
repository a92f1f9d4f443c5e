// The totals over the table product: count, exact sum and the projections.
#include "data/database.h"
#include "purchases/producttotals.h"
#include "purchasetests.h"

#include <QtTest>

namespace {

// Writes product rows into a test book, has them summed, and compares the results as text, digit
// by digit. The summing tests read through a Database opened by name or path on the book just
// filled, so the totals have to be stored before it is asked. Most rows run once for each backend
// and return early when caseBackend gives none. The last tests skip storage and hand a parsed sum
// straight to projectTotal, where a missing value stands for a figure that cannot be held.
template <typename Book> void addTotals(const Book& work, const QStringList& totals)
{
    for (const QString& total : totals)
        addProduct(work, QStringLiteral("p"), QString(), QString(), total);
}

} // namespace

// The class is declared in a .cpp file with Q_OBJECT, so the .moc include at the end of the file
// is needed for it to link. Qt Test pairs each test slot with the slot of the same name ending in
// _data, so the two are renamed together.
class TestProductTotals : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void sumsExactly_data();
    void sumsExactly();
    void leftOutTotalsAreNamed_data();
    void leftOutTotalsAreNamed();
    void aThousandTenthsMakeAHundred();
    void aNullTotalCountsZero();
    void countsBeyondSixteenBits();
    void projectsByMonthYearAndTenYears_data();
    void projectsByMonthYearAndTenYears();
    void projectionsBeyondTheRangeFail();
};

void TestProductTotals::sumsExactly_data()
{
    QTest::addColumn<Backend>("backend");
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QStringList>("totals");
    QTest::addColumn<QString>("sum"); // regional form
    for (const Backend backend : bothBackends) {
        newBackendRow(backend, "three totals") << "C" << QStringList{" 10", " 2.5", " 0.25"} << "12.75";
        newBackendRow(backend, "comma locale") << "de_DE" << QStringList{" 10", " 2.5", " 0.25"} << "12,75";
        // Stored totals are read with a decimal point whatever the locale, while the sum is
        // written in the regional form: 7.5 + 1.250 is 8.75, shown as "8,75" without the trailing
        // zero.
        newBackendRow(backend, "stored totals under a comma locale")
            << "de_DE" << QStringList{" 7.5", " 1.250"} << "8,75";
        // "2,5" is not read as 2.5 even where the comma is the decimal sign, so only 7.5 is left
        // in the sum.
        newBackendRow(backend, "a stored comma counts 0 everywhere")
            << "de_DE" << QStringList{" 7.5", "2,5"} << "7,5";
        newBackendRow(backend, "no exponent") << "C" << QStringList{" 12345678.91"} << "12345678.91";
        newBackendRow(backend, "ten million") << "C" << QStringList{" 10000000"} << "10000000";
        newBackendRow(backend, "empty and unreadable count 0")
            << "C" << QStringList{"", " 7.5", "abc", "  "} << "7.5";
        newBackendRow(backend, "negative totals") << "C" << QStringList{"-6", " 7.5"} << "1.5";
        // A sign, a missing digit on either side of the point and surrounding blanks or tabs are
        // accepted: 3 + 1 + 0.5 + 4 - 0.5 = 8.
        newBackendRow(backend, "forms the decimal reading takes")
            << "C" << QStringList{"+3", "1.", ".5", "\t4\t", " -0.5"} << "8";
        newBackendRow(backend, "forms it refuses count 0")
            << "C" << QStringList{"1.2.3", "- 5", "1e3", "--1", "."} << "0";
        // The sum has 21 significant digits, more than a double can hold, so adding in floating
        // point would lose the final .25.
        newBackendRow(backend, "more than 18 digits")
            << "C" << QStringList{"1234567890123456789.5", "0.5", "0.25"} << "1234567890123456790.25";
        // Both values have 18 decimals and add up to exactly 1; the zeros left after the point are
        // not shown.
        newBackendRow(backend, "many fraction digits")
            << "C" << QStringList{"0.333333333333333333", "0.666666666666666667"} << "1";
        newBackendRow(backend, "empty table") << "C" << QStringList{} << "0";
        newBackendRow(backend, "largest sum that fits")
            << "C" << QStringList{"79228162514264337593543950334", " 1"} << "79228162514264337593543950335";
        // The 2 after the overflowing row matters: the sum is already lost there, yet the count
        // must still come to 3.
        newBackendRow(backend, "one beyond, counted all the same")
            << "C" << QStringList{"79228162514264337593543950335", " 1", " 2"}
            << "too large to be added up exactly";
    }
}

void TestProductTotals::sumsExactly()
{
    const std::optional<Backend> backend = caseBackend();
    if (!backend)
        return;
    QFETCH(QString, locale);
    QFETCH(QStringList, totals);
    QFETCH(QString, sum);
    const TestBook book(*backend);
    addTotals(book, totals);
    // The locale changes only after the rows are stored, and stays in force while they are summed
    // and while figureText formats the result.
    LocaleScope regional(locale);
    const ProductSummary summary = summarizeProducts(Database(book.name()));
    // Every stored row counts, including those whose total adds nothing: "", " 7.5", "abc" and "
    // " give a count of 4 and a sum of 7.5.
    QCOMPARE(summary.count, qint64(totals.size()));
    QCOMPARE(figureText(summary.total), sum);
}

void TestProductTotals::leftOutTotalsAreNamed_data()
{
    QTest::addColumn<Backend>("backend");
    QTest::addColumn<QStringList>("totals"); // "<null>" stores NULL
    QTest::addColumn<QString>("sum");
    QTest::addColumn<int>("unreadable");
    QTest::addColumn<int>("firstRow");
    QTest::addColumn<QString>("firstText");
    for (const Backend backend : bothBackends) {
        // Rows are numbered from 1 and only the first unreadable one is named: "abc" is row 2, "x"
        // merely raises the number of unreadable totals to 2, and the sum is 1 + 2 = 3.
        newBackendRow(backend, "the first of two named")
            << QStringList{" 1", "abc", " 2", "x"} << "3" << 2 << 2 << "abc";
        // NULL and blanks add 0 without being unreadable, but they still take up row numbers,
        // which puts "?" at row 3.
        newBackendRow(backend, "NULL and blank totals count as rows")
            << QStringList{"<null>", "  ", "?", " 4"} << "4" << 1 << 3 << "?";
        // A server joins the totals it sends with this control character.
        newBackendRow(backend, "a total holding a control character") << QStringList{" 1",
                                                                                     QStringLiteral("2\x01"
                                                                                                    "3"),
                                                                                     " 4"}
                                                                      << "5" << 1 << 2
                                                                      << QStringLiteral("2\x01"
                                                                                        "3");
    }
}

void TestProductTotals::leftOutTotalsAreNamed()
{
    const std::optional<Backend> backend = caseBackend();
    if (!backend)
        return;
    QFETCH(QStringList, totals);
    QFETCH(QString, sum);
    QFETCH(int, unreadable);
    QFETCH(int, firstRow);
    QFETCH(QString, firstText);
    const TestBook book(*backend);
    for (const QString& total : totals) {
        // Leaving the total column out of the INSERT is what makes it NULL; addProduct would write
        // a text there instead.
        if (total == QLatin1String("<null>"))
            book.sql(QStringLiteral("INSERT INTO product (\"Product Name\") VALUES ('p')"));
        else
            addProduct(book, QStringLiteral("p"), QString(), QString(), total);
    }
    const ProductSummary summary = summarizeProducts(Database(book.name()));
    QCOMPARE(summary.count, qint64(totals.size()));
    QCOMPARE(figureText(summary.total, QLocale::c()), sum);
    QCOMPARE(summary.unreadable, qint64(unreadable));
    QCOMPARE(summary.firstUnreadableRow, qint64(firstRow));
    QCOMPARE(summary.firstUnreadableText, firstText);
}

void TestProductTotals::aThousandTenthsMakeAHundred()
{
    WorkFolder work;
    // The query generates 1000 rows of 0.1, a value with no exact binary form, so a floating-point
    // sum would drift from 100. Ten years is 480 times the total: 100 x 4 x 12 x 10 = 48000.
    work.sql(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 1000) "
                            "INSERT INTO product (\"Total Price of product\") SELECT ' 0.1' FROM n"));
    const TotalFigures figures = totalsOfAllProducts(Database(work.databasePath()));
    QCOMPARE(figureText(figures.total, QLocale::c()), QStringLiteral("100"));
    QCOMPARE(figureText(figures.inTenYears, QLocale::c()), QStringLiteral("48000"));
}

void TestProductTotals::aNullTotalCountsZero()
{
    WorkFolder work;
    work.sql(QStringLiteral("INSERT INTO product (\"Product Name\") VALUES ('added, never filled in')"));
    addTotals(work, {QStringLiteral(" 2")});
    const ProductSummary summary = summarizeProducts(Database(work.databasePath()));
    QCOMPARE(summary.count, qint64(2));
    QCOMPARE(figureText(summary.total, QLocale::c()), QStringLiteral("2"));
}

void TestProductTotals::countsBeyondSixteenBits()
{
    WorkFolder work;
    // 40000 rows exceed 32767, the largest signed 16-bit number, so a counter of that width would
    // overflow. The sum is 40000 x 0.25 = 10000.
    work.sql(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 40000) "
                            "INSERT INTO product (\"Total Price of product\") SELECT ' 0.25' FROM n"));
    const ProductSummary summary = summarizeProducts(Database(work.databasePath()));
    QCOMPARE(summary.count, qint64(40000));
    QCOMPARE(figureText(summary.total, QLocale::c()), QStringLiteral("10000"));
}

void TestProductTotals::projectsByMonthYearAndTenYears_data()
{
    QTest::addColumn<QString>("total");
    QTest::addColumn<QStringList>("figures");
    // Each figure builds on the one before: the month is 4 times the total, the year 12 months,
    // the last figure 10 years. So 12.5 gives 50, 600 and 6000.
    QTest::newRow("12.5") << "12.5" << QStringList{"12.5", "50", "600", "6000"};
    QTest::newRow("0.01") << "0.01" << QStringList{"0.01", "0.04", "0.48", "4.8"};
    QTest::newRow("negative") << "-1.25" << QStringList{"-1.25", "-5", "-60", "-600"};
    QTest::newRow("28 digits stay exact")
        << "1234567890123456789012345.6"
        << QStringList{"1234567890123456789012345.6", "4938271560493827156049382.4",
                       "59259258725925925872592588.8", "592592587259259258725925888"};
}

void TestProductTotals::projectsByMonthYearAndTenYears()
{
    QFETCH(QString, total);
    QFETCH(QStringList, figures);
    const TotalFigures projected = projectTotal(Decimal::parse(total, QLocale::c()));
    const QLocale c = QLocale::c();
    QCOMPARE(QStringList({figureText(projected.total, c), figureText(projected.byMonth, c),
                          figureText(projected.byYear, c), figureText(projected.inTenYears, c)}),
             figures);
}

void TestProductTotals::projectionsBeyondTheRangeFail()
{
    // 10^27 gives 4 x 10^27 by month and 4.8 x 10^28 by year, both below the limit of about 7.9 x
    // 10^28. Ten years would be 4.8 x 10^29, so that figure alone is missing.
    const TotalFigures projected =
        projectTotal(Decimal::parse(QStringLiteral("1000000000000000000000000000"), QLocale::c()));
    QVERIFY(projected.total && projected.byMonth && projected.byYear);
    QVERIFY(!projected.inTenYears);
    // A sum that could not be held arrives as nullopt and must stay missing rather than turn into
    // 0.
    QVERIFY(!projectTotal(std::nullopt).total);
}

// The test class is visible only in this file, so a runner gets its instance here. The object has
// no parent, which leaves deleting it to the caller.
QObject* newProductTotalsTest()
{
    return new TestProductTotals;
}

#include "tst_producttotals.moc"
