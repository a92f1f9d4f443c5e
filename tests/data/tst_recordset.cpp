// The database file as newdb makes it, opening it, and the record set's operations.
#include "data/database.h"
#include "data/recordset.h"
#include "data/schemaversion.h"
#include "fixture.h"

#include <QDir>
#include <QFile>
#include <QtTest>
#include <sqlite3.h>

class TestRecordSet : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void freshFileHasTheFourTablesAndOneHeadingRow();
    void newdbRefusesToOverwrite();
    void decimalFieldsRefuseNonNumbers_data();
    void decimalFieldsRefuseNonNumbers();
    void openingReportsABadFile_data();
    void openingReportsABadFile();
    void missingTableIsReported();
    void fileIsOpenedByTheNameGiven_data();
    void fileIsOpenedByTheNameGiven();
    void emptySetHasNoCurrentRecord();
    void addNewInsertsAndBecomesLastModified();
    void movesAndBookmarks();
    void updateWritesFieldsWithBlanksHyphensAndAsterisk();
    void refusedValueNamesTheField();
    void deleteMakesTheNextRowCurrent();
    void refreshSeesRowsOfOtherConnections();
    void queryTextIsReadOnlyWithItsFields();
    void countsBeyondSixteenBits();
    void keysAreRightAcrossChunks();
    void openingScanReadsEveryRowOnce_data();
    void openingScanReadsEveryRowOnce();
    void otherProgramsChangesDoNotConfuseTheSet();
    void textsRoundTripExactly_data();
    void textsRoundTripExactly();
};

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
    QCOMPARE(work.sql(QStringLiteral("SELECT count(*), coalesce(\"Store name\", '') FROM infoinventaire")),
             QStringList{QStringLiteral("1|")});
    QCOMPARE(work.sql(QStringLiteral("PRAGMA journal_mode")), QStringList{QStringLiteral("wal")});
    QCOMPARE(work.sql(QStringLiteral("PRAGMA user_version")),
             QStringList{QString::number(schemaversion::newest())});
}

void TestRecordSet::newdbRefusesToOverwrite()
{
    WorkFolder work;
    work.sql(QStringLiteral("INSERT INTO recipes (\"Recipe Name\") VALUES ('kept')"));
    QVERIFY(!WorkFolder::makeDatabase(work.databasePath()));
    QCOMPARE(work.sql(QStringLiteral("SELECT \"Recipe Name\" FROM recipes")),
             QStringList{QStringLiteral("kept")});
}

void TestRecordSet::decimalFieldsRefuseNonNumbers_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<bool>("taken");
    QTest::newRow("decimal") << "12.5" << true;
    QTest::newRow("negative fraction") << "-0.25" << true;
    QTest::newRow("28 digits") << "1234567890.123456789012345678" << true;
    QTest::newRow("plus sign") << "+3" << true;
    QTest::newRow("empty") << "" << true;
    QTest::newRow("word") << "abc" << false;
    QTest::newRow("comma") << "12,5" << false;
    QTest::newRow("two points") << "1.2.3" << false;
    QTest::newRow("sign inside") << "1-2" << false;
    QTest::newRow("blank") << " 5" << false;
    QTest::newRow("exponent") << "1e5" << false;
    QTest::newRow("lone sign") << "-" << false;
    QTest::newRow("lone point") << "." << false;
    // The quick test of the newer layout takes SQLite's own renderings of numbers; these are not.
    QTest::newRow("trailing zeros") << "12.50" << true;
    QTest::newRow("leading point") << ".5" << true;
    QTest::newRow("exponent form of a large number") << "1.0e+20" << false;
    QTest::newRow("exponent form of a small number") << "1.0e-05" << false;
    QTest::newRow("infinity") << "Inf" << false;
    QTest::newRow("hexadecimal") << "0x10" << false;
}

void TestRecordSet::decimalFieldsRefuseNonNumbers()
{
    QFETCH(QString, value);
    QFETCH(bool, taken);
    WorkFolder work;
    for (const char* field : {"Debit", "Credit", "Balance"}) {
        const QStringList result = work.sql(
            QStringLiteral("INSERT INTO balance (\"%1\") VALUES (?)").arg(QString::fromLatin1(field)),
            {value});
        QCOMPARE(result.isEmpty(), taken);
    }
    if (taken) {
        const QString stored = QStringList({value, value, value}).join(u'|');
        QCOMPARE(work.sql(QStringLiteral(
                     "SELECT group_concat(coalesce(Debit, Credit, Balance), '|') FROM balance")),
                 QStringList{stored});
    }
}

