// Files that another program changed in ways this one would never write: triggers, views, BLOBs,
// invalid UTF-8, declared column types. Each is made with the sqlite3 command, as another program
// would make it, and every window must keep the data it was not asked to change and say what
// happened.
#include "balance/balancegeneration.h"
#include "balance/frmbalance.h"
#include "binding/datacontrol.h"
#include "binding/datagrid.h"
#include "binding/recordsetmodel.h"
#include "data/database.h"
#include "fixture.h"
#include "purchases/frmlist.h"
#include "purchases/frmproduct.h"
#include "purchases/frmtotal.h"
#include "recipes/frmlist2.h"
#include "recipes/frmrecipes.h"

#include <QCryptographicHash>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTableView>
#include <QtTest>
#include <functional>
#include <memory>

namespace {

// Runs SQL on the work folder's file through the sqlite3 command.
void sqlite3Command(const WorkFolder& work, const QString& sql)
{
    QProcess command;
    // The SQL goes as one argument with no shell in between, so its quotes and semicolons reach
    // sqlite3 as written.
    command.start(QStringLiteral("sqlite3"), {work.databasePath(), sql});
    // QVERIFY returns only from the function it stands in: a failure here is recorded against the
    // running test, but the caller goes on with its next line. The wait is up to 30 seconds.
    QVERIFY(command.waitForFinished(30000));
    QVERIFY2(command.exitCode() == 0, command.readAllStandardError().constData());
}

using WindowFactory = std::function<std::unique_ptr<platform::Form>()>;
// Lets a data row carry a window type as a value. The window is built only when the test calls the
// factory, by which time the work folder and its altered file exist; building it in the row itself
// would be too early.
template <typename W> WindowFactory factory()
{
    return [] { return std::make_unique<W>(); };
}

// Changes one value in the window as a user would: the first box, or a cell of the grid.
void changeValue(platform::Form& window, const QString& text)
{
    // The presence of grdDataGrid decides which way the value goes in, so one helper serves both
    // the grid windows and those with separate boxes.
    if (auto* grid = window.findChild<DataGrid*>(QStringLiteral("grdDataGrid"))) {
        QAbstractItemModel* rows = grid->tableView()->model();
        // Writes to row 0, column 1 through the model, without opening a cell editor. In the
        // balance table that column is Descriptions, the field the refusing constraint and the
        // later queries look at. A model that rejects the value returns false and fails here.
        QVERIFY(rows->setData(rows->index(0, 1), text));
        return;
    }
    auto* box = window.findChild<QLineEdit*>(QStringLiteral("txtFields(0)"));
    QVERIFY(box);
    // setText emits textChanged but not textEdited, so a window that listened only for the latter
    // would not notice this change.
    box->setText(text);
}

} // namespace

// Qt Test runs the private slots in the order declared, and a test with a matching _data slot once
// for each of its rows. Every test body makes its own WorkFolder, so what one row does to its file
// cannot reach the next.
class TestHostile : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // A skip in initTestCase skips all the tests of the class, since each of them prepares its
        // file through sqlite3Command.
        if (QStandardPaths::findExecutable(QStringLiteral("sqlite3")).isEmpty())
            QSKIP("the sqlite3 command is not installed (scripts/setup.sh)");
    }

    void foreignTriggersAndViewsAreRefused_data();
    void foreignTriggersAndViewsAreRefused();
    void failingSaveDoesNotTrapTheWindow_data();
    void failingSaveDoesNotTrapTheWindow();
    void valuesThatAreNotTextAreKept();
    void totalsKeepABinaryProductNumber();
    void inexactDeclaredTypesAreNotWritten_data();
    void inexactDeclaredTypesAreNotWritten();
    void unreadableTotalsAreNamed();
    void tablesWithoutUsableRowNumbersAreShown_data();
    void tablesWithoutUsableRowNumbersAreShown();
};

