// The reports' figures on real files: grouping by month under every date form and locale, the
// undated products apart, the largest categories and "Other", exact sums and shares against
// Python's decimal module, the price history, the balance over time and the reduction of a line.
#include "costing/recipecosting.h"
#include "data/database.h"
#include "fixture.h"
#include "reports/balanceovertime.h"
#include "reports/linereduction.h"
#include "reports/pricehistory.h"
#include "reports/reportcharts.h"
#include "reports/spending.h"
#include "testbook.h"

#include <QProcess>
#include <QRandomGenerator>
#include <QtTest>

using namespace reports;

namespace {

// Products as "date|category|total" rows.
void addProducts(const TestBook& book, const QStringList& rows)
{
    // Each row must split into three cells. An empty part still counts as a cell, so "|Meat|7"
    // stores an empty date and "2026-03-03||" stores an empty category and an empty total. The
    // product name is the same for each row because these reports group by date and category.
    for (const QString& row : rows) {
        const QStringList cells = row.split(u'|');
        book.sql(
            QStringLiteral(R"(INSERT INTO product ("Product Name", "Purchase date", "Product category", )"
                           R"("Total Price of product") VALUES ('p', ?, ?, ?))"),
            {cells[0], cells[1], cells[2]});
    }
}

// Rows joined with a bar, to compare a whole table in one step. The header is not included, and an
// empty last cell stays visible as a trailing bar, as in "2026-01|100|30|".
QStringList lines(const FigureTable& table)
{
    QStringList out;
    for (const QStringList& row : table.rows)
        out << row.join(u'|');
    return out;
}

// Sets the process-wide default locale for the length of a test. A failed QCOMPARE returns from
// the test function early, and the destructor still resets the locale, so the next row does not
// inherit it. It goes back to the C locale and not to the previous one, so scopes must not be
// nested.
class LocaleScope
{
public:
    explicit LocaleScope(const QString& name) { QLocale::setDefault(QLocale(name)); }
    ~LocaleScope() { QLocale::setDefault(QLocale::c()); }
};

// Sends one case per line to the Python script and takes one answer per line, in the same order.
// It needs VORN_SOURCE_DIR in the environment to find the script. If python3 cannot be started the
// result is an empty list, which cannot equal a filled list of figures.
QStringList pythonReference(const QStringList& cases)
{
    QProcess reference;
    reference.start(QStringLiteral("python3"), {qEnvironmentVariable("VORN_SOURCE_DIR") +
                                                QStringLiteral("/tests/reports/figures_reference.py")});
    if (!reference.waitForStarted())
        return {};
    reference.write((cases.join(u'\n') + u'\n').toUtf8());
    // Signals the end of input. A script that reads until then would otherwise keep waiting, and
    // the wait below has no time limit.
    reference.closeWriteChannel();
    reference.waitForFinished(-1);
    // The newline after the last answer makes split() return one more, empty, element; cutting to
    // the number of cases drops it.
    return QString::fromUtf8(reference.readAllStandardOutput()).split(u'\n').mid(0, cases.size());
}

} // namespace

// Qt Test runs each _data slot first to fill the table, then the slot of the same name once per
// row. A new test needs both names to match, and QFETCH must name the columns with the same types.
// Tests with a backend column ask caseBackend() for it and return early when there is none.
class TestFigures : public QObject
{
    Q_OBJECT
private slots:
    void monthsAcrossDateForms_data();
    void monthsAcrossDateForms();
    void largestCategoriesAndOther_data();
    void largestCategoriesAndOther();
    void exactSumsAndShares_data();
    void exactSumsAndShares();
    void shareRounding_data();
    void shareRounding();
    void categoriesInPeriod_data();
    void categoriesInPeriod();
    void priceHistory_data();
    void priceHistory();
    void balanceOverTime_data();
    void balanceOverTime();
    void monthLabelsAreDistinct_data();
    void monthLabelsAreDistinct();
    void reductionKeepsEveryExtreme_data();
    void reductionKeepsEveryExtreme();
};

