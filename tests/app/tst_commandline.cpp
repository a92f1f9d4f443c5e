// The command line: what it asks for, the real program answering --version and --help without a
// display, and the database tool's own options.
#include "app/commandline.h"
#include "fixture.h"
#include "testrunner.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>
#include <sys/stat.h>

using app::CommandLine;

Q_DECLARE_METATYPE(CommandLine::Action)

class TestCommandLine : public QObject
{
    Q_OBJECT

private slots:
    void parse_data();
    void parse();
    void answersWithoutDisplay_data();
    void answersWithoutDisplay();
    void refusalGoesToStandardError();
    void databaseTool_data();
    void databaseTool();
    void databaseToolFiles_data();
    void databaseToolFiles();
    void exchangeOptions_data();
    void exchangeOptions();
    void exchangeActions_data();
    void exchangeActions();
    void accessFileActions_data();
    void accessFileActions();
};

void TestCommandLine::parse_data()
{
    using Action = CommandLine::Action;
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<Action>("action");
    QTest::addColumn<QString>("file");
    QTest::newRow("nothing") << QStringList{} << Action::Run << "";
    QTest::newRow("a file") << QStringList{"kitchen.mdb"} << Action::Run << "kitchen.mdb";
    QTest::newRow("a file with blanks")
        << QStringList{"my kitchen/a b.mdb"} << Action::Run << "my kitchen/a b.mdb";
    QTest::newRow("--version") << QStringList{"--version"} << Action::ShowVersion << "";
    QTest::newRow("-v after a file") << QStringList{"kitchen.mdb", "-v"} << Action::ShowVersion
                                     << "kitchen.mdb";
    QTest::newRow("--help") << QStringList{"--help"} << Action::ShowHelp << "";
    QTest::newRow("-h") << QStringList{"-h"} << Action::ShowHelp << "";
    QTest::newRow("unknown option") << QStringList{"--import"} << Action::Refuse << "";
    QTest::newRow("two files") << QStringList{"a.mdb", "b.mdb"} << Action::Refuse << "a.mdb";
    QTest::newRow("a file named like an option") << QStringList{"--", "--help"} << Action::Run << "--help";
    QTest::newRow("--export") << QStringList{"--export", "product", "out.csv"} << Action::Export << "";
    QTest::newRow("--import on a file")
        << QStringList{"k.mdb", "--import", "balance", "in.csv"} << Action::Import << "k.mdb";
    QTest::newRow("--import-access") << QStringList{"--import-access", "old.mdb"} << Action::ImportAccess
                                     << "";
    QTest::newRow("--export without its file") << QStringList{"--export", "product"} << Action::Refuse << "";
    QTest::newRow("--import and --export")
        << QStringList{"--import", "a", "b", "--export", "a", "b"} << Action::Refuse << "";
    QTest::newRow("--replace alone") << QStringList{"--replace"} << Action::Refuse << "";
    QTest::newRow("--replace on export")
        << QStringList{"--export", "a", "b", "--replace"} << Action::Refuse << "";
    QTest::newRow("bad delimiter") << QStringList{"--export", "a", "b", "--delimiter=x"} << Action::Refuse
                                   << "";
    QTest::newRow("--desktop") << QStringList{"--desktop"} << Action::Run << "";
    QTest::newRow("--desktop with a file") << QStringList{"--desktop", "k.mdb"} << Action::Refuse << "";
    QTest::newRow("--desktop with an export")
        << QStringList{"--desktop", "--export", "a", "b"} << Action::Refuse << "";
}

void TestCommandLine::parse()
{
    QFETCH(QStringList, arguments);
    QFETCH(CommandLine::Action, action);
    QFETCH(QString, file);
    arguments.prepend(QStringLiteral("vorn"));
    const CommandLine commandLine = app::parseCommandLine(arguments);
    QCOMPARE(commandLine.action, action);
    QCOMPARE(commandLine.file, file);
    QCOMPARE(commandLine.reason.isEmpty(), action != CommandLine::Action::Refuse);
}

void TestCommandLine::answersWithoutDisplay_data()
{
    QTest::addColumn<QString>("option");
    QTest::addColumn<QString>("firstLine");
    QTest::newRow("--version") << "--version"
                               << "vorn 1.0";
    QTest::newRow("-v") << "-v"
                        << "vorn 1.0";
    QTest::newRow("--help") << "--help"
                            << "Usage: vorn [OPTION] [FILE]";
    QTest::newRow("-h") << "-h"
                        << "Usage: vorn [OPTION] [FILE]";
}

