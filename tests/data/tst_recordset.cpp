// The database file as newdb makes it, opening it, and the record set's operations, on a book in a
// file and on a book on a PostgreSQL server alike (the same cases, the same results).
#include "data/database.h"
#include "data/recordset.h"
#include "data/schemaversion.h"
#include "data/statement.h"
#include "fixture.h"
#include "testbook.h"

#include <QDir>
#include <QFile>
#include <QtTest>
#include <sqlite3.h>

// Drives the opening of books and the work of RecordSet, then checks what was really stored.
// QtTest runs a slot once for each row its _data partner lays out; for many slots that is just one
// row per back end. Such a case asks caseBackend() for its back end, makes a TestBook, opens a
// Database by the book's name and a RecordSet on that, and reads the outcome back with book.sql(),
// over a connection apart from the one under test. The cases about files use a WorkFolder instead,
// where a Database made without a path looks for INVENTORY.MDB. The book or folder is declared
// first, so it is destroyed after the database and the sets that use it.
class TestRecordSet : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // About the file alone: what newdb makes (its WAL journal, its user_version), a file that is
    // not a database, a missing or oddly named file. A server book's making, its rules and its
    // opening are tst_serverbook's.
    void freshFileHasTheFourTablesAndOneHeadingRow();
    void newdbRefusesToOverwrite();
    void openingReportsABadFile_data();
    void openingReportsABadFile();
    void missingFileIsReported();
    void fileIsOpenedByTheNameGiven_data();
    void fileIsOpenedByTheNameGiven();

    // The record set's work, on both back ends.
    void decimalFieldsRefuseNonNumbers_data();
    void decimalFieldsRefuseNonNumbers();
    void missingTableIsReported_data() { backends(); }
    void missingTableIsReported();
    void emptySetHasNoCurrentRecord_data() { backends(); }
    void emptySetHasNoCurrentRecord();
    void addNewInsertsAndBecomesLastModified_data() { backends(); }
    void addNewInsertsAndBecomesLastModified();
    void movesAndBookmarks_data() { backends(); }
    void movesAndBookmarks();
    void updateWritesFieldsWithBlanksHyphensAndAsterisk_data() { backends(); }
    void updateWritesFieldsWithBlanksHyphensAndAsterisk();
    void refusedValueNamesTheField_data() { backends(); }
    void refusedValueNamesTheField();
    void deleteMakesTheNextRowCurrent_data() { backends(); }
    void deleteMakesTheNextRowCurrent();
    void refreshSeesRowsOfOtherConnections_data() { backends(); }
    void refreshSeesRowsOfOtherConnections();
    void queryTextIsReadOnlyWithItsFields_data();
    void queryTextIsReadOnlyWithItsFields();
    void countsBeyondSixteenBits_data() { backends(); }
    void countsBeyondSixteenBits();
    void keysAreRightAcrossChunks_data() { backends(); }
    void keysAreRightAcrossChunks();
    void openingScanReadsEveryRowOnce_data();
    void openingScanReadsEveryRowOnce();
    void otherProgramsChangesDoNotConfuseTheSet_data() { backends(); }
    void otherProgramsChangesDoNotConfuseTheSet();
    void textsRoundTripExactly_data();
    void textsRoundTripExactly();

    // About the server alone: a file has no connection to lose.
    void lostServerIsNamedAndNothingWritten();

private:
    // Serves as the whole data table of the tests that vary by back end only. A test with further
    // columns declares them itself and adds its rows with newBackendRow().
    static void backends()
    {
        // The column has to exist before the first row is added, as QtTest fills rows by the
        // columns already declared.
        QTest::addColumn<Backend>("backend");
        addBackendRows();
    }
};

// Compares the whole schema at once: each line is a table's name, a '|' and its column names in
// table order. A table or column added, dropped, renamed or moved fails here, so this list changes
// together with what newdb makes.
void TestRecordSet::freshFileHasTheFourTablesAndOneHeadingRow()
{
    WorkFolder work;
    const QStringList tables = work.sql(QStringLiteral(
        "SELECT name, (SELECT group_concat(name, ',') FROM pragma_table_info(m.name)) FROM sqlite_master m "
        "WHERE type = 'table' ORDER BY name"));
    QCOMPARE(tables, QStringList({
                         QStringLiteral("balance|Date,Descriptions,F*,Debit,Credit,Balance"),
                         QStringLiteral("infoinventaire|Store name,Date,Time"),
                         QStringLiteral("product|Product Name,Product Number,Purchase date,Kind of purchase,"
                                        "Product category,Price -kg or by unit-,Quantity -kg or by unit-,"
                                        "Total Price of product"),
                         QStringLiteral("product_price_kind|Product,Priced per"),
                         QStringLiteral("recipe_cost_choice|Recipe,Ingredient,Product Name"),
                         QStringLiteral("recipes|Recipe Name,Date,Time,Ingredients,Instructions"),
                         QStringLiteral("week_menu|Recipe,Recipe Name,Factor"),
                         QStringLiteral("week_menu_bought|Line"),
                     }));
    // The bare column beside count(*) is SQLite's leniency; with a single row it can only be that
    // row's value. The expected "1|" therefore means one row whose store name is NULL or empty.
    QCOMPARE(work.sql(QStringLiteral("SELECT count(*), coalesce(\"Store name\", '') FROM infoinventaire")),
             QStringList{QStringLiteral("1|")});
    QCOMPARE(work.sql(QStringLiteral("PRAGMA journal_mode")), QStringList{QStringLiteral("wal")});
    // Compares with schemaversion::newest() and not with a fixed number, so a new schema version
    // needs no change here.
    QCOMPARE(work.sql(QStringLiteral("PRAGMA user_version")),
             QStringList{QString::number(schemaversion::newest())});
}

