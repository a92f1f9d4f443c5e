/*
 * Turns the program's arguments into a CommandLine record and carries out what needs no window.
 * parseCommandLine fills the record, or marks it Refuse with a reason, without opening a file.
 * answerCommandLine then settles version, help and refusals, and returns -1 for the rest, of which
 * the three exchange actions belong to runExchangeAction. That one looks up the table, hands over
 * to an export or import helper that opens the database itself, and catches DataError for them
 * all. Exit status is 0 for success, 1 for a failed exchange and 2 for a refused command line.
 */
#include "app/commandline.h"

#include "data/database.h"
#include "data/databasefile.h"
#include "data/dataerror.h"
#include "exchange/accessfile.h"
#include "exchange/csvexport.h"
#include "exchange/csvsource.h"
#include "exchange/rowcount.h"
#include "exchange/tableimport.h"
#include "exchange/vornimport.h"

#include <QFileInfo>
#include <cstdio>

namespace app {

namespace {

// The match is exact and case-sensitive, and a tab is accepted only as the word. When the result
// is false, an empty value included, delimiter keeps what it held.
bool readDelimiter(const QString& value, char& delimiter)
{
    if (value == QLatin1String(",") || value == QLatin1String("comma"))
        delimiter = ',';
    else if (value == QLatin1String(";") || value == QLatin1String("semicolon"))
        delimiter = ';';
    else if (value == QLatin1String("tab"))
        delimiter = '\t';
    else
        return false;
    return true;
}

// Builds on a fresh CommandLine, so the table, files and options read before the refusal are
// dropped and only the action and the reason are set.
CommandLine refused(const QString& reason)
{
    CommandLine result;
    result.action = CommandLine::Action::Refuse;
    result.reason = reason;
    return result;
}

} // namespace

// Reads the arguments in one pass from left to right. Options may stand before the action they go
// with, as in "--replace --import product in.csv", so whether they fit together is judged only
// after the loop.
CommandLine parseCommandLine(const QStringList& arguments)
{
    CommandLine result;
    // Set by a bare "--". From then on each argument falls through to the file name branches,
    // which is how a database called "-old.mdb" can be named.
    bool optionsEnded = false;
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        if (!optionsEnded &&
            (argument == QLatin1String("--export") || argument == QLatin1String("--import"))) {
            // Version, help and refusals leave the loop at once, so an action other than Run here
            // comes from an earlier exchange option. The same option given twice is refused too.
            if (result.action != CommandLine::Action::Run)
                return refused(
                    QStringLiteral("only one of --export, --import and --import-access at a time"));
            // Both operands must exist before they are read. "vorn --export product out.csv" has
            // size 4 with i at 1, and 3 >= 4 lets it pass; without out.csv the size is 3 and 3 >=
            // 3 refuses.
            if (i + 2 >= arguments.size())
                return refused(QStringLiteral("%1 needs a table and a CSV file").arg(argument));
            result.action = argument == QLatin1String("--export") ? CommandLine::Action::Export
                                                                  : CommandLine::Action::Import;
            // Advancing i steps over the operands, so the loop does not take them for options or
            // for the database file. They are accepted as they stand, even with a leading dash.
            result.table = arguments[++i];
            result.exchangeFile = arguments[++i];
        } else if (!optionsEnded && argument == QLatin1String("--import-access")) {
            if (result.action != CommandLine::Action::Run)
                return refused(
                    QStringLiteral("only one of --export, --import and --import-access at a time"));
            // One operand is enough here, because the database to import into is given as the
            // ordinary file argument.
            if (i + 1 >= arguments.size())
                return refused(QStringLiteral("--import-access needs an Access file"));
            result.action = CommandLine::Action::ImportAccess;
            result.exchangeFile = arguments[++i];
        } else if (!optionsEnded && argument.startsWith(QLatin1String("--delimiter="))) {
            // "--delimiter=" is 12 characters long, so mid(12) leaves the value: "tab" from
            // "--delimiter=tab". If the option is repeated, the last one counts.
            if (!readDelimiter(argument.mid(12), result.delimiter))
                return refused(QStringLiteral("the delimiter is comma, semicolon or tab, not '%1'")
                                   .arg(argument.mid(12)));
        } else if (!optionsEnded && argument == QLatin1String("--amounts=regional")) {
            result.regionalAmounts = true;
        } else if (!optionsEnded && argument == QLatin1String("--amounts=stored")) {
            result.storedAmounts = true;
        } else if (!optionsEnded && argument == QLatin1String("--replace")) {
            result.replace = true;
        } else if (!optionsEnded && argument == QLatin1String("--desktop")) {
            result.desktop = true;
        } else if (!optionsEnded && argument == QLatin1String("--")) {
            optionsEnded = true;
        } else if (!optionsEnded &&
                   (argument == QLatin1String("--version") || argument == QLatin1String("-v"))) {
            // Version and help override an action read earlier and leave the remaining arguments
            // unread. Returning here also skips the checks after the loop.
            result.action = CommandLine::Action::ShowVersion;
            return result;
        } else if (!optionsEnded &&
                   (argument == QLatin1String("--help") || argument == QLatin1String("-h"))) {
            result.action = CommandLine::Action::ShowHelp;
            return result;
        } else if (!optionsEnded && argument.startsWith(QLatin1Char('-'))) {
            // This branch takes whatever else starts with a dash, a lone "-" included, so a new
            // option has to be tested above it.
            result.action = CommandLine::Action::Refuse;
            result.reason = QStringLiteral("unknown option '%1'").arg(argument);
            return result;
        } else if (!result.file.isEmpty()) {
            result.action = CommandLine::Action::Refuse;
            result.reason = QStringLiteral("only one database file can be opened");
            return result;
        } else {
            result.file = argument;
        }
    }
    const bool exchanging = result.action == CommandLine::Action::Export ||
                            result.action == CommandLine::Action::Import ||
                            result.action == CommandLine::Action::ImportAccess;
    if (result.desktop && (exchanging || !result.file.isEmpty()))
        return refused(QStringLiteral("--desktop chooses the file itself: it takes no file and no action"));
    // A delimiter of 0 means that none was given, so the character itself serves as the flag.
    if (!exchanging && (result.delimiter || result.regionalAmounts || result.storedAmounts || result.replace))
        return refused(QStringLiteral("--delimiter, --amounts and --replace go with --export or --import"));
    // Together with the check that follows, this keeps both amount forms from being accepted at
    // once: an export may not have the stored form, an import may not have the regional one.
    if (result.action == CommandLine::Action::Export && (result.storedAmounts || result.replace))
        return refused(QStringLiteral("--amounts=stored and --replace go with --import"));
    if (result.action == CommandLine::Action::Import && result.regionalAmounts)
        return refused(QStringLiteral("an import reads regional amounts unless --amounts=stored is given"));
    return result;
}