void TestHostile::foreignTriggersAndViewsAreRefused_data()
{
    QTest::addColumn<QString>("hostile");
    QTest::addColumn<QString>("named");
    // The trigger fires on an insert into product, which is what the import in the test would do:
    // had the import gone ahead, the one recipe would be gone and the final count 0 instead of 1.
    QTest::newRow("a trigger on product that deletes the recipes")
        << QStringLiteral("CREATE TRIGGER wipe AFTER INSERT ON product BEGIN DELETE FROM recipes; END;")
        << QStringLiteral("holds triggers that Vorn did not make (trigger \"wipe\" on product)");
    QTest::newRow("a view") << QStringLiteral("CREATE VIEW cheap AS SELECT * FROM product;")
                            << QStringLiteral("holds views that Vorn did not make (view \"cheap\")");
    // DROP TRIGGER without IF EXISTS fails when there is no such trigger, so this row also relies
    // on a new file already having one of that name. A check of names alone would accept the
    // replacement; its statements have to be compared too.
    QTest::newRow("Vorn's own trigger name with another program's statements")
        << QStringLiteral("DROP TRIGGER recipe_cost_choice_forget; CREATE TRIGGER recipe_cost_choice_forget "
                          "AFTER DELETE ON recipes BEGIN DELETE FROM product; END;")
        << QStringLiteral("(trigger \"recipe_cost_choice_forget\" on recipes)");
}

// The window and the command line refuse the file before anything runs in it, and leave it byte for
// byte as it was.
void TestHostile::foreignTriggersAndViewsAreRefused()
{
    QFETCH(QString, hostile);
    QFETCH(QString, named);
    WorkFolder work;
    work.sql(QStringLiteral("INSERT INTO recipes (\"Recipe Name\") VALUES ('Soup')"));
    // The checkpoint copies the write-ahead log into the main file and empties the log. The digest
    // reads the main file only, so nothing written before it may still be waiting in the log.
    sqlite3Command(work, hostile + QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE);"));
    QFile csv(QDir(work.path()).filePath(QStringLiteral("in.csv")));
    QVERIFY(csv.open(QIODevice::WriteOnly));
    csv.write("Product Name\nFlour\n");
    csv.close();
    // Reads the file afresh at each call, so the same lambda gives the state before and after. An
    // empty array stands for a file that could not be opened.
    const auto digest = [&] {
        QFile file(work.databasePath());
        return file.open(QIODevice::ReadOnly)
                   ? QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256)
                   : QByteArray();
    };
    const QByteArray before = digest();
    {
        // The log is made before the window because the refusal comes while the window is being
        // shown. The block ends the window's life before the command line opens the same file.
        MessageLog messages;
        frmrecipes window;
        window.show();
        // Checked first because texts[0] on an empty list would stop the whole test program
        // instead of failing one row.
        QVERIFY(!messages.texts.isEmpty());
        QVERIFY2(messages.texts[0].contains(named), qPrintable(messages.texts[0]));
        QVERIFY2(messages.texts[0].contains(QStringLiteral("nothing in it was changed")),
                 qPrintable(messages.texts[0]));
        window.unload();
    }
    QProcess vorn;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The import must refuse without an X display to turn to, so the reason is looked for on
    // standard error and in the exit code.
    environment.remove(QStringLiteral("DISPLAY"));
    vorn.setProcessEnvironment(environment);
    // The import names in.csv without a folder, so it is found only if the process starts in the
    // work folder.
    vorn.setWorkingDirectory(work.path());
    // With VORN_BINARY unset the program name is empty, the process does not start and the wait
    // below fails.
    vorn.start(qEnvironmentVariable("VORN_BINARY"),
               {QStringLiteral("--import"), QStringLiteral("product"), QStringLiteral("in.csv")});
    QVERIFY(vorn.waitForFinished(30000));
    QCOMPARE(vorn.exitCode(), 1);
    const QString said = QString::fromUtf8(vorn.readAllStandardError());
    QVERIFY2(said.contains(named), qPrintable(said));
    // Compared before the query on the next line opens the file, so that query can have no part in
    // a difference.
    QCOMPARE(digest(), before);
    QCOMPARE(work.sql(QStringLiteral("SELECT count(*) FROM recipes")), QStringList{QStringLiteral("1")});
}