// The X11 platform with no display to reach: had the program made its application object, it
// would have stopped with an error instead of answering.
void TestCommandLine::answersWithoutDisplay()
{
    QFETCH(QString, option);
    QFETCH(QString, firstLine);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("DISPLAY"));
    environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    QProcess vorn;
    vorn.setProcessEnvironment(environment);
    vorn.start(qEnvironmentVariable("VORN_BINARY"), {option});
    QVERIFY(vorn.waitForFinished(10000));
    QCOMPARE(vorn.exitStatus(), QProcess::NormalExit);
    QCOMPARE(vorn.exitCode(), 0);
    const QString output = QString::fromLocal8Bit(vorn.readAllStandardOutput());
    QCOMPARE(output.section(QLatin1Char('\n'), 0, 0), firstLine);
    QVERIFY(output.endsWith(QLatin1Char('\n')));
    QCOMPARE(vorn.readAllStandardError(), QByteArray());
}

void TestCommandLine::refusalGoesToStandardError()
{
    QProcess vorn;
    vorn.start(qEnvironmentVariable("VORN_BINARY"), {QStringLiteral("--no-such-option")});
    QVERIFY(vorn.waitForFinished(10000));
    QCOMPARE(vorn.exitCode(), 2);
    QCOMPARE(vorn.readAllStandardOutput(), QByteArray());
    QVERIFY(
        vorn.readAllStandardError().contains("vorn: unknown option '--no-such-option'\nTry 'vorn --help'."));
}

void TestCommandLine::databaseTool_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("firstLine");
    QTest::newRow("--version") << QStringList{"--version"} << 0 << "vorn-newdb 1.0";
    QTest::newRow("--help") << QStringList{"--help"} << 0 << "Usage: vorn-newdb [OPTION] [--] [FILE]";
    QTest::newRow("unknown option") << QStringList{"--force"} << 2 << "";
    QTest::newRow("two files") << QStringList{"a.mdb", "b.mdb"} << 2 << "";
}

// The database tool answers like vorn; a refused command line creates nothing.
void TestCommandLine::databaseTool()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(QString, firstLine);
    QTemporaryDir folder;
    QProcess newdb;
    newdb.setWorkingDirectory(folder.path());
    newdb.start(qEnvironmentVariable("VORN_NEWDB"), arguments);
    QVERIFY(newdb.waitForFinished(10000));
    QCOMPARE(newdb.exitCode(), exitCode);
    const QString output = QString::fromLocal8Bit(newdb.readAllStandardOutput());
    QCOMPARE(output.section(QLatin1Char('\n'), 0, 0), firstLine);
    const QString usage = QString::fromLocal8Bit(newdb.readAllStandardError());
    QCOMPARE(usage.startsWith(QStringLiteral("Usage: vorn-newdb")), exitCode == 2);
    QCOMPARE(QDir(folder.path()).entryList(QDir::Files), QStringList());
}

void TestCommandLine::databaseToolFiles_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("umask");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("made");
    QTest::addColumn<QString>("said");
    QTest::newRow("umask 022") << QStringList{"a.mdb"} << 0022 << 0 << "a.mdb"
                               << "";
    QTest::newRow("umask 000") << QStringList{"a.mdb"} << 0000 << 0 << "a.mdb"
                               << "";
    QTest::newRow("umask without the owner's write") << QStringList{} << 0277 << 0 << "INVENTORY.MDB"
                                                     << "";
    QTest::newRow("a file named --") << QStringList{"--", "--"} << 0022 << 0 << "--"
                                     << "";
    QTest::newRow("a file named -x") << QStringList{"--", "-x"} << 0022 << 0 << "-x"
                                     << "";
    QTest::newRow("a dangling link")
        << QStringList{"link.mdb"} << 0022 << 1 << ""
        << "link.mdb is a symbolic link to elsewhere/taken.mdb, which does not exist";
}

