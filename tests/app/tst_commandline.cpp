// The command line: what it asks for, the real program answering --version and --help without a
// display, and the database tool's own options.
#include "app/commandline.h"
#include "exchange/tablefields.h"
#include "fixture.h"
#include "testbook.h"
#include "testrunner.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>
#include <sys/stat.h>
#include <unistd.h>

using app::CommandLine;

// Registers the enum with Qt's meta-type system, through which addColumn<Action>() and QFETCH
// store a cell and check its type. The macro specialises a template, so it has to stand at file
// scope, before the test functions that use the type.
Q_DECLARE_METATYPE(CommandLine::Action)

class TestCommandLine : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test pairs a slot with its data function by name: parse_data() builds the table and
    // parse() then runs once for each row. Renaming one of a pair without the other would leave
    // the test without its rows.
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
    void commandLineCases_data();
    void commandLineCases();
    void commandLineCasesThatMaySkip_data();
    void commandLineCasesThatMaySkip();
    void reports_data();
    void reports();
    void shoppingListExport_data();
    void shoppingListExport();
    void exchangeOnBothBackends_data();
    void exchangeOnBothBackends();
    void roundTripWithDefaults_data();
    void roundTripWithDefaults();
};

// The rows hold the arguments without the program's name, which parse() puts in front. The file
// column is compared for refused lines too, so a row must say what the parser had read as the
// database by then.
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
    // An option after the file is still read, and the file is kept although showing the version
    // does not need it.
    QTest::newRow("-v after a file") << QStringList{"kitchen.mdb", "-v"} << Action::ShowVersion
                                     << "kitchen.mdb";
    QTest::newRow("--help") << QStringList{"--help"} << Action::ShowHelp << "";
    QTest::newRow("-h") << QStringList{"-h"} << Action::ShowHelp << "";
    QTest::newRow("unknown option") << QStringList{"--import"} << Action::Refuse << "";
    // A second name is refused, while the first stays in the result: the expected file is a.mdb,
    // not an empty string.
    QTest::newRow("two files") << QStringList{"a.mdb", "b.mdb"} << Action::Refuse << "a.mdb";
    // The -- ends the options, so the --help after it is an ordinary file name and the action
    // stays Run.
    QTest::newRow("a file named like an option") << QStringList{"--", "--help"} << Action::Run << "--help";
    // The two words after --export belong to the option and do not count as a database, so file
    // stays empty. Where the words go is checked by exchangeOptions().
    QTest::newRow("--export") << QStringList{"--export", "product", "out.csv"} << Action::Export << "";
    // The word before the action is the database, and the two after --import are its table and CSV
    // file. With the three told apart, this is not the refusal for two files.
    QTest::newRow("--import on a file")
        << QStringList{"k.mdb", "--import", "balance", "in.csv"} << Action::Import << "k.mdb";
    QTest::newRow("--import-access") << QStringList{"--import-access", "old.mdb"} << Action::ImportAccess
                                     << "";
    QTest::newRow("--export without its file") << QStringList{"--export", "product"} << Action::Refuse << "";
    QTest::newRow("--import and --export")
        << QStringList{"--import", "a", "b", "--export", "a", "b"} << Action::Refuse << "";
    QTest::newRow("--replace alone") << QStringList{"--replace"} << Action::Refuse << "";
    // An export removes no rows, so --replace beside it is refused rather than ignored.
    QTest::newRow("--replace on export")
        << QStringList{"--export", "a", "b", "--replace"} << Action::Refuse << "";
    QTest::newRow("bad delimiter") << QStringList{"--export", "a", "b", "--delimiter=x"} << Action::Refuse
                                   << "";
    // --desktop runs on its own: the next two rows show that a file or an action beside it turns
    // the same option into a refusal.
    QTest::newRow("--desktop") << QStringList{"--desktop"} << Action::Run << "";
    QTest::newRow("--desktop with a file") << QStringList{"--desktop", "k.mdb"} << Action::Refuse << "";
    QTest::newRow("--desktop with an export")
        << QStringList{"--desktop", "--export", "a", "b"} << Action::Refuse << "";
}

// Calls the parser inside the test process, so these rows need no program, display or database.
// The tests further down start the real program instead.
void TestCommandLine::parse()
{
    QFETCH(QStringList, arguments);
    QFETCH(CommandLine::Action, action);
    QFETCH(QString, file);
    // The parser takes the list as a program receives it, with its own name first. Without this
    // element the first real argument would stand in the name's place.
    arguments.prepend(QStringLiteral("vorn"));
    const CommandLine commandLine = app::parseCommandLine(arguments);
    QCOMPARE(commandLine.action, action);
    QCOMPARE(commandLine.file, file);
    // A reason is given exactly when the line is refused. For two files both sides are false
    // (there is a reason, and the action is Refuse); for a plain run both are true. A refusal
    // without words fails here, and so does a run with a stray reason.
    QCOMPARE(commandLine.reason.isEmpty(), action != CommandLine::Action::Refuse);
}

// The short and long form of an option share one expected line. The version is written out here,
// so raising the program's version means changing these rows, and that of vorn-newdb in
// databaseTool_data().
void TestCommandLine::answersWithoutDisplay_data()
{
    QTest::addColumn<QString>("option");
    QTest::addColumn<QString>("firstLine");
    QTest::newRow("--version") << "--version"
                               << "vorn 1.0";
    QTest::newRow("-v") << "-v"
                        << "vorn 1.0";
    QTest::newRow("--help") << "--help"
                            << "Usage: vorn [OPTION] [FILE | postgresql://...]";
    QTest::newRow("-h") << "-h"
                        << "Usage: vorn [OPTION] [FILE | postgresql://...]";
}

// The X11 platform with no display to reach: had the program made its application object, it
// would have stopped with an error instead of answering.
void TestCommandLine::answersWithoutDisplay()
{
    QFETCH(QString, option);
    QFETCH(QString, firstLine);
    // Starts from the caller's environment, so that PATH, library paths and the like still hold,
    // and takes away just what leads to a display. Left in place on a desktop, either variable
    // could let a window system be reached and the test would prove nothing.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("DISPLAY"));
    environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    QProcess vorn;
    vorn.setProcessEnvironment(environment);
    // The path of the program comes from the environment of the test run. If the variable is unset
    // the name is empty, the start fails, and waitForFinished() on the next line returns false and
    // fails the test.
    vorn.start(qEnvironmentVariable("VORN_BINARY"), {option});
    QVERIFY(vorn.waitForFinished(10000));
    // Checked before the exit code, because the code means nothing when the process was ended by a
    // crash.
    QCOMPARE(vorn.exitStatus(), QProcess::NormalExit);
    QCOMPARE(vorn.exitCode(), 0);
    const QString output = QString::fromLocal8Bit(vorn.readAllStandardOutput());
    // section() with 0, 0 gives the text before the first line break, so the rest of the help may
    // change freely. It would also give the whole text if there were no line break, which is why
    // the next check asks for one at the end.
    QCOMPARE(output.section(QLatin1Char('\n'), 0, 0), firstLine);
    QVERIFY(output.endsWith(QLatin1Char('\n')));
    // Standard error has to be empty, so even a warning from Qt on the way to a correct answer
    // fails the test.
    QCOMPARE(vorn.readAllStandardError(), QByteArray());
}

// Status 2 stands for a command line that cannot be carried out as written, whereas work that
// fails gives 1. Standard output must stay empty, so that a script that pipes it onwards does not
// take the message for data.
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

// An empty firstLine goes with the refused lines, whose standard output is empty. The exit code
// decides a further check in databaseTool(): 2 means that the usage is expected on standard error.
void TestCommandLine::databaseTool_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("firstLine");
    QTest::newRow("--version") << QStringList{"--version"} << 0 << "vorn-newdb 1.0";
    QTest::newRow("--help") << QStringList{"--help"} << 0
                            << "Usage: vorn-newdb [OPTION] [--] [FILE | postgresql://...]";
    QTest::newRow("unknown option") << QStringList{"--force"} << 2 << "";
    QTest::newRow("two files") << QStringList{"a.mdb", "b.mdb"} << 2 << "";
}