void TestHostile::failingSaveDoesNotTrapTheWindow_data()
{
    QTest::addColumn<WindowFactory>("window");
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("hostile");
    QTest::addColumn<QString>("toldOnOpening"); // empty: nothing
    // A constraint that refuses any text in the field the test types into, written into the table's
    // text as another program might (a trigger or a view of another program is refused on opening).
    const QString refusingCheck = QStringLiteral(
        "PRAGMA writable_schema = ON; UPDATE sqlite_master SET sql = substr(sql, 1, length(sql) - 1) || "
        "', CONSTRAINT \"refused\" CHECK (\"%1\" IS NULL))' WHERE name = '%2'; PRAGMA writable_schema = "
        "OFF;");
    // The constraint goes in by cutting the last character of the table's SQL, its closing
    // bracket, and adding the CHECK with a new one; this needs a definition that ends in that
    // bracket. The two-value arg() fills both places in one pass, so the "%1" put in for %2
    // survives, and the test later fills it with the table name.
    QTest::newRow("recipes, constraint")
        << factory<frmrecipes>() << QStringLiteral("recipes")
        << refusingCheck.arg(QStringLiteral("Recipe Name"), QStringLiteral("%1")) << QString();
    QTest::newRow("products, constraint")
        << factory<frmproduct>() << QStringLiteral("product")
        << refusingCheck.arg(QStringLiteral("Product Name"), QStringLiteral("%1")) << QString();
    QTest::newRow("balance, constraint")
        << factory<frmbalance>() << QStringLiteral("balance")
        << refusingCheck.arg(QStringLiteral("Descriptions"), QStringLiteral("%1")) << QString();
}

// Close keeps asking: No goes on editing with the text still there, Yes closes and loses it.
void TestHostile::failingSaveDoesNotTrapTheWindow()
{
    QFETCH(WindowFactory, window);
    QFETCH(QString, table);
    QFETCH(QString, hostile);
    QFETCH(QString, toldOnOpening);
    WorkFolder work;
    // The row goes in ahead of the constraint, and SQLite does not test a CHECK against rows
    // already stored. Without it there would be no record for the test to edit.
    work.sql(QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(table));
    // An edit of sqlite_master counts for connections that read the schema afterwards, so the
    // window is built only after this.
    sqlite3Command(work, hostile.arg(table));
    const QStringList before = work.sql(QStringLiteral("SELECT * FROM %1").arg(table));

    MessageLog messages;
    std::unique_ptr<platform::Form> shown = window();
    shown->show();
    QVERIFY(QTest::qWaitForWindowExposed(shown.get()));
    QCOMPARE(messages.texts.size(), toldOnOpening.isEmpty() ? 0 : 1);
    if (!toldOnOpening.isEmpty())
        QVERIFY2(messages.texts[0].contains(toldOnOpening), qPrintable(messages.texts[0]));
    // From here each count of messages covers a single attempt to close.
    messages.clear();
    changeValue(*shown, QStringLiteral("typed here"));

    // The second round shows that No left the typed text in place: a window that had dropped it
    // would have nothing to save, close without asking and fail the visibility check.
    for (int attempt = 0; attempt < 2; ++attempt) {
        messages.answers = {platform::MessageAnswer::No};
        shown->close();
        QVERIFY2(shown->isVisible(), "No closed the window");
        QCOMPARE(messages.texts.size(), 1);
        QVERIFY2(messages.texts[0].contains(QStringLiteral("lose the change")),
                 qPrintable(messages.texts[0]));
        messages.clear();
    }
    messages.answers = {platform::MessageAnswer::Yes};
    shown->close();
    QVERIFY2(!shown->isVisible(), "Yes left the window open");
    QCOMPARE(work.sql(QStringLiteral("SELECT * FROM %1").arg(table)), before);
}