QString versionText()
{
    // The literals are joined at compile time, so VORN_VERSION must be a macro that expands to a
    // string literal; a variable would not compile.
    return QStringLiteral("vorn " VORN_VERSION "\n");
}

QString helpText()
{
    // Options and table names are written out by hand, so a change to the parser or to the set of
    // tables has to be repeated here.
    return QStringLiteral("Usage: vorn [OPTION] [FILE]\n"
                          "Keeps the week's purchases, a recipe book and a personal balance sheet in one\n"
                          "database file: FILE, or INVENTORY.MDB in the current folder.\n"
                          "\n"
                          "  -h, --help     show this help and exit\n"
                          "  -v, --version  show the version and exit\n"
                          "  --desktop      open INVENTORY.MDB in your data folder, made the first time\n"
                          "                 (~/Vorn, or VORN_DATA_DIR); what the desktop entry runs\n"
                          "\n"
                          "Without a window, on FILE or INVENTORY.MDB:\n"
                          "  --export TABLE OUT.csv   write the table (product, infoinventaire, recipes,\n"
                          "                           balance) to a CSV file with a header row\n"
                          "      --delimiter=comma|semicolon|tab   (proposed from the locale)\n"
                          "      --amounts=regional   amounts with the locale's decimal separator\n"
                          "  --import TABLE IN.csv    add the file's rows to the table, all or nothing;\n"
                          "                           its header row names the fields\n"
                          "      --replace            remove the table's rows first\n"
                          "      --amounts=stored     amounts in the stored form (1234.5), not regional\n"
                          "      --delimiter=...      instead of the one detected\n"
                          "  --import-access OLD.mdb  bring the tables of an Access file of Vorn 1.0 into\n"
                          "                           FILE, or into a new file beside OLD.mdb\n"
                          "\n"
                          "Make a fresh database file with vorn-newdb(1). See vorn(1).\n");
}

