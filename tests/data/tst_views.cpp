// Finding, sorting and filtering in a record set: the SQL forms, the collations and the order.
#include "data/database.h"
#include "data/recordset.h"
#include "data/sqlfunctions.h"
#include "data/statement.h"
#include "fixture.h"

#include <QCollator>
#include <QLocale>
#include <QRandomGenerator>
#include <QtTest>

namespace {

const QStringList productFields = {QStringLiteral("Product Name"), QStringLiteral("Product Number"),
                                   QStringLiteral("Product category")};

// Rows of (name, number, category); the record set's rows follow this order.
void addProducts(const WorkFolder& work, const QList<QStringList>& rows)
{
    for (const QStringList& row : rows)
        work.sql(
            QStringLiteral("INSERT INTO product (\"Product Name\", \"Product Number\", \"Product category\") "
                           "VALUES (?, ?, ?)"),
            row);
}

QStringList columnValues(const RecordSet& records, int field)
{
    QStringList values;
    for (qint64 row = 0; row < records.recordCount(); ++row)
        values << records.value(row, field);
    return values;
}

} // namespace

class TestViews : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void cleanup() { QLocale::setDefault(QLocale::c()); }
    void find_data();
    void find();
    void findFollowsTheSortAndTheFilter();
    void specialCharactersFindThemselvesOnly_data();
    void specialCharactersFindThemselvesOnly();
    void sortOrders_data();
    void sortOrders();
    void longSortedSetReadsPastItsFirstRows();
    void equalValuesKeepTheirStoredOrder_data();
    void equalValuesKeepTheirStoredOrder();
    void textSortIsTheCollatorsOrder_data();
    void textSortIsTheCollatorsOrder();
    void sortShowsTheRowsOfTheSet();
    void rowAddedToALongSortedListShowsOnceAtItsEnd();
    void sortAroundTheCurrentRowReadsTheWholeSortsRows_data();
    void sortAroundTheCurrentRowReadsTheWholeSortsRows();
    void viewKeepsTheCurrentRecord();
    void filters_data();
    void filters();
    void numberOrderIsExact_data();
    void numberOrderIsExact();
    void fileDatesRead_data();
    void fileDatesRead();
};

void TestViews::find_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("field"); // empty: every field
    QTest::addColumn<bool>("matchCase");
    QTest::addColumn<bool>("wholeField");
    QTest::addColumn<bool>("backwards");
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("expected"); // -1: not found
    QTest::addColumn<bool>("wrapped");

    const QString any;
    const QString name = QStringLiteral("Product Name");
    const QString number = QStringLiteral("Product Number");
    const QString category = QStringLiteral("Product category");
    QTest::newRow("part, any case") << "apple" << any << false << false << false << 0 << 1 << false;
    QTest::newRow("goes on after the current")
        << "apple" << any << false << false << false << 1 << 4 << false;
    QTest::newRow("wraps to the first") << "apple" << any << false << false << false << 4 << 0 << true;
    QTest::newRow("match case") << "apple" << any << true << false << false << 0 << 1 << false;
    QTest::newRow("match case wraps to itself") << "apple" << any << true << false << false << 1 << 1 << true;
    QTest::newRow("whole field") << "APPLE" << any << false << true << false << 0 << 4 << false;
    QTest::newRow("whole field with case") << "Apple" << any << true << true << false << 0 << -1 << false;
    QTest::newRow("umlaut, any case") << "äPFEL" << any << false << false << false << 0 << 2 << false;
    QTest::newRow("umlaut, whole, any case") << "ÄPFEL" << any << false << true << false << 0 << 2 << false;
    QTest::newRow("umlaut with case") << "äpfel" << any << true << false << false << 0 << -1 << false;
    QTest::newRow("one field only") << "Fruit" << name << false << false << false << 0 << -1 << false;
    QTest::newRow("in its field") << "fruit" << category << false << false << false << 0 << 4 << false;
    QTest::newRow("category with case") << "drinks" << category << true << false << false << 0 << 5 << false;
    QTest::newRow("backwards wraps to the last")
        << "juice" << any << false << false << true << 0 << 5 << true;
    QTest::newRow("backwards") << "juice" << any << false << false << true << 5 << 1 << false;
    QTest::newRow("number field, whole") << "10" << number << false << true << false << 0 << 5 << false;
    QTest::newRow("nothing like it") << "rhubarb" << any << false << false << false << 0 << -1 << false;
}