// The database tool answers like vorn; a refused command line creates nothing.
void TestCommandLine::databaseTool()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(QString, firstLine);
    // The tool runs in a new, empty folder, so any file found there at the end was made by this
    // run.
    QTemporaryDir folder;
    QProcess newdb;
    newdb.setWorkingDirectory(folder.path());
    newdb.start(qEnvironmentVariable("VORN_NEWDB"), arguments);
    QVERIFY(newdb.waitForFinished(10000));
    QCOMPARE(newdb.exitCode(), exitCode);
    const QString output = QString::fromLocal8Bit(newdb.readAllStandardOutput());
    QCOMPARE(output.section(QLatin1Char('\n'), 0, 0), firstLine);
    const QString usage = QString::fromLocal8Bit(newdb.readAllStandardError());
    // The usage must be on standard error when the line is refused and must not be there
    // otherwise. With --help the same text is wanted on standard output, so finding it here would
    // be an error.
    QCOMPARE(usage.startsWith(QStringLiteral("Usage: vorn-newdb")), exitCode == 2);
    // Neither a named file such as a.mdb nor a default one may appear, in the refused rows as well
    // as for --version and --help.
    QCOMPARE(QDir(folder.path()).entryList(QDir::Files), QStringList());
}

// An empty "made" means that no database may appear. An empty "said" checks nothing, since every
// text contains the empty string. The masks are octal, as in the shell.
void TestCommandLine::databaseToolFiles_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("umask");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("made");
    QTest::addColumn<QString>("said");
    QTest::newRow("umask 022") << QStringList{"a.mdb"} << 0022 << 0 << "a.mdb"
                               << "";
    // This mask takes no permission away, so the mode 0600 that databaseToolFiles() expects has to
    // come from the tool itself.
    QTest::newRow("umask 000") << QStringList{"a.mdb"} << 0000 << 0 << "a.mdb"
                               << "";
    // The mask 0277 clears the owner's write bit as well: a file created with 0600 would end as
    // 0600 & ~0277 = 0400, readable but not writable. To reach 0600 the tool must set the mode
    // after creating the file. Without an argument the file gets the default name INVENTORY.MDB.
    QTest::newRow("umask without the owner's write") << QStringList{} << 0277 << 0 << "INVENTORY.MDB"
                                                     << "";
    // The first -- ends the options and the second is the name, so a file called -- is made.
    QTest::newRow("a file named --") << QStringList{"--", "--"} << 0022 << 0 << "--"
                                     << "";
    QTest::newRow("a file named -x") << QStringList{"--", "-x"} << 0022 << 0 << "-x"
                                     << "";
    // Status 1 and not 2: the command line is well formed, and the refusal comes from what the
    // name leads to in the folder. The message repeats the target as the link holds it, relative
    // and not resolved.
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
    // The target's folder has to exist. Without it a tool that followed the link could not create
    // the file either, and the check of this folder at the end would pass for the wrong reason.
    QVERIFY(here.mkdir(QStringLiteral("elsewhere")));
    QVERIFY(QFile::link(QStringLiteral("elsewhere/taken.mdb"), here.filePath(QStringLiteral("link.mdb"))));
    QProcess newdb;
    newdb.setWorkingDirectory(folder.path());
    // The modifier runs in the child process between fork and exec, so the mask holds for the tool
    // and leaves the test process, which goes on creating folders and files, with its own.
    newdb.setChildProcessModifier([umask] { ::umask(static_cast<mode_t>(umask)); });
    newdb.start(qEnvironmentVariable("VORN_NEWDB"), arguments);
    QVERIFY(newdb.waitForFinished(10000));
    QCOMPARE(newdb.exitCode(), exitCode);
    QVERIFY2(QString::fromLocal8Bit(newdb.readAllStandardError()).contains(said), qPrintable(said));
    // The link made above is there in every row, refused or not, so the list starts with it.
    QStringList expected = {QStringLiteral("link.mdb")};
    if (!made.isEmpty()) {
        expected.append(made);
        // Qt reports the owner's bits and those of the current user separately. The test's user
        // started the tool and owns the file, so mode 0600 reads as these four flags; any bit for
        // the group or others makes the values differ.
        QCOMPARE(QFileInfo(here.filePath(made)).permissions(),
                 QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser);
    }
    // The listing comes back sorted by name, while "made" was appended after link.mdb; a.mdb, --,
    // -x and INVENTORY.MDB all belong before it.
    expected.sort();
    // QDir leaves out a link whose target is missing unless System is asked for. With Files alone
    // link.mdb would not be listed and the comparison would fail in every row.
    QCOMPARE(here.entryList(QDir::Files | QDir::System), expected);
    // A tool that followed the link would have made taken.mdb here.
    QCOMPARE(QDir(here.filePath(QStringLiteral("elsewhere"))).entryList(QDir::Files), QStringList());
}

// These rows look at the fields that parse() does not compare. The words of --delimiter become
// characters: semicolon gives ';' and tab gives '\t'.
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
    // --replace stands before the action it belongs to, which shows that the order of the options
    // does not matter.
    QTest::newRow("import") << QStringList{"--replace", "--import", "balance", "b.csv", "--delimiter=tab"}
                            << "balance"
                            << "b.csv" << '\t' << true;
    // An Access import takes a file and no table, so table stays empty. The NUL character stands
    // for a delimiter that nobody asked for.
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

// The environment of a program started where there is no display: had vorn made its application
// object for windows, it would have stopped with Qt's "could not connect to display".
QProcessEnvironment withoutDisplay()
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("DISPLAY"));
    environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
    // A test run may itself have set this to a platform such as offscreen, which needs no display.
    // Left in, it would let an application object be made without complaint and hide what these
    // tests look for.
    environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
    // LC_ALL outranks LANG and the other LC_ variables, so the shell, sqlite3 and stat behave
    // alike on every machine. The program under test gets its locale separately, from VORN_LOCALE.
    environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    return environment;
}

// Runs a bash script in the folder, where "vorn" is the program under test in that locale.
struct Run
{
    // Stays -1 when bash did not end in time or was ended by a signal. The rows expect 0, 1 or 2,
    // so such a run cannot pass as one of them.
    int exitCode = -1;
    QString output; // standard output, then standard error
};
// Puts a short prelude before the script, runs both in one bash and returns the status with
// everything written. The status is that of the script's last command, so a script that does more
// after vorn has to carry vorn's status out itself, as in "s=$?; ...; exit $s".
Run runScript(const QString& folder, const QString& script, const QString& locale)
{
    QProcess shell;
    QProcessEnvironment environment = withoutDisplay();
    // Handed over as an environment variable so that a shell started by the script finds the
    // program too: the vorn function is not inherited, and the full disk case calls "$VORN" for
    // that reason.
    environment.insert(QStringLiteral("VORN"), qEnvironmentVariable("VORN_BINARY"));
    environment.insert(QStringLiteral("VORN_LOCALE"), locale);
    shell.setProcessEnvironment(environment);
    shell.setWorkingDirectory(folder);
    // With pipefail a pipeline such as "vorn ... | tail -n 1" fails when vorn does, although tail
    // succeeds. The function sets LC_ALL for this one command, so the tools around it keep the
    // locale of withoutDisplay().
    shell.start(QStringLiteral("bash"),
                {QStringLiteral("-c"), QStringLiteral("set -o pipefail\n"
                                                      "vorn() { LC_ALL=$VORN_LOCALE \"$VORN\" \"$@\"; }\n") +
                                           script});
    Run run;
    // On a timeout, or when bash could not be started, the run is returned as it was made: status
    // -1 and no output. The QProcess kills a shell that is still running when it goes out of
    // scope.
    if (!shell.waitForFinished(60000))
        return run;
    run.exitCode = shell.exitStatus() == QProcess::NormalExit ? shell.exitCode() : -1;
    // Standard output comes first whatever the order of writing. Expected texts build on this: in
    // "none\nvorn: ..." the script's echo ran after the program had written its message, but
    // stands before it.
    run.output = QString::fromUtf8(shell.readAllStandardOutput() + shell.readAllStandardError());
    return run;
}