void TestRecordSet::openingReportsABadFile_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<int>("number");
    QTest::newRow("empty file") << QByteArray() << int(ErrNotADatabase);
    QTest::newRow("random bytes") << QByteArray(4096, '\x9c') << int(ErrNotADatabase);
    QTest::newRow("another kind") << (QByteArray(4, '\0') + "Standard Jet DB" + QByteArray(2000, '\0'))
                                  << int(ErrNotADatabase);
}

void TestRecordSet::openingReportsABadFile()
{
    QFETCH(QByteArray, content);
    QFETCH(int, number);
    WorkFolder work(false);
    {
        QFile file(work.databasePath());
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
    }
    try {
        Database database;
        RecordSet records(database, QStringLiteral("product"));
        QFAIL("opened a file that is not a database");
    } catch (const DataError& error) {
        QCOMPARE(error.number, number);
        QVERIFY2(error.text.contains(QStringLiteral("INVENTORY.MDB")), qPrintable(error.text));
    }
    QFile file(work.databasePath());
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), content);
}

void TestRecordSet::missingTableIsReported()
{
    {
        WorkFolder work(false);
        try {
            Database database;
            QFAIL("opened a missing file");
        } catch (const DataError& error) {
            QCOMPARE(error.number, int(ErrFileNotFound));
            QVERIFY(error.text.contains(QStringLiteral("'INVENTORY.MDB'")));
            QVERIFY2(error.text.contains(QDir(work.path()).canonicalPath()) ||
                         error.text.contains(work.path()),
                     qPrintable(error.text));
        }
        QVERIFY(!QFile::exists(work.databasePath()));
    }
    WorkFolder work;
    work.sql(QStringLiteral("DROP TABLE recipes"));
    Database database;
    try {
        RecordSet records(database, QStringLiteral("recipes"));
        QFAIL("opened a missing table");
    } catch (const DataError& error) {
        QCOMPARE(error.number, int(ErrTableMissing));
        QVERIFY(error.text.contains(QStringLiteral("recipes")));
    }
}

void TestRecordSet::fileIsOpenedByTheNameGiven_data()
{
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("name");
    QTest::newRow("plain") << QStringLiteral("kitchen") << QStringLiteral("stock.db");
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
        Database database(path);
        QCOMPARE(database.filePath(), QFileInfo(path).absoluteFilePath());
        RecordSet records(database, QStringLiteral("recipes"));
        records.addNew();
        records.update({{0, QStringLiteral("Named")}});
    }
    QCOMPARE(QDir(QFileInfo(path).path()).entryList(QDir::Files | QDir::NoDotAndDotDot), QStringList{name});
    QVERIFY(work.sql(QStringLiteral("SELECT * FROM recipes")).isEmpty());
    sqlite3* other = nullptr;
    QCOMPARE(sqlite3_open_v2(path.toUtf8().constData(), &other, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    sqlite3_stmt* names = nullptr;
    QCOMPARE(sqlite3_prepare_v2(other, "SELECT \"Recipe Name\" FROM recipes", -1, &names, nullptr),
             SQLITE_OK);
    QCOMPARE(sqlite3_step(names), SQLITE_ROW);
    const QString stored = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(names, 0)));
    sqlite3_finalize(names);
    sqlite3_close(other);
    QCOMPARE(stored, QStringLiteral("Named"));
}

void TestRecordSet::emptySetHasNoCurrentRecord()
{
    WorkFolder work;
    Database database;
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
    QCOMPARE(work.sql(QStringLiteral("SELECT count(*) FROM recipes")), QStringList{QStringLiteral("0")});
}

void TestRecordSet::addNewInsertsAndBecomesLastModified()
{
    WorkFolder work;
    Database database;
    RecordSet records(database, QStringLiteral("recipes"));
    records.addNew();
    QVERIFY(records.isAdding());
    QCOMPARE(records.absolutePosition(), -1);
    records.update({{0, QStringLiteral("Soup")}, {3, QStringLiteral("water\r\nsalt")}});
    QCOMPARE(records.recordCount(), 1);
    QCOMPARE(records.absolutePosition(), 0);
    QCOMPARE(records.lastModified(), records.bookmark());
    QCOMPARE(records.currentValue(3), QStringLiteral("water\r\nsalt"));
    QCOMPARE(work.sql(QStringLiteral("SELECT \"Recipe Name\", hex(Ingredients) FROM recipes")),
             QStringList{QStringLiteral("Soup|") +
                         QString::fromLatin1(QByteArray("water\r\nsalt").toHex().toUpper())});

    records.addNew();
    records.cancelAdd();
    QCOMPARE(records.recordCount(), 1);
    QCOMPARE(records.absolutePosition(), 0);
}