void TestFigures::monthsAcrossDateForms_data()
{
    QTest::addColumn<Backend>("backend");
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QStringList>("products");
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<qint64>("slashed");
    for (Backend backend : bothBackends) {
        // One file, the same months under every locale: ISO and dotted dates are read one way.
        const QStringList forms = {"2026-12-01|Dairy|1.5",     "01.12.2026|Dairy|2.25", "31.12.26|Dairy|0.25",
                                   "2026-11-30 10:30|Meat|10", "1.11.2026|Meat|0.1",    "|Meat|7",
                                   "yesterday|Dairy|3",        "2026-02-30|Dairy|4"};
        // Worked out from the forms above: Meat in November is 10 + 0.1, Dairy in December is 1.5
        // + 2.25 + 0.25 = 4, with the two-digit year 26 read as 2026. "yesterday" and 30 February
        // are no dates, so their 3 + 4 make the undated Dairy 7, beside the Meat with an empty
        // date.
        const QStringList sameEverywhere = {"2026-11|Meat|10.1", "2026-12|Dairy|4", "undated|Dairy|7",
                                            "undated|Meat|7"};
        for (const char* locale : {"C", "de_DE", "en_US"})
            newBackendRow(backend, locale) << locale << forms << sameEverywhere << qint64(0);
        // A slashed date follows the locale: day first in German, month first in American English.
        newBackendRow(backend, "slashed, de_DE")
            << "de_DE" << QStringList{"01/02/2026|Fish|1", "2026-01-15|Fish|2"}
            << QStringList{"2026-01|Fish|2", "2026-02|Fish|1"} << qint64(1);
        // Here 01/02/2026 is 2 January, so both products fall in one month: 1 + 2 = 3. The slashed
        // count is 1 under both locales, since it counts the form of the date and not how it was
        // read.
        newBackendRow(backend, "slashed, en_US")
            << "en_US" << QStringList{"01/02/2026|Fish|1", "2026-01-15|Fish|2"}
            << QStringList{"2026-01|Fish|3"} << qint64(1);
        // An empty category is a group of its own with an empty name. The empty totals add nothing
        // to its 2 and do not make a row of their own.
        newBackendRow(backend, "no category, empty total")
            << "C" << QStringList{"2026-03-01||2", "2026-03-02||", "2026-03-03||"}
            << QStringList{"2026-03||2"} << qint64(0);
    }
}

void TestFigures::monthsAcrossDateForms()
{
    QFETCH(QString, locale);
    QFETCH(QStringList, products);
    QFETCH(QStringList, expected);
    QFETCH(qint64, slashed);
    const std::optional<Backend> backend = caseBackend();
    if (!backend)
        return;
    const TestBook book(*backend);
    addProducts(book, products);
    // Must be in force before the dates are read and stay so until the comparisons are done, since
    // slashed dates follow the default locale.
    const LocaleScope scope(locale);
    const Database database(book.name());
    const SpendingByMonth spending = spendingByMonth(database);
    // The stored form keeps the decimal point under de_DE too, which is why one expected list
    // serves the three locales.
    QCOMPARE(lines(monthCategoryTable(spending, AmountForm::Stored)), expected);
    QCOMPARE(spending.slashedDates, slashed);
    // This counts table lines, while undatedProducts counts products: the first case has two
    // undated lines made of three products. So only "none" against "some" can be compared.
    const qint64 undated = std::count_if(expected.begin(), expected.end(),
                                         [](const QString& line) { return line.startsWith(u"undated"); });
    QCOMPARE(spending.undatedProducts > 0, undated > 0);
}

void TestFigures::largestCategoriesAndOther_data()
{
    QTest::addColumn<Backend>("backend");
    addBackendRows();
}