// Runs the script beside a fresh book of either kind that the setup script filled first (in C). In
// the script $BOOK names the book, $KEY is its row key column and `sql` runs SQL on it as another
// program would (sqlite3 or psql, a row's cells joined by '|'). A file is INVENTORY.MDB in the
// script's working folder, which `vorn` opens by default; a server book is named to `vorn`.
Run runOnBook(Backend backend, const QString& setup, const QString& script, const QString& locale)
{
    const TestBook book(backend);
    // A server book has no folder, so its scripts work in this one. A book in a file is used from
    // its own folder, where vorn finds it without being given a name.
    QTemporaryDir serverFolder;
    const bool server = backend == Backend::Server;
    const QString folder = server ? serverFolder.path() : QFileInfo(book.name()).path();
    // The prelude goes before the setup and the script alike, since each runs in a shell of its
    // own and shell variables do not carry over. The two-argument arg() replaces both places in
    // one pass, so a %2 inside the book's name would stay as it is.
    QString prelude = QStringLiteral("BOOK='%1'\nKEY=%2\n").arg(book.name(), book.rowKey());
    // This vorn replaces the one from runScript(), because the prelude comes later in the same
    // shell; it adds the book's address as the first argument. For psql, -X leaves out the user's
    // start-up file and -At prints bare values joined by '|', so both kinds of sql() print a row
    // alike.
    prelude += server ? QStringLiteral("sql() { psql -X -q -At -v ON_ERROR_STOP=1 -d \"$BOOK\" -c \"$1\"; }\n"
                                       "vorn() { LC_ALL=$VORN_LOCALE \"$VORN\" \"$BOOK\" \"$@\"; }\n")
                      : QStringLiteral("sql() { sqlite3 \"$BOOK\" \"$1\"; }\n");
    const Run prepared = runScript(folder, prelude + setup, QStringLiteral("C.UTF-8"));
    // A failed setup ends here with status -1 and its own output, so the row fails with the cause
    // in view and not with a puzzling difference in the script's result.
    if (prepared.exitCode != 0)
        return {-1, QStringLiteral("the setup failed: ") + prepared.output};
    return runScript(folder, prelude + script, locale);
}

// A file that cannot be opened gives empty bytes, the same as an empty file, so a caller cannot
// tell the two apart from the result.
QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The inode number tells whether a path still leads to the same file: writing in place keeps it,
// while a new file renamed over the old one changes it. Links are followed, and 0 is returned when
// stat() fails.
ino_t inodeOf(const QString& path)
{
    struct stat status = {};
    return ::stat(QFile::encodeName(path).constData(), &status) == 0 ? status.st_ino : 0;
}

// The columns of the command line's cases: those of commandLineCases, and the few that need what a
// machine may lack (a small disk of their own, the shared Access files), which run as a CTest entry
// of their own so that a skip is reported as one.
void addCommandLineColumns()
{
    QTest::addColumn<QString>("script"); // bash, in a folder of INVENTORY.MDB (Tea and Rice)
    QTest::addColumn<QString>("locale");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("said");   // a part of what the program or the script wrote
    QTest::addColumn<bool>("unchanged"); // INVENTORY.MDB has the same bytes and inode
}

} // namespace