// A BLOB and invalid UTF-8 in two fields; only the name is edited and stored.
void TestHostile::valuesThatAreNotTextAreKept()
{
    WorkFolder work;
    // The CAST gives the bytes the storage class text without converting or checking them, which
    // is how text that is not valid UTF-8 gets into the field.
    sqlite3Command(work, QStringLiteral("INSERT INTO recipes VALUES ('Soup', 'd', 't', x'00ff10', "
                                        "CAST(x'4f6b20c328ff' AS TEXT));"));
    // Compares storage class and raw bytes. Decoded text would not do: invalid bytes become
    // replacement characters, and a value already damaged could look the same as before.
    const QString stored =
        QStringLiteral("SELECT typeof(Ingredients), hex(Ingredients), typeof(Instructions), "
                       "hex(Instructions) FROM recipes");
    const QStringList before = work.sql(stored);
    QCOMPARE(before, QStringList{"blob|00FF10|text|4F6B20C328FF"});
    MessageLog messages;
    frmrecipes window;
    window.show();
    // The box numbers follow the order of the fields from 0, so 3 and 4 are Ingredients and
    // Instructions.
    for (int index : {3, 4}) {
        auto* box = window.findChild<QPlainTextEdit*>(QStringLiteral("txtFields(%1)").arg(index));
        QVERIFY(box);
        QVERIFY2(box->isReadOnly(), "a value that is not text can be edited");
    }
    // Only the unreadable values are locked; the rest of the same record stays open to editing.
    QVERIFY(!window.findChild<QLineEdit*>(QStringLiteral("txtFields(0)"))->isReadOnly());
    changeValue(window, QStringLiteral("Soup of the day"));
    QTest::mouseClick(window.findChild<QPushButton*>(QStringLiteral("cmdUpdate")), Qt::LeftButton);
    QVERIFY2(messages.texts.isEmpty(), qPrintable(messages.texts.join(u'\n')));
    // Checked after Update, which must write the name without touching the other two fields, and
    // again after unload, in case closing the window stores the record once more.
    QCOMPARE(work.sql(stored), before);
    QCOMPARE(work.sql(QStringLiteral("SELECT \"Recipe Name\" FROM recipes")), QStringList{"Soup of the day"});
    window.unload();
    QCOMPARE(work.sql(stored), before);
}

// The total goes in as "6" and is expected back as " 6", with a leading space. That difference
// proves the row really was written during the test, so the BLOB in Product Number came through a
// write and was not merely left unvisited.
void TestHostile::totalsKeepABinaryProductNumber()
{
    WorkFolder work;
    sqlite3Command(
        work, QStringLiteral("INSERT INTO product VALUES ('Flour', x'0102', '', '', '', '2', '3', '6');"));
    MessageLog messages;
    frmproduct window;
    window.show();
    // Set up before the click, since the click is what opens the totals window; the handler then
    // closes it again.
    whenShown<frmtotal>([](frmtotal* totals) { totals->unload(); });
    QTest::mouseClick(window.findChild<QPushButton*>(QStringLiteral("Command2rgfdg")), Qt::LeftButton);
    window.unload();
    QCOMPARE(work.sql(QStringLiteral("SELECT typeof(\"Product Number\"), hex(\"Product Number\"), "
                                     "\"Total Price of product\" FROM product")),
             QStringList{"blob|0102| 6"});
}