void TestViews::find()
{
    QFETCH(QString, text);
    QFETCH(QString, field);
    QFETCH(bool, matchCase);
    QFETCH(bool, wholeField);
    QFETCH(bool, backwards);
    QFETCH(int, from);
    QFETCH(int, expected);
    QFETCH(bool, wrapped);
    WorkFolder work;
    addProducts(work, {{"Apple pie", "A-1", "Fruit"},
                       {"apple juice", "100", "Drinks"},
                       {"Äpfel", "50", "Obst"},
                       {"Brot", "7", "Bakery"},
                       {"APPLE", "8", "Fruit"},
                       {"orange juice", "10", "drinks"}});
    Database database;
    RecordSet records(database, QStringLiteral("product"));
    records.moveTo(from);
    const auto found = records.find(field.isEmpty() ? productFields : QStringList{field},
                                    TextMatch{text, matchCase, wholeField}, backwards);
    QCOMPARE(found ? found->row : -1, qint64(expected));
    if (found)
        QCOMPARE(found->wrapped, wrapped);
}

void TestViews::findFollowsTheSortAndTheFilter()
{
    WorkFolder work;
    addProducts(work, {{"c juice", "", ""}, {"a juice", "", ""}, {"b water", "", ""}, {"d juice", "", ""}});
    Database database;
    RecordSet records(database, QStringLiteral("product"));
    records.setView({{}, SortOrder{QStringLiteral("Product Name"), SortKind::Text, false}});
    QCOMPARE(columnValues(records, 0), QStringList({"a juice", "b water", "c juice", "d juice"}));
    const TextMatch juice{QStringLiteral("juice")};
    records.moveTo(0);
    auto found = records.find(productFields, juice);
    QVERIFY(found);
    QCOMPARE(records.value(found->row, 0), QStringLiteral("c juice"));
    records.moveTo(found->row);
    found = records.find(productFields, juice, true);
    QCOMPARE(records.value(found->row, 0), QStringLiteral("a juice"));

    records.setView({matchCondition({QStringLiteral("Product Name")}, TextMatch{QStringLiteral("c j")}),
                     SortOrder{QStringLiteral("Product Name"), SortKind::Text, true}});
    QCOMPARE(columnValues(records, 0), QStringList({"c juice"}));
    records.moveTo(0);
    found = records.find(productFields, juice);
    QVERIFY(found); // only the row the filter shows, itself again
    QCOMPARE(found->row, 0);
    QVERIFY(found->wrapped);
    QVERIFY(!records.find(productFields, TextMatch{QStringLiteral("water")}));
}

void TestViews::specialCharactersFindThemselvesOnly_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("wholeField");
    QTest::addColumn<QString>("expected");
    for (const bool whole : {false, true}) {
        const char* form = whole ? "whole" : "part";
        for (const char* text : {"100%", "a_b", "it's", "say \"hi\"", "back\\slash", "%_'\""})
            QTest::addRow("%s %s", text, form) << QString::fromUtf8(text) << whole << QString::fromUtf8(text);
    }
}