void TestFigures::largestCategoriesAndOther()
{
    const std::optional<Backend> backend = caseBackend();
    if (!backend)
        return;
    const TestBook book(*backend);
    // Seven categories over two months: the five largest over both months are stacked by name, the
    // two smallest (Salt, Tea) make "Other"; an undated product counts in no month.
    addProducts(book, {"2026-01-05|Meat|30", "2026-02-05|Meat|5", "2026-01-05|Fish|20", "2026-01-05|Dairy|15",
                       "2026-02-05|Fruit|12", "2026-02-05|Bread|11", "2026-01-05|Salt|1",
                       "2026-02-05|Tea|2.5", "2026-02-05|Tea|0.5", "|Spice|100", "2026-01-06|Meat|abc"});
    const Database database(book.name());
    const SpendingByMonth spending = spendingByMonth(database);
    // Ordered by the sum over both months: Meat 35, Fish 20, Dairy 15, Fruit 12, Bread 11. Tea
    // with 3 and Salt with 1 come after the fifth place. Spice has the highest amount, 100, but no
    // date, so it must not appear here.
    QCOMPARE(spending.largest, (QStringList{"Meat", "Fish", "Dairy", "Fruit", "Bread"}));
    QVERIFY(spending.hasOther);
    QCOMPARE(stacks(spending).last(), otherCategory);
    // January's "Other" is Salt alone. February's is Tea, 2.5 + 0.5, and the canonical text writes
    // that sum as "3", without a trailing zero.
    QCOMPARE(stackedAmount(spending, 202601, otherCategory)->toCanonicalText(), QStringLiteral("1"));
    QCOMPARE(stackedAmount(spending, 202602, otherCategory)->toCanonicalText(), QStringLiteral("3"));
    // The stack holds the amount of that month only: 5, not the 35 that put Meat in first place.
    QCOMPARE(stackedAmount(spending, 202602, QStringLiteral("Meat"))->toCanonicalText(), QStringLiteral("5"));
    QCOMPARE(spending.undatedProducts, qint64(1));
    // A total that is no number is left out of the sums, and said where the sum can count it (a
    // file's; a server's own sum leaves it out uncounted).
    if (*backend == Backend::File) {
        QCOMPARE(spending.leftOut.unreadable, qint64(1));
        QCOMPARE(leftOutNote(spending.leftOut),
                 QStringLiteral("1 amount is left out of the sums: not a number (the "
                                "first: \"abc\")."));
    }
    QCOMPARE(spending.undatedAmount->toCanonicalText(), QStringLiteral("100"));
    // The undated products close the table as one row, with their number where a dated row has its
    // category.
    QCOMPARE(lines(stackedTable(spending, AmountForm::Stored)).last(),
             QStringLiteral("undated|(1 product)|100"));
}

void TestFigures::exactSumsAndShares_data()
{
    QTest::addColumn<Backend>("backend");
    addBackendRows();
}