// SQLite converts a value to suit the declared type of its column, so text written to such a field
// may come back different. Each row gives a table with such fields, a query for what they hold,
// and the words in which the message must name them.
void TestHostile::inexactDeclaredTypesAreNotWritten_data()
{
    QTest::addColumn<WindowFactory>("window");
    QTest::addColumn<QString>("schema");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QStringList>("named");
    // NUMERIC turns '007' into the integer 7, and REAL rounds the price to the nearest double.
    // Purchase date, with no type, and VARCHAR(100) both keep text as it is and so are not among
    // the names expected.
    QTest::newRow("product price REAL, number NUMERIC")
        << factory<frmproduct>()
        << QStringLiteral(
               "DROP TABLE product; CREATE TABLE product (\"Product Name\" TEXT, \"Product Number\" "
               "NUMERIC, \"Purchase date\", \"Kind of purchase\" VARCHAR(100), \"Product category\" "
               "TEXT, \"Price -kg or by unit-\" REAL, \"Quantity -kg or by unit-\" TEXT, "
               "\"Total Price of product\" TEXT); INSERT INTO product VALUES ('Flour', '007', "
               "'', '', '', 1234567890.123456789, '1', '');")
        << QStringLiteral("SELECT \"Product Number\", \"Price -kg or by unit-\" FROM product")
        << QStringList{"'Product Number' as NUMERIC", "'Price -kg or by unit-' as REAL"};
    // The INTEGER column stores '0012' as 12, losing the zeros.
    QTest::newRow("recipes date INTEGER")
        << factory<frmrecipes>()
        << QStringLiteral("DROP TABLE recipes; CREATE TABLE recipes (\"Recipe Name\" TEXT, \"Date\" INTEGER, "
                          "\"Time\" TEXT, \"Ingredients\" TEXT, \"Instructions\" TEXT); INSERT INTO recipes "
                          "VALUES ('Soup', '0012', '', '', '');")
        << QStringLiteral("SELECT \"Date\" FROM recipes") << QStringList{"'Date' as INTEGER"};
    // DECIMAL(10,2) is treated as NUMERIC and DOUBLE as REAL, so '10' is stored as the integer 10
    // and '3' as 3.0. Credit stays TEXT, so the grid has a field that can be edited beside one
    // that cannot.
    QTest::newRow("balance amounts DECIMAL")
        << factory<frmbalance>()
        << QStringLiteral("DROP TABLE balance; CREATE TABLE balance (\"Date\" TEXT, \"Descriptions\" TEXT, "
                          "\"F*\" TEXT, \"Debit\" DECIMAL(10,2), \"Credit\" TEXT, \"Balance\" DOUBLE); "
                          "INSERT INTO balance VALUES ('d', '', '', '10', '1', '3');")
        << QStringLiteral("SELECT Debit, Balance FROM balance")
        << QStringList{"'Debit' as DECIMAL(10,2)", "'Balance' as DOUBLE"};
}

// The window opens, names the fields, shows them read-only and writes nothing into them.
void TestHostile::inexactDeclaredTypesAreNotWritten()
{
    QFETCH(WindowFactory, window);
    QFETCH(QString, schema);
    QFETCH(QString, stored);
    QFETCH(QStringList, named);
    WorkFolder work;
    sqlite3Command(work, schema);
    // Read after SQLite has converted the values, so the final comparison is with 7 or 12 as
    // stored, not with the text in the INSERT.
    const QStringList before = work.sql(stored);
    MessageLog messages;
    std::unique_ptr<platform::Form> shown = window();
    shown->show();
    // One message covers all the fields; a table with two of them must not bring up two.
    QCOMPARE(messages.texts.size(), 1);
    for (const QString& name : named)
        QVERIFY2(messages.texts[0].contains(name), qPrintable(messages.texts[0]));
    QVERIFY2(messages.texts[0].contains(QStringLiteral("does not change them")),
             qPrintable(messages.texts[0]));
    messages.clear();
    if (auto* grid = shown->findChild<DataGrid*>(QStringLiteral("grdDataGrid"))) {
        const QAbstractItemModel* rows = grid->tableView()->model();
        // Column 3 is Debit, declared DECIMAL, and column 4 is Credit, declared TEXT: the lock
        // goes by field and not by row or table.
        QVERIFY(!(rows->flags(rows->index(0, 3)) & Qt::ItemIsEditable));
        QVERIFY(rows->flags(rows->index(0, 4)) & Qt::ItemIsEditable);
        // Generate Balance writes no balance into a field that cannot keep it.
        QTest::mouseClick(shown->findChild<QPushButton*>(QStringLiteral("Command1fdgfdgretretret")),
                          Qt::LeftButton);
        QCOMPARE(messages.texts.size(), 1);
        QVERIFY2(messages.texts[0].contains(QStringLiteral("'Balance' as DOUBLE")),
                 qPrintable(messages.texts[0]));
        messages.clear();
    } else {
        // Field 1 is Product Number or the recipe's Date, and field 5 is the product's price.
        // Recipes has only fields 0 to 4, hence the test for null below.
        QLineEdit* boxes[] = {shown->findChild<QLineEdit*>(QStringLiteral("txtFields(1)")),
                              shown->findChild<QLineEdit*>(QStringLiteral("txtFields(5)"))};
        for (QLineEdit* box : boxes) {
            // Read-only stops the user's typing but not setText, so this puts a value past the
            // lock, and Update still must not store it. As a double the number would become 42,
            // which differs from every value the rows began with.
            if (box && box->text() != QLatin1String("Soup"))
                box->setText(QStringLiteral("42.000000000000000001"));
        }
        QTest::mouseClick(shown->findChild<QPushButton*>(QStringLiteral("cmdUpdate")), Qt::LeftButton);
    }
    shown->unload();
    QVERIFY(!shown->isVisible());
    QCOMPARE(work.sql(stored), before);
}