void TestViews::specialCharactersFindThemselvesOnly()
{
    QFETCH(QString, text);
    QFETCH(bool, wholeField);
    QFETCH(QString, expected);
    WorkFolder work;
    // Each text beside what it would find as a pattern or as pasted SQL.
    const QStringList names = {"first", "1000",   "100x",       "100%",       "axb",         "a_b",   "its",
                               "it's",  "say hi", "say \"hi\"", "backXslash", "back\\slash", "%_'\"", "x"};
    for (const QString& name : names)
        addProducts(work, {{name, "", ""}});
    Database database;
    RecordSet records(database, QStringLiteral("product"));
    QStringList found;
    for (const bool matchCase : {false, true}) {
        records.moveTo(0);
        for (int step = 0; step < 3; ++step) {
            const auto hit =
                records.find({QStringLiteral("Product Name")}, TextMatch{text, matchCase, wholeField});
            QVERIFY(hit);
            records.moveTo(hit->row);
            found << records.currentValue(0);
        }
    }
    // The text itself every time (found, then found again after wrapping); the last case also
    // finds itself inside no other name.
    QCOMPARE(found, QStringList(6, expected));
}

void TestViews::sortOrders_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QStringList>("values"); // "<null>" stores NULL
    QTest::addColumn<QStringList>("ascending");

    const QStringList words = {"banana", "Äpfel", "apple", "Zucker", "", "<null>", "Apfel"};
    QTest::newRow("text, C") << "C" << int(SortKind::Text) << words
                             << QStringList{"", "", "Apfel", "Zucker", "apple", "banana", "Äpfel"};
    QTest::newRow("text, de_DE") << "de_DE" << int(SortKind::Text) << words
                                 << QStringList{"", "", "Apfel", "Äpfel", "apple", "banana", "Zucker"};
    QTest::newRow("numbers") << "C" << int(SortKind::Number)
                             << QStringList{"10",   "9",   "-2.5", "",       "abc",
                                            "0.10", "100", "-10",  "<null>", "1,5"}
                             << QStringList{"", "", "-10", "-2.5", "0.10", "1,5", "9", "10", "100", "abc"};
    QTest::newRow("dates, de_DE") << "de_DE" << int(SortKind::Date)
                                  << QStringList{"2026-12-22", "1.2.2026", "31.12.2025",
                                                 "soon",       "",         "05/01/2026"}
                                  << QStringList{"",         "31.12.2025", "05/01/2026",
                                                 "1.2.2026", "2026-12-22", "soon"};
    QTest::newRow("dates, en_US") << "en_US" << int(SortKind::Date)
                                  << QStringList{"2026-12-22", "12/31/2025", "1/2/2026",
                                                 "soon",       "",           "02/01/2026"}
                                  << QStringList{"",           "12/31/2025", "1/2/2026",
                                                 "02/01/2026", "2026-12-22", "soon"};
}

void TestViews::sortOrders()
{
    QFETCH(QString, locale);
    QFETCH(int, kind);
    QFETCH(QStringList, values);
    QFETCH(QStringList, ascending);
    QLocale::setDefault(QLocale(locale));
    WorkFolder work;
    for (const QString& value : values) {
        if (value == QLatin1String("<null>"))
            work.sql(QStringLiteral("INSERT INTO product (\"Product Number\") VALUES (NULL)"));
        else
            work.sql(QStringLiteral("INSERT INTO product (\"Product Number\") VALUES (?)"), {value});
    }
    Database database;
    RecordSet records(database, QStringLiteral("product"));
    const int field = records.fieldIndex(QStringLiteral("Product Number"));
    records.setView({{}, SortOrder{QStringLiteral("Product Number"), SortKind(kind), false}});
    QCOMPARE(columnValues(records, field), ascending);
    records.setView({{}, SortOrder{QStringLiteral("Product Number"), SortKind(kind), true}});
    QStringList descending = ascending;
    std::reverse(descending.begin(), descending.end());
    QCOMPARE(columnValues(records, field), descending);
    records.setView({});
    QStringList stored = values;
    stored.replaceInStrings(QStringLiteral("<null>"), QString());
    QCOMPARE(columnValues(records, field), stored);
}