// The file is made for its owner alone whatever the umask, a name that looks like an option is a
// name after --, and a link that leads nowhere is refused rather than followed.
void TestCommandLine::databaseToolFiles()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, umask);
    QFETCH(int, exitCode);
    QFETCH(QString, made);
    QFETCH(QString, said);
    QTemporaryDir folder;
    const QDir here(folder.path());
    QVERIFY(here.mkdir(QStringLiteral("elsewhere")));
    QVERIFY(QFile::link(QStringLiteral("elsewhere/taken.mdb"), here.filePath(QStringLiteral("link.mdb"))));
    QProcess newdb;
    newdb.setWorkingDirectory(folder.path());
    newdb.setChildProcessModifier([umask] { ::umask(static_cast<mode_t>(umask)); });
    newdb.start(qEnvironmentVariable("VORN_NEWDB"), arguments);
    QVERIFY(newdb.waitForFinished(10000));
    QCOMPARE(newdb.exitCode(), exitCode);
    QVERIFY2(QString::fromLocal8Bit(newdb.readAllStandardError()).contains(said), qPrintable(said));
    QStringList expected = {QStringLiteral("link.mdb")};
    if (!made.isEmpty()) {
        expected.append(made);
        QCOMPARE(QFileInfo(here.filePath(made)).permissions(),
                 QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser);
    }
    expected.sort();
    QCOMPARE(here.entryList(QDir::Files | QDir::System), expected);
    QCOMPARE(QDir(here.filePath(QStringLiteral("elsewhere"))).entryList(QDir::Files), QStringList());
}

void TestCommandLine::exchangeOptions_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("exchangeFile");
    QTest::addColumn<char>("delimiter");
    QTest::addColumn<bool>("replace");
    QTest::newRow("export") << QStringList{"--export", "recipes", "r.csv", "--delimiter=semicolon"}
                            << "recipes"
                            << "r.csv" << ';' << false;
    QTest::newRow("import") << QStringList{"--replace", "--import", "balance", "b.csv", "--delimiter=tab"}
                            << "balance"
                            << "b.csv" << '\t' << true;
    QTest::newRow("access") << QStringList{"--import-access", "INVENTORY.MDB"} << ""
                            << "INVENTORY.MDB" << '\0' << false;
}

void TestCommandLine::exchangeOptions()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, table);
    QFETCH(QString, exchangeFile);
    QFETCH(char, delimiter);
    QFETCH(bool, replace);
    arguments.prepend(QStringLiteral("vorn"));
    const CommandLine commandLine = app::parseCommandLine(arguments);
    QCOMPARE(commandLine.table, table);
    QCOMPARE(commandLine.exchangeFile, exchangeFile);
    QCOMPARE(commandLine.delimiter, delimiter);
    QCOMPARE(commandLine.replace, replace);
}

namespace {

void addActionColumns()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("said");
    QTest::addColumn<int>("products");
}

} // namespace

void TestCommandLine::exchangeActions_data()
{
    addActionColumns();
    QTest::newRow("export") << QStringList{"--export", "product", "out.csv"} << 0
                            << "vorn: exported 2 rows of product to out.csv" << 2;
    QTest::newRow("import appends") << QStringList{"--import", "PRODUCT", "in.csv"} << 0
                                    << "vorn: imported 1 row from in.csv (UTF-8, semicolon) into product"
                                    << 3;
    QTest::newRow("import replaces") << QStringList{"--import", "product", "in.csv", "--replace"} << 0
                                     << "vorn: removed 2 rows of product" << 1;
    QTest::newRow("bad row") << QStringList{"--import", "balance", "bad.csv"} << 1
                             << "vorn: bad.csv: The import stopped at line 3, column \"Debit\"" << 2;
    QTest::newRow("unknown column") << QStringList{"--import", "product", "bad.csv"} << 1
                                    << "names no field of product" << 2;
    QTest::newRow("no such table") << QStringList{"--export", "products", "out.csv"} << 1
                                   << "vorn: there is no table 'products'" << 2;
    QTest::newRow("missing csv") << QStringList{"--import", "product", "none.csv"} << 1 << "vorn: Cannot read"
                                 << 2;
    QTest::newRow("empty file, replacing")
        << QStringList{"--import", "product", "empty.csv", "--replace"} << 1 << "the file is empty" << 2;
    QTest::newRow("blank lines") << QStringList{"--import", "product", "blank.csv"} << 1
                                 << "has no header row" << 2;
    QTest::newRow("endless NUL bytes") << QStringList{"--import", "product", "/dev/zero"} << 1
                                       << "line 1 holds a NUL byte: it is not a text file" << 2;
    QTest::newRow("UTF-8 but one byte")
        << QStringList{"--import", "product", "mixed.csv"} << 1
        << "line 3 holds a byte that is not UTF-8, in a file that is UTF-8 elsewhere (line 2)" << 2;
    QTest::newRow("a folder as the CSV file")
        << QStringList{"--import", "product", "."} << 1 << "it is a folder, not a CSV file" << 2;
    QTest::newRow("missing database")
        << QStringList{"other.mdb", "--export", "product", "out.csv"} << 1 << "other.mdb" << 2;
    QTest::newRow("not an access file")
        << QStringList{"--import-access", "in.csv"} << 1 << "in.csv is not a Microsoft Access database" << 2;
}

