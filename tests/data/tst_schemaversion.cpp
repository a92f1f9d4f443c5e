// The layout versions of the database file: an older file upgraded on opening, completely or not at
// all, and a newer one never changed.
#include "data/database.h"
#include "data/dataerror.h"
#include "data/recordset.h"
#include "data/schemaversion.h"
#include "data/snapshot.h"
#include "data/tabledescription.h"
#include "fixture.h"
#include "shippedlayouts.h"

#include <QFile>
#include <QtTest>
#include <sqlite3.h>

namespace {

// Runs a query on a file through a connection of its own, read-only; rows as cells joined by '|'.
QStringList query(const QString& path, const QString& sql)
{
    sqlite3* db = nullptr;
    QStringList rows;
    // A read-only connection cannot create a missing file. If the opening fails, the result is
    // simply an empty list.
    if (sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* statement = nullptr;
        sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &statement, nullptr);
        // The statement stays null when the SQL does not compile, so a faulty query also looks
        // like one without rows.
        while (statement && sqlite3_step(statement) == SQLITE_ROW) {
            QStringList cells;
            for (int i = 0; i < sqlite3_column_count(statement); ++i)
                cells << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement, i)));
            rows << cells.join(u'|');
        }
        sqlite3_finalize(statement);
    }
    sqlite3_close(db);
    return rows;
}

// Writes as another program could, with the table's checks switched off.
void writeUnchecked(const QString& path, const QString& sql)
{
    sqlite3* db = nullptr;
    sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
    const QByteArray script = "PRAGMA ignore_check_constraints = ON; " + sql.toUtf8();
    QCOMPARE(sqlite3_exec(db, script.constData(), nullptr, nullptr, nullptr), SQLITE_OK);
    // Exactly one row must have been changed. A condition that matched nothing would leave the
    // file valid and the test without its bad value.
    QCOMPARE(sqlite3_changes(db), 1);
    sqlite3_close(db);
}

// Every row of every table, the amounts' value types and (unless left out) the rowids included.
QStringList everything(const QString& path, bool withKeys = true)
{
    const QString key = withKeys ? QStringLiteral("rowid, ") : QString();
    // quote() keeps null, empty text, the number 12.5 and the text '12.50' apart, so a changed
    // value type shows up as well as a changed value.
    QStringList rows = query(path, QStringLiteral("SELECT %1quote(Date), quote(Descriptions), quote(\"F*\"), "
                                                  "quote(Debit), quote(Credit), quote(Balance) FROM balance "
                                                  "ORDER BY rowid")
                                       .arg(key));
    // Each table's name goes in as a line of its own before its rows. The index of "product" is
    // therefore the number of balance rows, which a later test relies on.
    for (const char* table : {"product", "recipes", "infoinventaire"})
        rows << QString::fromLatin1(table)
             << query(path, QStringLiteral("SELECT %1* FROM \"%2\" ORDER BY rowid")
                                .arg(key, QString::fromLatin1(table)));
    return rows;
}

QString version1Balance()
{
    return tables::createTable(tables::balance, {.checks = tables::CheckForm::Patterns});
}

// A file of version 1: the table balance with its GLOB checks, rows of every kind, keys with gaps.
void makeVersion1(const WorkFolder& work)
{
    work.sql(QStringLiteral("DROP TRIGGER recipe_cost_choice_forget"));
    work.sql(QStringLiteral("DROP TABLE recipe_cost_choice"));
    work.sql(QStringLiteral("DROP TABLE balance"));
    work.sql(version1Balance());
    work.sql(QStringLiteral("PRAGMA user_version = 1"));
    const QStringList amounts = {"12.50", "-0.25", "1234567890.123456789012345678", "+3", "", ".5",
                                 "7",     "5."};
    for (int i = 0; i < 40; ++i)
        work.sql(QStringLiteral("INSERT INTO balance VALUES (?, ?, ?, ?, ?, ?)"),
                 {QStringLiteral("day %1").arg(i), QStringLiteral("entry %1").arg(i), QStringLiteral("F"),
                  amounts[i % amounts.size()], amounts[(i + 3) % amounts.size()],
                  amounts[(i + 5) % amounts.size()]});
    work.sql(QStringLiteral("INSERT INTO balance (Date) VALUES (NULL)"));
    work.sql(QStringLiteral("DELETE FROM balance WHERE rowid % 7 = 2"));
    work.sql(QStringLiteral("INSERT INTO product (\"Product Name\") VALUES ('flour')"));
    work.sql(QStringLiteral("INSERT INTO recipes (\"Recipe Name\") VALUES ('bread')"));
}

// The snapshots taken before an upgrade.
QStringList copiesOf(const WorkFolder& work)
{
    const QString path = work.databasePath();
    QStringList copies;
    for (const SnapshotFile& file : listSnapshots(snapshotFolder(path, loadSnapshotSettings(path))))
        if (file.kind == SnapshotKind::BeforeUpgrade)
            copies << file.path;
    return copies;
}