// The scripts use the files that commandLineCases() prepares afresh for each row: in.csv, bad.csv,
// empty.csv, blank.csv, mixed.csv, two links to the database and a backups folder. No row depends
// on another, so they can be added or moved freely.
void TestCommandLine::commandLineCases_data()
{
    addCommandLineColumns();
    const QString c = QStringLiteral("C.UTF-8");
    const QString german = QStringLiteral("de_DE.UTF-8");
    // Appended to an import to print the number of products, and reached only if the import
    // succeeded. The book starts with Tea and Rice and in.csv holds one row, so appending gives 3.
    const QString products = QStringLiteral(" && sqlite3 INVENTORY.MDB 'SELECT count(*) FROM product'");

    // What a script asks for, done without a display.
    QTest::newRow("export") << "vorn --export product out.csv && head -c 28 out.csv" << c << 0
                            << "exported 2 rows of product to out.csv\nProduct Name,Product Number," << true;
    // The table is written in capitals and reported as product, so its name is matched without
    // regard to case. The encoding and the delimiter in the message were found from the file, as
    // no option names them.
    QTest::newRow("import appends") << "vorn --import PRODUCT in.csv" + products << c << 0
                                    << "imported 1 row from in.csv (UTF-8, semicolon) into product\n3"
                                    << false;
    QTest::newRow("import replaces") << "vorn --import product in.csv --replace" + products << c << 0
                                     << "removed 2 rows of product\nvorn: imported 1 row" << false;
    QTest::newRow("options between the action's words") << "vorn --import product --replace in.csv" + products
                                                        << c << 0 << "removed 2 rows of product" << false;
    QTest::newRow("options before the action")
        << "vorn --replace --delimiter=semicolon --import product in.csv" + products << c << 0
        << "removed 2 rows of product" << false;
    QTest::newRow("bad row") << "vorn --import balance bad.csv" << c << 1
                             << "vorn: bad.csv: The import stopped at line 3, column \"Debit\"" << true;
    QTest::newRow("unknown column") << "vorn --import product bad.csv" << c << 1
                                    << "names no field of product" << true;
    QTest::newRow("no such table") << "vorn --export products out.csv" << c << 1
                                   << "vorn: there is no table 'products'" << true;
    QTest::newRow("missing csv") << "vorn --import product none.csv" << c << 1 << "vorn: Cannot read" << true;
    // With --replace the file has to be read before the old rows are removed: an empty file must
    // not cost the table its rows.
    QTest::newRow("empty file, replacing")
        << "vorn --import product empty.csv --replace" << c << 1 << "the file is empty" << true;
    QTest::newRow("blank lines") << "vorn --import product blank.csv" << c << 1 << "has no header row"
                                 << true;
    // This device has neither an end nor a line break. The import has to stop at the NUL byte
    // while it reads; waiting for the end of the line or of the file would run into the time limit
    // of runScript().
    QTest::newRow("endless NUL bytes") << "vorn --import product /dev/zero" << c << 1
                                       << "line 1 holds a NUL byte: it is not a text file" << true;
    QTest::newRow("UTF-8 but one byte")
        << "vorn --import product mixed.csv" << c << 1
        << "line 3 holds a byte that is not UTF-8, in a file that is UTF-8 elsewhere (line 2)" << true;
    QTest::newRow("UTF-8 but one byte, read as Latin-1")
        << "vorn --import product mixed.csv --encoding=latin-1 && sqlite3 INVENTORY.MDB \"SELECT [Product "
           "Name] "
           "FROM product WHERE rowid = 4\""
        << c << 0 << "(Latin-1, comma) into product\nCr\u00e8me" << false;
    QTest::newRow("a folder as the CSV file")
        << "vorn --import product ." << c << 1 << "it is a folder, not a CSV file" << true;
    QTest::newRow("missing database")
        << "vorn other.mdb --export product out.csv" << c << 1 << "other.mdb" << true;
    QTest::newRow("not an access file")
        << "vorn --import-access in.csv" << c << 1 << "in.csv is not a Microsoft Access database" << true;

    // Usage errors: the right message and status 2 before any window system is reached.
    QTest::newRow("--export alone") << "vorn --export" << c << 2
                                    << "vorn: --export needs a table and a CSV file\nTry 'vorn --help'."
                                    << true;
    QTest::newRow("--bogus") << "vorn --bogus" << c << 2 << "vorn: unknown option '--bogus'" << true;
    QTest::newRow("--delimiter=pipe") << "vorn --export product out.csv --delimiter=pipe" << c << 2
                                      << "the delimiter is comma, semicolon or tab, not 'pipe'" << true;
    QTest::newRow("--replace alone") << "vorn --replace" << c << 2 << "go with --export, --import or --report"
                                     << true;
    QTest::newRow("--replace on export") << "vorn --export product out.csv --replace" << c << 2
                                         << "--encoding and --replace go with --import" << true;
    QTest::newRow("--amounts=both") << "vorn --export product out.csv --amounts=both" << c << 2
                                    << "the amounts are stored or regional, not 'both'" << true;
    QTest::newRow("--encoding=ebcdic")
        << "vorn --import product in.csv --encoding=ebcdic" << c << 2
        << "the encoding is utf-8, latin-1 or windows-1252, not 'ebcdic'" << true;
    QTest::newRow("--import without its file")
        << "vorn --import product" << c << 2 << "--import needs a table and a CSV file" << true;
    QTest::newRow("two actions") << "vorn --import product in.csv --export product out.csv" << c << 2
                                 << "only one of --export, --import, --import-access, --report and --copy"
                                 << true;

    // File names that are not UTF-8: refused, never another name written or "not found".
    QTest::newRow("export to a name not in UTF-8")
        << "vorn --export product \"$(printf 'caf\\351.csv')\"" << c << 2 << "is not valid UTF-8" << true;
    // The script makes the oddly named copy itself and removes it again, because after a failure
    // commandLineCases() compares the folder with its earlier listing. The status is kept across
    // the rm, which would otherwise set its own.
    QTest::newRow("database of a name not in UTF-8")
        << "cp INVENTORY.MDB \"$(printf 'b\\344se.MDB')\" && vorn \"$(printf 'b\\344se.MDB')\" --export "
           "product "
           "out.csv; status=$?; rm \"$(printf 'b\\344se.MDB')\"; exit $status"
        << c << 2 << "rename the file" << true;
    QTest::newRow("import of a name not in UTF-8")
        << "vorn --import product \"$(printf 'caf\\351.csv')\"" << c << 2 << "is not valid UTF-8" << true;

    // The database, its companion files and its backups are never the export's output.
    QTest::newRow("onto the database")
        << "vorn --export recipes INVENTORY.MDB" << c << 1 << "it is the database file " << true;
    QTest::newRow("onto ./the database")
        << "vorn --export recipes ./INVENTORY.MDB" << c << 1 << "it is the database file " << true;
    QTest::newRow("onto its absolute path") << "vorn --export recipes \"$PWD/INVENTORY.MDB\"" << c << 1
                                            << "which the export would destroy" << true;
    // The name hard.mdb has nothing in common with the database's path, yet both lead to the same
    // inode. Comparing paths cannot find this; the program has to compare the files themselves.
    QTest::newRow("onto a hard link")
        << "vorn --export product hard.mdb" << c << 1 << "it is the database file " << true;
    QTest::newRow("onto a symbolic link")
        << "vorn --export product link.mdb" << c << 1 << "it is the database file " << true;
    // Here neither name is INVENTORY.MDB: the database is opened through the symbolic link and the
    // output is the hard link, and still both are one file.
    QTest::newRow("the file named, onto itself")
        << "vorn link.mdb --export product hard.mdb" << c << 1 << "it is the database file " << true;
    // SQLite gives a meaning to files with the database's name and -wal, -shm or -journal after
    // it. A CSV file written there could be taken for pending changes of the database, or destroy
    // real ones.
    QTest::newRow("onto -wal") << "vorn --export product INVENTORY.MDB-wal" << c << 1
                               << "where SQLite keeps the changes of the database file" << true;
    QTest::newRow("onto -shm") << "vorn --export product INVENTORY.MDB-shm" << c << 1
                               << "INVENTORY.MDB-shm, where SQLite" << true;
    QTest::newRow("onto -journal") << "vorn --export product INVENTORY.MDB-journal" << c << 1
                                   << "INVENTORY.MDB-journal, where SQLite" << true;
    QTest::newRow("onto the backups folder") << "vorn --export product INVENTORY.MDB.backups" << c << 1
                                             << "the backups folder of the database file" << true;
    QTest::newRow("onto a backup")
        << "vorn --export product 'INVENTORY.MDB.backups/2026-01-01 10.00.00 manual.MDB'" << c << 1
        << "the backups folder of the database file" << true;
    QTest::newRow("into the backups folder") << "vorn --export product INVENTORY.MDB.backups/new.csv" << c
                                             << 1 << "the backups folder of the database file" << true;

    // What is not a regular file is written in place, as shell tools do.
    QTest::newRow("/dev/stdout into a pipe")
        << "vorn --export product /dev/stdout | tail -n 1" << c << 0 << "Rice,,,,,,," << true;
    QTest::newRow("/dev/stdout onto a file")
        << "echo kept > log.csv && vorn --export product /dev/stdout >> log.csv && "
           "head -n 2 log.csv"
        << c << 0 << "kept\nProduct Name," << true;
    QTest::newRow("/dev/null")
        << "vorn --export product /dev/null && test -c /dev/null && echo still a device" << c << 0
        << "exported 2 rows of product to /dev/null\nstill a device" << true;
    // Opening a named pipe for writing waits for a reader, so the export runs in the background
    // while cat reads. "wait $!" brings the export's status back, and test -p shows that the pipe
    // was not replaced by a regular file.
    QTest::newRow("a named pipe")
        << "mkfifo fifo && { vorn --export product fifo & cat fifo > got.csv; wait $!; } && "
           "test -p fifo && tail -n 1 got.csv"
        << c << 0 << "Rice,,,,,,," << true;
    // On Linux each write to this device fails as if no space were left, which tests the message
    // without needing a full disk.
    QTest::newRow("/dev/full") << "vorn --export product /dev/full" << c << 1
                               << "Cannot write /dev/full: the disk is full" << true;
    QTest::newRow("a file's mode kept")
        << "echo old > kept.csv && chmod 640 kept.csv && vorn --export product kept.csv && "
           "stat -c 'mode %a' kept.csv"
        << c << 0 << "mode 640" << true;
    // Only root may give a file to another user. The script lets a failed chown pass, so for an
    // ordinary user the file stays their own and their own numbers are expected after the export.
    const QString owner = ::geteuid() == 0 ? QStringLiteral("1234:1234")
                                           : QStringLiteral("%1:%2").arg(::getuid()).arg(::getgid());
    QTest::newRow("a file's owner kept")
        << "echo old > kept.csv && { chown 1234:1234 kept.csv 2>/dev/null || true; } && "
           "vorn --export product kept.csv && stat -c 'owner %u:%g' kept.csv"
        << c << 0 << "owner " + owner << true;

    // The amounts: the stored form both ways by default, in every locale; the regional form asked.
    QTest::newRow("export, stored amounts and the locale's delimiter")
        << "vorn --export product out.csv && sed -n 2p out.csv" << german << 0 << "Tea;;;;;1.99;0.5;0.995\r"
        << true;
    QTest::newRow("export --delimiter=comma")
        << "vorn --export product out.csv --delimiter=comma && sed -n 2p out.csv" << german << 0
        << "Tea,,,,,1.99,0.5,0.995\r" << true;
    QTest::newRow("export --amounts=regional")
        << "vorn --export product out.csv --amounts=regional && sed -n 2p out.csv" << german << 0
        << "Tea;;;;;1,99;0,5;0,995\r" << true;
    // Under German settings 1.500 could be read as one thousand five hundred. As a stored amount
    // it is one and a half and keeps its digits. quote() makes the blank visible that the import
    // puts before a total: 3 becomes ' 3'.
    QTest::newRow("import --amounts=stored")
        << "printf 'Product Name;Price -kg or by unit-;Total Price of product\\nOil;1.500;3\\n' > "
           "amounts.csv && "
           "vorn --import product amounts.csv --amounts=stored && sqlite3 INVENTORY.MDB \"SELECT "
           "quote([Price -kg or by unit-]), quote([Total Price of product]) FROM product WHERE [Product "
           "Name] = "
           "'Oil'\""
        << german << 0 << "'1.500'|' 3'" << false;
    QTest::newRow("import, stored amounts by default")
        << "printf 'Product Name,Price -kg or by unit-\\nOil,1.500\\n' "
           "> amounts.csv && vorn --import product "
           "amounts.csv && sqlite3 INVENTORY.MDB \"SELECT [Price -kg or "
           "by unit-] FROM product WHERE [Product "
           "Name] = 'Oil'\""
        << german << 0 << "\n1.500\n"
        << false;
    // In the regional form the point groups thousands and the comma marks the decimals, so 1.234,5
    // is stored as 1234.5.
    QTest::newRow("import --amounts=regional")
        << "printf 'Product Name;Price -kg or by unit-\\nOil;1.234,5\\n' > "
           "amounts.csv && vorn --import product "
           "amounts.csv --amounts=regional && sqlite3 INVENTORY.MDB \"SELECT "
           "[Price -kg or by unit-] FROM product "
           "WHERE [Product Name] = 'Oil'\""
        << german << 0 << "\n1234.5\n"
        << false;
    // The file is valid UTF-8, but the option outweighs what would be found: the two bytes of é
    // are read as two Latin-1 characters and give CafÃ©.
    QTest::newRow("import --encoding=latin-1")
        << "printf 'Product Name\\nCaf\\303\\251\\n' > latin.csv && vorn --import product latin.csv "
           "--encoding=latin-1 && sqlite3 INVENTORY.MDB \"SELECT [Product Name] FROM product WHERE rowid = "
           "3\""
        << c << 0 << "(Latin-1, comma) into product\nCafÃ©" << false;
}