void TestViews::longSortedSetReadsPastItsFirstRows()
{
    WorkFolder work;
    work.sql(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 1000) "
                            "INSERT INTO product (\"Product Name\", \"Price -kg or by unit-\") "
                            "SELECT 'p' || i, i FROM n"));
    Database database;
    RecordSet records(database, QStringLiteral("product"));
    const int price = records.fieldIndex(QStringLiteral("Price -kg or by unit-"));
    records.setView({{}, SortOrder{QStringLiteral("Price -kg or by unit-"), SortKind::Number, true}});
    QCOMPARE(records.recordCount(), 1000);
    for (const int row : {0, 255, 256, 700, 999})
        QCOMPARE(records.value(row, price), QString::number(1000 - row));
    records.moveTo(10);
    const auto found =
        records.find({QStringLiteral("Product Name")}, TextMatch{QStringLiteral("p3"), true, true});
    QVERIFY(found);
    QCOMPARE(found->row, 997);
    QVERIFY(!found->wrapped);
    records.moveTo(found->row);
    QCOMPARE(records.bookmark(), 3);
}

void TestViews::equalValuesKeepTheirStoredOrder_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("valueOfRow"); // SQL of the row's number i
    QTest::newRow("all equal") << int(SortKind::Text) << "'x'";
    QTest::newRow("two values taking turns")
        << int(SortKind::Text) << "CASE i % 2 WHEN 0 THEN 'a' ELSE 'b' END";
    QTest::newRow("runs of three") << int(SortKind::Text) << "printf('v%04d', i / 3)";
    QTest::newRow("equal numbers spelled three ways")
        << int(SortKind::Number)
        << "CASE i % 3 WHEN 0 THEN i % 7 WHEN 1 THEN (i % 7) || '.0' ELSE '0' || (i % 7) END";
    QTest::newRow("a few single values, then one value many times")
        << int(SortKind::Text) << "CASE WHEN i <= 10 THEN printf('a%02d', i) ELSE 'z' END";
    QTest::newRow("NULL and empty as one")
        << int(SortKind::Number) << "CASE i % 3 WHEN 0 THEN NULL WHEN 1 THEN '' ELSE i % 4 END";
}

// Equal values come in stored order (reversed in a descending sort), within the first rows a
// sorted list reads and past them alike, so that no row shows twice or goes missing when the
// list reads on.
void TestViews::equalValuesKeepTheirStoredOrder()
{
    QFETCH(int, kind);
    QFETCH(QString, valueOfRow);
    WorkFolder work;
    work.sql(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 900) "
                            "INSERT INTO product (\"Product Number\") SELECT %1 FROM n")
                 .arg(valueOfRow));
    Database database;
    RecordSet records(database, QStringLiteral("product"));
    const int field = records.fieldIndex(QStringLiteral("Product Number"));
    const QStringList stored = columnValues(records, field);
    QList<qint64> ascending;
    for (qint64 row = 0; row < records.recordCount(); ++row)
        ascending << records.bookmarkAt(row);
    std::stable_sort(ascending.begin(), ascending.end(), [&](qint64 a, qint64 b) {
        const QByteArray left = stored[a - 1].toUtf8();
        const QByteArray right = stored[b - 1].toUtf8();
        return (SortKind(kind) == SortKind::Number
                    ? sqlorder::compareNumbers(left.toStdString(), right.toStdString())
                    : left.compare(right)) < 0;
    });
    for (const bool descending : {false, true}) {
        records.setView({{}, SortOrder{QStringLiteral("Product Number"), SortKind(kind), descending}});
        QList<qint64> shown;
        for (qint64 row = 0; row < records.recordCount(); ++row)
            shown << records.bookmarkAt(row);
        QList<qint64> expected = ascending;
        if (descending)
            std::reverse(expected.begin(), expected.end());
        QCOMPARE(shown, expected);
    }
}

void TestViews::textSortIsTheCollatorsOrder_data()
{
    QTest::addColumn<QString>("locale");
    QTest::newRow("German") << "de_DE";
    QTest::newRow("Swedish: a with a combining diaeresis is a letter after z") << "sv_SE";
    QTest::newRow("Czech: ch is one letter after h") << "cs_CZ";
    QTest::newRow("Danish: aa is a letter") << "da_DK";
    QTest::newRow("English") << "en_US";
}

