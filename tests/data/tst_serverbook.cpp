// A book on a real PostgreSQL server (started for the run by tests/support/pgserver.py): made by
// vorn-newdb from the same table description as a fresh file, keeping the same rules, and
// reached with a password only through libpq's own ways.
#include "data/database.h"
#include "data/dataerror.h"
#include "data/serverconnection.h"
#include "data/serverlayout.h"
#include "data/tabledescription.h"
#include "fixture.h"

#include <QFile>
#include <QProcess>
#include <QtTest>
#include <unistd.h>

namespace {

// Known to the server script alone; the tests give it through the ways a user would.
const QString password = QStringLiteral("kitchen-secret-7");
// The role that passwordPaths connects as. It also owns the databases made for that case, so that
// newdb may create tables in them.
const QString passwordRole = QStringLiteral("vorn_password");

// The socket folder of the run's server, or empty (the test skips, or fails where CI needs it).
QString serverFolder()
{
    // With the variable unset the name is empty and the open fails, which counts as having no
    // server.
    QFile state(qEnvironmentVariable("VORN_PG_STATE"));
    if (!state.open(QIODevice::ReadOnly))
        return {};
    // A line end left on the folder would become part of the host in every address.
    return QString::fromUtf8(state.readAll()).trimmed();
}

QString address(const QString& database, const QString& user = QStringLiteral("postgres"))
{
    return QStringLiteral("postgresql:///%1?host=%2&port=5432&user=%3").arg(database, serverFolder(), user);
}

// Standard output and error are joined in one text, so the cases look for words without caring
// which stream carried them.
struct Run
{
    int status;
    QString output;
};

// vorn-newdb with no terminal of its own (a session without one), so it can never ask.
Run newdb(const QString& book,
          const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment())
{
    QProcess process;
    process.setProcessEnvironment(environment);
    // Runs in the child before the program starts. A new session has no controlling terminal, so a
    // password prompt cannot open one and wait for an answer.
    process.setChildProcessModifier([] { setsid(); });
    process.start(qEnvironmentVariable("VORN_NEWDB"), {book});
    // Blocks for up to a minute; the exit code and the output below are complete only once the
    // process has ended.
    process.waitForFinished(60000);
    return {process.exitCode(),
            QString::fromUtf8(process.readAllStandardOutput() + process.readAllStandardError())};
}

// An INTEGER in SQLite holds up to 64 bits, hence bigint. Every other declared type is expected as
// text on the server.
QString serverType(const char* type)
{
    return QString::fromUtf8(type) == QLatin1String("INTEGER") ? QStringLiteral("bigint")
                                                               : QStringLiteral("text");
}

} // namespace

// The admin connection only creates databases. A case takes a fresh one, usually has newdb build
// the book in it, and then looks at the result through a connection of its own.
class tst_serverbook : public QObject
{
    Q_OBJECT

    int made = 0;
    // Opened in initTestCase, so freshDatabase cannot be called before that. It stays on the
    // database postgres, because CREATE DATABASE has to be sent from a database that exists
    // already.
    std::unique_ptr<ServerConnection> admin;

    // A new empty database for one case, dropped with the server at the end of the run.
    QString freshDatabase(const QString& owner = QStringLiteral("postgres"))
    {
        // The process id keeps test programs sharing the server apart, and the counter keeps the
        // cases apart: process 4711 makes book_4711_1, then book_4711_2. Lower case, digits and
        // underscores need no quoting in SQL.
        const QString name = QStringLiteral("book_%1_%2").arg(getpid()).arg(++made);
        // CREATE DATABASE takes no bound parameters, so both names are put into the text.
        admin->run(QStringLiteral("CREATE DATABASE %1 OWNER %2").arg(name, owner));
        return name;
    }

private slots:
    void initTestCase()
    {
        // Skipping or failing in initTestCase keeps all the other cases from running, so none of
        // them has to check for a server or for a null admin.
        if (serverFolder().isEmpty()) {
            if (qEnvironmentVariable("VORN_REQUIRE_FIXTURES") == QLatin1String("1"))
                QFAIL("no PostgreSQL server for the tests: pg_server_start did not start one");
            QSKIP("no PostgreSQL server for the tests (scripts/setup.sh --tests installs postgresql)");
        }
        admin = std::make_unique<ServerConnection>(address(QStringLiteral("postgres")));
    }