void TestCommandLine::commandLineCasesThatMaySkip_data()
{
    addCommandLineColumns();
    const QString c = QStringLiteral("C.UTF-8");
    QTest::newRow("import-access of another program's file")
        << "vorn --import-access \"$ACCESS_FIXTURE\"" << c << 1 << "holds none of the tables" << true;
    // The small disk is a tmpfs of 16 KiB in a mount namespace of its own, filled by head so that
    // the export finds no space. Status 77 means that it could not be mounted, which
    // commandLineCases() turns into a skip. "$VORN" is called directly because the inner bash does
    // not know the vorn function.
    QTest::newRow("a full disk")
        << "mkdir small && unshare -m bash -c 'mount -t tmpfs -o size=16k tmpfs small || "
           "exit 77; head -c 16k /dev/zero > small/fill 2>/dev/null; \"$VORN\" --export "
           "product small/out.csv; status=$?; ls small; exit $status'"
        << c << 1 << "Cannot write small/out.csv: the disk is full. Nothing was written." << true;
}

void TestCommandLine::commandLineCasesThatMaySkip()
{
    QFETCH(QString, script);
    // An empty path means that the shared file is not to be had, and the row ends before its
    // script is run. Otherwise the path goes into this process's environment, which
    // withoutDisplay() copies for the shell.
    if (script.contains(QLatin1String("ACCESS_FIXTURE"))) {
        const QString path = accessFixture(QStringLiteral("nwind.mdb"));
        if (path.isEmpty())
            return;
        qputenv("ACCESS_FIXTURE", QFile::encodeName(path));
    }
    // A direct call, not a run by Qt Test: QFETCH in there looks columns up by name in the current
    // row, which is one of this test's. It works as long as both data functions build their
    // columns with addCommandLineColumns().
    commandLineCases();
}

// The figures come from the rows that reports() inserts, so a change there has to be followed
// here. Each row is made per backend, and newBackendRow() fills the backend column, so the values
// that follow begin with the script.
void TestCommandLine::reports_data()
{
    QTest::addColumn<Backend>("backend");
    QTest::addColumn<QString>(
        "script"); // bash, beside a book of five products and two balance rows (runOnBook)
    QTest::addColumn<QString>("locale");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("said");
    const QString c = QStringLiteral("C.UTF-8");
    const QString german = QStringLiteral("de_DE.UTF-8");
    // December's 6 is Butter 4.2 and Milk 1.8, whose dates are written in two different ways.
    // November has butter at 1.95 and Beef at 25. Salt has the date 'soon' and no category, so its
    // 0.5 is counted as undated with an empty category.
    const QString month = QStringLiteral("Month,Category,Amount\r\n2026-11,Dairy,1.95\r\n2026-11,Meat,25\r\n"
                                         "2026-12,Dairy,6\r\nundated,,0.5\r\n");
    for (Backend backend : bothBackends) {
        // One file, one answer in every locale; the stored form and a comma unless asked otherwise.
        newBackendRow(backend, "spending-by-month")
            << "vorn --report spending-by-month out.csv && cat out.csv" << c << 0
            << "wrote 4 rows of spending-by-month to out.csv\n" + month;
        newBackendRow(backend, "spending-by-month, de_DE")
            << "vorn --report spending-by-month out.csv --delimiter=comma && cat out.csv" << german << 0
            << month;
        // The shares are of the total 25 + 7.95 + 0.5 = 33.45: 25 / 33.45 is 74.7 %, 7.95 / 33.45
        // is 23.8 % and 0.5 / 33.45 is 1.5 %.
        newBackendRow(backend, "spending-by-category")
            << "vorn --report spending-by-category /dev/stdout" << c << 0
            << "Category,Amount,Share\r\nMeat,25,74.7\r\nDairy,7.95,23.8\r\n,0.5,1.5\r\n";
        // The two ends of the period are written in different forms and both are understood. Just
        // Butter and Milk fall into December, 4.2 + 1.8 = 6; the undated Salt belongs to no
        // period, so Dairy has the whole share.
        newBackendRow(backend, "spending-by-category, a period, regional")
            << "vorn --report spending-by-category out.csv --from=2026-12-01 --to=31.12.2026 "
               "--amounts=regional "
               "&& "
               "cat out.csv"
            << german << 0 << "Category;Amount;Share\r\nDairy;6;100,0\r\n";
        // BUTTER finds both 'Butter' and 'butter'. The lines go by date and not by the order of
        // insertion, and 2.10 keeps the zero it was typed with.
        newBackendRow(backend, "price-history")
            << "vorn --report price-history /dev/stdout --product=BUTTER" << c << 0
            << "Date,Price,Unit\r\n2026-11-20,1.95,\r\n2026-12-01,2.10,\r\n";
        newBackendRow(backend, "balance-over-time")
            << "vorn --report balance-over-time out.csv --delimiter=tab && cat out.csv" << german << 0
            << "Date\tBalance\r\n2026-12-01\t100\r\n2026-12-03\t69.5\r\n";
        newBackendRow(backend, "balance-over-time, regional")
            << "vorn --report balance-over-time /dev/stdout --amounts=regional" << german << 0
            << "Date;Balance\r\n2026-12-01;100\r\n2026-12-03;69,5\r\n";
        // The second balance should follow from the first, 100 - 30.5 = 69.5. With 0 written over
        // it the program says so and names the row, but still succeeds.
        newBackendRow(backend, "balance not generated")
            << "sql \"UPDATE balance SET \\\"Balance\\\" = '0' WHERE $KEY = 2\" && "
               "vorn --report balance-over-time out.csv"
            << c << 0 << "the balances are not generated (row 2";
        // Refused before any file is opened: status 2 and the word at fault named.
        newBackendRow(backend, "unknown report")
            << "vorn --report spending-by-year out.csv" << c << 2
            << "vorn: there is no report 'spending-by-year'; the reports are "
               "spending-by-month, spending-by-category, price-history, balance-over-time";
        newBackendRow(backend, "no CSV file") << "vorn --report spending-by-month" << c << 2
                                              << "--report needs a report name (spending-by-month";
        newBackendRow(backend, "price-history without --product")
            << "vorn --report price-history out.csv" << c << 2
            << "the report price-history needs --product=NAME";
        newBackendRow(backend, "--product elsewhere")
            << "vorn --report spending-by-month out.csv --product=Tea" << c << 2
            << "--product goes with --report price-history";
        newBackendRow(backend, "--from elsewhere")
            << "vorn --report price-history out.csv --product=Tea --from=2026-01-01" << c << 2
            << "--from and --to go with --report spending-by-category";
        newBackendRow(backend, "--from not a date")
            << "vorn --report spending-by-category out.csv --from=tomorrow" << c << 2
            << "--from takes a date such as 2026-12-01 or 01.12.2026, not 'tomorrow'";
        // The status is put aside in s because the commands after vorn would replace it. "none"
        // shows that the refusal came before out.csv was created.
        newBackendRow(backend, "period ending before it starts")
            << "vorn --report spending-by-category out.csv --from=31.12.2026 --to=01.01.2026; s=$?; "
               "test -e out.csv || echo none; exit $s"
            << c << 2
            << "none\nvorn: the period starts after it ends: --from=31.12.2026 is after --to=01.01.2026\n"
               "Try 'vorn --help'.";
        // Both ends belong to the period: from and to are the same day, and the purchases of that
        // day are counted.
        newBackendRow(backend, "a period of one day")
            << "vorn --report spending-by-category /dev/stdout --from=2026-12-01 "
               "--to=01.12.2026"
            << c << 0 << "Category,Amount,Share\r\nDairy,6,100.0\r\n";
        newBackendRow(backend, "--replace") << "vorn --report spending-by-month out.csv --replace" << c << 2
                                            << "--replace and --no-backup go with --import";
        // Failures: status 1, nothing written.
        newBackendRow(backend, "no such product")
            << "vorn --report price-history out.csv --product=Caviar; s=$?; "
               "test -e out.csv || echo none; exit $s"
            << c << 1 << "none\nvorn: no product named 'Caviar' was bought; nothing was written";
    }
    // The database file and its journal, which a server book does not have.
    newBackendRow(Backend::File, "onto the database")
        << "vorn --report spending-by-month INVENTORY.MDB" << c << 1
        << "vorn: Cannot write the report to INVENTORY.MDB: it is the database file ";
    newBackendRow(Backend::File, "onto the database's journal")
        << "vorn --report balance-over-time INVENTORY.MDB-wal" << c << 1
        << "vorn: Cannot write the report to INVENTORY.MDB-wal: it is ";
}