// Names made of pieces that differ in accents (precomposed and combining), case, digits,
// punctuation and blanks, many with a common beginning, with empty and NULL ones: sorted by the
// record set, they come in the order a whole sort by QCollator gives (equal ones by their code
// units), whatever shortcut the collation takes.
void TestViews::textSortIsTheCollatorsOrder()
{
    QFETCH(QString, locale);
    QLocale::setDefault(QLocale(locale));
    const QStringList pieces = {
        "a",  "A",        "b",       "B",      "z",  "Z",  "\u00e4", "\u00c4", "a\u0308",
        "e",  "\u00e9",   "e\u0301", "\u00df", "ss", "ch", "c",      "h",      "H",
        "0",  "1",        "9",       "10",     " ",  "-",  "'",      ".",      "(",
        "_",  "\u00f8",   "aa",      "\u00e5", "i",  "I",  "\u0131", "\u0142", "~",
        "Pr", "Product ", "\u00e6",  "y",      "v",  "w",  "\u00fc", "ue",     "\t"};
    QRandomGenerator random(1414);
    QStringList names;
    for (int i = 0; i < 600; ++i) {
        QString name = random.bounded(3) == 0 ? QStringLiteral("Product ") : QString();
        const int count = random.bounded(5);
        for (int j = 0; j < count; ++j)
            name += pieces[random.bounded(static_cast<int>(pieces.size()))];
        names << name;
    }
    names << QString() << QStringLiteral("Product ") << QStringLiteral("Product ");
    WorkFolder work;
    for (const QString& name : names)
        work.sql(QStringLiteral("INSERT INTO product (\"Product Name\") VALUES (?)"), {name});
    work.sql(QStringLiteral("INSERT INTO product (\"Product Name\") VALUES (NULL)"));
    names << QString();

    const QCollator collator{QLocale(locale)};
    QStringList expected = names;
    std::stable_sort(expected.begin(), expected.end(), [&](const QString& a, const QString& b) {
        const int collated = collator.compare(a, b);
        return (collated != 0 ? collated : a.compare(b)) < 0;
    });
    Database database;
    RecordSet records(database, QStringLiteral("product"));
    records.setView({{}, SortOrder{QStringLiteral("Product Name"), SortKind::Text, false}});
    const QStringList sorted = columnValues(records, 0);
    QCOMPARE(sorted.size(), expected.size());
    for (qsizetype i = 0; i < sorted.size(); ++i)
        QVERIFY2(
            sorted[i] == expected[i],
            qPrintable(QStringLiteral("row %1: \"%2\", expected \"%3\"").arg(i).arg(sorted[i], expected[i])));
}

// A sort shows the rows of the set in another order: a product another program adds meanwhile
// comes with the next refresh, as it does in stored order.
void TestViews::sortShowsTheRowsOfTheSet()
{
    WorkFolder work;
    addProducts(work, {{"b", "", ""}, {"c", "", ""}, {"a", "", ""}});
    Database database;
    RecordSet records(database, QStringLiteral("product"));
    addProducts(work, {{"0", "", ""}});
    records.setView({{}, SortOrder{QStringLiteral("Product Name"), SortKind::Text, false}});
    QCOMPARE(columnValues(records, 0), (QStringList{"a", "b", "c"}));
    records.refresh();
    QCOMPARE(columnValues(records, 0), (QStringList{"0", "a", "b", "c"}));
    records.setView({{}, SortOrder{QStringLiteral("Product Name"), SortKind::Text, true}});
    QCOMPARE(columnValues(records, 0), (QStringList{"c", "b", "a", "0"}));
}