// The layout of a file, object by object: its SQL with the blanks made one (and none just inside
// brackets), each table's columns as SQLite reads them, the triggers and indexes, the heading row.
QStringList layoutOf(const QString& path)
{
    QStringList layout = query(path, QStringLiteral("PRAGMA user_version"));
    for (QString object : query(path, QStringLiteral("SELECT type, name, tbl_name, ifnull(sql, '') FROM "
                                                     "sqlite_master ORDER BY type, name"))) {
        object = object.simplified();
        object.replace(QStringLiteral("( "), QStringLiteral("("))
            .replace(QStringLiteral(" )"), QStringLiteral(")"));
        layout << object;
    }
    layout << query(path,
                    QStringLiteral("SELECT m.name, c.cid, c.name, c.type, c.\"notnull\", "
                                   "quote(c.dflt_value), c.pk, c.hidden FROM sqlite_master m, "
                                   "pragma_table_xinfo(m.name) c WHERE m.type = 'table' ORDER BY m.name, "
                                   "c.cid"));
    layout << query(path, QStringLiteral("SELECT count(*) FROM infoinventaire"));
    return layout;
}

QString balanceSchema(const WorkFolder& work)
{
    return work.sql(QStringLiteral("SELECT sql FROM sqlite_master WHERE name = 'balance'")).value(0);
}

} // namespace

class TestSchemaVersion : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init() { schemaversion::takeNotice(); }
    void version1IsUpgradedKeepingEveryValue();
    void fileThatCannotBeUpgradedIsUsedAsItIs_data();
    void fileThatCannotBeUpgradedIsUsedAsItIs();
    void newerVersionIsRefusedAndLeftAlone();
    void upgradedFileHasTheFreshLayout_data();
    void upgradedFileHasTheFreshLayout();
};

void TestSchemaVersion::version1IsUpgradedKeepingEveryValue()
{
    WorkFolder work;
    makeVersion1(work);
    const QStringList before = everything(work.databasePath());
    {
        Database database;
        const std::optional<QString> notice = schemaversion::takeNotice();
        QVERIFY2(!notice, qPrintable(notice.value_or(QString())));
        QCOMPARE(schemaversion::of(database), schemaversion::newest());
        RecordSet records(database, QStringLiteral("balance"));
        records.moveTo(3);
        QCOMPARE(records.currentValue(0), QStringLiteral("day 4")); // rowid order kept, gaps and all
    }
    QCOMPARE(work.sql(QStringLiteral("PRAGMA user_version")),
             QStringList{QString::number(schemaversion::newest())});
    QCOMPARE(everything(work.databasePath()), before);
    QVERIFY(balanceSchema(work).contains(QStringLiteral("CAST(")));
    // Version 3's table of products chosen when costing, with the trigger that forgets them.
    QCOMPARE(work.sql(QStringLiteral("SELECT type || ' ' || name FROM sqlite_master WHERE name LIKE "
                                     "'recipe_cost_choice%' ORDER BY name")),
             (QStringList{"table recipe_cost_choice", "trigger recipe_cost_choice_forget"}));
    // Version 5's table of the products' price kinds, which keeps only the three kinds.
    QCOMPARE(work.sql(QStringLiteral("SELECT count(*) FROM product_price_kind")), QStringList{"0"});
    QVERIFY(!work.sql(QStringLiteral("INSERT INTO product_price_kind VALUES ('flour', 'bag')")).isEmpty());
    // The newer check holds the same rule.
    QVERIFY(!work.sql(QStringLiteral("INSERT INTO balance (Debit) VALUES ('abc')")).isEmpty());
    QVERIFY(work.sql(QStringLiteral("INSERT INTO balance (Debit) VALUES ('-7.10')")).isEmpty());
    work.sql(QStringLiteral("DELETE FROM balance WHERE Debit = '-7.10'"));
    // The copy made before: the whole file as it was, version 1.
    const QStringList copies = copiesOf(work);
    QCOMPARE(copies.size(), 1);
    // Nothing of the upgrade's own is left behind.
    QCOMPARE(
        work.sql(QStringLiteral("SELECT group_concat(name, ',') FROM (SELECT name FROM sqlite_master "
                                "ORDER BY name)")),
        QStringList{QStringLiteral(
            "balance,infoinventaire,product,product_price_kind,recipe_cost_choice,recipe_cost_choice_forget,"
            "recipes,sqlite_autoindex_product_price_kind_1,sqlite_autoindex_recipe_cost_choice_1,"
            "sqlite_autoindex_week_menu_bought_1,week_menu,week_menu_bought")});
    // VACUUM INTO numbers the rows of the copy afresh: the same rows in the same order.
    QCOMPARE(everything(copies.first(), false), everything(work.databasePath(), false));
    QCOMPARE(query(copies.first(), QStringLiteral("PRAGMA user_version")), QStringList{QStringLiteral("1")});
}