void TestFigures::exactSumsAndShares()
{
    const std::optional<Backend> backend = caseBackend();
    if (!backend)
        return;
    const TestBook book(*backend);
    // A fixed seed gives the same amounts on each run, so a failure can be repeated.
    QRandomGenerator random(20261231);
    const QStringList categories = {"A", "B", "C", "D"};
    QMap<QString, QStringList> amounts;
    QStringList rows;
    for (int i = 0; i < 400; ++i) {
        const QString category = categories[random.bounded(4)];
        // Up to 18 digits, some with many after the point, some long enough to leave the fast path.
        QString digits =
            QString::number(random.bounded(1, 1000000000)) + QString::number(random.bounded(1000000));
        if (random.bounded(5) == 0)
            digits += QString::number(random.bounded(1000, 10000)); // 19 digits: past the fast path
        // At most six digits after the point: every sum stays within the 28 digits kept exactly.
        const int point =
            static_cast<int>(random.bounded(std::max<qsizetype>(digits.size() - 6, 0), digits.size()));
        // The upper bound of bounded() is exclusive, so at least one digit follows the chosen
        // position: "1234567" can become "1.234567" up to "123456.7". Position 0 is possible only
        // with six digits or fewer; then no point is written and the amount is the whole number.
        QString amount =
            digits.left(point) + (point > 0 ? QStringLiteral(".") : QString()) + digits.mid(point);
        if (amount.startsWith(u'.'))
            amount.prepend(u'0');
        // About one amount in six is negative, so the sums also have to subtract.
        if (random.bounded(6) == 0)
            amount.prepend(u'-');
        // The same text goes to the reference and into the product row, so both sides add up
        // identical decimals.
        amounts[category] << amount;
        // Days run from 1 to 28 and are padded to two digits, which always gives a valid ISO date.
        // The single month matters further down: with only May in the book, a month's group must
        // equal the category's whole sum.
        rows << QStringLiteral("2026-05-%1|%2|%3")
                    .arg(random.bounded(1, 29), 2, 10, QChar(u'0'))
                    .arg(category, amount);
    }
    addProducts(book, rows);
    const Database database(book.name());
    const SpendingByCategory spending = spendingByCategory(database);
    QStringList cases;
    QStringList ours;
    // The cases are built in the order the report returns its categories, and each case adds one
    // entry to both lists. The two must grow together, because the answers are matched by
    // position.
    for (const CategoryAmount& category : spending.categories) {
        cases << QStringLiteral("sum ") + amounts[category.category].join(u' ');
        ours << category.amount->toCanonicalText();
    }
    QStringList all;
    for (const QStringList& list : amounts)
        all << list;
    cases << QStringLiteral("sum ") + all.join(u' ');
    ours << spending.total->toCanonicalText();
    // The shares are asked for from the report's own sums. That is sound because those sums are
    // checked in the same comparison.
    for (const CategoryAmount& category : spending.categories) {
        cases << QStringLiteral("share %1 %2")
                     .arg(category.amount->toCanonicalText(), spending.total->toCanonicalText());
        ours << category.share;
    }
    // With four categories this compares nine lines: four sums, the total and four shares. They
    // are compared as text, so a difference in the last digit shows.
    QCOMPARE(ours, pythonReference(cases));
    // The month report adds up the same products to the same sums.
    const SpendingByMonth months = spendingByMonth(database);
    for (const MonthCategoryAmount& group : months.groups) {
        const auto same = std::find_if(spending.categories.begin(), spending.categories.end(),
                                       [&](const CategoryAmount& c) { return c.category == group.category; });
        QCOMPARE(group.amount->toCanonicalText(), same->amount->toCanonicalText());
    }
}

void TestFigures::shareRounding_data()
{
    QTest::addColumn<QString>("part");
    QTest::addColumn<QString>("whole");
    QTest::addColumn<QString>("share");
    QTest::newRow("a third") << "1"
                             << "3"
                             << "33.3";
    QTest::newRow("below a tenth") << "1"
                                   << "1600"
                                   << "0.1"; // 0.0625
    QTest::newRow("tie down to even") << "25"
                                      << "10000"
                                      << "0.2"; // 0.25 -> 0.2
    QTest::newRow("tie up to even") << "35"
                                    << "10000"
                                    << "0.4"; // 0.35 -> 0.4
    QTest::newRow("just above a tie") << "250001"
                                      << "10000000"
                                      << "2.5";
    // 12.5 and 12.50 are equal in value though written with different scales, and a whole share
    // still shows its one decimal.
    QTest::newRow("all") << "12.5"
                         << "12.50"
                         << "100.0";
    QTest::newRow("nothing") << "0"
                             << "7"
                             << "0.0";
    // There is no share of zero: the result is an empty text and no division takes place.
    QTest::newRow("zero whole") << "5"
                                << "0"
                                << "";
    QTest::newRow("refund") << "-1"
                            << "8"
                            << "-12.5";
    // The whole is exactly twice the part, so any digit lost from the 28 could move the result
    // away from one half.
    QTest::newRow("28 digits") << "1234567890123456789012345678"
                               << "2469135780246913578024691356"
                               << "50.0";
    // About 3.3e-27 percent: it must come out as a plain "0.0", without an exponent.
    QTest::newRow("tiny part") << "0.0000000000000000000000000001"
                               << "3"
                               << "0.0";
}