// A product added through a sorted list follows its last row until the next refresh, read where
// the list reads past its first rows too: it shows once, and no other row goes missing.
void TestViews::rowAddedToALongSortedListShowsOnceAtItsEnd()
{
    WorkFolder work;
    work.sql(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 600) "
                            "INSERT INTO product (\"Product Name\") SELECT printf('p%04d', 601 - i) FROM n"));
    Database database;
    RecordSet records(database, QStringLiteral("product"));
    records.moveLast(); // "p0001", the first row of the sort
    records.setView({{}, SortOrder{QStringLiteral("Product Name"), SortKind::Text, false}});
    records.addNew();
    records.update({{0, QStringLiteral("a new one")}});
    QCOMPARE(records.recordCount(), 601);
    QStringList expected;
    for (int i = 1; i <= 600; ++i)
        expected << QStringLiteral("p%1").arg(i, 4, 10, QLatin1Char('0'));
    expected << QStringLiteral("a new one");
    QCOMPARE(columnValues(records, 0), expected);
}

void TestViews::sortAroundTheCurrentRowReadsTheWholeSortsRows_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<bool>("descending");
    QTest::addColumn<bool>("filtered");
    QTest::addColumn<int>("keptPlace"); // where the current row comes in the sort; -1: left out
    QTest::newRow("text, in the middle") << int(SortKind::Text) << false << false << 1500;
    QTest::newRow("text descending, third") << int(SortKind::Text) << true << false << 2;
    QTest::newRow("numbers, near the end") << int(SortKind::Number) << false << false << 2990;
    QTest::newRow("text filtered, in the middle") << int(SortKind::Text) << false << true << 1000;
    QTest::newRow("numbers descending filtered, near the end")
        << int(SortKind::Number) << true << true << 1990;
    QTest::newRow("filtered, the current row left out") << int(SortKind::Text) << false << true << -1;
}

// A long list sorted with its current row kept reads only the rows around it, then more as they
// are asked for, from wherever: each row is the one the whole sort (ORDER BY, equal values in
// stored order) puts there, before and after a row is deleted through the list.
void TestViews::sortAroundTheCurrentRowReadsTheWholeSortsRows()
{
    QFETCH(int, kind);
    QFETCH(bool, descending);
    QFETCH(bool, filtered);
    QFETCH(int, keptPlace);
    WorkFolder work;
    // Runs of equal values, empty and NULL ones; a third of the rows in another category.
    work.sql(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 3000) "
                            "INSERT INTO product (\"Product Number\", \"Product category\") "
                            "SELECT CASE WHEN i % 97 = 0 THEN NULL WHEN i % 89 = 0 THEN '' "
                            "ELSE printf('%d.%d', i * 7919 % 450, i % 2) END, "
                            "CASE i % 3 WHEN 0 THEN 'out' ELSE 'in' END FROM n"));
    Database database;
    RecordSet records(database, QStringLiteral("product"));
    const QueryDescription view{filtered ? matchCondition({QStringLiteral("Product category")},
                                                          TextMatch{QStringLiteral("in"), false, true})
                                         : SqlCondition{},
                                SortOrder{QStringLiteral("Product Number"), SortKind(kind), descending}};
    registerSqlFunctions(database.handle());
    Statement whole(
        database.handle(),
        QStringLiteral("SELECT rowid FROM product%1%2").arg(view.whereClause(), view.orderByClause()));
    view.bind(whole);
    QList<qint64> expected;
    while (whole.step())
        expected << whole.integer(0);
    const qint64 kept = keptPlace >= 0 ? expected[keptPlace] : 3; // the third row is in the other category
    records.moveTo(kept - 1);
    records.setView(view);
    QCOMPARE(records.absolutePosition(), std::max(keptPlace, 0));
    QCOMPARE(records.recordCount(), expected.size());

    const auto readAndCompare = [&](qint64 row) {
        QVERIFY2(records.bookmarkAt(row) == expected[row],
                 qPrintable(QStringLiteral("row %1: key %2, the whole sort's %3")
                                .arg(row)
                                .arg(records.bookmarkAt(row))
                                .arg(expected[row])));
    };
    const qint64 around = records.absolutePosition();
    for (qint64 step = 0; step < 700; ++step) {
        for (const qint64 row : {around + step, around - step}) {
            if (row >= 0 && row < expected.size())
                readAndCompare(row);
        }
    }
    const auto readTheEnds = [&] {
        for (qint64 row = expected.size() - 1; row >= expected.size() - 10; --row)
            readAndCompare(row);
        for (qint64 row = 0; row < 10; ++row)
            readAndCompare(row);
    };
    readTheEnds();
    records.deleteCurrent();
    expected.removeAt(around);
    QCOMPARE(records.recordCount(), expected.size());
    readTheEnds();
    for (qint64 row = 0; row < expected.size(); ++row)
        readAndCompare(row);
}

