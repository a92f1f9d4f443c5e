// Finding, sorting and filtering in a record set: the SQL forms, the collations and the order, each
// case on a book in a file and on one on a PostgreSQL server, with the same results.
#include "data/database.h"
#include "data/filedate.h"
#include "data/recordset.h"
#include "data/sqlfunctions.h"
#include "data/statement.h"
#include "data/viewkeys.h"
#include "testbook.h"

#include <QCollator>
#include <QLocale>
#include <QRandomGenerator>
#include <QtTest>

namespace {

// Each case fills the product table of a fresh TestBook by plain SQL, opens it through Database
// and RecordSet, and compares the rows read with a list written by hand or with an order worked
// out independently of the record set. The data functions give a case once for either back end,
// and caseBackend() tells the slot which one to use. The book is declared before the Database, and
// the Database before the RecordSet, so they are destroyed in the opposite order. Two things
// outlast a case: the default locale, which cleanup() puts back to C, and the server book behind
// serverFunctions().
const QStringList productFields = {QStringLiteral("Product Name"), QStringLiteral("Product Number"),
                                   QStringLiteral("Product category")};

// Rows of the product table in one INSERT, as another program writes them; the record set's rows
// follow this order.
void addRows(const TestBook& book, const QStringList& fields, const QList<QStringList>& rows)
{
    // The names are quoted because the product fields have blanks and other signs in them.
    QStringList names;
    for (const QString& field : fields)
        names << quotedIdentifier(field);
    // Three fields give "(?,?,?)", and two rows then give "(?,?,?),(?,?,?)".
    const QString marks = u'(' + QStringList(fields.size(), QStringLiteral("?")).join(u',') + u')';
    // The cells are laid end to end, row after row, to meet the marks in the same order. A row
    // with more or fewer cells than there are fields would shift the values of the rows after it.
    QStringList values;
    for (const QStringList& row : rows)
        values += row;
    // The cells are bound and do not become part of the SQL text, so names with quotes or percent
    // signs arrive as they are. There must be at least one row, because VALUES with nothing after
    // it is not valid SQL.
    book.sql(QStringLiteral("INSERT INTO product (%1) VALUES %2")
                 .arg(names.join(u','), QStringList(rows.size(), marks).join(u',')),
             values);
}

// Rows of (name, number, category).
void addProducts(const TestBook& book, const QList<QStringList>& rows)
{
    // Each row needs exactly three cells, in the order of productFields; a cell that does not
    // matter to a case is given as "".
    addRows(book, productFields, rows);
}

// Rows numbered i from 1 to n, their fields SQL of i that both engines read alike.
void addNumberedRows(const TestBook& book, int n, const QString& fields, const QString& values)
{
    // The count is filled in first, then fields and values together in one pass, so that nothing
    // inside the fields is taken for a place mark of the values. The first row of the recursion
    // does not depend on n: an n below 1 would still add one row.
    book.sql(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                            "INSERT INTO product (%2) SELECT %3 FROM n")
                 .arg(n)
                 .arg(fields, values));
}

// Reads one column in the order the set shows its rows at the moment, sorted and filtered as the
// current view has it. A stored NULL comes out as an empty string, which is why expected lists
// have "" in its place.
QStringList columnValues(const RecordSet& records, int field)
{
    QStringList values;
    for (qint64 row = 0; row < records.recordCount(); ++row)
        values << records.value(row, field);
    return values;
}

} // namespace

// A slot ending in _data fills the table of cases for the slot of the same name, which Qt Test
// then runs once for each row. aSortBeforeTheCountIsKnownCountsTheRows has no such table and runs
// once.
class TestViews : public QObject
{
    Q_OBJECT

    static void addBackends()
    {
        // The backend column has to come first here and in the longer tables, as the rows that
        // newBackendRow() returns are filled from the second column on.
        QTest::addColumn<Backend>("backend");
        addBackendRows();
    }
    // One server book for the cases that ask its functions alone, opened at the first of them.
    Connection serverFunctions()
    {
        // Opening waits for the first call, so a run without server cases makes no server book
        // here. The book comes before the Database, which is opened by the book's name. Later
        // calls return the same connection, with whatever was registered on it before.
        if (!functionsDatabase) {
            functionsBook = std::make_unique<TestBook>(Backend::Server);
            functionsDatabase = std::make_unique<Database>(functionsBook->name());
        }
        return functionsDatabase->handle();
    }

    // Declared before functionsDatabase, so that it is destroyed after it: the connection closes
    // while its book still exists.
    std::unique_ptr<TestBook> functionsBook;
    std::unique_ptr<Database> functionsDatabase;

private Q_SLOTS:
    // Qt Test calls this after each data row, also after one that failed or returned early. The
    // default locale belongs to the whole process, so without this the de_DE of one case would
    // decide sorts and slashed dates in the next.
    void cleanup() { QLocale::setDefault(QLocale::c()); }
    void find_data();
    void find();
    void findFollowsTheSortAndTheFilter_data() { addBackends(); }
    void aSortBeforeTheCountIsKnownCountsTheRows();
    void findFollowsTheSortAndTheFilter();
    void specialCharactersFindThemselvesOnly_data();
    void specialCharactersFindThemselvesOnly();
    void sortOrders_data();
    void sortOrders();
    void longSortedSetReadsPastItsFirstRows_data() { addBackends(); }
    void longSortedSetReadsPastItsFirstRows();
    void equalValuesKeepTheirStoredOrder_data();
    void equalValuesKeepTheirStoredOrder();
    void textSortIsTheCollatorsOrder_data();
    void textSortIsTheCollatorsOrder();
    void sortShowsTheRowsOfTheSet_data() { addBackends(); }
    void sortShowsTheRowsOfTheSet();
    void rowAddedToALongSortedListShowsOnceAtItsEnd_data() { addBackends(); }
    void rowAddedToALongSortedListShowsOnceAtItsEnd();
    void sortAroundTheCurrentRowReadsTheWholeSortsRows_data();
    void sortAroundTheCurrentRowReadsTheWholeSortsRows();
    void viewKeepsTheCurrentRecord_data() { addBackends(); }
    void viewKeepsTheCurrentRecord();
    void filters_data();
    void filters();
    void numberOrderIsExact_data();
    void numberOrderIsExact();
    void fileDatesRead_data();
    void fileDatesRead();
};