namespace {

// The text goes through fputs and not through a format, so a percent sign in a file name prints as
// it is. The converted bytes are a temporary that lives until the end of the statement, long
// enough for the call.
void say(const QString& text)
{
    std::fputs((text + QLatin1Char('\n')).toLocal8Bit().constData(), stdout);
}

// Returns the exit status 1, so that a caller can report and leave in one statement.
int fail(const QString& text)
{
    std::fputs(QStringLiteral("vorn: %1\n").arg(text).toLocal8Bit().constData(), stderr);
    return 1;
}

// A relative name is resolved against the current folder: "stock.mdb" started from /data becomes
// /data/stock.mdb. The file need not exist for this.
QString databasePath(const CommandLine& commandLine)
{
    return QFileInfo(commandLine.file.isEmpty() ? databaseFile::name() : commandLine.file).absoluteFilePath();
}

int runExport(const CommandLine& commandLine, const exchange::TableFields& table)
{
    const Database database(databasePath(commandLine));
    exchange::ExportOptions options;
    options.delimiter = commandLine.delimiter ? commandLine.delimiter : exchange::proposedDelimiter();
    options.regionalAmounts = commandLine.regionalAmounts;
    const exchange::ExportResult result =
        exchange::exportTable(database, table, commandLine.exchangeFile, options);
    if (!result.ok)
        return fail(result.message);
    // The form of arg with several arguments fills all places in one pass, so a "%2" inside a file
    // name is not replaced by mistake.
    say(QStringLiteral("vorn: exported %1 of %2 to %3")
            .arg(exchange::rowCount(result.rows), table.name, commandLine.exchangeFile));
    return 0;
}

// A missing snapshot is only a warning: it goes to stderr and leaves the exit status to the
// import's own result.
void reportSnapshot(const QString& note)
{
    if (!note.isEmpty())
        std::fputs(
            QStringLiteral("vorn: no snapshot before the import: %1\n").arg(note).toLocal8Bit().constData(),
            stderr);
}

// The CSV file and its header are checked before the database is opened, so an unreadable file or
// an unknown column ends the run with the database untouched.
int runImport(const CommandLine& commandLine, const exchange::TableFields& table)
{
    exchange::CsvSource source;
    if (!source.load(commandLine.exchangeFile))
        return fail(source.error());
    // Replaces the delimiter but keeps the encoding found by load. It has to come before the
    // columns are read: the header "name;price" is one column when split at commas and two at
    // semicolons.
    if (commandLine.delimiter)
        source.setFormat(source.encoding(), commandLine.delimiter);
    const exchange::ColumnMapping mapping = exchange::automaticMapping(source.columns(), table);
    QStringList unknown;
    for (qsizetype i = 0; i < mapping.size(); ++i) {
        // mapping runs parallel to the source's columns, and a negative entry marks a column
        // without a field. All such columns are collected, so that one message names them
        // together.
        if (mapping[i] < 0)
            unknown.append(QLatin1Char('"') + source.columns()[i] + QLatin1Char('"'));
    }
    if (!unknown.isEmpty())
        return fail(QStringLiteral(
                        "%1: the column %2 names no field of %3 (or one named before); nothing was imported")
                        .arg(commandLine.exchangeFile, unknown.join(QStringLiteral(", ")), table.name));
    Database database(databasePath(commandLine));
    exchange::ImportOptions options;
    options.mode = commandLine.replace ? exchange::ImportMode::Replace : exchange::ImportMode::Append;
    options.amounts =
        commandLine.storedAmounts ? exchange::AmountForm::Stored : exchange::AmountForm::Regional;
    const exchange::ImportResult result = exchange::importRows(database, table, source, mapping, options);
    // Comes before the result is checked, so the warning appears for a failed import as well.
    reportSnapshot(result.snapshotNote);
    if (!result.ok)
        return fail(QStringLiteral("%1: %2").arg(commandLine.exchangeFile, result.message));
    if (commandLine.replace)
        say(QStringLiteral("vorn: removed %1 of %2").arg(exchange::rowCount(result.replaced), table.name));
    say(QStringLiteral("vorn: imported %1 from %2 (%3, %4) into %5")
            .arg(exchange::rowCount(result.rows), commandLine.exchangeFile,
                 exchange::encodingName(source.encoding()), exchange::delimiterName(source.delimiter()),
                 table.name));
    return 0;
}

int runImportAccess(const CommandLine& commandLine)
{
    exchange::VornImportReport report;
    // An empty target tells the importer that no database was named. Passing databasePath's
    // default instead would send the rows into INVENTORY.MDB and not into a new file beside the
    // Access file.
    const QString target = commandLine.file.isEmpty() ? QString() : databasePath(commandLine);
    if (!exchange::importVornAccessFile(commandLine.exchangeFile, target, report))
        return fail(report.message);
    for (const QString& line : report.lines)
        say(QStringLiteral("vorn: ") + line);
    return 0;
}

} // namespace