// Each report's figures as a script reads them, and each refusal, without a display.
void TestCommandLine::reports()
{
    QFETCH(QString, script);
    QFETCH(QString, locale);
    QFETCH(int, exitCode);
    QFETCH(QString, said);
    // Without a backend to run on, the row ends here, before a book is made.
    const std::optional<Backend> backend = caseBackend();
    if (!backend)
        return;
    // The five purchases cover what the reports must cope with: two forms of date and one that is
    // no date, a product in two spellings, a missing category, and totals with their leading
    // blank. In the C++ text \\\" becomes \" for bash, which hands a plain quotation mark to the
    // SQL for the column names.
    const Run run = runOnBook(
        *backend,
        QStringLiteral(
            "sql \"INSERT INTO product (\\\"Product Name\\\", \\\"Purchase date\\\", "
            "\\\"Product category\\\", \\\"Price -kg or by unit-\\\", \\\"Total Price of product\\\") VALUES "
            "('Butter', '2026-12-01', 'Dairy', '2.10', ' 4.2'), ('Milk', '01.12.2026', 'Dairy', '0.9', "
            "' 1.8'), ('Beef', '2026-11-03', 'Meat', '12.5', ' 25'), ('butter', '20.11.2026', 'Dairy', "
            "'1.95', ' 1.95'), ('Salt', 'soon', NULL, '0.5', ' 0.5'); INSERT INTO balance VALUES "
            "('2026-12-01', 'Pay', '', '100', '', '100'), ('03.12.2026', 'Shop', '', '', '30.5', "
            "'69.5')\""),
        script, locale);
    // The text is checked before the status, so a failure shows what the program wrote and not
    // just two numbers.
    QVERIFY2(run.output.contains(said), qPrintable(run.output));
    QCOMPARE(run.exitCode, exitCode);
}

// Cake needs 100 g of butter and Tart 25 g: 125 g at 9.80 a kilogram cost 1.225. Tea needs 20 cl
// of milk 2.5 times, which is 500 ml, and at 1.15 a litre costs 0.575. Three eggs at 0.30 make
// 0.90, and 5 mg of saffron at 2000 a kilogram make 0.01. Salt has neither amount nor price, so
// its cells are empty.
void TestCommandLine::shoppingListExport_data()
{
    QTest::addColumn<Backend>("backend");
    QTest::addColumn<QString>("script"); // bash, beside a book of a menu of three recipes (runOnBook)
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("said");
    const QString c = QStringLiteral("C.UTF-8");
    // 1.225 and 0.575 end on a half: the cent is the even one.
    const QString list =
        QStringLiteral("Product,Quantity,Unit,Cost,Recipes\r\nButter,125,g,1.22,Cake; Tart\r\n"
                       "Egg,3,pieces,0.90,Cake\r\nSaffron,5,mg,0.01,Cake\r\nsalt,,,,Cake\r\n"
                       "Milk,500,ml,0.58,Tea\r\n");
    for (Backend backend : bothBackends) {
        newBackendRow(backend, "stored form") << "vorn --export shopping-list out.csv && cat out.csv" << c
                                              << "exported 5 rows of the shopping list to out.csv\n" + list;
        newBackendRow(backend, "de_DE: the same in the stored form")
            << "vorn --export shopping-list /dev/stdout --delimiter=comma" << QStringLiteral("de_DE.UTF-8")
            << list;
        // The recipes are joined by a semicolon, which is the delimiter here, so that cell is put
        // in quotation marks. In the comma rows the same cell needs none.
        newBackendRow(backend, "de_DE, regional")
            << "vorn --export shopping-list /dev/stdout --amounts=regional" << QStringLiteral("de_DE.UTF-8")
            << "Product;Quantity;Unit;Cost;Recipes\r\nButter;125;g;1,22;\"Cake; "
               "Tart\"\r\nEgg;3;pieces;0,90;Cake\r\n";
        // Row 2 of the menu is Tea. With the factor 10 its 20 cl become 2 l, shown in litres and
        // no longer in millilitres, and cost 2 x 1.15 = 2.30.
        newBackendRow(backend, "litres, tab")
            << "sql \"UPDATE week_menu SET \\\"Factor\\\" = '10' WHERE $KEY = 2\" && "
               "vorn --export shopping-list /dev/stdout --delimiter=tab | tail -1"
            << c << "Milk\t2\tl\t2.30\tTea\r\n";
        // An empty menu is no failure: the file is written with its header alone.
        newBackendRow(backend, "empty menu")
            << "sql 'DELETE FROM week_menu' && "
               "vorn --export shopping-list out.csv && cat out.csv"
            << c
            << "exported 0 rows of the shopping list to out.csv\nProduct,Quantity,Unit,Cost,"
               "Recipes\r\n";
    }
}

