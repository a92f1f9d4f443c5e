// The command line: what it asks for, the real program answering --version and --help without a
// display, and the database tool's own options.
#include "app/commandline.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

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
    QTest::newRow("--help") << QStringList{"--help"} << 0 << "Usage: vorn-newdb [OPTION] [FILE]";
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

QTEST_GUILESS_MAIN(TestCommandLine)
#include "tst_commandline.moc"