// Makes the database a second time at the path of an existing one. The call must report failure,
// and the row put in beforehand must still be there, which shows that the file was not replaced on
// the way to failing.
void TestRecordSet::newdbRefusesToOverwrite()
{
    WorkFolder work;
    work.sql(QStringLiteral("INSERT INTO recipes (\"Recipe Name\") VALUES ('kept')"));
    QVERIFY(!WorkFolder::makeDatabase(work.databasePath()));
    QCOMPARE(work.sql(QStringLiteral("SELECT \"Recipe Name\" FROM recipes")),
             QStringList{QStringLiteral("kept")});
}

void TestRecordSet::openingReportsABadFile_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<int>("number");
    // SQLite by itself takes a file of zero bytes for a new, empty database, so this refusal
    // cannot be left to SQLite's own header check.
    QTest::newRow("empty file") << QByteArray() << int(ErrNotADatabase);
    QTest::newRow("random bytes") << QByteArray(4096, '\x9c') << int(ErrNotADatabase);
    // The four zero bytes are built separately because a C string literal that began with them
    // would end at the first one when converted.
    QTest::newRow("another kind") << (QByteArray(4, '\0') + "Standard Jet DB" + QByteArray(2000, '\0'))
                                  << int(ErrNotADatabase);
}

void TestRecordSet::openingReportsABadFile()
{
    QFETCH(QByteArray, content);
    QFETCH(int, number);
    // With false the folder comes without a database, so the file written below is the only
    // INVENTORY.MDB there.
    WorkFolder work(false);
    {
        // The inner block closes the file before the database opens it; otherwise part of the
        // content could still sit in QFile's buffer.
        QFile file(work.databasePath());
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
    }
    // Opening the database and opening the set stand in one try block, so the error may come from
    // either step; the test fixes its number and that it names the file, not the moment it is
    // thrown.
    try {
        Database database;
        RecordSet records(database, QStringLiteral("product"));
        QFAIL("opened a file that is not a database");
    } catch (const DataError& error) {
        QCOMPARE(error.number, number);
        QVERIFY2(error.text.contains(QStringLiteral("INVENTORY.MDB")), qPrintable(error.text));
    }
    // A refused file must be left byte for byte as it was. Setting a journal mode or writing a
    // header before the check would show here.
    QFile file(work.databasePath());
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), content);
}

void TestRecordSet::missingFileIsReported()
{
    WorkFolder work(false);
    try {
        Database database;
        QFAIL("opened a missing file");
    } catch (const DataError& error) {
        QCOMPARE(error.number, int(ErrFileNotFound));
        QVERIFY(error.text.contains(QStringLiteral("'INVENTORY.MDB'")));
        // Either spelling of the folder will do, since a temporary path can run through a symbolic
        // link and the message may hold the resolved or the given form.
        QVERIFY2(error.text.contains(QDir(work.path()).canonicalPath()) || error.text.contains(work.path()),
                 qPrintable(error.text));
    }
    // SQLite creates a missing file when it is opened with the create flag, so this guards against
    // an empty database being left behind by a failed opening.
    QVERIFY(!QFile::exists(work.databasePath()));
}

void TestRecordSet::fileIsOpenedByTheNameGiven_data()
{
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("name");
    QTest::newRow("plain") << QStringLiteral("kitchen") << QStringLiteral("stock.db");
    // In an SQLite URI '?' starts the parameters, '#' the fragment and '%20' is an escaped blank.
    // Put unescaped into a URI, this name would end at its '?' and mode=memory would ask for a
    // database in memory, with nothing written to disk.
    QTest::newRow("URI characters") << QStringLiteral("a?b#c%20d&mode=ro") << QStringLiteral("x?mode=memory");
    QTest::newRow("blanks and accents") << QStringLiteral("Küche 2") << QStringLiteral("Vorräte.MDB");
}

// The file named, in any folder, is the one opened and written; a name that looks like part of
// an SQLite URI stays a name. The same name missing is reported and never created.
void TestRecordSet::fileIsOpenedByTheNameGiven()
{
    QFETCH(QString, folder);
    QFETCH(QString, name);
    WorkFolder work; // the working folder's own INVENTORY.MDB must stay untouched
    QVERIFY(QDir(work.path()).mkpath(folder));
    const QString path = QDir(work.path()).filePath(folder + u'/' + name);
    // The first opening comes before the file is made, so one row of data covers both the missing
    // file and the present one under the same difficult name.
    try {
        Database missing(path);
        QFAIL("opened a missing file");
    } catch (const DataError& error) {
        QCOMPARE(error.number, int(ErrFileNotFound));
        QVERIFY2(error.text.contains(u'\'' + name + u'\'') && error.text.contains(folder),
                 qPrintable(error.text));
    }
    QVERIFY(!QFile::exists(path));

    QVERIFY(WorkFolder::makeDatabase(path));
    {
        // The inner block closes the connection before the folder is listed: SQLite removes the
        // -wal and -shm files beside a database when its last connection closes, and either would
        // spoil the list of exactly one file.
        Database database(path);
        QCOMPARE(database.filePath(), QFileInfo(path).absoluteFilePath());
        RecordSet records(database, QStringLiteral("recipes"));
        records.addNew();
        records.update({{0, QStringLiteral("Named")}});
    }
    QCOMPARE(QDir(QFileInfo(path).path()).entryList(QDir::Files | QDir::NoDotAndDotDot), QStringList{name});
    // Checks the other side too: the new recipe must not have gone into the default INVENTORY.MDB
    // of the working folder.
    QVERIFY(work.sql(QStringLiteral("SELECT * FROM recipes")).isEmpty());
    // Reads the row back with the plain SQLite calls, so the check does not rest on the Database
    // class that is being tested. Without the SQLITE_OPEN_URI flag the path is passed as a file
    // name, and read-only opening cannot create a file.
    sqlite3* other = nullptr;
    QCOMPARE(sqlite3_open_v2(path.toUtf8().constData(), &other, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    sqlite3_stmt* names = nullptr;
    QCOMPARE(sqlite3_prepare_v2(other, "SELECT \"Recipe Name\" FROM recipes", -1, &names, nullptr),
             SQLITE_OK);
    QCOMPARE(sqlite3_step(names), SQLITE_ROW);
    // The text belongs to the statement and is gone once that is finalized, so it is copied into a
    // QString first. The statement is finalized before the close, because sqlite3_close() refuses
    // while one is open, and the comparison comes last so that a mismatch leaves no handle open.
    const QString stored = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(names, 0)));
    sqlite3_finalize(names);
    sqlite3_close(other);
    QCOMPARE(stored, QStringLiteral("Named"));
}