void TestRecordSet::movesAndBookmarks()
{
    WorkFolder work;
    for (const char* name : {"a", "b", "c"})
        work.sql(QStringLiteral("INSERT INTO recipes (\"Recipe Name\") VALUES (?)"),
                 {QString::fromLatin1(name)});
    Database database;
    RecordSet records(database, QStringLiteral("recipes"));
    QCOMPARE(records.absolutePosition(), 0);
    records.moveLast();
    QCOMPARE(records.currentValue(0), QStringLiteral("c"));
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
    QVERIFY_THROWS_EXCEPTION(DataError, records.setBookmark(last + 100));
}

void TestRecordSet::updateWritesFieldsWithBlanksHyphensAndAsterisk()
{
    WorkFolder work;
    work.sql(QStringLiteral("INSERT INTO balance (Date) VALUES ('1.1.')"));
    work.sql(QStringLiteral("INSERT INTO product (\"Product Name\") VALUES ('Flour')"));
    Database database;
    RecordSet balance(database, QStringLiteral("balance"));
    balance.update({{balance.fieldIndex(QStringLiteral("F*")), QStringLiteral("x")},
                    {balance.fieldIndex(QStringLiteral("Debit")), QStringLiteral("12.5")}});
    RecordSet product(database, QStringLiteral("product"));
    const QString quote = QStringLiteral("it's \"quoted\"; DROP TABLE product; --");
    product.update({{product.fieldIndex(QStringLiteral("Price -kg or by unit-")), QStringLiteral("2.5")},
                    {product.fieldIndex(QStringLiteral("Product Name")), quote}});
    QCOMPARE(work.sql(QStringLiteral("SELECT Date, \"F*\", Debit FROM balance")),
             QStringList{QStringLiteral("1.1.|x|12.5")});
    QCOMPARE(work.sql(QStringLiteral("SELECT \"Product Name\", \"Price -kg or by unit-\" FROM product")),
             QStringList{quote + QStringLiteral("|2.5")});
}

void TestRecordSet::refusedValueNamesTheField()
{
    WorkFolder work;
    work.sql(QStringLiteral("INSERT INTO balance (Credit) VALUES ('3')"));
    Database database;
    RecordSet records(database, QStringLiteral("balance"));
    try {
        records.update({{3, QStringLiteral("abc")}, {4, QStringLiteral("5")}});
        QFAIL("a word was stored in Debit");
    } catch (const DataError& error) {
        QCOMPARE(error.number, int(ErrValueRefused));
        QCOMPARE(error.field, QStringLiteral("Debit"));
        QVERIFY2(error.text.contains(QStringLiteral("'Debit'")) &&
                     error.text.contains(QStringLiteral("'abc'")),
                 qPrintable(error.text));
    }
    QCOMPARE(work.sql(QStringLiteral("SELECT coalesce(Debit, 'null'), Credit FROM balance")),
             QStringList{QStringLiteral("null|3")});
}

void TestRecordSet::deleteMakesTheNextRowCurrent()
{
    WorkFolder work;
    for (const char* name : {"a", "b", "c"})
        work.sql(QStringLiteral("INSERT INTO recipes (\"Recipe Name\") VALUES (?)"),
                 {QString::fromLatin1(name)});
    Database database;
    RecordSet records(database, QStringLiteral("recipes"));
    records.moveNext();
    records.deleteCurrent();
    QCOMPARE(records.currentValue(0), QStringLiteral("c"));
    records.deleteCurrent();
    QCOMPARE(records.currentValue(0), QStringLiteral("a"));
    records.deleteCurrent();
    QCOMPARE(records.absolutePosition(), -1);
    QVERIFY_THROWS_EXCEPTION(DataError, records.deleteCurrent());
    QCOMPARE(work.sql(QStringLiteral("SELECT count(*) FROM recipes")), QStringList{QStringLiteral("0")});
}

void TestRecordSet::refreshSeesRowsOfOtherConnections()
{
    WorkFolder work;
    Database database;
    RecordSet records(database, QStringLiteral("recipes"));
    work.sql(QStringLiteral("INSERT INTO recipes (\"Recipe Name\") VALUES ('later')"));
    QCOMPARE(records.recordCount(), 0);
    records.refresh();
    QCOMPARE(records.recordCount(), 1);
    QCOMPARE(records.currentValue(0), QStringLiteral("later"));
}