void TestViews::viewKeepsTheCurrentRecord()
{
    WorkFolder work;
    addProducts(work, {{"b", "", ""}, {"c", "", ""}, {"a", "", ""}});
    Database database;
    RecordSet records(database, QStringLiteral("product"));
    records.moveTo(1); // "c"
    records.setView({{}, SortOrder{QStringLiteral("Product Name"), SortKind::Text, false}});
    QCOMPARE(records.absolutePosition(), 2);
    QCOMPARE(records.currentValue(0), QStringLiteral("c"));
    records.setView({matchCondition({QStringLiteral("Product Name")}, TextMatch{QStringLiteral("a")}), {}});
    QCOMPARE(records.absolutePosition(), 0); // "c" is not shown: the first row is current
    QCOMPARE(records.currentValue(0), QStringLiteral("a"));
    records.setView({});
    QCOMPARE(records.currentValue(0), QStringLiteral("a"));
    QCOMPARE(records.absolutePosition(), 2);
}

void TestViews::filters_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    QTest::addColumn<QStringList>("shown");
    QTest::newRow("nothing") << ""
                             << ""
                             << "" << QStringList{"tea", "Tee", "milk", "coffee", "100% cocoa"};
    QTest::newRow("any field") << "e"
                               << ""
                               << "" << QStringList{"tea", "Tee", "coffee", "100% cocoa"};
    QTest::newRow("category") << "drink"
                              << ""
                              << "" << QStringList{"tea", "Tee", "milk"};
    QTest::newRow("percent") << "%"
                             << ""
                             << "" << QStringList{"100% cocoa"};
    QTest::newRow("from a date") << ""
                                 << "2026-02-01"
                                 << "" << QStringList{"Tee", "milk", "100% cocoa"};
    QTest::newRow("up to a date") << ""
                                  << ""
                                  << "2026-02-01" << QStringList{"tea", "Tee"};
    QTest::newRow("date range and text") << "T"
                                         << "2026-01-15"
                                         << "2026-03-31" << QStringList{"Tee"};
    QTest::newRow("none") << "rhubarb"
                          << ""
                          << "" << QStringList{};
}

void TestViews::filters()
{
    QFETCH(QString, text);
    QFETCH(QString, from);
    QFETCH(QString, to);
    QFETCH(QStringList, shown);
    QLocale::setDefault(QLocale(QStringLiteral("de_DE")));
    WorkFolder work;
    const QList<QStringList> rows = {{"tea", "2026-01-10", "drinks"},
                                     {"Tee", "1.2.2026", "Drinks"},
                                     {"milk", "03.03.2026", "drinks"},
                                     {"coffee", "someday", "beans"},
                                     {"100% cocoa", "2026-12-24", "sweets"}};
    for (const QStringList& row : rows)
        work.sql(
            QStringLiteral("INSERT INTO product (\"Product Name\", \"Purchase date\", \"Product category\") "
                           "VALUES (?, ?, ?)"),
            row);
    Database database;
    RecordSet records(database, QStringLiteral("product"));
    QueryDescription view;
    if (!text.isEmpty())
        view.filter = matchCondition({QStringLiteral("Product Name"), QStringLiteral("Product category")},
                                     TextMatch{text});
    view.filter = view.filter && dateRangeCondition(QStringLiteral("Purchase date"), from, to);
    records.setView(view);
    QCOMPARE(records.recordCount(), shown.size());
    QCOMPARE(columnValues(records, 0), shown);
    records.refresh(); // a refresh keeps the view
    QCOMPARE(records.recordCount(), shown.size());
}

