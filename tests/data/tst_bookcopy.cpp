// A whole book copied into a new one, file to server to file and file to file: every table with its
// keys and exact values, a target that is not new refused, a copy that fails half-way leaving
// nothing behind, and the comparison that checks a copy.
#include "data/bookcompare.h"
#include "data/bookcopy.h"
#include "data/database.h"
#include "data/serverconnection.h"
#include "data/serverlayout.h"
#include "data/statement.h"
#include "data/tabledescription.h"
#include "shippedlayouts.h"
#include "testbook.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>
#include <sqlite3.h>

namespace {

// Runs statements on a file through a connection of its own, outside the program's checks (as
// another program would); fails the case on an error.
void onFile(const QString& path, const QString& statements)
{
    sqlite3* db = nullptr;
    // Without the CREATE flag SQLite opens a file that exists but makes none, so a caller must
    // have put the file there first.
    sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
    char* error = nullptr;
    const int code = sqlite3_exec(db, statements.toUtf8().constData(), nullptr, nullptr, &error);
    // The message belongs to SQLite and must be copied before it is freed. It stays null when the
    // statements succeed.
    const QString reason = QString::fromUtf8(error ? error : "");
    sqlite3_free(error);
    sqlite3_close(db);
    // qFatal ends the whole test program. A QVERIFY here would return from this helper alone, and
    // the case would go on with a half-filled book.
    if (code != SQLITE_OK)
        qFatal("test SQL failed: %s (%s)", qPrintable(statements), qPrintable(reason));
}

// Every described table of a file, row by row in rowid order, each value in SQLite's quoted form,
// which shows its type too (12, '12', X'3132', NULL).
QStringList dump(const QString& path)
{
    QStringList lines;
    sqlite3* db = nullptr;
    sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    for (const tables::Table* table : tables::fileTables) {
        // The rowid leads each line, so a copy that keeps the values but numbers its rows afresh
        // gives a different dump.
        QStringList quoted{QStringLiteral("rowid")};
        for (const tables::Column& column : table->columns)
            quoted << QStringLiteral("quote(%1)").arg(column.quoted());
        const QByteArray sql = QStringLiteral("SELECT %1 FROM %2 ORDER BY rowid")
                                   .arg(quoted.join(QStringLiteral(", ")), table->quoted())
                                   .toUtf8();
        sqlite3_stmt* rows = nullptr;
        // A table that cannot be read adds SQLite's message as a line instead of rows. The
        // statement stays null then, which skips the loop below, and finalizing null does nothing.
        if (sqlite3_prepare_v2(db, sql.constData(), -1, &rows, nullptr) != SQLITE_OK)
            lines << QStringLiteral("%1: %2").arg(table->tableName(), QString::fromUtf8(sqlite3_errmsg(db)));
        while (rows && sqlite3_step(rows) == SQLITE_ROW) {
            QStringList cells{table->tableName()};
            // The text is not null even for a NULL value, since quote() returns the word NULL for
            // it.
            for (int i = 0; i < sqlite3_column_count(rows); ++i)
                cells << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(rows, i)));
            lines << cells.join(u'|');
        }
        sqlite3_finalize(rows);
    }
    sqlite3_close(db);
    return lines;
}