// Totals another program wrote that are no number: the figure takes the 6 and says what it left out,
// in the same words in the product list and in the totals window.
void TestHostile::unreadableTotalsAreNamed()
{
    WorkFolder work;
    // Row 1 has an empty total although its price and quantity are filled in, and it is not
    // counted as left out. The three that are counted are rows 2, 4 and 5: "NaN", "1e400", which
    // is beyond the range of a double, and the number of 40 digits. Only the 6 of row 3 is added
    // up.
    sqlite3Command(
        work, QStringLiteral(
                  "INSERT INTO product (\"Product Name\", \"Total Price of product\") VALUES "
                  "('a', ''), ('b', 'NaN'), ('c', '6'), ('d', '1e400'), "
                  "('e', '1234567890123456789012345678901234567890'); UPDATE product SET "
                  "\"Price -kg or by unit-\" = '1', \"Quantity -kg or by unit-\" = '0' WHERE rowid = 1;"));
    const QString expected =
        QStringLiteral("Leaves out 3 totals that are not numbers (the first in row 2: \"NaN\").");
    MessageLog messages;
    QString listed;
    {
        frmlist list;
        list.show();
        QVERIFY(QTest::qWaitForWindowActive(&list));
        // The note is looked for only once the figure reads 6, so it is not read before the sum is
        // there.
        VORN_TRY_VERIFY(list.findChild<QLineEdit*>(QStringLiteral("Text1"))->text() == QStringLiteral("6"));
        auto* note = list.findChild<QLabel*>(QStringLiteral("lblLeftOut"));
        QVERIFY2(note, "the list has no note of the totals left out");
        QVERIFY(note->isVisible());
        listed = note->text();
        list.unload();
    }
    QCOMPARE(listed, expected);
    QString totalled;
    frmproduct window;
    window.show();
    // The handler only collects the text, because a QVERIFY inside it would leave the lambda and
    // not the test. If the note is absent or hidden, totalled stays empty and the comparison after
    // the click fails.
    whenShown<frmtotal>([&](frmtotal* totals) {
        if (auto* note = totals->findChild<QLabel*>(QStringLiteral("lblLeftOut")); note && note->isVisible())
            totalled = note->text();
        totals->unload();
    });
    QTest::mouseClick(window.findChild<QPushButton*>(QStringLiteral("Command2rgfdg")), Qt::LeftButton);
    QCOMPARE(totalled, expected);
    window.unload();
}