void TestRecordSet::decimalFieldsRefuseNonNumbers_data()
{
    QTest::addColumn<Backend>("backend");
    QTest::addColumn<QString>("value");
    QTest::addColumn<bool>("taken");
    // Plain C strings keep the table short; they become QString when the rows are added below.
    // With 19 values and two back ends this makes 38 cases.
    struct Row
    {
        const char* name;
        const char* value;
        bool taken;
    };
    // The quick test of the newer layout takes SQLite's own renderings of numbers; the exponent
    // forms and the rest below are not numbers.
    const Row rows[] = {
        {"decimal", "12.5", true},
        {"negative fraction", "-0.25", true},
        {"28 digits", "1234567890.123456789012345678", true},
        {"plus sign", "+3", true},
        {"empty", "", true},
        {"word", "abc", false},
        {"comma", "12,5", false},
        {"two points", "1.2.3", false},
        {"sign inside", "1-2", false},
        {"blank", " 5", false},
        {"exponent", "1e5", false},
        {"lone sign", "-", false},
        {"lone point", ".", false},
        {"trailing zeros", "12.50", true},
        {"leading point", ".5", true},
        {"exponent form of a large number", "1.0e+20", false},
        {"exponent form of a small number", "1.0e-05", false},
        {"infinity", "Inf", false},
        {"hexadecimal", "0x10", false},
    };
    // Both back ends get the same values and the same verdicts, so a number one of them takes and
    // the other refuses fails the test.
    for (const Backend backend : bothBackends) {
        for (const Row& row : rows)
            newBackendRow(backend, row.name) << QString::fromUtf8(row.value) << row.taken;
    }
}

// Checks the rule in the tables themselves: the values go in by SQL, without a RecordSet, so the
// refusal has to come from the database.
void TestRecordSet::decimalFieldsRefuseNonNumbers()
{
    QFETCH(QString, value);
    QFETCH(bool, taken);
    // An empty result means this case cannot run on its back end, and the test returns before
    // making a book. The other tests by back end begin in the same way.
    const std::optional<Backend> backend = caseBackend();
    if (!backend)
        return;
    const TestBook book(*backend);
    for (const char* field : {"Debit", "Credit", "Balance"}) {
        // The field name has to be part of the SQL text, as a placeholder can stand only for a
        // value; the value itself is bound. An empty refusal means the row was taken.
        const QString refusal = book.refusal(
            QStringLiteral("INSERT INTO balance (\"%1\") VALUES (?)").arg(QString::fromLatin1(field)),
            {value});
        QVERIFY2(refusal.isEmpty() == taken, qPrintable(refusal));
    }
    if (taken) {
        // Each insert filled one of the three fields and left the others NULL, so coalesce finds
        // the one value of each row. The comparison is by text: "12.50" must keep its last zero,
        // "+3" its sign, and the 28 digits must not be rounded as a double would round them.
        QCOMPARE(book.sql(QStringLiteral("SELECT coalesce(\"Debit\", \"Credit\", \"Balance\") FROM balance "
                                         "ORDER BY %1")
                              .arg(book.rowKey())),
                 QStringList({value, value, value}));
    }
}

void TestRecordSet::missingTableIsReported()
{
    const std::optional<Backend> backend = caseBackend();
    if (!backend)
        return;
    const TestBook book(*backend);
    book.sql(QStringLiteral("DROP TABLE recipes"));
    // Stands outside the try block: the book must still open with a table gone, and only the set
    // on that table reports it.
    const Database database(book.name());
    try {
        RecordSet records(database, QStringLiteral("recipes"));
        QFAIL("opened a missing table");
    } catch (const DataError& error) {
        QCOMPARE(error.number, int(ErrTableMissing));
        QVERIFY(error.text.contains(QStringLiteral("recipes")));
    }
}