// Rows are counted from 0 in the list that find() stores: 0 "Apple pie", 1 "apple juice", 2
// "Äpfel", 3 "Brot", 4 "APPLE", 5 "orange juice". The current row is looked at last, so a search
// from 0 for "apple" gives 1 although row 0 matches too.
void TestViews::find_data()
{
    QTest::addColumn<Backend>("backend");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("field"); // empty: every field
    QTest::addColumn<bool>("matchCase");
    QTest::addColumn<bool>("wholeField");
    QTest::addColumn<bool>("backwards");
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("expected"); // -1: not found
    QTest::addColumn<bool>("wrapped");

    for (const Backend backend : bothBackends) {
        const auto row = [backend](const QByteArray& name) -> QTestData& {
            return newBackendRow(backend, name);
        };
        const QString any;
        const QString name = QStringLiteral("Product Name");
        const QString number = QStringLiteral("Product Number");
        const QString category = QStringLiteral("Product category");
        row("part, any case") << "apple" << any << false << false << false << 0 << 1 << false;
        row("goes on after the current") << "apple" << any << false << false << false << 1 << 4 << false;
        // From row 4 only "orange juice" is left before the end, so the search starts over and
        // reports row 0 as wrapped.
        row("wraps to the first") << "apple" << any << false << false << false << 4 << 0 << true;
        row("match case") << "apple" << any << true << false << false << 0 << 1 << false;
        // Row 1 is the one row with "apple" in small letters. The search goes round the whole set
        // and comes back to the row it started from, which counts as found and wrapped.
        row("match case wraps to itself") << "apple" << any << true << false << false << 1 << 1 << true;
        row("whole field") << "APPLE" << any << false << true << false << 0 << 4 << false;
        // "Apple pie" begins with the text but is longer, and "APPLE" differs in case, so no field
        // equals it.
        row("whole field with case") << "Apple" << any << true << true << false << 0 << -1 << false;
        // Ä and ä have to match without regard to case, which takes more than folding the ASCII
        // letters.
        row("umlaut, any case") << "äPFEL" << any << false << false << false << 0 << 2 << false;
        row("umlaut, whole, any case") << "ÄPFEL" << any << false << true << false << 0 << 2 << false;
        row("umlaut with case") << "äpfel" << any << true << false << false << 0 << -1 << false;
        // "Fruit" is stored twice, but as a category; a search in the name field must not see it.
        row("one field only") << "Fruit" << name << false << false << false << 0 << -1 << false;
        row("in its field") << "fruit" << category << false << false << false << 0 << 4 << false;
        // "Drinks" in row 1 is passed over for its capital letter, and "drinks" in row 5 is found.
        row("category with case") << "drinks" << category << true << false << false << 0 << 5 << false;
        // Nothing comes before row 0, so the search goes on from the last row, 5, which matches at
        // once.
        row("backwards wraps to the last") << "juice" << any << false << false << true << 0 << 5 << true;
        row("backwards") << "juice" << any << false << false << true << 5 << 1 << false;
        // "100" in row 1 has the text as a part only, so the search goes on to the "10" of row 5.
        row("number field, whole") << "10" << number << false << true << false << 0 << 5 << false;
        row("nothing like it") << "rhubarb" << any << false << false << false << 0 << -1 << false;
    }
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
    // Without a back end there is nothing to open, so the slot returns before the optional is
    // read.
    const std::optional<Backend> backend = caseBackend();
    if (!backend)
        return;
    const TestBook book(*backend);
    addProducts(book, {{"Apple pie", "A-1", "Fruit"},
                       {"apple juice", "100", "Drinks"},
                       {"Äpfel", "50", "Obst"},
                       {"Brot", "7", "Bakery"},
                       {"APPLE", "8", "Fruit"},
                       {"orange juice", "10", "drinks"}});
    Database database(book.name());
    RecordSet records(database, QStringLiteral("product"));
    // find() starts from the current row, so the case's starting place is set by moving there.
    records.moveTo(from);
    // An empty field in the table stands for a search through all three product fields.
    const auto found = records.find(field.isEmpty() ? productFields : QStringList{field},
                                    TextMatch{text, matchCase, wholeField}, backwards);
    // A search without a result is turned into -1 so that one comparison serves both outcomes. The
    // wrapped flag is compared only after a hit, so its value in the -1 rows of the table plays no
    // part.
    QCOMPARE(found ? found->row : -1, qint64(expected));
    if (found)
        QCOMPARE(found->wrapped, wrapped);
}

// A set opened without its count (a table in a file) sorts its rows as a counted one does, the count
// made where the view is read: a sort takes it over. Back in the stored order the set counts on
// its own when something relies on the count.
void TestViews::aSortBeforeTheCountIsKnownCountsTheRows()
{
    // This case runs on a file alone, since it is about opening a file's table before its rows are
    // counted.
    const TestBook book(Backend::File);
    // The names run against the stored order: row 1 is "p20000" and row 20000 is "p00001". A
    // sorted list and a stored one therefore differ at both ends.
    book.sql(
        QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 20000) "
                       "INSERT INTO product (\"Product Name\") SELECT printf('p%05d', 20001 - i) FROM n"));
    // This leaves a gap of 500 in the row numbers, taking away the names "p10000" down to
    // "p09501". The highest rowid stays 20000 while 19500 rows remain, so a count taken from the
    // rowid can be told from a real one.
    book.sql(QStringLiteral("DELETE FROM product WHERE rowid BETWEEN 10001 AND 10500"));
    Database database(book.name());
    RecordSet records(database, QStringLiteral("product"), RowScan{}, true);
    QVERIFY(!records.isCountKnown());
    // Before the count is known the set answers with 20000, the highest rowid, and not with the
    // 19500 rows that are there.
    QCOMPARE(records.recordCount(), 20000);
    records.setView({{}, SortOrder{QStringLiteral("Product Name"), SortKind::Text, false}});
    // The sort has brought the true count with it; no requireCount() was needed.
    QCOMPARE(records.recordCount(), 19500);
    QCOMPARE(records.value(0, 0), QStringLiteral("p00001"));
    QCOMPARE(records.value(19499, 0), QStringLiteral("p20000"));
    // Back in stored order the count has to be asked for with requireCount() before the rows past
    // the gap are read by their place.
    records.setView({});
    records.requireCount();
    QVERIFY(records.isCountKnown());
    QCOMPARE(records.recordCount(), 19500);
    // Places 0 to 9999 are rowids 1 to 10000. Place 10000 is the first row after the gap, rowid
    // 10501, whose name is 20001 - 10501 = 9500.
    QCOMPARE(records.value(10000, 0), QStringLiteral("p09500"));
    QCOMPARE(records.value(19499, 0), QStringLiteral("p00001"));
}