// Covers tables where the name rowid does not lead to SQLite's own row number, either because the
// table has none or because a field has taken the name.
void TestHostile::tablesWithoutUsableRowNumbersAreShown_data()
{
    QTest::addColumn<WindowFactory>("window");
    QTest::addColumn<QString>("hostile");
    QTest::addColumn<QString>("named"); // in the one message on opening; empty: no message
    // Three values a row, to suit both Date, Descriptions, Debit in balance and Recipe Name, Date,
    // Time in recipes. In either window the first two columns then read "a|first", "b|second",
    // "c|third".
    const QString rows = QStringLiteral("('a', 'first', '1'), ('b', 'second', '2'), ('c', 'third', '3')");
    // The table is dropped and made again because WITHOUT ROWID can be given only at creation, and
    // it requires a PRIMARY KEY.
    QTest::newRow("balance WITHOUT ROWID")
        << factory<frmbalance>()
        << QStringLiteral(
               "DROP TABLE balance; CREATE TABLE balance (Date TEXT PRIMARY KEY, Descriptions TEXT, "
               "\"F*\" TEXT, Debit TEXT, Credit TEXT, Balance TEXT) WITHOUT ROWID; INSERT INTO "
               "balance (Date, Descriptions, Debit) VALUES %1;")
               .arg(rows)
        << QStringLiteral("table 'balance' a table WITHOUT ROWID");
    // A field named rowid whose values repeat: by it, two rows would be one.
    QTest::newRow("balance with a field named rowid")
        << factory<frmbalance>()
        << QStringLiteral(
               "ALTER TABLE balance ADD COLUMN rowid TEXT; INSERT INTO balance (Date, Descriptions, "
               "Debit) VALUES %1; UPDATE balance SET rowid = '7';")
               .arg(rows)
        << QString();
    // Once a field is called rowid, that name gives the field, here '7' in all three rows.
    // SQLite's own number can still be reached as _rowid_ or oid.
    QTest::newRow("recipe list, a field named rowid")
        << factory<frmlist2>()
        << QStringLiteral("ALTER TABLE recipes ADD COLUMN rowid TEXT; INSERT INTO recipes (\"Recipe Name\", "
                          "\"Date\", \"Time\") VALUES %1; UPDATE recipes SET rowid = '7';")
               .arg(rows)
        << QString();
}

// Every row shows with its values; what cannot be changed is said once when the window opens.
void TestHostile::tablesWithoutUsableRowNumbersAreShown()
{
    QFETCH(WindowFactory, window);
    QFETCH(QString, hostile);
    QFETCH(QString, named);
    WorkFolder work;
    sqlite3Command(work, hostile);
    MessageLog messages;
    std::unique_ptr<platform::Form> shown = window();
    shown->show();
    if (named.isEmpty()) {
        QVERIFY2(messages.texts.isEmpty(), qPrintable(messages.texts.join(u'\n')));
    } else {
        QCOMPARE(messages.texts.size(), 1);
        QVERIFY2(messages.texts[0].contains(named), qPrintable(messages.texts[0]));
    }
    const QAbstractItemModel* rows =
        control<DataGrid>(shown.get(), QStringLiteral("grdDataGrid"))->tableView()->model();
    QStringList cells;
    for (int row = 0; row < rows->rowCount(); ++row) {
        // Rows with an empty second cell are passed over. Every row inserted has text there, so a
        // stored row that was lost or shown twice still changes the list.
        if (!rows->index(row, 1).data().toString().isEmpty())
            cells << rows->index(row, 0).data().toString() + u'|' + rows->index(row, 1).data().toString();
    }
    QCOMPARE(cells, QStringList({"a|first", "b|second", "c|third"}));
    const bool editable = rows->flags(rows->index(1, 1)) & Qt::ItemIsEditable;
    // True for one row of data only: the balance table with a field named rowid. The WITHOUT ROWID
    // table is announced as unchangeable, and the recipe list takes no edits in its grid even
    // though it gives no message.
    QCOMPARE(editable, named.isEmpty() && shown->objectName() == QLatin1String("frmbalance"));
    if (editable) {
        // The change goes into the row it was made in, found by its row number.
        changeValue(*shown, QStringLiteral("changed"));
        QTest::mouseClick(control<QPushButton>(shown.get(), QStringLiteral("cmdUpdate")), Qt::LeftButton);
        // Only the row with Date 'a' may differ. An update that picked its row by the field rowid
        // = '7' would have matched all three and returned "changed" three times.
        QCOMPARE(work.sql(QStringLiteral("SELECT Descriptions FROM balance ORDER BY Date")),
                 QStringList({"changed", "second", "third"}));
    }
    shown->unload();
}

// The class with Q_OBJECT is declared in this .cpp, so the code moc generates for it has to be
// included below, after the declaration.
QTEST_MAIN(TestHostile)
#include "tst_hostile.moc"