// Position -1 stands for no current record. Whatever needs a current record has to throw then, and
// the count at the end shows that the refused update did not turn into an insert.
void TestRecordSet::emptySetHasNoCurrentRecord()
{
    const std::optional<Backend> backend = caseBackend();
    if (!backend)
        return;
    const TestBook book(*backend);
    const Database database(book.name());
    RecordSet records(database, QStringLiteral("recipes"));
    QCOMPARE(records.recordCount(), 0);
    QCOMPARE(records.absolutePosition(), -1);
    try {
        records.update({{0, QStringLiteral("x")}});
        QFAIL("updated an empty set");
    } catch (const DataError& error) {
        QCOMPARE(error.text, QStringLiteral("No current record."));
    }
    QVERIFY_THROWS_EXCEPTION(DataError, records.lastModified());
    QVERIFY_THROWS_EXCEPTION(DataError, records.moveFirst());
    QCOMPARE(book.sql(QStringLiteral("SELECT count(*) FROM recipes")), QStringList{QStringLiteral("0")});
}

void TestRecordSet::addNewInsertsAndBecomesLastModified()
{
    const std::optional<Backend> backend = caseBackend();
    if (!backend)
        return;
    const TestBook book(*backend);
    const Database database(book.name());
    RecordSet records(database, QStringLiteral("recipes"));
    // addNew() only begins a new record: until update() the set is in its adding state with
    // position -1, and the row exists once update() has stored it.
    records.addNew();
    QVERIFY(records.isAdding());
    QCOMPARE(records.absolutePosition(), -1);
    // The line break is written as carriage return and line feed, and both must survive. The query
    // further down finds the row by this very text.
    const QString ingredients = QStringLiteral("water\r\nsalt");
    records.update({{0, QStringLiteral("Soup")}, {3, ingredients}});
    QCOMPARE(records.recordCount(), 1);
    QCOMPARE(records.absolutePosition(), 0);
    // After the save the new row is the current one and also the last modified one, so both
    // bookmarks are equal.
    QCOMPARE(records.lastModified(), records.bookmark());
    QCOMPARE(records.currentValue(3), ingredients);
    QCOMPARE(book.sql(QStringLiteral("SELECT \"Recipe Name\" FROM recipes WHERE \"Ingredients\" = ?"),
                      {ingredients}),
             QStringList{QStringLiteral("Soup")});

    // Cancelling goes back to the record that was current before, here row 0, and leaves the count
    // alone; it does not stay at -1.
    records.addNew();
    records.cancelAdd();
    QCOMPARE(records.recordCount(), 1);
    QCOMPARE(records.absolutePosition(), 0);
}

void TestRecordSet::movesAndBookmarks()
{
    const std::optional<Backend> backend = caseBackend();
    if (!backend)
        return;
    const TestBook book(*backend);
    for (const char* name : {"a", "b", "c"})
        book.sql(QStringLiteral("INSERT INTO recipes (\"Recipe Name\") VALUES (?)"),
                 {QString::fromLatin1(name)});
    const Database database(book.name());
    RecordSet records(database, QStringLiteral("recipes"));
    // A set that has rows opens on the first one, and positions count from 0, so the three rows
    // are 0, 1 and 2.
    QCOMPARE(records.absolutePosition(), 0);
    records.moveLast();
    QCOMPARE(records.currentValue(0), QStringLiteral("c"));
    // Moving past either end stays on the end row and does not throw: from row 2 the next is still
    // 2, and below, from row 0 the previous is still 0.
    records.moveNext();
    QCOMPARE(records.absolutePosition(), 2);
    const RecordSet::Bookmark last = records.bookmark();
    records.moveFirst();
    records.movePrevious();
    QCOMPARE(records.absolutePosition(), 0);
    records.moveNext();
    QCOMPARE(records.currentValue(0), QStringLiteral("b"));
    records.setBookmark(last);
    QCOMPARE(records.currentValue(0), QStringLiteral("c"));
    // A bookmark is a row's key and not its position. With three rows freshly inserted, last + 100
    // is the key of none, and the set must throw instead of moving to a nearby row.
    QVERIFY_THROWS_EXCEPTION(DataError, records.setBookmark(last + 100));
}

// The fields are the table's own, in its order (a server's hidden key is none of them), and names
// with blanks, hyphens and an asterisk take their values.
void TestRecordSet::updateWritesFieldsWithBlanksHyphensAndAsterisk()
{
    const std::optional<Backend> backend = caseBackend();
    if (!backend)
        return;
    const TestBook book(*backend);
    book.sql(QStringLiteral("INSERT INTO balance (\"Date\") VALUES ('1.1.')"));
    book.sql(QStringLiteral("INSERT INTO product (\"Product Name\") VALUES ('Flour')"));
    const Database database(book.name());
    RecordSet balance(database, QStringLiteral("balance"));
    QCOMPARE(balance.fieldNames(),
             QStringList({QStringLiteral("Date"), QStringLiteral("Descriptions"), QStringLiteral("F*"),
                          QStringLiteral("Debit"), QStringLiteral("Credit"), QStringLiteral("Balance")}));
    // Only the fields given are written. Date is not among them, and the check below still finds
    // its '1.1.' beside the new values.
    balance.update({{balance.fieldIndex(QStringLiteral("F*")), QStringLiteral("x")},
                    {balance.fieldIndex(QStringLiteral("Debit")), QStringLiteral("12.5")}});
    RecordSet product(database, QStringLiteral("product"));
    QCOMPARE(product.fieldNames().size(), 8);
    // Quotes, a semicolon, a comment mark and a question mark would each change the statement if
    // the value were put into the SQL text; bound as a value they are stored as they stand.
    const QString quote = QStringLiteral("it's \"quoted\"; DROP TABLE product; -- ?");
    // The leading zeros of 007.50 show that the price is kept as text and not turned into a
    // number.
    product.update({{product.fieldIndex(QStringLiteral("Price -kg or by unit-")), QStringLiteral("007.50")},
                    {product.fieldIndex(QStringLiteral("Product Name")), quote}});
    QCOMPARE(book.sql(QStringLiteral("SELECT \"Date\", \"F*\", \"Debit\" FROM balance")),
             QStringList{QStringLiteral("1.1.|x|12.5")});
    QCOMPARE(book.sql(QStringLiteral("SELECT \"Product Name\", \"Price -kg or by unit-\" FROM product")),
             QStringList{quote + QStringLiteral("|007.50")});
}