void TestViews::findFollowsTheSortAndTheFilter()
{
    const std::optional<Backend> backend = caseBackend();
    if (!backend)
        return;
    const TestBook book(*backend);
    // The stored order is chosen so that a search that ignored the sort would be noticed: after "a
    // juice" the next juice in stored order is "d juice", but in the sorted list it is "c juice".
    addProducts(book, {{"c juice", "", ""}, {"a juice", "", ""}, {"b water", "", ""}, {"d juice", "", ""}});
    Database database(book.name());
    RecordSet records(database, QStringLiteral("product"));
    records.setView({{}, SortOrder{QStringLiteral("Product Name"), SortKind::Text, false}});
    QCOMPARE(columnValues(records, 0), QStringList({"a juice", "b water", "c juice", "d juice"}));
    const TextMatch juice{QStringLiteral("juice")};
    records.moveTo(0);
    auto found = records.find(productFields, juice);
    QVERIFY(found);
    QCOMPARE(records.value(found->row, 0), QStringLiteral("c juice"));
    records.moveTo(found->row);
    // Backwards from "c juice" the sorted list passes "b water" and reaches "a juice". In stored
    // order "c juice" is the first row, and the search would have wrapped to "d juice".
    found = records.find(productFields, juice, true);
    QCOMPARE(records.value(found->row, 0), QStringLiteral("a juice"));

    // The filter leaves one row of four, and the view is replaced as a whole: the new sort is
    // descending where the last one was ascending.
    records.setView({matchCondition({QStringLiteral("Product Name")}, TextMatch{QStringLiteral("c j")}),
                     SortOrder{QStringLiteral("Product Name"), SortKind::Text, true}});
    QCOMPARE(columnValues(records, 0), QStringList({"c juice"}));
    records.moveTo(0);
    found = records.find(productFields, juice);
    QVERIFY(found); // only the row the filter shows, itself again
    QCOMPARE(found->row, 0);
    QVERIFY(found->wrapped);
    // "b water" is still in the table, but a search must not lead to a row that the filter hides.
    QVERIFY(!records.find(productFields, TextMatch{QStringLiteral("water")}));
}

void TestViews::specialCharactersFindThemselvesOnly_data()
{
    QTest::addColumn<Backend>("backend");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("wholeField");
    QTest::addColumn<QString>("expected");
    for (const Backend backend : bothBackends) {
        const auto row = [backend](const QByteArray& name) -> QTestData& {
            return newBackendRow(backend, name);
        };
        // Each text is searched as a part and as a whole field. The expected name is the text
        // itself in both forms, because the texts are stored as complete names.
        for (const bool whole : {false, true}) {
            const char* form = whole ? "whole" : "part";
            for (const char* text : {"100%", "a_b", "it's", "say \"hi\"", "back\\slash", "%_'\""})
                row(QByteArray(text) + ' ' + form)
                    << QString::fromUtf8(text) << whole << QString::fromUtf8(text);
        }
    }
}