// A book with rows in every table: quotes, accents and other scripts, blanks, empty texts and
// NULLs, amounts as typed ("007.50", "-0", 28 digits), keys with gaps where rows were deleted, and
// the hand choices and the menu naming their recipes by key.
void fillEveryTable(const QString& path)
{
    // The cases below count on these rows: 16 remain after the deletes, and the largest product
    // key is 6. The heading is updated and not inserted, because a new book already holds its one
    // row. Changing the rows means changing the expected count and the expected next key too.
    onFile(path, QStringLiteral(R"sql(
        INSERT INTO product (rowid, "Product Name", "Product Number", "Purchase date", "Kind of purchase",
            "Product category", "Price -kg or by unit-", "Quantity -kg or by unit-", "Total Price of product")
        VALUES (1, 'Tea "Earl Grey"', '12', '2026-12-01', 'cash', 'drinks', '007.50', '2', ' 15'),
               (2, 'gone', '', '', '', '', '1', '1', ' 1'),
               (3, 'it''s Crème brûlée, 日本茶', NULL, '01.12.2026', '', '  ', '-0', '0.000', ' 0'),
               (4, 'Flour T55', '  7 ', NULL, NULL, '', '1234567890123456789012345.678', '1', '-6'),
               (5, 'gone too', '', '', '', '', '', '', ''),
               (6, '', '', '', '', '', '', '', '');
        DELETE FROM product WHERE rowid IN (2, 5);
        UPDATE infoinventaire SET "Store name" = 'Marché "Bio"', "Date" = '2026-12-31', "Time" = '23:59:59';
        INSERT INTO recipes (rowid, "Recipe Name", "Date", "Time", "Ingredients", "Instructions")
        VALUES (1, 'Soup', '', '', 'water
salt', 'boil;
then "serve"'), (2, 'deleted', '', '', '', ''), (7, 'Bread', '2026-01-01', '08:00', '500 g Flour T55', NULL);
        DELETE FROM recipes WHERE rowid = 2;
        INSERT INTO balance (rowid, "Date", "Descriptions", "F*", "Debit", "Credit", "Balance")
        VALUES (1, '2026-12-01', 'rent', '*', '007.50', '', '-7.5'),
               (3, '2026-12-02', 'pay ''day''', '', '', '-0', '-7.50'),
               (4, NULL, NULL, NULL, NULL, NULL, NULL);
        INSERT INTO recipe_cost_choice ("Recipe", "Ingredient", "Product Name") VALUES (7, 'flour', 'Flour T55');
        INSERT INTO week_menu (rowid, "Recipe", "Recipe Name", "Factor")
        VALUES (1, 7, 'Bread', '1.5'), (2, 1, 'Soup', '2'), (3, 1, 'Soup again', '0.25');
        DELETE FROM week_menu WHERE rowid = 2;
        INSERT INTO week_menu_bought ("Line") VALUES ('flour t55|kg');
        INSERT INTO product_price_kind ("Product", "Priced per") VALUES ('flour t55', 'kg'), ('tea', 'piece');
    )sql"));
}

QString folderOf(const QTemporaryDir& folder, const char* name)
{
    return QDir(folder.path()).filePath(QString::fromLatin1(name));
}

QStringList onServer(const QString& address, const QString& sql)
{
    // Each call opens a connection of its own and drops it after the one run, so what it reads is
    // what other connections have committed.
    const ServerRows rows = ServerConnection(address).run(sql);
    QStringList lines;
    for (const QStringList& row : rows.rows)
        lines << row.join(u'|');
    return lines;
}

// The tables, views and the like in the database's own schemas.
QStringList serverRelations(const QString& address)
{
    // Lists ordinary tables, views and partitioned tables, not indexes or sequences. The fixed
    // order lets a list taken before a copy be compared with one taken after it.
    return onServer(address, QStringLiteral("SELECT n.nspname || '.' || c.relname FROM pg_class c JOIN "
                                            "pg_namespace n ON n.oid = c.relnamespace WHERE c.relkind IN "
                                            "('r', 'v', 'p') AND n.nspname = 'public' ORDER BY 1"));
}

} // namespace

// Qt Test runs each slot once for every row of the slot with the same name and _data. The cases
// share no members: each makes its own books and temporary folder, so they can run alone or in
// another order.
class tst_bookcopy : public QObject
{
    Q_OBJECT

private slots:
    void copiesEveryTableExactly_data();
    void copiesEveryTableExactly();
    void refusesTargetNotNew_data();
    void refusesTargetNotNew();
    void failureLeavesNothing_data();
    void failureLeavesNothing();
    void comparisonFindsDifference_data();
    void comparisonFindsDifference();
    void olderFileUpgradedFirst_data();
    void olderFileUpgradedFirst();
};

void tst_bookcopy::copiesEveryTableExactly_data()
{
    QTest::addColumn<bool>("throughServer");
    QTest::newRow("file to server to file") << true;
    QTest::newRow("file to file") << false;
}

void tst_bookcopy::copiesEveryTableExactly()
{
    QFETCH(bool, throughServer);
    // The server row ends here when testserver::required() returns false; the file row does not
    // ask for a server.
    if (throughServer && !testserver::required())
        return;
    const TestBook original(Backend::File);
    fillEveryTable(original.name());
    if (!throughServer) // values of other types than text, kept as they are between files
        onFile(original.name(),
               QStringLiteral("INSERT INTO product (rowid, \"Product Name\", \"Product Number\") "
                              "VALUES (9, X'00FF41', 12.5)"));
    // Taken after the last change to the original, so it can serve as the measure for both the
    // copy and the untouched original.
    const QStringList before = dump(original.name());
    QTemporaryDir folder;
    const QString copy = folderOf(folder, "copy.mdb");
    // Names the source of the last copy. It is the original file, or the server book once the
    // first copy has been made, so both rows of the case share the checks at the end.
    QString from = original.name();
    if (throughServer) {
        const QString server = testserver::address(testserver::freshDatabase());
        const bookcopy::Outcome there = bookcopy::copyBook(original.name(), server);
        QVERIFY2(there.ok, qPrintable(there.message));
        // Read for the copy, the file has nothing left beside it.
        QCOMPARE(QDir(QFileInfo(original.name()).path()).entryList(QDir::Files | QDir::Hidden),
                 QStringList{"INVENTORY.MDB"});
        {
            // The inner block closes both connections before the server book is copied back. An
            // empty text from firstDifference means that the two books agree.
            const Database file(original.name(), Database::Access::ReadOnly);
            const Database book(server);
            QCOMPARE(bookcompare::firstDifference(file.handle(), book.handle()), QString());
            // A new row on the server gets a key of its own, after the largest one copied.
            Statement(book.handle(), QStringLiteral("INSERT INTO product (\"Product Name\") VALUES ('new')"))
                .run();
            // The copied keys are 1, 3, 4 and 6. The next one must be 7: neither a gap such as 2
            // nor a count that starts again at 1, which would run into a copied row.
            QCOMPARE(book.lastInsertedKey(), qint64(7));
            // The row goes again, or the copy back would hold one product more than the original.
            // On the server the key stands in the column vorn_key, where the file has its rowid.
            Statement(book.handle(), QStringLiteral("DELETE FROM product WHERE vorn_key = 7")).run();
        }
        from = server;
    }
    const bookcopy::Outcome back = bookcopy::copyBook(from, copy);
    QVERIFY2(back.ok, qPrintable(back.message));
    // 4 products, 1 heading, 2 recipes, 3 balance lines, 1 hand choice, 2 menu lines, 1 bought
    // line and 2 price kinds make 16. Between files the row with the BLOB and the number makes it
    // 17.
    QCOMPARE(back.rows, qint64(throughServer ? 16 : 17));
    // The copy alone is left in its folder, nothing of its making beside it.
    QCOMPARE(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"copy.mdb"});
    QCOMPARE(dump(copy), before);
    QCOMPARE(dump(original.name()), before);
    // Masks out the two read rights and expects neither to be set: the copy may not be readable by
    // the group or by others.
    QCOMPARE(QFile::permissions(copy) & (QFile::ReadGroup | QFile::ReadOther), QFile::Permissions());
}