// The week's menu's shopping list as a script reads it, without a display: the header, the units,
// the exact quantities and the costs to the cent.
void TestCommandLine::shoppingListExport()
{
    QFETCH(QString, script);
    QFETCH(QString, locale);
    QFETCH(QString, said);
    const std::optional<Backend> backend = caseBackend();
    if (!backend)
        return;
    // The ingredients' lines are broken inside the SQL text, which both engines read alike.
    const Run run = runOnBook(
        *backend,
        QStringLiteral(
            "sql \"INSERT INTO product (\\\"Product Name\\\", \\\"Price -kg or by "
            "unit-\\\") VALUES ('Butter', '9.80'), ('Egg', '0.30'), ('Saffron', '2000'), ('Milk', '1.15'); "
            "INSERT INTO recipes (\\\"Recipe Name\\\", \\\"Ingredients\\\") VALUES ('Cake', '100 g butter\n"
            "3 eggs\n5 mg saffron\nsalt'), ('Tea', '20 cl milk'), ('Tart', '25 g Butter'); INSERT INTO "
            "week_menu "
            "VALUES (1, 'Cake', '1'), (2, 'Tea', '2.5'), (3, 'Tart', '1')\""),
        script, locale);
    QVERIFY2(run.output.contains(said), qPrintable(run.output));
    // Each row here is expected to succeed, so the table has no column for the exit code.
    QCOMPARE(run.exitCode, 0);
}

// The command line of scripts, run as a user runs it where there is no display: its exit status,
// its message, and the database file left as it was where nothing was to change in it.
void TestCommandLine::commandLineCases()
{
    QFETCH(QString, script);
    QFETCH(QString, locale);
    QFETCH(int, exitCode);
    QFETCH(QString, said);
    QFETCH(bool, unchanged);
    QTemporaryDir folder;
    const QDir here(folder.path());
    const QString database = here.filePath(QStringLiteral("INVENTORY.MDB"));
    QCOMPARE(QProcess::execute(qEnvironmentVariable("VORN_NEWDB"), {database}), 0);
    // The database has to exist before this script, which fills it, links to it and copies it. The
    // CSV files each carry one trait: in.csv has semicolons and CR LF, bad.csv a word in place of
    // an amount, blank.csv nothing but line ends, and mixed.csv a line in UTF-8 followed by one in
    // Latin-1.
    const Run setup = runScript(
        folder.path(),
        QStringLiteral(
            "sqlite3 INVENTORY.MDB \"INSERT INTO product VALUES ('Tea', NULL, NULL, NULL, NULL, '1.99', "
            "'0.5', ' 0.995'), ('Rice', NULL, NULL, NULL, NULL, NULL, NULL, NULL)\" && "
            "printf 'Product Name;Total Price of product\\r\\nCafé;12.5\\r\\n' > in.csv && "
            "printf 'Date,Debit\\n1,2\\n2,two\\n' > bad.csv && "
            ": > empty.csv && printf '\\r\\n\\r\\n' > blank.csv && "
            "printf 'Product Name\\nCr\\303\\250me\\nCr\\350me\\n' > mixed.csv && "
            "ln INVENTORY.MDB hard.mdb && ln -s INVENTORY.MDB link.mdb && "
            "mkdir INVENTORY.MDB.backups && cp INVENTORY.MDB 'INVENTORY.MDB.backups/2026-01-01 "
            "10.00.00 manual.MDB'"),
        QStringLiteral("C.UTF-8"));
    QCOMPARE(setup.exitCode, 0);
    // The bytes, the inode and the listings are taken after the setup, which itself changes the
    // database and adds files, and before the script whose effects they measure.
    const QByteArray before = fileBytes(database);
    const ino_t inode = inodeOf(database);
    const QStringList entries = here.entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot);
    const QStringList backups =
        QDir(here.filePath(QStringLiteral("INVENTORY.MDB.backups"))).entryList(QDir::Files);

    const Run run = runScript(folder.path(), script, locale);
    // Checked before the other results, since a script that could not mount its disk has no output
    // worth comparing.
    if (run.exitCode == 77)
        QSKIP("a small disk of its own (unshare -m, a tmpfs) is not available here");
    QVERIFY2(run.output.contains(said), qPrintable(run.output));
    QCOMPARE(run.exitCode, exitCode);
    // Looks for Qt's complaint that it could not connect to a display. For the same reason no
    // script here may print that word itself.
    QVERIFY(!run.output.contains(QLatin1String("display")));
    // Holds for rows that change the database as well: an import writes into the existing file. A
    // new file put in its place would leave hard.mdb with the old rows.
    QCOMPARE(inodeOf(database), inode);
    if (unchanged)
        QVERIFY(fileBytes(database) == before);
    // A refusal or failure leaves no file behind, under any name (a failed import keeps the
    // copy it took before it began).
    if (exitCode != 0) {
        // The full disk script makes the folder small for itself. That name sorts after those of
        // the setup, so adding it at the end matches the sorted listing.
        const QStringList made =
            script.startsWith(QLatin1String("mkdir small")) ? QStringList{"small"} : QStringList{};
        QCOMPARE(here.entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot), entries + made);
        // A usage error is found before any work and must leave no new backup. With status 1 the
        // check is left out for scripts with --import, which includes --import-access, because an
        // import may have copied the book before it failed.
        if (exitCode == 2 || !script.contains(QLatin1String("--import")))
            QCOMPARE(QDir(here.filePath(QStringLiteral("INVENTORY.MDB.backups"))).entryList(QDir::Files),
                     backups);
    }
}

void TestCommandLine::exchangeOnBothBackends_data()
{
    QTest::addColumn<Backend>("backend");
    QTest::addColumn<QString>("script"); // bash, beside a book of Tea and Rice (runOnBook)
    QTest::addColumn<QString>("locale");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("said"); // a part of what the program or the script wrote
    const QString c = QStringLiteral("C.UTF-8");
    const QString german = QStringLiteral("de_DE.UTF-8");
    const QString products = QStringLiteral(" && sql 'SELECT count(*) FROM product'");
    // Prints the price of the imported Oil. The raw string keeps the quotation marks and
    // backslashes as bash is to see them, without a second layer of C++ escapes.
    const QString price = QStringLiteral(
        R"( && sql "SELECT \"Price -kg or by unit-\" FROM product WHERE \"Product Name\" = 'Oil'")");
    for (Backend backend : bothBackends) {
        newBackendRow(backend, "export")
            << "vorn --export product out.csv && head -c 28 out.csv" << c << 0
            << "exported 2 rows of product to out.csv\nProduct Name,Product Number,";
        newBackendRow(backend, "export, stored amounts and the locale's delimiter")
            << "vorn --export product out.csv && sed -n 2p out.csv" << german << 0
            << "Tea;;;;;1.99;0.5;0.995\r";
        newBackendRow(backend, "export --amounts=regional to standard output")
            << "vorn --export product /dev/stdout --amounts=regional | sed -n 2p" << german << 0
            << "Tea;;;;;1,99;0,5;0,995\r";
        newBackendRow(backend, "import appends")
            << "vorn --import PRODUCT in.csv" + products << c << 0
            << "imported 1 row from in.csv (UTF-8, semicolon) into product\n3";
        newBackendRow(backend, "import replaces") << "vorn --import product in.csv --replace" + products << c
                                                  << 0 << "removed 2 rows of product\nvorn: imported 1 row";
        // in.csv has 12.5 and the book must hold ' 12.5'. The brackets in the query make the blank
        // visible in the output.
        newBackendRow(backend, "import keeps the total's blank")
            << "vorn --import product in.csv && sql \"SELECT '[' || \\\"Total Price of product\\\" || ']' "
               "FROM "
               "product WHERE \\\"Product Name\\\" = 'Café'\""
            << c << 0 << "\n[ 12.5]\n";
        newBackendRow(backend, "import --amounts=regional")
            << "printf 'Product Name;Price -kg or by unit-\\nOil;1.234,5\\n' > amounts.csv && "
               "vorn --import product amounts.csv --amounts=regional" +
                   price
            << german << 0 << "\n1234.5\n";
        // The amount has 16 digits before the point and 12 after it. A double holds about 17
        // significant digits, so the value would come back changed if it passed through one on its
        // way.
        newBackendRow(backend, "import, 28 digits kept")
            << "printf 'Product Name,Price -kg or by unit-\\nOil,1234567890123456.789012345678\\n' > "
               "amounts.csv "
               "&& vorn --import product amounts.csv" +
                   price
            << c << 0 << "\n1234567890123456.789012345678\n";
        // A failure changes nothing: the rows before it are not kept either.
        newBackendRow(backend, "bad row")
            << "vorn --import balance bad.csv; s=$?; sql 'SELECT count(*) FROM "
               "balance'; exit $s"
            << c << 1 << "0\nvorn: bad.csv: The import stopped at line 3, column \"Debit\"";
        newBackendRow(backend, "bad row, replacing")
            << "printf 'Product Name,Price -kg or by unit-\\nA,1\\nB,x\\n' > prices.csv && "
               "vorn --import product prices.csv --replace; s=$?; sql 'SELECT count(*) FROM product'; exit $s"
            << c << 1
            << "2\nvorn: prices.csv: The import stopped at line 3, column \"Price -kg or by unit-\"";
    }
    // Only a book in a file is copied before an import; a server book's import says what stands for it.
    newBackendRow(Backend::File, "the snapshot before an import")
        << "vorn --import product in.csv && ls INVENTORY.MDB.backups | grep -c 'before import'" << c << 0
        << "into product\n1\n";
    newBackendRow(Backend::Server, "no snapshot on a server, said")
        << "vorn --import product in.csv" << c << 0
        << "vorn: no snapshot before the import: the book is on a server, whose own backups keep it";
    // No file of the server book's address is ever made or looked at.
    newBackendRow(Backend::Server, "nothing written beside the address")
        << "vorn --import product in.csv --replace && vorn --report spending-by-month out.csv && ls" << c << 0
        << "bad.csv\nin.csv\nout.csv\n";
}