// A refused value names its field and leaves the row as it was; the next save works, also after
// a refused new row.
void TestRecordSet::refusedValueNamesTheField()
{
    const std::optional<Backend> backend = caseBackend();
    if (!backend)
        return;
    const TestBook book(*backend);
    book.sql(QStringLiteral("INSERT INTO balance (\"Credit\") VALUES ('3')"));
    const Database database(book.name());
    RecordSet records(database, QStringLiteral("balance"));
    // The checks inside return from the lambda only, not from the test: a failed one is recorded,
    // but the steps after the call still run.
    const auto refused = [&](const RecordSet::Values& values, const QString& word) {
        try {
            records.update(values);
            QFAIL("a word was stored in Debit");
        } catch (const DataError& error) {
            QCOMPARE(error.number, int(ErrValueRefused));
            QCOMPARE(error.field, QStringLiteral("Debit"));
            QVERIFY2(error.text.contains(QStringLiteral("'Debit'")) &&
                         error.text.contains(u'\'' + word + u'\''),
                     qPrintable(error.text));
        }
    };
    // Fields 3 and 4 are Debit and Credit. The 5 for Credit is valid, yet it must not be stored
    // once Debit is refused: the row keeps NULL and 3, so an update is written whole or not at
    // all.
    refused({{3, QStringLiteral("abc")}, {4, QStringLiteral("5")}}, QStringLiteral("abc"));
    QCOMPARE(book.sql(QStringLiteral("SELECT coalesce(\"Debit\", 'null'), \"Credit\" FROM balance")),
             QStringList{QStringLiteral("null|3")});
    records.addNew();
    refused({{3, QStringLiteral("12,50")}}, QStringLiteral("12,50"));
    QCOMPARE(book.sql(QStringLiteral("SELECT count(*) FROM balance")), QStringList{QStringLiteral("1")});
    // No second addNew() is needed, since the refused save left the set adding. This update
    // therefore stores a new row, giving 2 records, and does not change the existing one.
    records.update({{3, QStringLiteral("12.50")}});
    QCOMPARE(records.recordCount(), 2);
    QCOMPARE(book.sql(QStringLiteral("SELECT \"Debit\" FROM balance WHERE \"Debit\" IS NOT NULL")),
             QStringList{QStringLiteral("12.50")});
}

void TestRecordSet::deleteMakesTheNextRowCurrent()
{
    const std::optional<Backend> backend = caseBackend();
    if (!backend)
        return;
    const TestBook book(*backend);
    for (const char* name : {"a", "b", "c"})
        book.sql(QStringLiteral("INSERT INTO recipes (\"Recipe Name\") VALUES (?)"),
                 {QString::fromLatin1(name)});
    const Database database(book.name());
    RecordSet records(database, QStringLiteral("recipes"));
    // Starts from the middle row, b. Deleting it makes c current, the row that followed. Deleting
    // c, with none after it, falls back to a, and deleting a leaves no current record.
    records.moveNext();
    records.deleteCurrent();
    QCOMPARE(records.currentValue(0), QStringLiteral("c"));
    records.deleteCurrent();
    QCOMPARE(records.currentValue(0), QStringLiteral("a"));
    records.deleteCurrent();
    QCOMPARE(records.absolutePosition(), -1);
    QVERIFY_THROWS_EXCEPTION(DataError, records.deleteCurrent());
    QCOMPARE(book.sql(QStringLiteral("SELECT count(*) FROM recipes")), QStringList{QStringLiteral("0")});
}

void TestRecordSet::refreshSeesRowsOfOtherConnections()
{
    const std::optional<Backend> backend = caseBackend();
    if (!backend)
        return;
    const TestBook book(*backend);
    const Database database(book.name());
    RecordSet records(database, QStringLiteral("recipes"));
    book.sql(QStringLiteral("INSERT INTO recipes (\"Recipe Name\") VALUES ('later')"));
    // The set keeps the count it had when it opened, even though the other row is already stored.
    // refresh() reads again, and as the set had no current record, the first row becomes current.
    QCOMPARE(records.recordCount(), 0);
    records.refresh();
    QCOMPARE(records.recordCount(), 1);
    QCOMPARE(records.currentValue(0), QStringLiteral("later"));
}

void TestRecordSet::queryTextIsReadOnlyWithItsFields_data()
{
    QTest::addColumn<Backend>("backend");
    QTest::addColumn<QString>("query");
    const QString quoted = QStringLiteral(
        "select \"Recipe Name\",\"Date\",\"Time\",\"Ingredients\",\"Instructions\" from \"recipes\"");
    for (const Backend backend : bothBackends) {
        newBackendRow(backend, "quoted names") << quoted;
        // A server table's hidden key is none of its fields, wherever '*' puts it.
        newBackendRow(backend, "every field") << QStringLiteral("select * from recipes");
        // The subquery has a name of its own because a PostgreSQL server may insist on an alias
        // there; SQLite takes it either way.
        newBackendRow(backend, "every field of a subquery")
            << QStringLiteral("select * from (select * from recipes) as kept");
    }
    // SQLite's own form of a quoted name, which older query texts use.
    newBackendRow(Backend::File, "bracketed names")
        << QStringLiteral("select [Recipe Name],[Date],[Time],[Ingredients],[Instructions] from [recipes]");
}