void tst_bookcopy::refusesTargetNotNew_data()
{
    QTest::addColumn<QString>("target"); // what stands where the copy should go
    QTest::addColumn<QString>("said");
    QTest::newRow("a file") << "file"
                            << "exists already";
    QTest::newRow("a dangling link") << "link"
                                     << "exists already";
    QTest::newRow("the book itself") << "itself"
                                     << "onto itself";
    QTest::newRow("a database with a table of its own") << "other table"
                                                        << "holds tables already (notes)";
    QTest::newRow("a server book with rows") << "book with rows"
                                             << "with its own rows (in the table product)";
    QTest::newRow("a server book whose heading is filled")
        << "filled heading"
        << "with its own rows (in the table infoinventaire)";
}

void tst_bookcopy::refusesTargetNotNew()
{
    QFETCH(QString, target);
    QFETCH(QString, said);
    // The three targets named here are files; the others are databases and need the server.
    const bool server = target != QLatin1String("file") && target != QLatin1String("link") &&
                        target != QLatin1String("itself");
    if (server && !testserver::required())
        return;
    const TestBook source(Backend::File);
    fillEveryTable(source.name());
    const QStringList sourceRows = dump(source.name());
    QTemporaryDir folder;
    QString to = folderOf(folder, "copy.mdb");
    // Called once before the copy and once after it, so each target below supplies its own way of
    // describing what it holds. The folder can be captured by reference because it outlives the
    // function.
    std::function<QStringList()> state; // what must be the same after the refusal
    if (target == QLatin1String("file")) {
        QFile other(to);
        QVERIFY(other.open(QIODevice::WriteOnly));
        other.write("a letter, not a book");
        other.close();
        // Reads the bytes back. A file that had been removed would give an empty list and so
        // differ from the first reading.
        state = [to] {
            QFile file(to);
            return file.open(QIODevice::ReadOnly) ? QStringList{QString::fromLatin1(file.readAll())}
                                                  : QStringList();
        };
    } else if (target == QLatin1String("link")) {
        // The link leads to a file that does not exist, so a test that follows it finds nothing
        // there. The copy must notice the link itself.
        QVERIFY(QFile::link(folderOf(folder, "nowhere.mdb"), to));
        state = [&folder] {
            // QDir::System is needed for the link to appear, since Qt leaves broken links out of a
            // listing without it.
            return QDir(folder.path()).entryList(QDir::AllEntries | QDir::System | QDir::Hidden);
        };
    } else if (target == QLatin1String("itself")) {
        to = source.name();
        // Nothing more to watch here: the target is the source, whose dump is compared at the end
        // anyway.
        state = [] { return QStringList(); };
    } else if (target == QLatin1String("other table")) {
        to = testserver::address(testserver::freshDatabase());
        onServer(to, QStringLiteral("CREATE TABLE notes (line text)"));
        onServer(to, QStringLiteral("INSERT INTO notes VALUES ('keep me')"));
        // Looks at both the list of tables and the rows of notes, so a book table added beside it
        // would show as well as a lost row.
        state = [to] { return serverRelations(to) + onServer(to, QStringLiteral("SELECT * FROM notes")); };
    } else {
        to = testserver::address(testserver::freshDatabase());
        // An untouched new book is a valid target, as failureLeavesNothing uses it; the one
        // statement after this is what makes it a book in use.
        serverlayout::createBook(ServerConnection(to)); // what vorn-newdb makes, then a row of the user's
        onServer(to, target == QLatin1String("book with rows")
                         ? QStringLiteral("INSERT INTO product (\"Product Name\") VALUES ('Rice')")
                         : QStringLiteral("UPDATE infoinventaire SET \"Store name\" = 'Kitchen'"));
        state = [to] {
            return serverRelations(to) + onServer(to, QStringLiteral("SELECT * FROM product")) +
                   onServer(to, QStringLiteral("SELECT * FROM infoinventaire"));
        };
    }
    // Read once the target is fully set up and before the copy is tried; taken earlier, it would
    // report the setup itself as a change.
    const QStringList before = state();
    const bookcopy::Outcome outcome = bookcopy::copyBook(source.name(), to);
    QVERIFY(!outcome.ok);
    QVERIFY2(outcome.message.contains(said), qPrintable(outcome.message));
    // The closing sentence is a promise to the user, and the two comparisons below hold the
    // program to it for the target and for the source.
    QVERIFY2(outcome.message.endsWith(QLatin1String("Nothing was changed.")), qPrintable(outcome.message));
    QCOMPARE(state(), before);
    QCOMPARE(dump(source.name()), sourceRows);
}