void TestSchemaVersion::fileThatCannotBeUpgradedIsUsedAsItIs_data()
{
    QTest::addColumn<QString>("otherProgram"); // what another program wrote, going round the checks
    QTest::addColumn<bool>("readOnly");
    QTest::addColumn<QString>("reason");
    QTest::newRow("read-only file") << QString() << true << QStringLiteral("the file can only be read.");
    // Day 12 was stored with key 13. Keys 2 and 9 before it are deleted, so it is the 11th row:
    // the message counts rows and does not show the key.
    QTest::newRow("a word in Credit")
        << QStringLiteral("UPDATE balance SET Credit = 'ten' WHERE Date = 'day 12'") << false
        << QStringLiteral("row 11 (dated day 12) of the balance sheet holds \"ten\" in its Credit, which is "
                          "not a number.");
}

void TestSchemaVersion::fileThatCannotBeUpgradedIsUsedAsItIs()
{
    QFETCH(QString, otherProgram);
    QFETCH(bool, readOnly);
    QFETCH(QString, reason);
    WorkFolder work;
    makeVersion1(work);
    if (!otherProgram.isEmpty())
        writeUnchecked(work.databasePath(), otherProgram);
    const QStringList before = everything(work.databasePath());
    {
        Database database(Database::defaultFileName,
                          readOnly ? Database::Access::ReadOnly : Database::Access::ReadWrite);
        QCOMPARE(schemaversion::of(database), 1);
        RecordSet records(database, QStringLiteral("balance"));
        QCOMPARE(records.recordCount(), before.indexOf(QStringLiteral("product")));
        QCOMPARE(records.currentValue(0), QStringLiteral("day 0"));
    }
    const std::optional<QString> notice = schemaversion::takeNotice();
    QVERIFY(notice);
    QVERIFY2(
        notice->contains(QStringLiteral("could not be brought up to date (from layout version 1 to %1): ")
                             .arg(schemaversion::newest()) +
                         reason + QStringLiteral(" Vorn works on it as it is")),
        qPrintable(*notice));
    QVERIFY(notice->contains(work.path()));
    QVERIFY(!schemaversion::takeNotice()); // said once
    {
        Database again; // tried once a run: no second copy, no second notice
    }
    QVERIFY(!schemaversion::takeNotice());
    QCOMPARE(work.sql(QStringLiteral("PRAGMA user_version")), QStringList{QStringLiteral("1")});
    QCOMPARE(everything(work.databasePath()), before);
    QCOMPARE(balanceSchema(work), version1Balance());
    if (readOnly)
        QVERIFY(copiesOf(work).isEmpty()); // nothing was tried that needs writing
}

void TestSchemaVersion::newerVersionIsRefusedAndLeftAlone()
{
    WorkFolder work;
    work.sql(QStringLiteral("PRAGMA user_version = %1").arg(schemaversion::newest() + 1));
    QFile file(work.databasePath());
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    file.close();
    try {
        Database database;
        QFAIL("a file of a newer version was opened");
    } catch (const DataError& error) {
        QCOMPARE(error.number, int(ErrNewerVersion));
        QVERIFY2(error.text.contains(
                     QStringLiteral(
                         "was made by a newer version of Vorn (layout version %1; this one knows up to %2)")
                         .arg(schemaversion::newest() + 1)
                         .arg(schemaversion::newest())),
                 qPrintable(error.text));
    }
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), bytes);
    QCOMPARE(QDir(work.path()).entryList(QDir::Files), QStringList{QStringLiteral("INVENTORY.MDB")});
}

void TestSchemaVersion::upgradedFileHasTheFreshLayout_data()
{
    QTest::addColumn<QString>("shipped"); // the SQL an earlier newdb made a fresh file with
    QTest::newRow("version 1") << QString::fromUtf8(shippedlayouts::version1);
    QTest::newRow("version 2") << shippedlayouts::version2;
    QTest::newRow("version 3") << shippedlayouts::version3;
    // The week's menu before the products' price kinds.
    QTest::newRow("version 4") << shippedlayouts::version4;
}

// A file an earlier newdb made, once opened (and so upgraded), has the layout of a fresh file made from the
// table description, table by table: columns, types, constraints, CHECKs, triggers.
void TestSchemaVersion::upgradedFileHasTheFreshLayout()
{
    QFETCH(QString, shipped);
    WorkFolder work(false);
    sqlite3* db = nullptr;
    QCOMPARE(sqlite3_open(work.databasePath().toUtf8().constData(), &db), SQLITE_OK);
    QCOMPARE(sqlite3_exec(db, shipped.toUtf8().constData(), nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
    {
        Database database;
        const std::optional<QString> notice = schemaversion::takeNotice();
        QVERIFY2(!notice, qPrintable(notice.value_or(QString())));
    }
    const QString fresh = work.path() + QStringLiteral("/fresh.mdb");
    QVERIFY(WorkFolder::makeDatabase(fresh));
    const QStringList upgraded = layoutOf(work.databasePath());
    QCOMPARE(upgraded, layoutOf(fresh));
    QCOMPARE(upgraded.first(), QString::number(tables::newestVersion));
}

QTEST_GUILESS_MAIN(TestSchemaVersion)
#include "tst_schemaversion.moc"