void TestRecordSet::queryTextIsReadOnlyWithItsFields()
{
    WorkFolder work;
    work.sql(QStringLiteral("INSERT INTO recipes VALUES ('n', 'd', 't', 'i', 's')"));
    Database database;
    RecordSet records(
        database,
        QStringLiteral("select [Recipe Name],[Date],[Time],[Ingredients],[Instructions] from [recipes]"));
    QCOMPARE(records.fieldNames(),
             QStringList({QStringLiteral("Recipe Name"), QStringLiteral("Date"), QStringLiteral("Time"),
                          QStringLiteral("Ingredients"), QStringLiteral("Instructions")}));
    QCOMPARE(records.recordCount(), 1);
    QCOMPARE(records.value(0, 4), QStringLiteral("s"));
    QVERIFY_THROWS_EXCEPTION(DataError, records.update({{0, QStringLiteral("x")}}));
    QVERIFY_THROWS_EXCEPTION(DataError, records.addNew());
}

void TestRecordSet::countsBeyondSixteenBits()
{
    WorkFolder work;
    work.sql(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 40000) "
                            "INSERT INTO product (\"Product Name\") SELECT 'p' || i FROM n"));
    Database database;
    RecordSet records(database, QStringLiteral("product"));
    QCOMPARE(records.recordCount(), 40000);
    records.moveLast();
    QCOMPARE(records.absolutePosition(), 39999);
    QCOMPARE(records.currentValue(0), QStringLiteral("p40000"));
    QCOMPARE(records.value(32768, 0), QStringLiteral("p32769"));
}

void TestRecordSet::keysAreRightAcrossChunks()
{
    WorkFolder work;
    work.sql(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 10000) "
                            "INSERT INTO product (\"Product Name\") SELECT 'p' || i FROM n"));
    work.sql(QStringLiteral("DELETE FROM product WHERE rowid % 3 = 0")); // keys with gaps
    const QStringList expected =
        work.sql(QStringLiteral("SELECT \"Product Name\" FROM product ORDER BY rowid"));
    const QStringList expectedKeys = work.sql(QStringLiteral("SELECT rowid FROM product ORDER BY rowid"));
    Database database;
    {
        // Far chunks first (read from the end, by offset), then their neighbours.
        RecordSet records(database, QStringLiteral("product"));
        QCOMPARE(records.recordCount(), expected.size());
        for (qint64 row : {qint64(expected.size() - 1), qint64(5000), qint64(4095), qint64(4096), qint64(0),
                           qint64(6000), qint64(2), qint64(4097)}) {
            records.moveTo(row);
            QCOMPARE(records.currentValue(0), expected[row]);
        }
    }
    {
        // A walk from the start, and a bookmark found without its chunk.
        RecordSet records(database, QStringLiteral("product"));
        for (qint64 row = 0; row < records.recordCount(); ++row)
            QCOMPARE(records.value(row, 0), expected[row]);
        RecordSet other(database, QStringLiteral("product"));
        other.setBookmark(expectedKeys[6000].toLongLong());
        QCOMPARE(other.absolutePosition(), 6000);
        other.deleteCurrent();
        QCOMPARE(other.currentValue(0), expected[6001]);
        other.moveTo(4095);
        QCOMPARE(other.currentValue(0), expected[4095]);
        other.moveTo(other.recordCount() - 1);
        QCOMPARE(other.currentValue(0), expected.last());
        other.addNew();
        other.update({{0, QStringLiteral("new")}});
        QCOMPARE(other.absolutePosition(), expected.size() - 1);
        QCOMPARE(other.value(6000, 0), expected[6001]);
    }
}

void TestRecordSet::openingScanReadsEveryRowOnce_data()
{
    QTest::addColumn<QString>("deleted"); // the rows removed before opening, as a condition
    QTest::addColumn<QString>("field");
    QTest::addColumn<bool>("scanned");
    QTest::newRow("keys without gaps") << "0"
                                       << "Product Name" << true;
    QTest::newRow("keys with gaps") << "rowid % 3 = 0 OR rowid = 1"
                                    << "Product Name" << true;
    QTest::newRow("every row deleted") << "1"
                                       << "Product Name" << true;
    QTest::newRow("a field the table lacks") << "rowid % 3 = 0"
                                             << "Colour" << false;
}