void TestViews::specialCharactersFindThemselvesOnly()
{
    QFETCH(QString, text);
    QFETCH(bool, wholeField);
    QFETCH(QString, expected);
    const std::optional<Backend> backend = caseBackend();
    if (!backend)
        return;
    const TestBook book(*backend);
    // Each text beside what it would find as a pattern or as pasted SQL.
    const QStringList names = {"first", "1000",   "100x",       "100%",       "axb",         "a_b",   "its",
                               "it's",  "say hi", "say \"hi\"", "backXslash", "back\\slash", "%_'\"", "x"};
    for (const QString& name : names)
        addProducts(book, {{name, "", ""}});
    Database database(book.name());
    RecordSet records(database, QStringLiteral("product"));
    QStringList found;
    // Two ways of treating case with three searches each make the six hits compared below. A
    // search that took "_" for any character would stop at "axb", which is stored before "a_b".
    for (const bool matchCase : {false, true}) {
        // The start is "first", a name that matches none of the texts. The first search then has
        // to go forward to its hit, and the second and third start on the hit and come back to it.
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
    QTest::addColumn<Backend>("backend");
    QTest::addColumn<QString>("locale");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QStringList>("values"); // "<null>" stores NULL
    QTest::addColumn<QStringList>("ascending");

    for (const Backend backend : bothBackends) {
        const auto row = [backend](const QByteArray& name) -> QTestData& {
            return newBackendRow(backend, name);
        };
        // The same words are sorted in two locales. The empty string and the NULL both read as ""
        // and come first in either.
        const QStringList words = {"banana", "Äpfel", "apple", "Zucker", "", "<null>", "Apfel"};
        // In the C locale the code points decide: capitals come before small letters, and Ä, being
        // outside ASCII, comes after "banana".
        row("text, C") << "C" << int(SortKind::Text) << words
                       << QStringList{"", "", "Apfel", "Zucker", "apple", "banana", "Äpfel"};
        // In German "Äpfel" stands next to "Apfel", and both come before "apple" because f comes
        // before p; case matters only where the letters are the same.
        row("text, de_DE") << "de_DE" << int(SortKind::Text) << words
                           << QStringList{"", "", "Apfel", "Äpfel", "apple", "banana", "Zucker"};
        // Numbers go by value: "9" comes before "10", and "1,5" is read with a decimal comma, so
        // it falls between "0.10" and "9". Empty and NULL values come before the negative numbers,
        // and text that is no number comes last.
        row("numbers") << "C" << int(SortKind::Number)
                       << QStringList{"10", "9", "-2.5", "", "abc", "0.10", "100", "-10", "<null>", "1,5"}
                       << QStringList{"", "", "-10", "-2.5", "0.10", "1,5", "9", "10", "100", "abc"};
        // "05/01/2026" is the 5th of January here, so it comes before "1.2.2026", the 1st of
        // February. A text that is no date goes to the end and an empty one to the front.
        row("dates, de_DE") << "de_DE" << int(SortKind::Date)
                            << QStringList{"2026-12-22", "1.2.2026", "31.12.2025", "soon", "", "05/01/2026"}
                            << QStringList{"", "31.12.2025", "05/01/2026", "1.2.2026", "2026-12-22", "soon"};
        // With the month first, "1/2/2026" is the 2nd of January and "02/01/2026" the 1st of
        // February.
        row("dates, en_US") << "en_US" << int(SortKind::Date)
                            << QStringList{"2026-12-22", "12/31/2025", "1/2/2026", "soon", "", "02/01/2026"}
                            << QStringList{"", "12/31/2025", "1/2/2026", "02/01/2026", "2026-12-22", "soon"};
    }
}

void TestViews::sortOrders()
{
    QFETCH(QString, locale);
    QFETCH(int, kind);
    QFETCH(QStringList, values);
    QFETCH(QStringList, ascending);
    // The sort is given no locale of its own and goes by the default one, so this has to be set
    // before the view is.
    QLocale::setDefault(QLocale(locale));
    const std::optional<Backend> backend = caseBackend();
    if (!backend)
        return;
    const TestBook book(*backend);
    // The values are stored one by one, in the order of the list, which the last comparison of
    // this slot relies on.
    for (const QString& value : values) {
        // The marker is needed because NULL and the empty string are stored differently but look
        // the same in a list of strings.
        if (value == QLatin1String("<null>"))
            book.sql(QStringLiteral("INSERT INTO product (\"Product Number\") VALUES (NULL)"));
        else
            book.sql(QStringLiteral("INSERT INTO product (\"Product Number\") VALUES (?)"), {value});
    }
    Database database(book.name());
    RecordSet records(database, QStringLiteral("product"));
    const int field = records.fieldIndex(QStringLiteral("Product Number"));
    records.setView({{}, SortOrder{QStringLiteral("Product Number"), SortKind(kind), false}});
    QCOMPARE(columnValues(records, field), ascending);
    records.setView({{}, SortOrder{QStringLiteral("Product Number"), SortKind(kind), true}});
    // Descending is the exact mirror of ascending, with the empty ones now at the end.
    QStringList descending = ascending;
    std::reverse(descending.begin(), descending.end());
    QCOMPARE(columnValues(records, field), descending);
    // An empty view shows the rows in stored order again. The marker is replaced by an empty
    // string because that is how a NULL is read back.
    records.setView({});
    QStringList stored = values;
    stored.replaceInStrings(QStringLiteral("<null>"), QString());
    QCOMPARE(columnValues(records, field), stored);
}

void TestViews::longSortedSetReadsPastItsFirstRows()
{
    const std::optional<Backend> backend = caseBackend();
    if (!backend)
        return;
    const TestBook book(*backend);
    // Row i is named "p" and i and costs i, so in the descending sort the row at place r has the
    // price 1000 - r, and any place can be checked without a second list.
    addNumberedRows(book, 1000, QStringLiteral("\"Product Name\", \"Price -kg or by unit-\""),
                    QStringLiteral("'p' || CAST(i AS TEXT), CAST(i AS TEXT)"));
    Database database(book.name());
    RecordSet records(database, QStringLiteral("product"));
    const int price = records.fieldIndex(QStringLiteral("Price -kg or by unit-"));
    records.setView({{}, SortOrder{QStringLiteral("Price -kg or by unit-"), SortKind::Number, true}});
    QCOMPARE(records.recordCount(), 1000);
    // The places are jumped to, not read in sequence, and include the first and the last: place
    // 700 must show 300 and place 999 must show 1.
    for (const int row : {0, 255, 256, 700, 999})
        QCOMPARE(records.value(row, price), QString::number(1000 - row));
    records.moveTo(10);
    // Matching the whole field is what makes the hit unique: as a part, "p3" would first be met in
    // "p399" at place 601. The whole name belongs to price 3, at place 1000 - 3 = 997, ahead of
    // the current row, so nothing wraps.
    const auto found =
        records.find({QStringLiteral("Product Name")}, TextMatch{QStringLiteral("p3"), true, true});
    QVERIFY(found);
    QCOMPARE(found->row, 997);
    QVERIFY(!found->wrapped);
    records.moveTo(found->row);
    // The bookmark is the row's key in the table, 3, and does not depend on its place in the sort.
    QCOMPARE(records.bookmark(), 3);
}

void TestViews::equalValuesKeepTheirStoredOrder_data()
{
    QTest::addColumn<Backend>("backend");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("valueOfRow"); // SQL of the row's number i, the same on both engines
    for (const Backend backend : bothBackends) {
        const auto row = [backend](const QByteArray& name) -> QTestData& {
            return newBackendRow(backend, name);
        };
        row("all equal") << int(SortKind::Text) << "'x'";
        row("two values taking turns") << int(SortKind::Text) << "CASE i % 2 WHEN 0 THEN 'a' ELSE 'b' END";
        // i / 3 is a whole-number division, so rows 3, 4 and 5 share a value. Adding 10000 and
        // dropping the first digit pads with zeros: 1 becomes "v0001", and the order as text is
        // the order of the numbers.
        row("runs of three") << int(SortKind::Text) << "'v' || substr(CAST(10000 + i / 3 AS TEXT), 2)";
        // Rows 3, 10 and 17 hold "3", "3.0" and "03". These are equal as numbers, so the stored
        // order must decide between them and not the spelling.
        row("equal numbers spelled three ways")
            << int(SortKind::Number)
            << "CASE i % 3 WHEN 0 THEN CAST(i % 7 AS TEXT) WHEN 1 THEN CAST(i % 7 AS TEXT) || '.0' "
               "ELSE '0' || CAST(i % 7 AS TEXT) END";
        // Rows 1 to 10 hold "a01" to "a10", and the other 890 hold "z": one run of equal values
        // begins near the top and goes on to the end of the list.
        row("a few single values, then one value many times")
            << int(SortKind::Text)
            << "CASE WHEN i <= 10 THEN 'a' || substr(CAST(100 + i AS TEXT), 2) ELSE 'z' END";
        // NULL and the empty string must count as equal, so that their rows come mixed, as stored,
        // and not one group after the other.
        row("NULL and empty as one")
            << int(SortKind::Number)
            << "CASE i % 3 WHEN 0 THEN NULL WHEN 1 THEN '' ELSE CAST(i % 4 AS TEXT) END";
    }
}

// Equal values come in stored order (reversed in a descending sort), within the first rows a
// sorted list reads and past them alike, so that no row shows twice or goes missing when the
// list reads on.
void TestViews::equalValuesKeepTheirStoredOrder()
{
    QFETCH(int, kind);
    QFETCH(QString, valueOfRow);
    const std::optional<Backend> backend = caseBackend();
    if (!backend)
        return;
    const TestBook book(*backend);
    addNumberedRows(book, 900, quotedIdentifier(QStringLiteral("Product Number")), valueOfRow);
    Database database(book.name());
    RecordSet records(database, QStringLiteral("product"));
    const int field = records.fieldIndex(QStringLiteral("Product Number"));
    // Read before a view is set, so these are the values in stored order, against which the
    // expected order is built.
    const QStringList stored = columnValues(records, field);
    QList<qint64> ascending;
    for (qint64 row = 0; row < records.recordCount(); ++row)
        ascending << records.bookmarkAt(row);
    // The stable sort leaves equal values in the order they had, which is the stored one. Keys run
    // from 1 without gaps, so key a belongs to stored[a - 1]. The text values are plain ASCII
    // letters and digits, for which comparing bytes is enough.
    std::stable_sort(ascending.begin(), ascending.end(), [&](qint64 a, qint64 b) {
        const QByteArray left = stored[a - 1].toUtf8();
        const QByteArray right = stored[b - 1].toUtf8();
        return (SortKind(kind) == SortKind::Number
                    ? sqlorder::compareNumbers(left.toStdString(), right.toStdString())
                    : left.compare(right)) < 0;
    });
    for (const bool descending : {false, true}) {
        records.setView({{}, SortOrder{QStringLiteral("Product Number"), SortKind(kind), descending}});
        // Keys are compared and not values, because two rows with equal values that changed places
        // would look the same.
        QList<qint64> shown;
        for (qint64 row = 0; row < records.recordCount(); ++row)
            shown << records.bookmarkAt(row);
        QList<qint64> expected = ascending;
        // The reversal also turns round the rows within a run of equal values.
        if (descending)
            std::reverse(expected.begin(), expected.end());
        QCOMPARE(shown, expected);
    }
}

void TestViews::textSortIsTheCollatorsOrder_data()
{
    QTest::addColumn<Backend>("backend");
    QTest::addColumn<QString>("locale");
    for (const Backend backend : bothBackends) {
        const auto row = [backend](const QByteArray& name) -> QTestData& {
            return newBackendRow(backend, name);
        };
        row("German") << "de_DE";
        row("Swedish: a with a combining diaeresis is a letter after z") << "sv_SE";
        row("Czech: ch is one letter after h") << "cs_CZ";
        row("Danish: aa is a letter") << "da_DK";
        row("English") << "en_US";
    }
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
    // The fixed seed gives the same names in each run and on both back ends, so a failure can be
    // repeated.
    QRandomGenerator random(1414);
    QStringList names;
    for (int i = 0; i < 600; ++i) {
        // About one name in three starts with "Product ", and up to four pieces follow. With no
        // piece and no beginning, the name is empty.
        QString name = random.bounded(3) == 0 ? QStringLiteral("Product ") : QString();
        const int count = random.bounded(5);
        for (int j = 0; j < count; ++j)
            name += pieces[random.bounded(static_cast<int>(pieces.size()))];
        names << name;
    }
    // Adds one empty name and two identical ones, so that ties are certain to occur whatever the
    // random names are.
    names << QString() << QStringLiteral("Product ") << QStringLiteral("Product ");
    const std::optional<Backend> backend = caseBackend();
    if (!backend)
        return;
    const TestBook book(*backend);
    QList<QStringList> rows;
    for (const QString& name : names)
        rows << QStringList{name};
    addRows(book, {QStringLiteral("Product Name")}, rows);
    // The NULL is stored by a statement of its own, and an empty entry joins the names for it,
    // since that is how it will be read.
    book.sql(QStringLiteral("INSERT INTO product (\"Product Name\") VALUES (NULL)"));
    names << QString();

    const QCollator collator{QLocale(locale)};
    QStringList expected = names;
    // Where the collator calls two spellings equal, their code units decide: "a" with a combining
    // diaeresis starts with U+0061 and so comes before the single character U+00E4. Without this
    // second step such pairs would have no fixed place in the expected list.
    std::stable_sort(expected.begin(), expected.end(), [&](const QString& a, const QString& b) {
        const int collated = collator.compare(a, b);
        return (collated != 0 ? collated : a.compare(b)) < 0;
    });
    Database database(book.name());
    RecordSet records(database, QStringLiteral("product"));
    records.setView({{}, SortOrder{QStringLiteral("Product Name"), SortKind::Text, false}});
    const QStringList sorted = columnValues(records, 0);
    // Checked before the loop, which reads both lists by the same index.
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
    const std::optional<Backend> backend = caseBackend();
    if (!backend)
        return;
    const TestBook book(*backend);
    addProducts(book, {{"b", "", ""}, {"c", "", ""}, {"a", "", ""}});
    Database database(book.name());
    RecordSet records(database, QStringLiteral("product"));
    // This row is stored after the set was opened. It would sort first, so its absence from the
    // next comparison shows that setting a sort does not bring in new rows.
    addProducts(book, {{"0", "", ""}});
    records.setView({{}, SortOrder{QStringLiteral("Product Name"), SortKind::Text, false}});
    QCOMPARE(columnValues(records, 0), (QStringList{"a", "b", "c"}));
    records.refresh();
    QCOMPARE(columnValues(records, 0), (QStringList{"0", "a", "b", "c"}));
    // After the refresh the row belongs to the set, so a new sort places it like the others.
    records.setView({{}, SortOrder{QStringLiteral("Product Name"), SortKind::Text, true}});
    QCOMPARE(columnValues(records, 0), (QStringList{"c", "b", "a", "0"}));
}

// A product added through a sorted list follows its last row until the next refresh, read where
// the list reads past its first rows too: it shows once, and no other row goes missing.
void TestViews::rowAddedToALongSortedListShowsOnceAtItsEnd()
{
    const std::optional<Backend> backend = caseBackend();
    if (!backend)
        return;
    const TestBook book(*backend);
    // The names run against the stored order, from "p0600" in row 1 to "p0001" in row 600: 10601 -
    // 600 is 10001, and dropping the first digit leaves "0001".
    addNumberedRows(book, 600, quotedIdentifier(QStringLiteral("Product Name")),
                    QStringLiteral("'p' || substr(CAST(10601 - i AS TEXT), 2)"));
    Database database(book.name());
    RecordSet records(database, QStringLiteral("product"));
    records.moveLast(); // "p0001", the first row of the sort
    records.setView({{}, SortOrder{QStringLiteral("Product Name"), SortKind::Text, false}});
    records.addNew();
    // "a new one" would sort before all the names with "p". Its expected place at the end
    // therefore shows that the list is not sorted again when a row is added.
    records.update({{0, QStringLiteral("a new one")}});
    QCOMPARE(records.recordCount(), 601);
    QStringList expected;
    for (int i = 1; i <= 600; ++i)
        expected << QStringLiteral("p%1").arg(i, 4, 10, QLatin1Char('0'));
    expected << QStringLiteral("a new one");
    // Reading the whole column shows both a row that comes twice and one that is missing, which
    // the count of 601 alone would not.
    QCOMPARE(columnValues(records, 0), expected);
}

// Places are counted from 0. Of the 3000 rows the filter keeps the two thirds in category "in",
// 2000 rows, so 1000 is the middle of a filtered list and 1990 is near its end.
void TestViews::sortAroundTheCurrentRowReadsTheWholeSortsRows_data()
{
    QTest::addColumn<Backend>("backend");
    QTest::addColumn<int>("kind");
    QTest::addColumn<bool>("descending");
    QTest::addColumn<bool>("filtered");
    QTest::addColumn<int>("keptPlace"); // where the current row comes in the sort; -1: left out
    for (const Backend backend : bothBackends) {
        const auto row = [backend](const QByteArray& name) -> QTestData& {
            return newBackendRow(backend, name);
        };
        row("text, in the middle") << int(SortKind::Text) << false << false << 1500;
        row("text descending, third") << int(SortKind::Text) << true << false << 2;
        row("numbers, near the end") << int(SortKind::Number) << false << false << 2990;
        row("text filtered, in the middle") << int(SortKind::Text) << false << true << 1000;
        row("numbers descending filtered, near the end") << int(SortKind::Number) << true << true << 1990;
        row("filtered, the current row left out") << int(SortKind::Text) << false << true << -1;
    }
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
    const std::optional<Backend> backend = caseBackend();
    if (!backend)
        return;
    const TestBook book(*backend);
    // Runs of equal values, empty and NULL ones; a third of the rows in another category.
    addNumberedRows(book, 3000, QStringLiteral("\"Product Number\", \"Product category\""),
                    QStringLiteral("CASE WHEN i % 97 = 0 THEN NULL WHEN i % 89 = 0 THEN '' "
                                   "ELSE CAST(i * 7919 % 450 AS TEXT) || '.' || CAST(i % 2 AS TEXT) END, "
                                   "CASE i % 3 WHEN 0 THEN 'out' ELSE 'in' END"));
    Database database(book.name());
    RecordSet records(database, QStringLiteral("product"));
    // The same description goes to the record set, to the plain query and to the ViewKeys below,
    // so all three answer the same question.
    const QueryDescription view{filtered ? matchCondition({QStringLiteral("Product category")},
                                                          TextMatch{QStringLiteral("in"), false, true})
                                         : SqlCondition{},
                                SortOrder{QStringLiteral("Product Number"), SortKind(kind), descending}};
    // Done before the statement is made, since the view's clauses may use these functions on this
    // connection.
    registerSqlFunctions(database.handle());
    const Connection connection = database.handle();
    // The reference: the database sorts the complete table once and gives the keys in that order.
    Statement whole(connection, QStringLiteral("SELECT %1 FROM product%2%3")
                                    .arg(QLatin1String(connection.rowKey()), view.whereClause(connection),
                                         view.orderByClause(connection)));
    // The filter's values have to be bound before the first step.
    view.bind(whole);
    QList<qint64> expected;
    while (whole.step())
        expected << whole.integer(0);
    const qint64 kept = keptPlace >= 0 ? expected[keptPlace] : 3; // the third row is in the other category
    // Keys run from 1 without gaps, so the row with key k is at place k - 1 while the set is in
    // stored order.
    records.moveTo(kept - 1);
    records.setView(view);
    // A current row that the filter leaves out cannot be kept, and the first row becomes current
    // instead, so -1 turns into place 0.
    QCOMPARE(records.absolutePosition(), std::max(keptPlace, 0));
    QCOMPARE(records.recordCount(), expected.size());
    // Opened so, on either back end, the view holds the rows around the current one, not the keys
    // of the whole sort.
    Statement set(
        connection,
        QStringLiteral("SELECT count(*), max(%1) FROM product").arg(QLatin1String(connection.rowKey())));
    QVERIFY(set.step());
    // A second view, opened directly with the same description and the same row to keep, because
    // rowsRead() can be asked here. It is given the number of rows and the highest key of the
    // unfiltered table.
    const ViewKeys opened(connection, QStringLiteral("product"), QLatin1String(connection.rowKey()), view,
                          ViewKeys::Unfiltered{set.integer(0), set.integer(1)}, kept);
    // The ranges are half open, so end - first is the number of keys in one. Together they must
    // stay below half the list: under 1500 of 3000, or under 1000 of 2000 with the filter.
    qint64 keysRead = 0;
    for (const auto& [first, end] : opened.rowsRead())
        keysRead += end - first;
    QVERIFY2(keysRead < expected.size() / 2, qPrintable(QStringLiteral("%1 keys read").arg(keysRead)));

    // Takes the expected list by reference, so that after the deletion it compares with the
    // shortened list.
    const auto readAndCompare = [&](qint64 row) {
        QVERIFY2(records.bookmarkAt(row) == expected[row],
                 qPrintable(QStringLiteral("row %1: key %2, the whole sort's %3")
                                .arg(row)
                                .arg(records.bookmarkAt(row))
                                .arg(expected[row])));
    };
    // Kept from before the deletion, as the same place is then taken out of the expected list.
    const qint64 around = records.absolutePosition();
    // Reads outwards from the current row in both directions by turns, so the list has to grow at
    // both sides. Places outside the list are left out: from place 2 the way up ends after two
    // steps.
    for (qint64 step = 0; step < 700; ++step) {
        for (const qint64 row : {around + step, around - step}) {
            if (row >= 0 && row < expected.size())
                readAndCompare(row);
        }
    }
    // Goes to the last ten rows and then to the first ten. For a current row in the middle, both
    // lie away from what has been read so far.
    const auto readTheEnds = [&] {
        for (qint64 row = expected.size() - 1; row >= expected.size() - 10; --row)
            readAndCompare(row);
        for (qint64 row = 0; row < 10; ++row)
            readAndCompare(row);
    };
    readTheEnds();
    records.deleteCurrent();
    // The rows behind the deleted one each move up by one place.
    expected.removeAt(around);
    QCOMPARE(records.recordCount(), expected.size());
    // The ends come before the full pass, so that after the deletion the list is first read by
    // jumps and only then in sequence.
    readTheEnds();
    for (qint64 row = 0; row < expected.size(); ++row)
        readAndCompare(row);
}

void TestViews::viewKeepsTheCurrentRecord()
{
    const std::optional<Backend> backend = caseBackend();
    if (!backend)
        return;
    const TestBook book(*backend);
    addProducts(book, {{"b", "", ""}, {"c", "", ""}, {"a", "", ""}});
    Database database(book.name());
    RecordSet records(database, QStringLiteral("product"));
    records.moveTo(1); // "c"
    // The same record stays current while its place changes: "c" goes from place 1 in stored order
    // to place 2 in the sorted list.
    records.setView({{}, SortOrder{QStringLiteral("Product Name"), SortKind::Text, false}});
    QCOMPARE(records.absolutePosition(), 2);
    QCOMPARE(records.currentValue(0), QStringLiteral("c"));
    records.setView({matchCondition({QStringLiteral("Product Name")}, TextMatch{QStringLiteral("a")}), {}});
    QCOMPARE(records.absolutePosition(), 0); // "c" is not shown: the first row is current
    QCOMPARE(records.currentValue(0), QStringLiteral("a"));
    // The set does not go back to "c", which was current before the filter. It keeps "a", the
    // current record of the last view, now at its stored place 2.
    records.setView({});
    QCOMPARE(records.currentValue(0), QStringLiteral("a"));
    QCOMPARE(records.absolutePosition(), 2);
}

// An empty text, from or to leaves that part of the filter open; the names in the last column come
// in stored order.
void TestViews::filters_data()
{
    QTest::addColumn<Backend>("backend");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    QTest::addColumn<QStringList>("shown");
    for (const Backend backend : bothBackends) {
        const auto row = [backend](const QByteArray& name) -> QTestData& {
            return newBackendRow(backend, name);
        };
        row("nothing") << ""
                       << ""
                       << "" << QStringList{"tea", "Tee", "milk", "coffee", "100% cocoa"};
        // "100% cocoa" has no "e" in its name and is shown for its category "sweets"; "milk" has
        // none in either field.
        row("any field") << "e"
                         << ""
                         << "" << QStringList{"tea", "Tee", "coffee", "100% cocoa"};
        row("category") << "drink"
                        << ""
                        << "" << QStringList{"tea", "Tee", "milk"};
        row("percent") << "%"
                       << ""
                       << "" << QStringList{"100% cocoa"};
        // The first day counts, so "Tee" of the 1st of February is shown. "coffee" has no readable
        // date and drops out as soon as either end is given.
        row("from a date") << ""
                           << "2026-02-01"
                           << "" << QStringList{"Tee", "milk", "100% cocoa"};
        // The last day counts as well, so "Tee" appears in both of these cases.
        row("up to a date") << ""
                            << ""
                            << "2026-02-01" << QStringList{"tea", "Tee"};
        // Both conditions have to hold: "milk" lies within the dates but has no "t", and "tea" has
        // one but is too early.
        row("date range and text") << "T"
                                   << "2026-01-15"
                                   << "2026-03-31" << QStringList{"Tee"};
        row("none") << "rhubarb"
                    << ""
                    << "" << QStringList{};
    }
}

void TestViews::filters()
{
    QFETCH(QString, text);
    QFETCH(QString, from);
    QFETCH(QString, to);
    QFETCH(QStringList, shown);
    QLocale::setDefault(QLocale(QStringLiteral("de_DE")));
    const std::optional<Backend> backend = caseBackend();
    if (!backend)
        return;
    const TestBook book(*backend);
    const QList<QStringList> rows = {{"tea", "2026-01-10", "drinks"},
                                     {"Tee", "1.2.2026", "Drinks"},
                                     {"milk", "03.03.2026", "drinks"},
                                     {"coffee", "someday", "beans"},
                                     {"100% cocoa", "2026-12-24", "sweets"}};
    addRows(
        book,
        {QStringLiteral("Product Name"), QStringLiteral("Purchase date"), QStringLiteral("Product category")},
        rows);
    Database database(book.name());
    RecordSet records(database, QStringLiteral("product"));
    QueryDescription view;
    if (!text.isEmpty())
        view.filter = matchCondition({QStringLiteral("Product Name"), QStringLiteral("Product category")},
                                     TextMatch{text});
    // The range is added to the text condition, or to an empty one when no text is given. With
    // both ends empty it leaves out nothing, not even the row whose date is "someday".
    view.filter = view.filter && dateRangeCondition(QStringLiteral("Purchase date"), from, to);
    records.setView(view);
    QCOMPARE(records.recordCount(), shown.size());
    QCOMPARE(columnValues(records, 0), shown);
    records.refresh(); // a refresh keeps the view
    // The table has not changed since, so a different count would mean that the refresh had
    // dropped the filter.
    QCOMPARE(records.recordCount(), shown.size());
}

void TestViews::numberOrderIsExact_data()
{
    QTest::addColumn<Backend>("backend");
    QTest::addColumn<QString>("left");
    QTest::addColumn<QString>("right");
    QTest::addColumn<int>("order");
    for (const Backend backend : bothBackends) {
        const auto row = [backend](const QByteArray& name) -> QTestData& {
            return newBackendRow(backend, name);
        };
        row("9 before 10") << "9"
                           << "10" << -1;
        row("trailing zeros") << "12.50"
                              << "12.5" << 0;
        row("leading blank") << " 2.5"
                             << "2.50" << 0;
        // These differ in the 28th digit, far beyond what a double can hold, so a comparison by
        // way of floating point would call them equal.
        row("28 digits") << "1234567890123456789012345678"
                         << "1234567890123456789012345679" << -1;
        // A fraction with 28 places must still count as more than zero.
        row("last fraction digit") << "0.0000000000000000000000000001"
                                   << "0" << 1;
        row("negatives") << "-10"
                         << "-9" << -1;
        // The sign of a zero and its spelling make no difference.
        row("minus zero") << "-0"
                          << "0.0" << 0;
        // An empty value comes before negative numbers too, not at the place of zero.
        row("empty first") << ""
                           << "-5" << -1;
        row("text last") << "abc"
                         << "99999" << 1;
    }
}

// The file's collation, and the server's sort key under its "C" collation.
void TestViews::numberOrderIsExact()
{
    QFETCH(QString, left);
    QFETCH(QString, right);
    QFETCH(int, order);
    const std::optional<Backend> backend = caseBackend();
    if (!backend)
        return;
    const auto compare = [&](const QString& first, const QString& second) {
        // On a file the comparison function is called directly, without opening a book. The result
        // is compared as a number, so it must be exactly -1, 0 or 1.
        if (*backend == Backend::File)
            return sqlorder::compareNumbers(first.toUtf8().toStdString(), second.toUtf8().toStdString());
        // The server has no comparison to call but a key for each text, so the query asks whether
        // the first key is less and whether the two are equal. ?1 and ?2 each occur twice and are
        // bound once.
        Statement keys(serverFunctions(), QStringLiteral("SELECT vorn_number_order(?1) COLLATE \"C\" < "
                                                         "vorn_number_order(?2), vorn_number_order(?1) = "
                                                         "vorn_number_order(?2)"));
        keys.bind(1, first);
        keys.bind(2, second);
        keys.step();
        // PostgreSQL gives a true condition as "t". Less gives -1, equal gives 0, and what is left
        // is 1.
        return keys.text(0) == QLatin1String("t") ? -1 : (keys.text(1) == QLatin1String("t") ? 0 : 1);
    };
    QCOMPARE(compare(left, right), order);
    // Turned round, the same pair must give the opposite answer; a sort with a comparison that
    // fails this has no defined order.
    QCOMPARE(compare(right, left), -order);
}

void TestViews::fileDatesRead_data()
{
    QTest::addColumn<Backend>("backend");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("date"); // yyyy-MM-dd; empty: no readable date

    for (const Backend backend : bothBackends) {
        const auto row = [backend](const QByteArray& name) -> QTestData& {
            return newBackendRow(backend, name);
        };
        // The same in C, de_DE and fr_FR; en_US writes its short date month first.
        const auto dates = [&](const char* text, const char* elsewhere, const char* american) {
            // One text becomes four cases for each back end; the locale in the row's name tells
            // them apart.
            for (const char* locale : {"C", "de_DE", "fr_FR", "en_US"})
                row(QByteArray(text) + ' ' + locale)
                    << text << locale << (qstrcmp(locale, "en_US") == 0 ? american : elsewhere);
        };
        dates("2026-12-01", "2026-12-01", "2026-12-01");
        dates("01.12.2026", "2026-12-01", "2026-12-01");
        dates("01.02.26", "2026-02-01", "2026-02-01");
        // With slashes the locale decides between day and month: the 1st of December elsewhere,
        // the 12th of January in en_US. Dots mean day first in all four, as the rows above show.
        dates("01/12/2026", "2026-12-01", "2026-01-12");
        dates("1/2/26", "2026-02-01", "2026-01-02");
        // Where the locale's order gives no date, the other order is not tried: there is no month
        // 13 in en_US, and none numbered 31 elsewhere in the next row.
        dates("13/12/2026", "2026-12-13", "");
        dates("12/31/2026", "", "2026-12-31");
        // Years of two digits turn at 50: 49 is 2049, and 50 in the next row is 1950.
        dates("31.12.49", "2049-12-31", "2049-12-31");
        dates("01.01.50", "1950-01-01", "1950-01-01");
        dates("06/07/99", "1999-07-06", "1999-06-07");
        dates("01.01.00", "2000-01-01", "2000-01-01");
        // A blank in front and a time of day behind are passed over, but another word after the
        // date, as in "01.12.2026 noon" below, makes the text unreadable.
        dates(" 22.12.2026 10:30", "2026-12-22", "2026-12-22");
        dates("29.02.2024", "2024-02-29", "2024-02-29");
        // 2025 is no leap year. A day that the month does not have gives no date and is not
        // carried over into March.
        dates("29.02.2025", "", "");
        dates("31.02.2026", "", "");
        dates("1 Dec 2026", "", ""); // the C locale's own short date
        dates("2026/12/01", "", "");
        // Dashes are read with the year first only, and the two separators of a date have to be
        // the same, as the next row shows.
        dates("01-12-2026", "", "");
        dates("01.12/2026", "", "");
        // A year has two or four digits; three are refused.
        dates("01.12.026", "", "");
        dates("12.2026", "", "");
        dates("01.12.2026 noon", "", "");
        dates("Monday", "", "");
        dates("", "", "");
    }
}

// One rule for every date of the file, whatever the locale; the SQL functions read by it too.
void TestViews::fileDatesRead()
{
    QFETCH(QString, text);
    QFETCH(QString, locale);
    QFETCH(QString, date);
    const std::optional<Backend> backend = caseBackend();
    if (!backend)
        return;
    if (*backend == Backend::Server) {
        // The SQL functions are given no locale, so it is set as the default before they are
        // registered. The connection is shared by the server cases, so the registration is
        // repeated for each, or the order of an earlier locale would stay in use.
        QLocale::setDefault(QLocale(locale));
        const Connection connection = serverFunctions();
        registerSqlFunctions(connection); // slashed dates as the locale writes them
        Statement keys(connection, QStringLiteral("SELECT vorn_date_key(?1), vorn_month_key(?1)"));
        keys.bind(1, text);
        QVERIFY(keys.step());
        QCOMPARE(keys.text(0), date);
        // The month key is the date without dashes, cut to year and month: "2026-12-01" gives
        // "202612". A text that is no date gives an empty result for both keys.
        QCOMPARE(keys.text(1), date.isEmpty() ? QString() : QString(date).remove(u'-').left(6));
        return;
    }
    // On a file, the reader that gives a QDate and the key used for sorting are both checked
    // against the same expected date. They take the locale as an argument, so the default one is
    // left alone.
    const std::optional<QDate> read = readFileDate(text, QLocale(locale));
    QCOMPARE(read ? read->toString(Qt::ISODate) : QString(), date);
    const QByteArray utf8 = text.toUtf8();
    const std::optional<int> key = sqlorder::dateKey(utf8.toStdString(), slashedDateOrder(QLocale(locale)));
    // The key is the date written as one number, 20261201 for the 1st of December 2026, so
    // comparing keys compares dates.
    QCOMPARE(key ? QString::number(*key) : QString(), QString(date).remove(u'-'));
}

// Runs the slots under a QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(TestViews)
#include "tst_views.moc"