void TestViews::numberOrderIsExact_data()
{
    QTest::addColumn<QString>("left");
    QTest::addColumn<QString>("right");
    QTest::addColumn<int>("order");
    QTest::newRow("9 before 10") << "9"
                                 << "10" << -1;
    QTest::newRow("trailing zeros") << "12.50"
                                    << "12.5" << 0;
    QTest::newRow("leading blank") << " 2.5"
                                   << "2.50" << 0;
    QTest::newRow("28 digits") << "1234567890123456789012345678"
                               << "1234567890123456789012345679" << -1;
    QTest::newRow("last fraction digit") << "0.0000000000000000000000000001"
                                         << "0" << 1;
    QTest::newRow("negatives") << "-10"
                               << "-9" << -1;
    QTest::newRow("minus zero") << "-0"
                                << "0.0" << 0;
    QTest::newRow("empty first") << ""
                                 << "-5" << -1;
    QTest::newRow("text last") << "abc"
                               << "99999" << 1;
}

void TestViews::numberOrderIsExact()
{
    QFETCH(QString, left);
    QFETCH(QString, right);
    QFETCH(int, order);
    const QByteArray a = left.toUtf8();
    const QByteArray b = right.toUtf8();
    QCOMPARE(sqlorder::compareNumbers(a.toStdString(), b.toStdString()), order);
    QCOMPARE(sqlorder::compareNumbers(b.toStdString(), a.toStdString()), -order);
}

void TestViews::fileDatesRead_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("date"); // yyyy-MM-dd; empty: no readable date

    // The same in C, de_DE and fr_FR; en_US writes its short date month first.
    const auto dates = [](const char* text, const char* elsewhere, const char* american) {
        for (const char* locale : {"C", "de_DE", "fr_FR", "en_US"})
            QTest::addRow("%s %s", text, locale)
                << text << locale << (qstrcmp(locale, "en_US") == 0 ? american : elsewhere);
    };
    dates("2026-12-01", "2026-12-01", "2026-12-01");
    dates("01.12.2026", "2026-12-01", "2026-12-01");
    dates("01.02.26", "2026-02-01", "2026-02-01");
    dates("01/12/2026", "2026-12-01", "2026-01-12");
    dates("1/2/26", "2026-02-01", "2026-01-02");
    dates("13/12/2026", "2026-12-13", "");
    dates("12/31/2026", "", "2026-12-31");
    dates("31.12.49", "2049-12-31", "2049-12-31");
    dates("01.01.50", "1950-01-01", "1950-01-01");
    dates("06/07/99", "1999-07-06", "1999-06-07");
    dates("01.01.00", "2000-01-01", "2000-01-01");
    dates(" 22.12.2026 10:30", "2026-12-22", "2026-12-22");
    dates("29.02.2024", "2024-02-29", "2024-02-29");
    dates("29.02.2025", "", "");
    dates("31.02.2026", "", "");
    dates("1 Dec 2026", "", ""); // the C locale's own short date
    dates("2026/12/01", "", "");
    dates("01-12-2026", "", "");
    dates("01.12/2026", "", "");
    dates("01.12.026", "", "");
    dates("12.2026", "", "");
    dates("01.12.2026 noon", "", "");
    dates("Monday", "", "");
    dates("", "", "");
}

// One rule for every date of the file, whatever the locale; the SQL functions read by it too.
void TestViews::fileDatesRead()
{
    QFETCH(QString, text);
    QFETCH(QString, locale);
    QFETCH(QString, date);
    const std::optional<QDate> read = readFileDate(text, QLocale(locale));
    QCOMPARE(read ? read->toString(Qt::ISODate) : QString(), date);
    const QByteArray utf8 = text.toUtf8();
    const std::optional<int> key = sqlorder::dateKey(utf8.toStdString(), slashedDateOrder(QLocale(locale)));
    QCOMPARE(key ? QString::number(*key) : QString(), QString(date).remove(u'-'));
}

QTEST_GUILESS_MAIN(TestViews)
#include "tst_views.moc"