// Export and import as a script runs them, on a book in a file and on a server: the same rows, the
// amounts exact, and a failure that changes nothing.
void TestCommandLine::exchangeOnBothBackends()
{
    QFETCH(QString, script);
    QFETCH(QString, locale);
    QFETCH(int, exitCode);
    QFETCH(QString, said);
    const std::optional<Backend> backend = caseBackend();
    if (!backend)
        return;
    // in.csv and bad.csv are made in the folder where the script then runs. For a server book they
    // are its whole content, which the row that ends in ls relies on.
    const Run run =
        runOnBook(*backend,
                  QStringLiteral("sql \"INSERT INTO product VALUES ('Tea', NULL, NULL, NULL, NULL, "
                                 "'1.99', '0.5', ' 0.995'), ('Rice', NULL, NULL, NULL, NULL, NULL, "
                                 "NULL, NULL)\" && "
                                 "printf 'Product Name;Total Price of product\\r\\nCafé;12.5\\r\\n' "
                                 "> in.csv && printf 'Date,Debit\\n1,2\\n2,two\\n' > bad.csv"),
                  script, locale);
    QVERIFY2(run.output.contains(said), qPrintable(run.output));
    QCOMPARE(run.exitCode, exitCode);
    QVERIFY(!run.output.contains(QLatin1String("display")));
}

// Two locales and four tables give eight rows. The German one is the harder of the two: its
// delimiter and decimal sign differ from the stored form, so amounts could be changed on the way
// out or back.
void TestCommandLine::roundTripWithDefaults_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("locale");
    for (const char* locale : {"C.UTF-8", "de_DE.UTF-8"}) {
        for (const char* table : {"product", "infoinventaire", "recipes", "balance"})
            QTest::addRow("%s, %s", table, locale) << table << locale;
    }
}

// A table exported and imported back with the defaults, as the windows wrote it (totals with
// their blank, digits as typed, texts with delimiters, quotes and line breaks, NULL beside
// ''), is the same byte for byte, in every locale.
void TestCommandLine::roundTripWithDefaults()
{
    QFETCH(QString, table);
    QFETCH(QString, locale);
    QTemporaryDir folder;
    const QDir here(folder.path());
    QCOMPARE(QProcess::execute(qEnvironmentVariable("VORN_NEWDB"),
                               {here.filePath(QStringLiteral("INVENTORY.MDB"))}),
             0);
    // quote() writes NULL as a bare word and an empty text as '', which a plain SELECT would print
    // alike. The result of findTable() is dereferenced at once, so a table added to the rows above
    // must be one that it knows.
    QStringList values;
    for (const QString& field : exchange::findTable(table)->fields)
        values << QStringLiteral("quote(\"%1\")").arg(field);
    // In the order of rowid the dump also shows whether the rows came back in the sequence they
    // had.
    const QString dump = QStringLiteral("sqlite3 INVENTORY.MDB 'SELECT %1 FROM \"%2\" ORDER BY rowid'")
                             .arg(values.join(QLatin1Char(',')), table);
    // Dumps the table, exports it, imports it with --replace and dumps it again. The DELETE comes
    // first so that infoinventaire holds just the row given here. char(13, 10) puts line breaks
    // into the texts, and the longest amounts have 28 digits.
    const Run run = runScript(
        folder.path(),
        QStringLiteral(
            "sqlite3 INVENTORY.MDB \"DELETE FROM infoinventaire; "
            "INSERT INTO product VALUES ('Tea', '1', '2026-12-01', 'cash', 'drink', '1.99', '0.5', ' "
            "0.995'), "
            "('Œufs « bio », \\\"frais\\\"; 6', NULL, '', 'Card', '', '12.50', '-3', '-37.5'), "
            "('Riz', 'A-2', '01.02.26', NULL, 'x', '0', '1234567890123456789012345678', ' 0'), "
            "('', '', '', '', '', '', '', ''); "
            "INSERT INTO infoinventaire VALUES ('Marché \\\"central\\\"; Nord, 2', '31.12.2026', "
            "'10:15:00'); "
            "INSERT INTO recipes VALUES ('Soupe', '01/02/26', '20 min', "
            "'2 leeks' || char(13, 10) || '1,5 l water; salt', 'Cut.' || char(13, 10, 13, 10) || 'Boil, "
            "serve.'), "
            "('', NULL, '', char(9), '\\\"'); "
            "INSERT INTO balance VALUES ('1/12', 'Rent, December', '*', '1234.50', '', ''), "
            "('2/12', 'Salary; net', NULL, NULL, '2500', '-1234.5'), "
            "('3/12', 'x', '', '0.0000000000000000000000000001', '1234567890123456789012345678', '0')\" && "
            "%1 > before.txt && vorn --export %2 table.csv && vorn --import %2 table.csv --replace && "
            "%1 > after.txt && diff before.txt after.txt && wc -l < before.txt")
            .arg(dump, table),
        locale);
    // The steps are joined by &&, so the first that fails gives the status. If it is diff, the
    // lines that differ are in the output shown here.
    QVERIFY2(run.exitCode == 0, qPrintable(run.output));
    // wc prints 0 when the first dump was empty. Two empty dumps are equal too, so without this
    // check a table with no rows would pass and prove nothing.
    QVERIFY2(!run.output.contains(QLatin1String("\n0\n")), qPrintable(run.output));
}

// Runs the slots of the class and returns the result as the process's status. The moc file is
// included at the end because the Q_OBJECT class stands in this source file and not in a header,
// and its generated code needs the full class before it.
int main(int argc, char** argv)
{
    return runTests<TestCommandLine>(argc, argv);
}
#include "tst_commandline.moc"