namespace {

// The real program, with no display to reach, runs the action on the working folder's file.
void runAction(const QStringList& arguments, int exitCode, const QString& said, int products)
{
    QTemporaryDir folder;
    const QDir here(folder.path());
    QCOMPARE(QProcess::execute(qEnvironmentVariable("VORN_NEWDB"),
                               {here.filePath(QStringLiteral("INVENTORY.MDB"))}),
             0);
    QProcess sqlite;
    sqlite.setWorkingDirectory(folder.path());
    sqlite.start(QStringLiteral("sqlite3"), {QStringLiteral("INVENTORY.MDB"),
                                             QStringLiteral("INSERT INTO product (\"Product Name\") VALUES "
                                                            "('Tea'), ('Rice')")});
    QVERIFY(sqlite.waitForFinished(10000));
    auto write = [&](const char* name, const QByteArray& bytes) {
        QFile file(here.filePath(QString::fromLatin1(name)));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    };
    write("in.csv", "Product Name;Total Price of product\r\nCafé;12.5\r\n");
    write("bad.csv", "Date,Debit\n1,2\n2,two\n");
    write("empty.csv", "");
    write("blank.csv", "\r\n\r\n");
    write("mixed.csv", "Product Name\nCr\xC3\xA8me\nCr\xE8me\n");

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("DISPLAY"));
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    QProcess vorn;
    vorn.setProcessEnvironment(environment);
    vorn.setWorkingDirectory(folder.path());
    vorn.start(qEnvironmentVariable("VORN_BINARY"), arguments);
    QVERIFY(vorn.waitForFinished(30000));
    QCOMPARE(vorn.exitCode(), exitCode);
    const QString output =
        QString::fromUtf8(exitCode == 0 ? vorn.readAllStandardOutput() : vorn.readAllStandardError());
    QVERIFY2(output.contains(said), qPrintable(output));
    sqlite.start(QStringLiteral("sqlite3"),
                 {QStringLiteral("INVENTORY.MDB"), QStringLiteral("SELECT count(*) FROM product")});
    QVERIFY(sqlite.waitForFinished(10000));
    QCOMPARE(sqlite.readAllStandardOutput().trimmed(), QByteArray::number(products));
    if (arguments.first() == QLatin1String("--export") && exitCode == 0) {
        QFile exported(here.filePath(QStringLiteral("out.csv")));
        QVERIFY(exported.open(QIODevice::ReadOnly));
        QVERIFY(exported.readAll().startsWith("Product Name,Product Number,"));
    }
    QVERIFY(!QFile::exists(here.filePath(QStringLiteral("other.mdb"))));
}

} // namespace

void TestCommandLine::exchangeActions()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(QString, said);
    QFETCH(int, products);
    runAction(arguments, exitCode, said, products);
}

// The actions on real Access files (the fixture's path comes last), which skip where the shared
// fixtures are missing.
void TestCommandLine::accessFileActions_data()
{
    addActionColumns();
    QTest::addColumn<QString>("fixture");
    QTest::newRow("access file of other tables")
        << QStringList{"--import-access"} << 1 << "holds none of the tables" << 2 << "nwind.mdb";
}

void TestCommandLine::accessFileActions()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(QString, said);
    QFETCH(int, products);
    QFETCH(QString, fixture);
    const QString path = accessFixture(fixture);
    if (path.isEmpty())
        return;
    runAction(arguments << path, exitCode, said, products);
}

int main(int argc, char** argv)
{
    return runTests<TestCommandLine>(argc, argv);
}
#include "tst_commandline.moc"