void TestFigures::shareRounding()
{
    QFETCH(QString, part);
    QFETCH(QString, whole);
    QFETCH(QString, share);
    // Both texts must be readable numbers, since the parsed values are used without a test for an
    // empty result.
    const QString ours =
        percentShare(*Decimal::parse(part, QLocale::c()), *Decimal::parse(whole, QLocale::c()));
    QCOMPARE(ours, share);
    // The expected share in the table is typed by hand; asking Python as well checks it
    // independently. value(0) gives an empty text when there is no answer, where an index would
    // fail.
    QCOMPARE(ours, pythonReference({QStringLiteral("share %1 %2").arg(part, whole)}).value(0));
}

void TestFigures::categoriesInPeriod_data()
{
    QTest::addColumn<Backend>("backend");
    addBackendRows();
}

void TestFigures::categoriesInPeriod()
{
    const std::optional<Backend> backend = caseBackend();
    if (!backend)
        return;
    const TestBook book(*backend);
    // The dates sit on the edges of February: the 1st and the 28th belong to the period, 31
    // January and 1 March do not.
    addProducts(book, {"2026-01-31|Meat|30", "01.02.2026|Meat|5", "2026-02-10|Fish|20", "28.02.2026|Fish|1",
                       "2026-03-01|Fish|99", "|Fish|1000"});
    const LocaleScope scope(QStringLiteral("de_DE"));
    const Database database(book.name());
    const SpendingByCategory february = spendingByCategory(database, QDate(2026, 2, 1), QDate(2026, 2, 28));
    // Fish is 20 + 1 = 21 and Meat 5, of 26 together: 21 / 26 = 80.77 percent and 5 / 26 = 19.23
    // percent. The shares are of the period's total, not of the whole book's.
    QCOMPARE(lines(categoryTable(february, AmountForm::Stored)),
             (QStringList{"Fish|21|80.8", "Meat|5|19.2"}));
    // The regional form takes the decimal comma from the German locale set above.
    QCOMPARE(lines(categoryTable(february, AmountForm::Regional)),
             (QStringList{"Fish|21|80,8", "Meat|5|19,2"}));
    // No period: every product, the undated ones too.
    QCOMPARE(spendingByCategory(database).total->toCanonicalText(), QStringLiteral("1155"));
    // With only a start date the period is open at its end. The undated Fish of 1000 stays out
    // even so, which leaves 99 as the whole.
    QCOMPARE(lines(categoryTable(spendingByCategory(database, QDate(2026, 3, 1)), AmountForm::Regional)),
             QStringList{"Fish|99|100,0"});
}