void tst_bookcopy::failureLeavesNothing_data()
{
    QTest::addColumn<QString>("target");
    QTest::newRow("a new file") << "file";
    QTest::newRow("an empty database") << "empty";
    QTest::newRow("a book vorn-newdb made") << "fresh book";
}

// A value another program wrote round the file's check comes last: the tables before it were
// written, and the target refuses it.
void tst_bookcopy::failureLeavesNothing()
{
    QFETCH(QString, target);
    if (target != QLatin1String("file") && !testserver::required())
        return;
    const TestBook source(Backend::File);
    fillEveryTable(source.name());
    onFile(source.name(),
           QStringLiteral("PRAGMA ignore_check_constraints = ON; INSERT INTO balance (\"Debit\") "
                          "VALUES ('12,50')"));
    QTemporaryDir folder;
    QString to = folderOf(folder, "copy.mdb");
    std::function<QStringList()> state;
    if (target == QLatin1String("file")) {
        // Lists the folder with hidden entries, so a partly written file under another name would
        // be found as well as one called copy.mdb.
        state = [&folder] {
            return QDir(folder.path()).entryList(QDir::AllEntries | QDir::System | QDir::Hidden);
        };
    } else {
        to = testserver::address(testserver::freshDatabase());
        // The row "empty" skips this and leaves the database without tables, so the copy has to
        // create them and take them back when it fails.
        if (target == QLatin1String("fresh book"))
            serverlayout::createBook(ServerConnection(to));
        state = [to] {
            QStringList rows = serverRelations(to);
            // An empty database has no infoinventaire to select from, so the rows are read when
            // there are tables. Tables left behind by the failed copy would make the list longer
            // than before. The count gives a line even for a product table without rows.
            if (!rows.isEmpty())
                rows << onServer(to, QStringLiteral("SELECT * FROM infoinventaire")) +
                            onServer(to, QStringLiteral("SELECT count(*) FROM product"));
            return rows;
        };
    }
    const QStringList before = state();
    const bookcopy::Outcome outcome = bookcopy::copyBook(source.name(), to);
    QVERIFY(!outcome.ok);
    // The message must name the column whose value was refused, so that the user can find it in
    // the book.
    QVERIFY2(outcome.message.contains(QLatin1String("Debit")), qPrintable(outcome.message));
    QVERIFY2(outcome.message.contains(QLatin1String("Nothing was written")), qPrintable(outcome.message));
    QCOMPARE(state(), before);
}