void TestRecordSet::queryTextIsReadOnlyWithItsFields()
{
    QFETCH(QString, query);
    const std::optional<Backend> backend = caseBackend();
    if (!backend)
        return;
    const TestBook book(*backend);
    book.sql(QStringLiteral("INSERT INTO recipes VALUES ('n', 'd', 't', 'i', 's')"));
    const Database database(book.name());
    RecordSet records(database, query);
    // The names and their order must be the same for each query text. An extra key column among
    // them would also shift the field numbers used below, where field 4 is Instructions.
    QCOMPARE(records.fieldNames(),
             QStringList({QStringLiteral("Recipe Name"), QStringLiteral("Date"), QStringLiteral("Time"),
                          QStringLiteral("Ingredients"), QStringLiteral("Instructions")}));
    QCOMPARE(records.recordCount(), 1);
    QCOMPARE(records.value(0, 4), QStringLiteral("s"));
    // A set opened from query text can be read but not changed. isUpdatable() says so in advance,
    // and both ways of writing throw.
    QVERIFY(!records.isUpdatable());
    QVERIFY_THROWS_EXCEPTION(DataError, records.update({{0, QStringLiteral("x")}}));
    QVERIFY_THROWS_EXCEPTION(DataError, records.addNew());
}

void TestRecordSet::countsBeyondSixteenBits()
{
    const std::optional<Backend> backend = caseBackend();
    if (!backend)
        return;
    const TestBook book(*backend);
    // The recursive query counts up inside the database, so 40000 rows take one statement.
    book.sql(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 40000) "
                            "INSERT INTO product (\"Product Name\") SELECT 'p' || i FROM n"));
    const Database database(book.name());
    RecordSet records(database, QStringLiteral("product"));
    QCOMPARE(records.recordCount(), 40000);
    records.moveLast();
    QCOMPARE(records.absolutePosition(), 39999);
    QCOMPARE(records.currentValue(0), QStringLiteral("p40000"));
    // 32768 is the first row number a signed 16-bit integer cannot hold, its largest being 32767.
    // Rows count from 0 and names from 1, so that row is p32769.
    QCOMPARE(records.value(32768, 0), QStringLiteral("p32769"));
}

void TestRecordSet::keysAreRightAcrossChunks()
{
    const std::optional<Backend> backend = caseBackend();
    if (!backend)
        return;
    const TestBook book(*backend);
    const QString key = book.rowKey();
    // Starts with 50000 rows. The delete that follows removes the 16666 keys divisible by 3, which
    // leaves 33334 rows with keys 1, 2, 4, 5, 7 and so on, so a row's place can no longer be
    // worked out from its key by subtraction.
    book.sql(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 50000) "
                            "INSERT INTO product (\"Product Name\") SELECT 'p' || i FROM n"));
    book.sql(QStringLiteral("DELETE FROM product WHERE %1 % 3 = 0").arg(key)); // keys with gaps
    const QStringList expected =
        book.sql(QStringLiteral("SELECT \"Product Name\" FROM product ORDER BY %1").arg(key));
    const QStringList expectedKeys = book.sql(QStringLiteral("SELECT %1 FROM product ORDER BY %1").arg(key));
    const Database database(book.name());
    {
        // Far chunks first (read from the end, by offset), then their neighbours; more keys than a
        // server sends at once.
        RecordSet records(database, QStringLiteral("product"));
        QCOMPARE(records.recordCount(), expected.size());
        // The order matters, because what the set has read before decides what it still has to
        // fetch: the last row comes first on a fresh set, and 4095, 4096 and 4097 lie on both
        // sides of a multiple of 4096.
        for (qint64 row : {qint64(expected.size() - 1), qint64(5000), qint64(4095), qint64(4096), qint64(0),
                           qint64(6000), qint64(2), qint64(4097), qint64(33000)}) {
            records.moveTo(row);
            QCOMPARE(records.currentValue(0), expected[row]);
        }
    }
    {
        // A walk from the start, and a bookmark found without its chunk.
        RecordSet records(database, QStringLiteral("product"));
        for (qint64 row = 0; row < records.recordCount(); ++row)
            QCOMPARE(records.value(row, 0), expected[row]);
        // A second set, in which no row has been asked for by number yet, so the bookmark has to
        // be turned into a position without help from the walk above.
        RecordSet other(database, QStringLiteral("product"));
        // With keys counted from 1, row 6000 has key 9001, as each pair of rows uses up three
        // keys. A position taken from the key alone would be 9000.
        other.setBookmark(expectedKeys[6000].toLongLong());
        QCOMPARE(other.absolutePosition(), 6000);
        // After the delete the later rows move up by one: row 6000 now shows what was row 6001,
        // row 4095 is unaffected, and the last row is one lower than before.
        other.deleteCurrent();
        QCOMPARE(other.currentValue(0), expected[6001]);
        other.moveTo(4095);
        QCOMPARE(other.currentValue(0), expected[4095]);
        other.moveTo(other.recordCount() - 1);
        QCOMPARE(other.currentValue(0), expected.last());
        other.addNew();
        other.update({{0, QStringLiteral("new")}});
        // One row went and one came, so the count is back at expected.size() and the new row is
        // its last. Row 6000 must still show the shifted value after the insert.
        QCOMPARE(other.absolutePosition(), expected.size() - 1);
        QCOMPARE(other.value(6000, 0), expected[6001]);
    }
}