void TestFigures::priceHistory_data()
{
    QTest::addColumn<Backend>("backend");
    QTest::addColumn<QStringList>("purchases"); // name|date|price
    QTest::addColumn<QString>("kind");          // the price kind set for Butter: kg, l, piece, or none
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<QString>("lowestHighestLatest");
    for (Backend backend : bothBackends) {
        // Rows are sorted by date, and the two purchases of 1 February keep their stored order,
        // 2.30 before 2.25. The table shows prices as stored, while lowest, highest and latest are
        // canonical, hence "2.30" in one and "2.3" in the other.
        newBackendRow(backend, "dated, out of order")
            << QStringList{"Butter|2026-03-01|2.10", "Butter|01.01.2026|1.95", "Milk|2026-01-01|0.9",
                           "Butter|2026-02-01|2.30", "Butter|2026-02-01|2.25"}
            << ""
            << QStringList{"2026-01-01|1.95|", "2026-02-01|2.30|", "2026-02-01|2.25|", "2026-03-01|2.10|"}
            << "1.95 2.3 2.1";
        // The undated 1.5 counts as the lowest price but cannot be the latest. "abc" has the
        // latest date but is no number, so the latest price is the 1.8 before it.
        newBackendRow(backend, "undated last, unreadable price kept")
            << QStringList{"Butter||1.5", "Butter|2026-02-01|abc", "Butter|2026-01-01|1.8"} << ""
            << QStringList{"2026-01-01|1.8|", "2026-02-01|abc|", "undated|1.5|"} << "1.5 1.8 1.8";
        // Case, the umlaut and the space at the end make no difference, but the whole name has to
        // match: "Butters" and "Peanut butter" are other products.
        newBackendRow(backend, "the name as costing reads it")
            << QStringList{"butter|2026-01-01|1.5", "Bütter |2026-01-02|1.6", "Butters|2026-01-03|1.7",
                           "Peanut butter|2026-01-04|3"}
            << "" << QStringList{"2026-01-01|1.5|", "2026-01-02|1.6|"} << "1.5 1.6 1.6";
        newBackendRow(backend, "no purchase")
            << QStringList{"Milk|2026-01-01|0.9"} << "" << QStringList{} << "- - -";
        // With the product's price kind, as the shopping list writes units.
        for (const auto& [kind, unit] :
             {std::pair{"kg", "kg"}, std::pair{"l", "l"}, std::pair{"piece", "pieces"}})
            newBackendRow(backend, qPrintable(QStringLiteral("priced per %1").arg(kind)))
                << QStringList{"Butter|2026-01-01|1.5", "butter|2026-01-02|1.6"} << kind
                << QStringList{QStringLiteral("2026-01-01|1.5|%1").arg(unit),
                               QStringLiteral("2026-01-02|1.6|%1").arg(unit)}
                << "1.5 1.6 1.6";
    }
}

void TestFigures::priceHistory()
{
    QFETCH(QStringList, purchases);
    QFETCH(QString, kind);
    QFETCH(QStringList, expected);
    QFETCH(QString, lowestHighestLatest);
    const std::optional<Backend> backend = caseBackend();
    if (!backend)
        return;
    const TestBook book(*backend);
    for (const QString& purchase : purchases) {
        const QStringList cells = purchase.split(u'|');
        book.sql(QStringLiteral(
                     R"(INSERT INTO product ("Product Name", "Purchase date", "Price -kg or by unit-") )"
                     R"(VALUES (?, ?, ?))"),
                 cells);
    }
    const Database database(book.name());
    // Without a kind nothing is set, and the unit cell at the end of each expected row stays
    // empty.
    if (!kind.isEmpty())
        costing::setPriceKind(database, QStringLiteral("Butter"), costing::priceKindFromText(kind));
    const PriceHistory history = reports::priceHistory(database, QStringLiteral("Butter"));
    QCOMPARE(lines(priceTable(history, AmountForm::Stored)), expected);
    // A dash stands for a missing value, so that "no price" cannot be mistaken for a price of
    // zero.
    const auto text = [](const std::optional<Decimal>& value) {
        return value ? value->toCanonicalText() : QStringLiteral("-");
    };
    QCOMPARE(QStringList({text(history.lowest), text(history.highest), text(history.latest)}).join(u' '),
             lowestHighestLatest);
}