void tst_bookcopy::comparisonFindsDifference_data()
{
    QTest::addColumn<QString>("bookRows");
    QTest::addColumn<QString>("copyRows");
    QTest::addColumn<QString>("said"); // empty: no difference
    // The key is given outright, so the rows below can differ from it in one thing at a time: the
    // value, the key or the number of rows.
    const QString tea = QStringLiteral("INSERT INTO product (rowid, \"Product Name\") VALUES (3, 'Tea')");
    QTest::newRow("the same") << tea << tea << "";
    // One trailing blank is the whole difference, which a comparison that trims its values would
    // miss.
    QTest::newRow("a value") << tea << "INSERT INTO product (rowid, \"Product Name\") VALUES (3, 'Tea ')"
                             << "the field Product Name of the row of key 3 of the table product";
    QTest::newRow("a key") << tea << "INSERT INTO product (rowid, \"Product Name\") VALUES (4, 'Tea')"
                           << "the row of key 3 of the table product has the key 4";
    QTest::newRow("a row more") << tea << tea + "; INSERT INTO product (\"Product Name\") VALUES ('Rice')"
                                << "the table product holds 2 rows in the copy and 1";
    QTest::newRow("NULL and the empty text")
        << "UPDATE infoinventaire SET \"Time\" = NULL"
        << "UPDATE infoinventaire SET \"Time\" = ''"
        << "the field Time of the row of key 1 of the table infoinventaire";
    // X'414243' holds the very bytes of 'ABC', so the two differ in type alone.
    QTest::newRow("a BLOB and its text")
        << "INSERT INTO week_menu_bought VALUES (X'414243')"
        << "INSERT INTO week_menu_bought VALUES ('ABC')"
        << "the field Line of the row of key 1 of the table week_menu_bought";
    // A difference here is found only if the comparison goes on through the earlier tables, which
    // are equal.
    QTest::newRow("the last table")
        << "INSERT INTO product_price_kind VALUES ('tea', 'kg')"
        << "INSERT INTO product_price_kind VALUES ('tea', 'l')"
        << "the field Priced per of the row of key 1 of the table product_price_kind";
}