// Call it only for Export, Import or ImportAccess: an action that is neither ImportAccess nor
// Export ends up in runImport.
int runExchangeAction(const CommandLine& commandLine)
{
    try {
        // Handled before the table lookup, because this action carries no table name and the
        // lookup would fail.
        if (commandLine.action == CommandLine::Action::ImportAccess)
            return runImportAccess(commandLine);
        const exchange::TableFields* table = exchange::findTable(commandLine.table);
        if (!table)
            return fail(
                QStringLiteral("there is no table '%1'; the tables are product, infoinventaire, recipes "
                               "and balance")
                    .arg(commandLine.table));
        return commandLine.action == CommandLine::Action::Export ? runExport(commandLine, *table)
                                                                 : runImport(commandLine, *table);
    } catch (const DataError& error) {
        return fail(error.text);
    }
}

int answerCommandLine(const CommandLine& commandLine)
{
    // Without a default label the compiler can warn when a new action is added and not handled
    // here.
    switch (commandLine.action) {
    case CommandLine::Action::ShowVersion:
        std::fputs(versionText().toLocal8Bit().constData(), stdout);
        return 0;
    case CommandLine::Action::ShowHelp:
        std::fputs(helpText().toLocal8Bit().constData(), stdout);
        return 0;
    case CommandLine::Action::Refuse:
        std::fprintf(stderr, "vorn: %s\nTry 'vorn --help'.\n", commandLine.reason.toLocal8Bit().constData());
        return 2;
    case CommandLine::Action::Run:
    case CommandLine::Action::Export:
    case CommandLine::Action::Import:
    case CommandLine::Action::ImportAccess:
        break;
    }
    // The exchange actions also arrive here, so -1 alone does not mean that a window should open;
    // the caller must look at the action.
    return -1;
}

} // namespace app