void TestFigures::balanceOverTime_data()
{
    QTest::addColumn<Backend>("backend");
    QTest::addColumn<QStringList>("rows"); // date|debit|credit|balance
    QTest::addColumn<QStringList>("balances");
    QTest::addColumn<QStringList>("months");
    QTest::addColumn<qint64>("firstNotGenerated"); // 0: generated
    for (Backend backend : bothBackends) {
        // Each balance is the one before plus debit minus credit: 100 - 30 = 70, 70 - 20 = 50, 50
        // + 5 = 55, with the empty credit counting as zero. A month shows its summed debit and
        // credit and the balance of its last row, so January ends at 50.
        newBackendRow(backend, "generated")
            << QStringList{"2026-01-05|100|30|70", "2026-01-20|0|20|50", "03.02.2026|5||55"}
            << QStringList{"2026-01-05|70", "2026-01-20|50", "2026-02-03|55"}
            << QStringList{"2026-01|100|50|50", "2026-02|5|0|55"} << qint64(0);
        // The second row should hold 50 but holds 0, so it is reported, counting rows from 1. The
        // stored 0 is still shown as it is, and the undated group has no closing balance.
        newBackendRow(backend, "second row not generated")
            << QStringList{"2026-01-05|100|30|70", "2026-01-20|0|20|0", "|1|0|51"}
            << QStringList{"2026-01-05|70", "2026-01-20|0", "undated|51"}
            << QStringList{"2026-01|100|50|0", "undated|1|0|"} << qint64(2);
        // An empty balance is not taken for zero: the row counts as not generated and its cell
        // stays empty.
        newBackendRow(backend, "empty balance")
            << QStringList{"2026-01-05|100|30|"} << QStringList{"2026-01-05|"}
            << QStringList{"2026-01|100|30|"} << qint64(1);
        // The running sum follows the stored order, 1 and then 1 + 2 = 3, though the dates run
        // backwards. The balance table keeps that order too; only the month table is sorted by
        // date.
        newBackendRow(backend, "stored order, not date order")
            << QStringList{"2026-03-01|1|0|1", "2026-01-01|2|0|3"}
            << QStringList{"2026-03-01|1", "2026-01-01|3"} << QStringList{"2026-01|2|0|3", "2026-03|1|0|1"}
            << qint64(0);
    }
}

void TestFigures::balanceOverTime()
{
    QFETCH(QStringList, rows);
    QFETCH(QStringList, balances);
    QFETCH(QStringList, months);
    QFETCH(qint64, firstNotGenerated);
    const std::optional<Backend> backend = caseBackend();
    if (!backend)
        return;
    const TestBook book(*backend);
    for (const QString& row : rows)
        book.sql(QStringLiteral(
                     R"(INSERT INTO balance ("Date", "Debit", "Credit", "Balance") VALUES (?, ?, ?, ?))"),
                 row.split(u'|'));
    const Database database(book.name());
    const BalanceOverTime balance = reports::balanceOverTime(database);
    QCOMPARE(lines(balanceTable(balance, AmountForm::Stored)), balances);
    QCOMPARE(lines(debitCreditTable(balance, AmountForm::Stored)), months);
    QCOMPARE(balance.generated, firstNotGenerated == 0);
    QCOMPARE(balance.firstNotGenerated, firstNotGenerated);
}

void TestFigures::monthLabelsAreDistinct_data()
{
    QTest::addColumn<QList<int>>("months");
    QTest::addColumn<QString>("first");
    QTest::newRow("a few") << QList<int>{202610, 202611, 202612} << "Oct 2026";
    // Twelve months get the short form with a two-digit year, where three months had room for "Oct
    // 2026". The year has to stay in the label either way.
    QTest::newRow("a year from February") << QList<int>{202402, 202403, 202404, 202405, 202406, 202407,
                                                        202408, 202409, 202410, 202411, 202412, 202501}
                                          << "Feb 24";
    // The same month of two years must not read alike: a bar axis would take them for one bar.
    QTest::newRow("two Julys") << QList<int>{202406, 202407, 202408, 202409, 202410,
                                             202411, 202412, 202506, 202507}
                               << "Jun 24";
    // Thirty-six keys from 202401 to 202612, each built as year * 100 + month. Each month name
    // occurs three times, so only the year tells the labels apart.
    QList<int> three;
    for (int year = 2024; year <= 2026; ++year)
        for (int month = 1; month <= 12; ++month)
            three.append(year * 100 + month);
    QTest::newRow("three years") << three << "Jan 24";
}

void TestFigures::monthLabelsAreDistinct()
{
    QFETCH(QList<int>, months);
    QFETCH(QString, first);
    const QStringList labels =
        monthBarLabels(std::vector<MonthKey>(months.begin(), months.end()), QLocale::c());
    QCOMPARE(labels.size(), months.size());
    // A set drops repeated labels, so equal sizes prove that no two are the same.
    QCOMPARE(QSet<QString>(labels.begin(), labels.end()).size(), labels.size());
    QCOMPARE(labels.first(), first);
}