    // Table by table, column by column, as a fresh file holds them; the hidden key besides.
    void freshBookHoldsTheFileTables()
    {
        const QString database = freshDatabase();
        // This local hides the counter of the same name; here it is the result of the newdb run.
        const Run made = newdb(address(database));
        QVERIFY2(made.status == 0, qPrintable(made.output));
        QVERIFY2(made.output.contains(database), qPrintable(made.output));
        WorkFolder file;
        const ServerConnection book(address(database));

        QStringList fileTables =
            file.sql(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name"));
        QStringList serverTables;
        // The collation "C" sorts by bytes, as SQLite does by default; a language's own order
        // could place capitals or underscores elsewhere and fail the comparison. The table
        // vorn_schema exists on the server alone and is left out.
        for (const QStringList& row :
             book
                 .run(QStringLiteral(
                     "SELECT table_name FROM information_schema.tables WHERE table_schema = "
                     "current_schema() AND table_name <> 'vorn_schema' ORDER BY table_name COLLATE \"C\""))
                 .rows)
            serverTables << row[0];
        QCOMPARE(serverTables, fileTables);

        for (const tables::Table* table : tables::fileTables) {
            QStringList inFile;
            for (const QString& row :
                 file.sql(QStringLiteral("SELECT name, type, \"notnull\" FROM pragma_table_info(?) "
                                         "ORDER BY cid"),
                          {table->tableName()})) {
                // WorkFolder gives each row as one text with its cells joined by '|'.
                const QStringList cells = row.split(u'|');
                // Both sides are brought to "name type notnull": a file's n|INTEGER|0 becomes "n
                // bigint 0".
                inFile << cells[0] + u' ' + serverType(cells[1].toUtf8().constData()) + u' ' + cells[2];
            }
            QStringList onServer;
            // The CASE turns the server's YES and NO into SQLite's 0 and 1 for notnull. The key
            // column is left out because a file's table does not list it; it is checked on its own
            // below.
            for (const QStringList& row :
                 book.run(QStringLiteral(
                              "SELECT column_name, data_type, CASE is_nullable WHEN 'NO' THEN 1 ELSE 0 END "
                              "FROM information_schema.columns WHERE table_schema = current_schema() AND "
                              "table_name = $1 AND column_name <> $2 ORDER BY ordinal_position"),
                          {table->tableName(), QString::fromLatin1(serverlayout::keyColumn)})
                     .rows)
                onServer << row.join(u' ');
            QCOMPARE(onServer, inFile);
            const ServerRows key = book.run(
                QStringLiteral(
                    "SELECT is_identity, data_type FROM information_schema.columns WHERE table_schema = "
                    "current_schema() AND table_name = $1 AND column_name = $2"),
                {table->tableName(), QString::fromLatin1(serverlayout::keyColumn)});
            // Checked before rows[0] is read, which would be out of bounds if the table lacked its
            // key.
            QCOMPARE(key.rows.size(), size_t(1));
            // The server numbers the rows itself, with 64 bits, as SQLite does with its rowid.
            QCOMPARE(key.rows[0], (QStringList{QStringLiteral("YES"), QStringLiteral("bigint")}));
            // A fresh book must also start with the same number of rows in each table. The quoted
            // name is valid SQL for both databases.
            const QString count = QStringLiteral("SELECT count(*) FROM %1").arg(table->quoted());
            QCOMPARE(book.run(count).rows[0][0], file.sql(count).value(0));
        }
        QCOMPARE(serverlayout::version(book), tables::newestVersion);
        QCOMPARE(file.sql(QStringLiteral("PRAGMA user_version")).value(0),
                 QString::number(tables::newestVersion));
    }

    // A recipe's cost choices go with it, as in a file.
    void deletedRecipeTakesItsCostChoices()
    {
        const QString database = freshDatabase();
        QCOMPARE(newdb(address(database)).status, 0);
        const ServerConnection book(address(database));
        // RETURNING hands back the key the server gave the recipe, which the choices below are
        // stored under.
        const QString key =
            book.run(QStringLiteral("INSERT INTO recipes (\"Recipe Name\") VALUES ($1) RETURNING vorn_key"),
                     {QStringLiteral("Soup")})
                .rows[0][0];
        book.run(QStringLiteral("INSERT INTO recipe_cost_choice VALUES ($1, 'leek', 'Leeks')"), {key});
        // A choice under the next key, which belongs to no recipe here. It must outlive the
        // deletion, which shows that only the deleted recipe's choices go.
        book.run(QStringLiteral("INSERT INTO recipe_cost_choice VALUES ($1 + 1, 'salt', 'Salt')"), {key});
        book.run(QStringLiteral("DELETE FROM recipes WHERE vorn_key = $1"), {key});
        QCOMPARE(book.run(QStringLiteral("SELECT \"Ingredient\" FROM recipe_cost_choice")).rows,
                 (std::vector<QStringList>{{QStringLiteral("salt")}}));
    }

    // The balance's amounts take what a file's CHECK takes, and refuse what it refuses, naming the field.
    void amountsKeepTheFileRule_data()
    {
        // There is no column for the expected answer: what a file does with the value is the
        // expectation. The last value is made of Arabic-Indic digits, which are digits in Unicode
        // but not in ASCII.
        QTest::addColumn<QString>("value");
        for (const char* value : {"12.50", "-3", "+.5", "5.", "0", "", "1234567890123456789012345678", "1e5",
                                  " 5", "5 ", "5-", "+-5", "1.2.3", "-", ".", "abc", "1,5", "\u0661\u0662"})
            QTest::newRow(value[0] ? value : "(empty)") << QString::fromUtf8(value);
    }
    void amountsKeepTheFileRule()
    {
        QFETCH(QString, value);
        // The case runs once per row; the static name lets all rows share one database, so newdb
        // runs only for the first. Values taken by earlier rows stay in the table, which matters
        // to no check here.
        static QString database;
        if (database.isEmpty()) {
            database = freshDatabase();
            QCOMPARE(newdb(address(database)).status, 0);
        }
        WorkFolder file;
        // A refused statement shows in the returned rows as a text with "error" in it, so none of
        // those means the file took the value.
        const bool fileTakes = file.sql(QStringLiteral("INSERT INTO balance (Debit) VALUES (?)"), {value})
                                   .filter(QStringLiteral("error"))
                                   .isEmpty();
        const ServerConnection book(address(database));
        // Keeps the refusal beyond the catch, so that taken and refused values pass through the
        // same comparison.
        std::optional<DataError> refusal;
        try {
            book.run(QStringLiteral("INSERT INTO balance (\"Debit\") VALUES ($1)"), {value});
        } catch (const DataError& error) {
            refusal = error;
        }
        // Holds when both take the value or both refuse it: for "abc" the file refuses, so a
        // refusal must be set here too.
        QCOMPARE(!refusal, fileTakes);
        if (refusal) { // the rule's CHECK names its field, as the file's does
            QCOMPARE(refusal->number, int(ErrValueRefused));
            QCOMPARE(refusal->field, QStringLiteral("Debit"));
        }
    }

    void newBookRefusesDatabaseWithTables()
    {
        const QString database = freshDatabase();
        QCOMPARE(newdb(address(database)).status, 0);
        const ServerConnection book(address(database));
        // A row to recognise the first book by. Still being the only product after the second run,
        // it shows that the refused run neither emptied nor remade the table.
        book.run(QStringLiteral("INSERT INTO product (\"Product Name\") VALUES ('Butter')"));
        const Run again = newdb(address(database));
        QCOMPARE(again.status, 1);
        QVERIFY2(again.output.contains(QLatin1String("holds Vorn's tables already")),
                 qPrintable(again.output));
        QCOMPARE(book.run(QStringLiteral("SELECT \"Product Name\" FROM product")).rows,
                 (std::vector<QStringList>{{QStringLiteral("Butter")}}));
    }

    // Opening what is not a book of this Vorn's layout: refused in words naming the database.
    void openingRefusesWhatIsNoBook_data()
    {
        // Empty leaves the database without tables, the word "missing" stands for a database never
        // created, and anything else is SQL run on a finished book.
        QTest::addColumn<QString>("layout"); // what the database holds
        QTest::addColumn<int>("number");
        QTest::newRow("empty database") << QString() << int(ErrNotAServerBook);
        QTest::newRow("another layout version")
            << QStringLiteral("UPDATE vorn_schema SET version = 99") << int(ErrServerBookVersion);
        QTest::newRow("no such database") << QStringLiteral("missing") << int(ErrServerUnreachable);
    }
    void openingRefusesWhatIsNoBook()
    {
        QFETCH(QString, layout);
        QFETCH(int, number);
        QString database = freshDatabase();
        if (layout == QLatin1String("missing")) {
            // The longer name was never created. It also becomes the name that the error text has
            // to contain.
            database += QStringLiteral("_missing");
        } else if (!layout.isEmpty()) {
            // The book is built whole first, so that the version number is all that sets it apart
            // from one that opens.
            QCOMPARE(newdb(address(database)).status, 0);
            // The unnamed connection closes at the end of this statement, before the book is
            // opened below.
            ServerConnection(address(database)).run(layout);
        }
        try {
            const Database book(address(database));
            // QFAIL records the failure and returns from the case; it throws nothing, so the catch
            // below does not see it.
            QFAIL("a database that is no book of this Vorn was opened");
        } catch (const DataError& error) {
            QCOMPARE(error.number, number);
            QVERIFY2(error.text.contains(database), qPrintable(error.text));
        }
    }

    // The password from a pass file, refused when wrong, refused in the address, missing; never shown.
    void passwordPaths_data()
    {
        QTest::addColumn<QString>("passFile");    // its line's password; empty: no pass file
        QTest::addColumn<QString>("environment"); // PGPASSWORD; empty: none
        QTest::addColumn<bool>("passwordInAddress");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("said");
        QTest::newRow("pass file") << password << QString() << false << 0 << "created the book";
        QTest::newRow("PGPASSWORD") << QString() << password << false << 0 << "created the book";
        // A password of its own, so that the check on the output can tell whether a refused
        // password is shown.
        QTest::newRow("wrong password") << QString() << QStringLiteral("not-the-one-42") << false << 1
                                        << "password authentication failed";
        QTest::newRow("in the address") << QString() << QString() << true << 1 << "holds a password";
        // The run has to end with an error here instead of waiting for input; newdb() starts it
        // without a terminal.
        QTest::newRow("none, no terminal") << QString() << QString() << false << 1 << "asks for a password";
    }
    void passwordPaths()
    {
        QFETCH(QString, passFile);
        QFETCH(QString, environment);
        QFETCH(bool, passwordInAddress);
        QFETCH(int, status);
        QFETCH(QString, said);
        const QString database = freshDatabase(passwordRole);
        QTemporaryDir home;
        QProcessEnvironment variables = QProcessEnvironment::systemEnvironment();
        // A value inherited from the surrounding environment would let the rows without a password
        // connect.
        variables.remove(QStringLiteral("PGPASSWORD"));
        variables.insert(QStringLiteral("HOME"), home.path()); // no ~/.pgpass of the user's
        // Set in every row, though the file exists only in the pass file row; in the others libpq
        // finds nothing there.
        variables.insert(QStringLiteral("PGPASSFILE"), home.filePath(QStringLiteral("pgpass")));
        if (!passFile.isEmpty()) {
            QFile file(home.filePath(QStringLiteral("pgpass")));
            QVERIFY(file.open(QIODevice::WriteOnly));
            // libpq ignores a pass file that the group or others can access, so the mode is
            // narrowed to the owner.
            file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
            // The fields are host, port, database, user and password. The stars match any host and
            // port, while the database and role tie the line to this case. The file closes at the
            // end of the block, so its contents are on disk before newdb starts.
            file.write(QStringLiteral("*:*:%1:%2:%3\n").arg(database, passwordRole, passFile).toUtf8());
        }
        if (!environment.isEmpty())
            variables.insert(QStringLiteral("PGPASSWORD"), environment);
        QString book = address(database, passwordRole);
        // The same book with the password between user and @. The host part stays empty, so the
        // socket folder is still given as a parameter.
        if (passwordInAddress)
            book = QStringLiteral("postgresql://%1:%2@/%3?host=%4&port=5432")
                       .arg(passwordRole, password, database, serverFolder());
        const Run run = newdb(book, variables);
        QCOMPARE(run.status, status);
        QVERIFY2(run.output.contains(said), qPrintable(run.output));
        // Success and every kind of failure alike must name the database.
        QVERIFY2(run.output.contains(database), qPrintable(run.output));
        // Both the right and the wrong password are looked for in every row, including the one
        // where the address itself carries the password and could be repeated in a message.
        QVERIFY2(!run.output.contains(password) && !run.output.contains(QLatin1String("not-the-one-42")),
                 qPrintable(run.output));
    }
};

QTEST_GUILESS_MAIN(tst_serverbook)
#include "tst_serverbook.moc"