void TestRecordSet::openingScanReadsEveryRowOnce_data()
{
    QTest::addColumn<Backend>("backend");
    QTest::addColumn<QString>("deleted"); // the rows removed before opening, as a condition on the key %1
    QTest::addColumn<QString>("field");
    QTest::addColumn<bool>("scanned");
    for (const Backend backend : bothBackends) {
        // No key is below 0, so this condition deletes nothing and the keys stay without gaps.
        newBackendRow(backend, "keys without gaps") << "%1 < 0"
                                                    << "Product Name" << true;
        // Removing key 1 as well makes the first remaining key 2, so a scan that took the first
        // key for granted would go wrong. Of 60000 rows 39999 remain.
        newBackendRow(backend, "keys with gaps") << "%1 % 3 = 0 OR %1 = 1"
                                                 << "Product Name" << true;
        newBackendRow(backend, "every row deleted") << "%1 > 0"
                                                    << "Product Name" << true;
        // A field the table does not have is no error: the set opens and counts as usual, and the
        // scan's function is simply not called.
        newBackendRow(backend, "a field the table lacks") << "%1 % 3 = 0"
                                                          << "Colour" << false;
    }
}

// The pass that counts the rows when a set opens hands over the field of each row, in stored
// order; the keys it leaves are the ones the set reads otherwise.
void TestRecordSet::openingScanReadsEveryRowOnce()
{
    QFETCH(QString, deleted);
    QFETCH(QString, field);
    QFETCH(bool, scanned);
    const std::optional<Backend> backend = caseBackend();
    if (!backend)
        return;
    const TestBook book(*backend);
    const QString key = book.rowKey();
    // Mixes three kinds of value: NULL when the number divides by 7, an empty text when the
    // remainder is 1, and a name otherwise. Row 7 is NULL, row 8 empty and row 9 'p9'.
    book.sql(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 60000) "
                            "INSERT INTO product (\"Product Name\") SELECT CASE i % 7 WHEN 0 THEN NULL "
                            "WHEN 1 THEN '' ELSE 'p' || i END FROM n"));
    // The remainder sign survives arg(), as only a percent sign followed directly by a digit is a
    // place marker; "%1 % 3" has a blank there.
    book.sql(QStringLiteral("DELETE FROM product WHERE ") + deleted.arg(key));
    QStringList expected =
        book.sql(QStringLiteral("SELECT \"Product Name\" FROM product ORDER BY %1").arg(key));
    // book.sql() writes NULL as "<null>", while the scan hands it over as an empty text. Both must
    // look alike before the lists are compared.
    expected.replaceInStrings(QStringLiteral("<null>"), QString());
    const Database database(book.name());
    QStringList visited;
    // The function gets a view of the text, not a text of its own, so it copies the characters
    // into a QString at once.
    const RowScan scan{field, [&](std::string_view text) {
                           visited << QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
                       }};
    RecordSet records(database, QStringLiteral("product"), scan);
    QCOMPARE(visited, scanned ? expected : QStringList());
    // Opened without a scan, this set is the measure: count, values and keys must not depend on
    // whether a scan ran.
    const RecordSet counted(database, QStringLiteral("product"));
    QCOMPARE(records.recordCount(), counted.recordCount());
    // First, middle and last row. For an empty set these come to 0, 0 and -1, and the check below
    // skips all three.
    for (const qint64 row : {qint64(0), records.recordCount() / 2, records.recordCount() - 1}) {
        if (row < 0 || row >= records.recordCount())
            continue;
        QCOMPARE(records.value(row, 0), counted.value(row, 0));
        records.moveTo(row);
        // The bookmark must be the key found at the same offset when the table is sorted by key.
        QCOMPARE(records.bookmark(),
                 book.sql(QStringLiteral("SELECT %1 FROM product ORDER BY %1 LIMIT 1 OFFSET ?").arg(key),
                          {QString::number(row)})
                     .value(0)
                     .toLongLong());
    }
}

void TestRecordSet::otherProgramsChangesDoNotConfuseTheSet()
{
    const std::optional<Backend> backend = caseBackend();
    if (!backend)
        return;
    const TestBook book(*backend);
    for (const char* name : {"a", "b", "c"})
        book.sql(QStringLiteral("INSERT INTO recipes (\"Recipe Name\") VALUES (?)"),
                 {QString::fromLatin1(name)});
    const Database database(book.name());
    RecordSet records(database, QStringLiteral("recipes"));
    book.sql(QStringLiteral("INSERT INTO recipes (\"Recipe Name\") VALUES ('theirs')"));
    records.addNew();
    records.update({{0, QStringLiteral("ours")}});
    // The table holds five rows by now, but the set counts only its three and the one it added,
    // which takes position 3 directly after c.
    QCOMPARE(records.recordCount(), 4); // their row joins at the next refresh
    QCOMPARE(records.value(3, 0), QStringLiteral("ours"));
    book.sql(QStringLiteral("DELETE FROM recipes WHERE \"Recipe Name\" = 'b'"));
    records.moveTo(1); // still shows what it read, but cannot store into the row that is gone
    try {
        records.update({{0, QStringLiteral("lost?")}});
        QFAIL("stored into a deleted row");
    } catch (const DataError& error) {
        QCOMPARE(error.number, int(ErrRecordDeleted));
    }
    records.refresh();
    // Four again, but not the same four: b has gone and their row has come in. In key order they
    // are a, c, theirs and ours, so theirs is at 2.
    QCOMPARE(records.recordCount(), 4);
    QCOMPARE(records.value(2, 0), QStringLiteral("theirs"));
}