// The pass that counts the rows when a set opens hands over the field of each row, in stored
// order; the keys it leaves are the ones the set reads otherwise.
void TestRecordSet::openingScanReadsEveryRowOnce()
{
    QFETCH(QString, deleted);
    QFETCH(QString, field);
    QFETCH(bool, scanned);
    WorkFolder work;
    work.sql(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 5000) "
                            "INSERT INTO product (\"Product Name\") SELECT CASE i % 7 WHEN 0 THEN NULL "
                            "WHEN 1 THEN '' ELSE 'p' || i END FROM n"));
    work.sql(QStringLiteral("DELETE FROM product WHERE ") + deleted);
    QStringList expected = work.sql(QStringLiteral("SELECT \"Product Name\" FROM product ORDER BY rowid"));
    expected.replaceInStrings(QStringLiteral("<null>"), QString());
    Database database;
    QStringList visited;
    const RowScan scan{field, [&](std::string_view text) {
                           visited << QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
                       }};
    RecordSet records(database, QStringLiteral("product"), scan);
    QCOMPARE(visited, scanned ? expected : QStringList());
    const RecordSet counted(database, QStringLiteral("product"));
    QCOMPARE(records.recordCount(), counted.recordCount());
    for (const qint64 row : {qint64(0), records.recordCount() / 2, records.recordCount() - 1}) {
        if (row < 0 || row >= records.recordCount())
            continue;
        QCOMPARE(records.value(row, 0), counted.value(row, 0));
        records.moveTo(row);
        QCOMPARE(records.bookmark(),
                 work.sql(QStringLiteral("SELECT rowid FROM product ORDER BY rowid LIMIT 1 "
                                         "OFFSET ?"),
                          {QString::number(row)})
                     .value(0)
                     .toLongLong());
    }
}

void TestRecordSet::otherProgramsChangesDoNotConfuseTheSet()
{
    WorkFolder work;
    for (const char* name : {"a", "b", "c"})
        work.sql(QStringLiteral("INSERT INTO recipes (\"Recipe Name\") VALUES (?)"),
                 {QString::fromLatin1(name)});
    Database database;
    RecordSet records(database, QStringLiteral("recipes"));
    work.sql(QStringLiteral("INSERT INTO recipes (\"Recipe Name\") VALUES ('theirs')"));
    records.addNew();
    records.update({{0, QStringLiteral("ours")}});
    QCOMPARE(records.recordCount(), 4); // their row joins at the next refresh
    QCOMPARE(records.value(3, 0), QStringLiteral("ours"));
    work.sql(QStringLiteral("DELETE FROM recipes WHERE \"Recipe Name\" = 'b'"));
    records.moveTo(1); // still shows what it read, but cannot store into the row that is gone
    try {
        records.update({{0, QStringLiteral("lost?")}});
        QFAIL("stored into a deleted row");
    } catch (const DataError& error) {
        QCOMPARE(error.number, int(ErrRecordDeleted));
    }
    records.refresh();
    QCOMPARE(records.recordCount(), 4);
    QCOMPARE(records.value(2, 0), QStringLiteral("theirs"));
}

void TestRecordSet::textsRoundTripExactly_data()
{
    QTest::addColumn<QString>("text");
    QString planes;
    for (char32_t plane = 0; plane <= 16; ++plane) {
        for (char32_t offset : {0x41u, 0x100u, 0xFFFDu}) {
            const char32_t scalar = plane * 0x10000 + offset;
            planes += QString::fromUcs4(&scalar, 1);
        }
    }
    QTest::newRow("every plane") << planes;
    QTest::newRow("quotes and SQL") << QStringLiteral(
        "'; DROP TABLE recipes; -- \"x\" [y] `z` %1 %% ?1 :a @b $c");
    QTest::newRow("line breaks and tabs") << QStringLiteral("one\r\ntwo\n\tthree\r\n\r\n");
    QTest::newRow("blanks only") << QStringLiteral("   ");
    QTest::newRow("a million characters") << QString(1000000, QLatin1Char('x')) + QStringLiteral("end");
}

// Whatever a user can type reaches the file and comes back unchanged, read by the record set and
// by another connection alike.
void TestRecordSet::textsRoundTripExactly()
{
    QFETCH(QString, text);
    WorkFolder work;
    Database database;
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
    QCOMPARE(work.sql(QStringLiteral("SELECT count(*) FROM recipes WHERE \"Recipe Name\" = ?1 AND Date = ?1 "
                                     "AND Time = ?1 AND Ingredients = ?1 AND Instructions = ?1"),
                      {text}),
             QStringList{QStringLiteral("1")});
}

QTEST_GUILESS_MAIN(TestRecordSet)
#include "tst_recordset.moc"