void TestFigures::reductionKeepsEveryExtreme_data()
{
    QTest::addColumn<int>("points");
    QTest::addColumn<int>("columns");
    QTest::addColumn<bool>("reduced");
    QTest::newRow("a million over 800 columns") << 1000000 << 800 << true;
    // 1000 / 7 is no whole number, so the column borders fall between points and the columns do
    // not hold equal numbers of them.
    QTest::newRow("uneven over 7 columns") << 1001 << 7 << true;
    // With fewer points than columns there is nothing to gain, and the line must come back
    // unchanged.
    QTest::newRow("few points stay") << 100 << 800 << false;
}

void TestFigures::reductionKeepsEveryExtreme()
{
    QFETCH(int, points);
    QFETCH(int, columns);
    QFETCH(bool, reduced);
    QRandomGenerator random(7);
    std::vector<LinePoint> line;
    line.reserve(static_cast<size_t>(points));
    double y = 0;
    for (int i = 0; i < points; ++i) {
        // A random walk with a rare sharp peak, the kind a drawing that skips points loses.
        y += random.bounded(2.0) - 1.0 + (random.bounded(50000) == 0 ? 1000.0 : 0.0);
        // x is the point's index and so rises strictly, which the order check at the end relies
        // on.
        line.push_back({static_cast<double>(i), y, i});
    }
    const double xTo = points - 1.0;
    const std::vector<LinePoint> drawn = reduceLine(line, 0, xTo, columns);
    if (!reduced) {
        QCOMPARE(drawn, line);
        return;
    }
    // At most four points per column: 3200 out of the million, or 28 out of the 1001.
    QVERIFY(drawn.size() <= static_cast<size_t>(columns) * 4);
    QCOMPARE(drawn.front(), line.front());
    QCOMPARE(drawn.back(), line.back());
    // Every column's lowest and highest point is drawn.
    const double perColumn = columns / xTo;
    // The last point has x equal to xTo, which computes to about the column count itself, one past
    // the last index; min() puts it into the last column. These borders must agree with the ones
    // reduceLine() uses, or an extreme near a border would be looked for in the wrong column.
    const auto columnOf = [&](double x) { return std::min(columns - 1, static_cast<int>(x * perColumn)); };
    // The start values lie far outside the line's range, so the first point of a column replaces
    // both.
    std::vector<double> lowest(static_cast<size_t>(columns), 1e300),
        highest(static_cast<size_t>(columns), -1e300);
    for (const LinePoint& point : line) {
        lowest[static_cast<size_t>(columnOf(point.x))] =
            std::min(lowest[static_cast<size_t>(columnOf(point.x))], point.y);
        highest[static_cast<size_t>(columnOf(point.x))] =
            std::max(highest[static_cast<size_t>(columnOf(point.x))], point.y);
    }
    for (int column = 0; column < columns; ++column) {
        // The exact comparison of doubles is intended: a drawn extreme has to be a point of the
        // line, not an average. The column is tested as well, since the same value drawn elsewhere
        // would not show this column's peak.
        const auto has = [&](double value) {
            return std::any_of(drawn.begin(), drawn.end(), [&](const LinePoint& point) {
                return columnOf(point.x) == column && point.y == value;
            });
        };
        QVERIFY2(has(lowest[static_cast<size_t>(column)]),
                 qPrintable(QStringLiteral("low of %1").arg(column)));
        QVERIFY2(has(highest[static_cast<size_t>(column)]),
                 qPrintable(QStringLiteral("high of %1").arg(column)));
    }
    // Drawn in the line's order.
    QVERIFY(std::is_sorted(drawn.begin(), drawn.end(),
                           [](const LinePoint& a, const LinePoint& b) { return a.x < b.x; }));
}

// Runs with a QCoreApplication and so needs no display: the figures are checked as tables, labels
// and points, without drawing a chart. The moc file is included after it because the class with
// Q_OBJECT is declared in a source file and not in a header.
QTEST_GUILESS_MAIN(TestFigures)
#include "tst_figures.moc"