void TestRecordSet::textsRoundTripExactly_data()
{
    QTest::addColumn<Backend>("backend");
    QTest::addColumn<QString>("text");
    QString planes;
    // Takes three characters from each of the 17 Unicode planes: plane 1 gives 0x10041, 0x10100
    // and 0x1FFFD. Above plane 0 each one needs two UTF-16 units and four UTF-8 bytes. The offset
    // 0xFFFD stops short of the last two values of a plane, which are not characters.
    for (char32_t plane = 0; plane <= 16; ++plane) {
        for (char32_t offset : {0x41u, 0x100u, 0xFFFDu}) {
            const char32_t scalar = plane * 0x10000 + offset;
            planes += QString::fromUcs4(&scalar, 1);
        }
    }
    for (const Backend backend : bothBackends) {
        newBackendRow(backend, "every plane") << planes;
        // Also holds the marks of placeholders and of QString::arg(), which would be replaced if
        // the text passed through either as a pattern.
        newBackendRow(backend, "quotes and SQL")
            << QStringLiteral("'; DROP TABLE recipes; -- \"x\" [y] `z` %1 %% ?1 :a @b $c");
        newBackendRow(backend, "line breaks and tabs") << QStringLiteral("one\r\ntwo\n\tthree\r\n\r\n");
        newBackendRow(backend, "blanks only") << QStringLiteral("   ");
        // The ending differs from the rest, so a text cut short at some limit cannot pass for the
        // whole.
        newBackendRow(backend, "a million characters")
            << QString(1000000, QLatin1Char('x')) + QStringLiteral("end");
    }
}

// Whatever a user can type reaches the file and comes back unchanged, read by the record set and
// by another connection alike.

// Whatever a user can type reaches the book and comes back unchanged, read by the record set and
// by another connection alike.
void TestRecordSet::textsRoundTripExactly()
{
    QFETCH(QString, text);
    const std::optional<Backend> backend = caseBackend();
    if (!backend)
        return;
    const TestBook book(*backend);
    const Database database(book.name());
    {
        RecordSet records(database, QStringLiteral("recipes"));
        records.addNew();
        RecordSet::Values values;
        for (int field = 0; field < records.fieldNames().size(); ++field)
            values.insert(field, text);
        records.update(values);
    }
    RecordSet records(database, QStringLiteral("recipes"));
    for (int field = 0; field < records.fieldNames().size(); ++field)
        QVERIFY(records.currentValue(field) == text);
    // The database does the comparing here: ?1 stands for the same bound text five times, and the
    // row counts only if all its fields are equal to it.
    QCOMPARE(
        book.sql(QStringLiteral("SELECT count(*) FROM recipes WHERE \"Recipe Name\" = ?1 AND \"Date\" = ?1 "
                                "AND \"Time\" = ?1 AND \"Ingredients\" = ?1 AND \"Instructions\" = ?1"),
                 {text}),
        QStringList{QStringLiteral("1")});
}

// The server ends the book's connection (a restart, an administrator): the next save says the
// connection was lost, naming the book, and writes nothing; the save after it connects again and
// works, a new row too.
void TestRecordSet::lostServerIsNamedAndNothingWritten()
{
    if (!testserver::required())
        return;
    const TestBook book(Backend::Server);
    book.sql(QStringLiteral("INSERT INTO recipes (\"Recipe Name\") VALUES ('Soup')"));
    const Database database(book.name());
    RecordSet records(database, QStringLiteral("recipes"));
    // Asks on the handle of the database under test, so the process number is that of its own
    // connection and not of the book's.
    Statement backend(database.handle(), QStringLiteral("SELECT pg_backend_pid()"));
    QVERIFY(backend.step());
    // The book's connection ends the other one. The number arrives as text and is cast to int for
    // the function; 't' is PostgreSQL's text for true.
    QCOMPARE(book.sql(QStringLiteral("SELECT pg_terminate_backend(?::int)"), {backend.text(0)}),
             QStringList{QStringLiteral("t")});
    try {
        records.update({{0, QStringLiteral("Broth")}});
        QFAIL("a save on a lost connection went through");
    } catch (const DataError& error) {
        QCOMPARE(error.number, int(ErrConnectionLost));
        QVERIFY2(error.text.contains(database.bookName()), qPrintable(error.text));
    }
    QCOMPARE(book.sql(QStringLiteral("SELECT \"Recipe Name\" FROM recipes")),
             QStringList{QStringLiteral("Soup")});
    // The same set goes on without a refresh: its current record is still the old row, so this
    // save changes Soup to Broth, and the new row is added after it.
    records.update({{0, QStringLiteral("Broth")}});
    records.addNew();
    records.update({{0, QStringLiteral("Stew")}});
    // Without an ORDER BY the server promises no order, and an updated row may well come after a
    // newer one, so the rows are sorted by the hidden key.
    QCOMPARE(book.sql(QStringLiteral("SELECT \"Recipe Name\" FROM recipes ORDER BY vorn_key")),
             (QStringList{QStringLiteral("Broth"), QStringLiteral("Stew")}));
}

// Runs the slots with a QCoreApplication, so no display is needed. The generated moc code is
// included at the end because the class with Q_OBJECT is declared in a source file and not in a
// header.
QTEST_GUILESS_MAIN(TestRecordSet)
#include "tst_recordset.moc"