void tst_bookcopy::comparisonFindsDifference()
{
    QFETCH(QString, bookRows);
    QFETCH(QString, copyRows);
    QFETCH(QString, said);
    const TestBook book(Backend::File);
    const TestBook copy(Backend::File);
    onFile(book.name(), bookRows);
    onFile(copy.name(), copyRows);
    const Database first(book.name(), Database::Access::ReadOnly);
    const Database second(copy.name(), Database::Access::ReadOnly);
    const QString difference = bookcompare::firstDifference(first.handle(), second.handle());
    // The empty expectation needs a test of its own, because every text starts with the empty text
    // and startsWith would accept a reported difference.
    QVERIFY2(said.isEmpty() ? difference.isEmpty() : difference.startsWith(said), qPrintable(difference));
}

void tst_bookcopy::olderFileUpgradedFirst_data()
{
    QTest::addColumn<QString>("rows");
    QTest::addColumn<bool>("copied");
    // Version 1's CHECK accepts '007.50', with its leading zeros, so this row is written in the
    // ordinary way.
    QTest::newRow("upgraded, then copied") << "INSERT INTO balance (\"Debit\") VALUES ('007.50')" << true;
    // Written round the file's check: the upgrade refuses it, and the file stays of its version.
    QTest::newRow("not upgradable: refused")
        << "PRAGMA ignore_check_constraints = ON; INSERT INTO balance (\"Debit\") VALUES ('7,50')" << false;
}

// A file of the first layout is upgraded as its opening upgrades it (a copy beside it first),
// and copied in the newest layout; one that cannot be upgraded is refused in words.
void tst_bookcopy::olderFileUpgradedFirst()
{
    QFETCH(QString, rows);
    QFETCH(bool, copied);
    QTemporaryDir folder;
    const QString old = folderOf(folder, "OLD.MDB");
    // Makes an empty file, closed again when the temporary QFile ends. onFile needs it to exist,
    // and SQLite takes a file of no bytes as an empty database.
    QFile(old).open(QIODevice::WriteOnly);
    onFile(old, QString::fromUtf8(shippedlayouts::version1));
    // Runs after the layout has been committed, so the CHECK of version 1 applies to the row
    // unless its own text switches the checks off.
    onFile(old, rows);
    const QString copy = folderOf(folder, "copy.mdb");
    const bookcopy::Outcome outcome = bookcopy::copyBook(old, copy);
    QCOMPARE(outcome.ok, copied);
    if (!copied) {
        QVERIFY2(outcome.message.contains(QLatin1String("older layout version 1 and could not be upgraded")),
                 qPrintable(outcome.message));
        // A refused upgrade must also leave no target behind, not even an empty file.
        QVERIFY(!QFileInfo::exists(copy));
        return;
    }
    QVERIFY2(outcome.ok, qPrintable(outcome.message));
    // The old file is read after the copy, so this compares the copy with the book as upgraded.
    QCOMPARE(dump(copy), dump(old));
    // The cells are the key, Date, Descriptions, F*, Debit, Credit and Balance. The quotes round
    // 007.50 show that it is still text as typed, not the number 7.5.
    QVERIFY(dump(copy).contains(QStringLiteral("balance|1|NULL|NULL|NULL|'007.50'|NULL|NULL")));
    const Database upgraded(old, Database::Access::ReadOnly);
    Statement version(upgraded.handle(), QStringLiteral("PRAGMA user_version"));
    QVERIFY(version.step());
    // The old file itself must now carry the newest version: the upgrade is done in it and not
    // just in the copy.
    QCOMPARE(version.integer(0), qint64(tables::newestVersion));
}

QTEST_GUILESS_MAIN(tst_bookcopy)
#include "tst_bookcopy.moc"
