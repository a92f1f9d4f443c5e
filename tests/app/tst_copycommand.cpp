// vorn --copy FROM TO run as a script runs it, without a display: what it says on which stream,
// its exit status, its progress for a large book, and the command lines it refuses.
#include "testbook.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>
#include <sqlite3.h>

namespace {

// One run of the program. exitCode stays at -1 when the run timed out, could not start or crashed,
// which no test row expects, so each of these fails the comparison that follows.
struct Run
{
    int exitCode = -1;
    QString output; // standard output
    QString errors; // standard error
};

// The program with no display to reach and no terminal to ask a password on.
Run vorn(const QStringList& arguments)
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // With neither display variable set and the xcb platform forced, a run that tried to connect
    // to a display would fail instead of finding the one the tests were started from.
    environment.remove(QStringLiteral("DISPLAY"));
    environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    process.setProcessEnvironment(environment);
    // Runs in the child before the program starts: a new session has no controlling terminal, so a
    // password prompt cannot open /dev/tty and wait there for an answer.
    process.setChildProcessModifier([] { setsid(); });
    process.start(qEnvironmentVariable("VORN_BINARY"), arguments);
    Run run;
    // Two minutes leave room for the copy of 150001 rows. On a timeout the QProcess destructor
    // kills the program.
    if (!process.waitForFinished(120000))
        return run;
    // After a crash QProcess::exitCode() is not valid, so -1 stands in for it.
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.output = QString::fromUtf8(process.readAllStandardOutput());
    run.errors = QString::fromUtf8(process.readAllStandardError());
    return run;
}

// Runs SQL on a book file directly through SQLite. Without SQLITE_OPEN_CREATE a wrong path makes
// no new file: the statements fail and the test program stops.
void onFile(const QString& path, const char* statements)
{
    sqlite3* db = nullptr;
    sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
    const int code = sqlite3_exec(db, statements, nullptr, nullptr, nullptr);
    sqlite3_close(db);
    if (code != SQLITE_OK)
        qFatal("test SQL failed: %s", statements);
}

} // namespace

class tst_copycommand : public QObject
{
    Q_OBJECT

private slots:
    void copies_data();
    void copies();
    void refusesCommandLine_data();
    void refusesCommandLine();
};

// A row with an exit code other than 0 needs at least one entry in "warned", since copies() reads
// warned.at(0). The totals are one above the products, because the fresh book already holds one
// row: 3 products make 4 rows.
void tst_copycommand::copies_data()
{
    QTest::addColumn<QString>("to");   // "file", "server" or "existing"
    QTest::addColumn<int>("products"); // rows of the book copied
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("said");       // on standard output
    QTest::addColumn<QStringList>("warned"); // on standard error, line by line
    QTest::newRow("a small book to a file") << "file" << 3 << 0 << "4 rows in 8 tables" << QStringList();
    QTest::newRow("a small book to a server") << "server" << 3 << 0 << "4 rows in 8 tables" << QStringList();
    // The percentage is rounded down: 100000 of 150001 is 66.67 and is expected as 66%.
    QTest::newRow("a large book tells its progress")
        << "file" << 150000 << 0 << "150001 rows in 8 tables"
        << QStringList{
               "vorn: copied 100000 of 150001 rows (66%)", "vorn: copied 150001 of 150001 rows (100%)",
               "vorn: compared 100000 of 150001 rows (66%)", "vorn: compared 150001 of 150001 rows (100%)"};
    QTest::newRow("onto a file that is there") << "existing" << 3 << 1 << "" << QStringList{"exists already"};
}

void tst_copycommand::copies()
{
    QFETCH(QString, to);
    QFETCH(int, products);
    QFETCH(int, exitCode);
    QFETCH(QString, said);
    QFETCH(QStringList, warned);
    if (to == QLatin1String("server") && !testserver::required())
        return;
    const TestBook source(Backend::File);
    // The recursion counts from 1 up to the number of products, so even 0 would insert one row.
    // Product 3 gets the price text '03.50', with a leading zero.
    const QByteArray fill =
        QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < "
                       "%1) INSERT INTO product (\"Product Name\", \"Price -kg or by unit-\") "
                       "SELECT 'product ' || i, '0' || i || '.50' FROM n")
            .arg(products)
            .toUtf8();
    onFile(source.name(), fill.constData());
    QTemporaryDir folder;
    QString target = QDir(folder.path()).filePath(QStringLiteral("copy.mdb"));
    if (to == QLatin1String("server"))
        target = testserver::address(testserver::freshDatabase());
    // The target is a copy of the source, so it is a readable book and not a damaged file that is
    // refused.
    if (to == QLatin1String("existing"))
        QVERIFY(QFile::copy(source.name(), target));
    const Run run = vorn({QStringLiteral("--copy"), source.name(), target});
    QCOMPARE(run.exitCode, exitCode);
    if (exitCode == 0) {
        QVERIFY2(run.output.startsWith(QLatin1String("vorn: copied ")) && run.output.contains(said),
                 qPrintable(run.output));
        // The whole of standard error is compared: for a small book any line on it, even a warning
        // from a library, fails the row.
        QCOMPARE(run.errors.split(u'\n', Qt::SkipEmptyParts), warned);
    } else {
        QCOMPARE(run.output, QString());
        QVERIFY2(run.errors.startsWith(QLatin1String("vorn: could not copy")) &&
                     run.errors.contains(warned.at(0)),
                 qPrintable(run.errors));
    }
}

// Each row breaks one rule of the command line and names a part of the message expected for it.
void tst_copycommand::refusesCommandLine_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("said");
    QTest::newRow("one book") << QStringList{"--copy", "a.mdb"}
                              << "--copy needs the book to copy and the new one";
    QTest::newRow("three books") << QStringList{"--copy", "a.mdb", "b.mdb", "c.mdb"}
                                 << "--copy takes two books";
    QTest::newRow("a file before it")
        << QStringList{"k.mdb", "--copy", "a.mdb", "b.mdb"} << "--copy names both books after it";
    QTest::newRow("with an export") << QStringList{"--copy", "a.mdb", "b.mdb", "--export", "product", "x.csv"}
                                    << "only one of";
    QTest::newRow("with a CSV option") << QStringList{"--copy", "a.mdb", "b.mdb", "--delimiter=tab"}
                                       << "--delimiter, --amounts, --encoding and --replace go with";
    QTest::newRow("with --desktop") << QStringList{"--desktop", "--copy", "a.mdb", "b.mdb"} << "--desktop";
}

void tst_copycommand::refusesCommandLine()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, said);
    QTemporaryDir folder;
    // The program inherits this folder and the book names are relative, so a file made in spite of
    // the refusal lands here and is found by the last check.
    QVERIFY(QDir::setCurrent(folder.path()));
    const Run run = vorn(arguments);
    // 2 stands for a refused command line, apart from the 1 that copies() expects when a copy
    // fails.
    QCOMPARE(run.exitCode, 2);
    QCOMPARE(run.output, QString());
    QVERIFY2(run.errors.contains(said), qPrintable(run.errors));
    QCOMPARE(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden), QStringList());
}

QTEST_GUILESS_MAIN(tst_copycommand)
#include "tst_copycommand.moc"
