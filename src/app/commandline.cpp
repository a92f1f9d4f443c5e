/*
 * Turns the program's arguments into one checked CommandLine and carries out the actions that need
 * no window: exports, imports, a book copy and reports. Parsing never touches a file; a mistake
 * becomes the Refuse action with a reason, so nothing is opened for a faulty command line.
 * answerCommandLine then settles version, help and refusals, and gives -1 for the rest, which
 * runExchangeAction or runReportAction can carry out. These two open the book, catch DataError and
 * return the exit status: 0 when done, 1 on failure. Errors and warnings go to standard error, so
 * that rows written to standard output stay unmixed.
 */
#include "app/commandline.h"

#include "app/bookopening.h"
#include "costing/recipecosting.h"
#include "costing/shoppinglist.h"
#include "data/bookcopy.h"
#include "data/database.h"
#include "data/databasefile.h"
#include "data/dataerror.h"
#include "data/exportfile.h"
#include "data/exporttarget.h"
#include "data/filedate.h"
#include "exchange/accessfile.h"
#include "exchange/csvexport.h"
#include "exchange/csvsource.h"
#include "exchange/rowcount.h"
#include "exchange/tableimport.h"
#include "exchange/vornimport.h"
#include "reports/balanceovertime.h"
#include "reports/pricehistory.h"
#include "reports/spending.h"

#include <QFileInfo>
#include <cstdio>

namespace app {

namespace {

// One argument as decoded, and whether its bytes were valid UTF-8 (the decoding kept them all).
struct Argument
{
    QString text;
    bool utf8 = true;
};

// Accepts the sign itself or its word, in lower case only, except that a tab has just its word. On
// false the delimiter keeps the value it had.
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

// Upper and lower case count alike here, so "UTF-8" and "utf8" give the same encoding. On false
// the optional is left as it was, which for a fresh CommandLine means no encoding was chosen.
bool readEncoding(const QString& value, std::optional<exchange::Encoding>& encoding)
{
    const QString name = value.toLower();
    if (name == QLatin1String("utf-8") || name == QLatin1String("utf8"))
        encoding = exchange::Encoding::Utf8;
    else if (name == QLatin1String("latin-1") || name == QLatin1String("latin1"))
        encoding = exchange::Encoding::Latin1;
    else if (name == QLatin1String("windows-1252") || name == QLatin1String("cp1252"))
        encoding = exchange::Encoding::Windows1252;
    else
        return false;
    return true;
}

// Qt's own options for the window system, with one dash or two: those that take a value (the next
// argument, or after "="), and those that stand alone. Qt takes them out when it starts the windows.
bool isWindowSystemOption(const QString& argument, bool& takesNextArgument)
{
    // Both lists are static, so they are built on the first call and shared by later ones. Names
    // are held without dashes, because the dashes are cut off before the lookup.
    static const QStringList withValue = {
        QStringLiteral("platform"),        QStringLiteral("platformpluginpath"),
        QStringLiteral("platformtheme"),   QStringLiteral("plugin"),
        QStringLiteral("qwindowgeometry"), QStringLiteral("qwindowicon"),
        QStringLiteral("qwindowtitle"),    QStringLiteral("session"),
        QStringLiteral("display"),         QStringLiteral("geometry"),
        QStringLiteral("style"),           QStringLiteral("stylesheet"),
        QStringLiteral("qmljsdebugger"),   QStringLiteral("fontengine")};
    static const QStringList alone = {QStringLiteral("reverse"), QStringLiteral("widgetcount"),
                                      QStringLiteral("nograb"), QStringLiteral("dograb"),
                                      QStringLiteral("sync")};
    // One dash or two are removed: "-style" and "--style" both become "style". The caller passes
    // only arguments that start with a dash.
    QString name = argument.mid(argument.startsWith(QLatin1String("--")) ? 2 : 1);
    const qsizetype equals = name.indexOf(QLatin1Char('='));
    takesNextArgument = false;
    // With "=" the value is already inside the argument: "--platform=xcb" is looked up as
    // "platform" and takesNextArgument stays false. An option that stands alone is not accepted in
    // this form, so "-reverse=1" counts as unknown.
    if (equals >= 0)
        return withValue.contains(name.left(equals));
    takesNextArgument = withValue.contains(name);
    return takesNextArgument || alone.contains(name);
}

// Starts from a fresh CommandLine, so nothing read before the mistake travels along with the
// refusal.
CommandLine refused(const QString& reason)
{
    CommandLine result;
    result.action = CommandLine::Action::Refuse;
    result.reason = reason;
    return result;
}

// Qt decodes a file name that is not UTF-8 with replacement characters and would open or write a
// file of another name: such a name is refused before anything is opened.
CommandLine refusedName(const QString& name)
{
    return refused(QStringLiteral("the file name '%1' is not valid UTF-8, so Vorn cannot open or write the "
                                  "file of that name (it would reach another name); rename the file to a "
                                  "name in UTF-8 and give that name")
                       .arg(name));
}

// Works in two passes over the meaning: the loop sorts each argument into an operand, an action or
// an option, and the checks after it judge the combination. The checks have to wait for the end
// because an option may stand before the action it belongs to, as in --replace --import product
// in.csv. The first mistake found is the one reported.
CommandLine parse(const QList<Argument>& arguments)
{
    using Action = CommandLine::Action;
    CommandLine result;
    QString typedFrom; // --from and --to as typed, for a message
    QString typedTo;
    bool optionsEnded = false;
    // regionalAmounts alone cannot tell "--amounts=stored" from no --amounts at all, since both
    // leave it false. This flag remembers that the option was given, for the check of which action
    // it goes with.
    bool amountsGiven = false;
    int operandsWanted = 0; // the table and the file an action still waits for
    QString actionName;
    // Counting starts at 1 because the first argument is the program's own name.
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& argument = arguments[i].text;
        bool takesNextArgument = false;
        if (optionsEnded || !argument.startsWith(QLatin1Char('-'))) {
            // An operand of the action (its table, then its file), else the database file.
            const bool copying = result.action == Action::Copy;
            // Decides whether the operand must be a name the file system can reach. With two
            // operands wanted, the first is a table or report name, except for --copy, where both
            // are books. For "--export product out.csv book" only "out.csv" and "book" are
            // checked.
            const bool isPath = operandsWanted == 1 || operandsWanted == 0 || copying;
            if (isPath && !arguments[i].utf8)
                return refusedName(argument);
            if (copying) {
                // A third operand after --copy is refused here rather than taken as the book to
                // open, because result.file already holds the book to copy from.
                if (operandsWanted == 0)
                    return refused(QStringLiteral("--copy takes two books: vorn --copy FROM TO"));
                (operandsWanted == 2 ? result.file : result.copyTarget) = argument;
            } else if (operandsWanted == 2) {
                (result.action == Action::Report ? result.report : result.table) = argument;
            } else if (operandsWanted == 1) {
                // The file read or written by the action, never the book itself. It is the second
                // operand for exports, imports and reports, and the first for --import-access.
                result.exchangeFile = argument;
            } else if (!result.file.isEmpty()) {
                // With no operand outstanding, a bare argument names the book, and there can be
                // one of those.
                result.action = Action::Refuse;
                result.reason = QStringLiteral("only one database file can be opened");
                return result;
            } else {
                result.file = argument;
            }
            // Counts down as operands arrive: "--export product out.csv book" goes from 2 to 1 to
            // 0. The book then finds 0, and the lower limit keeps the count there instead of
            // letting it become negative.
            operandsWanted = std::max(0, operandsWanted - 1);
        } else if (argument == QLatin1String("--export") || argument == QLatin1String("--import") ||
                   argument == QLatin1String("--import-access") || argument == QLatin1String("--report") ||
                   argument == QLatin1String("--copy")) {
            // Run doubles as "no action chosen yet", so a second action is recognised by the first
            // having replaced it. This also stops a new action from resetting operandsWanted while
            // the earlier one still waits for its operands.
            if (result.action != Action::Run)
                return refused(QStringLiteral(
                    "only one of --export, --import, --import-access, --report and --copy at a time"));
            actionName = argument;
            if (argument == QLatin1String("--copy")) {
                // A book named before --copy would occupy result.file, which --copy uses for its
                // source. The other actions do allow the book first, as in "book --export product
                // out.csv".
                if (!result.file.isEmpty())
                    return refused(QStringLiteral("--copy names both books after it: vorn --copy FROM TO"));
                result.action = Action::Copy;
                operandsWanted = 2;
            } else if (argument == QLatin1String("--report")) {
                result.action = Action::Report;
                operandsWanted = 2;
            } else if (argument == QLatin1String("--import-access")) {
                // There is no table to name, so the count starts at 1 and the next operand goes
                // straight to exchangeFile.
                result.action = Action::ImportAccess;
                operandsWanted = 1;
            } else {
                result.action = argument == QLatin1String("--export") ? Action::Export : Action::Import;
                operandsWanted = 2;
            }
        } else if (argument.startsWith(QLatin1String("--delimiter="))) {
            // 12 is the length of "--delimiter=", so mid() leaves just the value. The other
            // options with "=" cut their own prefix in the same way, and a changed option name
            // needs its number changed too.
            if (!readDelimiter(argument.mid(12), result.delimiter))
                return refused(QStringLiteral("the delimiter is comma, semicolon or tab, not '%1'")
                                   .arg(argument.mid(12)));
        } else if (argument.startsWith(QLatin1String("--amounts="))) {
            const QString form = argument.mid(10);
            if (form != QLatin1String("stored") && form != QLatin1String("regional"))
                return refused(QStringLiteral("the amounts are stored or regional, not '%1'").arg(form));
            result.regionalAmounts = form == QLatin1String("regional");
            amountsGiven = true;
        } else if (argument.startsWith(QLatin1String("--encoding="))) {
            if (!readEncoding(argument.mid(11), result.encoding))
                return refused(QStringLiteral("the encoding is utf-8, latin-1 or windows-1252, not '%1'")
                                   .arg(argument.mid(11)));
        } else if (argument.startsWith(QLatin1String("--from=")) ||
                   argument.startsWith(QLatin1String("--to="))) {
            const bool from = argument.startsWith(QLatin1String("--from="));
            const QString typed = argument.mid(from ? 7 : 5);
            const std::optional<QDate> date = readFileDate(typed);
            if (!date)
                return refused(QStringLiteral("%1 takes a date such as 2026-12-01 or 01.12.2026, not '%2'")
                                   .arg(from ? QStringLiteral("--from") : QStringLiteral("--to"), typed));
            (from ? result.from : result.to) = date->toString(Qt::ISODate);
            (from ? typedFrom : typedTo) = typed;
        } else if (argument.startsWith(QLatin1String("--product="))) {
            // A name of blanks alone is refused, so after parsing an empty product can only mean
            // that --product was not given. The name itself is kept untrimmed.
            result.product = argument.mid(10);
            if (result.product.trimmed().isEmpty())
                return refused(QStringLiteral("--product takes the name of a product"));
        } else if (argument == QLatin1String("--replace")) {
            result.replace = true;
        } else if (argument == QLatin1String("--no-backup")) {
            result.noBackup = true;
        } else if (argument == QLatin1String("--desktop")) {
            result.desktop = true;
        } else if (argument == QLatin1String("--")) {
            // From here on a leading dash no longer marks an option, so "-- -book.mdb" names a
            // file. An action still waiting for operands can take them after this mark too.
            optionsEnded = true;
        } else if (argument == QLatin1String("--version") || argument == QLatin1String("-v")) {
            // Version and help end the parsing at once, replacing an action read earlier and
            // skipping all later checks. A mistake standing before them has already been refused
            // by then.
            result.action = Action::ShowVersion;
            return result;
        } else if (argument == QLatin1String("--help") || argument == QLatin1String("-h")) {
            result.action = Action::ShowHelp;
            return result;
        } else if (isWindowSystemOption(argument, takesNextArgument)) {
            // Steps over the value of a window system option. Without this, "fusion" in "-style
            // fusion" would be taken for the book's name or for an operand of the action.
            if (takesNextArgument)
                ++i;
        } else {
            return refused(QStringLiteral("unknown option '%1'").arg(argument));
        }
    }
    // The action ran out of arguments before its operands were complete. This comes before the
    // checks of combinations, which would otherwise judge an empty report name.
    if (operandsWanted > 0)
        return refused(
            result.action == Action::ImportAccess ? QStringLiteral("--import-access needs an Access file")
            : result.action == Action::Copy
                ? QStringLiteral("--copy needs the book to copy and the new one: vorn --copy FROM TO")
            : result.action == Action::Report
                ? QStringLiteral("--report needs a report name (%1) and a CSV file")
                      .arg(reportNames().join(QStringLiteral(", ")))
                : QStringLiteral("%1 needs a table and a CSV file").arg(actionName));
    const bool reporting = result.action == Action::Report;
    if (reporting && !reportNames().contains(result.report))
        return refused(QStringLiteral("there is no report '%1'; the reports are %2")
                           .arg(result.report, reportNames().join(QStringLiteral(", "))));
    // result.report is filled only for the Report action, so comparing the report's name also
    // refuses a period given with any other action. The same holds for --product below.
    const bool period = !result.from.isEmpty() || !result.to.isEmpty();
    if (period && result.report != QLatin1String("spending-by-category"))
        return refused(QStringLiteral("--from and --to go with --report spending-by-category"));
    // A period that ends before it starts holds nothing: say so rather than write an empty report.
    if (!result.from.isEmpty() && !result.to.isEmpty() &&
        QDate::fromString(result.from, Qt::ISODate) > QDate::fromString(result.to, Qt::ISODate))
        return refused(QStringLiteral("the period starts after it ends: --from=%1 is after --to=%2")
                           .arg(typedFrom, typedTo));
    if (!result.product.isEmpty() && result.report != QLatin1String("price-history"))
        return refused(QStringLiteral("--product goes with --report price-history"));
    // The rule for --product runs both ways: no other report takes it, and this one cannot do
    // without it.
    if (reporting && result.report == QLatin1String("price-history") && result.product.isEmpty())
        return refused(QStringLiteral("the report price-history needs --product=NAME"));
    // Checked apart from the CSV options below, because that check lets a report pass: --delimiter
    // and --amounts do go with reports, while these three do not.
    if (reporting && (result.encoding || result.replace || result.noBackup))
        return refused(QStringLiteral("--encoding, --replace and --no-backup go with --import (a report is "
                                      "written in UTF-8)"));
    const bool exchanging = result.action == Action::Export || result.action == Action::Import ||
                            result.action == Action::ImportAccess || reporting ||
                            result.action == Action::Copy;
    // A named file is refused as well as an action, since --desktop and a file would name two
    // different books.
    if (result.desktop && (exchanging || !result.file.isEmpty()))
        return refused(QStringLiteral("--desktop chooses the file itself: it takes no file and no action"));
    // A delimiter of zero means none was given, which is why it can stand here as a condition. The
    // functions that write files rely on the same meaning when they fall back to the proposed
    // delimiter.
    const bool csvOptions = result.delimiter || amountsGiven || result.encoding || result.replace;
    if (csvOptions && result.action != Action::Export && result.action != Action::Import && !reporting)
        return refused(QStringLiteral("--delimiter, --amounts, --encoding and --replace go with --export, "
                                      "--import or --report"));
    if (result.noBackup && result.action != Action::Import && result.action != Action::ImportAccess)
        return refused(QStringLiteral("--no-backup goes with --import or --import-access"));
    // Export passes the check of CSV options above as a whole, so the two that matter only when
    // reading are sorted out here.
    if (result.action == Action::Export && (result.encoding || result.replace))
        return refused(QStringLiteral("--encoding and --replace go with --import (an export is written in "
                                      "UTF-8)"));
    return result;
}

} // namespace

// For arguments that are already decoded. The original bytes are gone, so each one counts as valid
// UTF-8 and no file name is refused for its encoding.
CommandLine parseCommandLine(const QStringList& arguments)
{
    QList<Argument> decoded;
    for (const QString& argument : arguments)
        decoded.append({argument, true});
    return parse(decoded);
}

// Finds names that are not UTF-8 by encoding the decoded text again and comparing. A lone byte E9
// decodes to the replacement character, which encodes as EF BF BD, so the comparison fails. The
// argument is only marked here; parse() refuses it where it names a file and lets it pass
// elsewhere.
CommandLine parseCommandLine(int argc, const char* const* argv)
{
    QList<Argument> decoded;
    for (int i = 0; i < argc; ++i) {
        const QByteArray bytes(argv[i]);
        const QString text = QString::fromUtf8(bytes);
        decoded.append({text, text.toUtf8() == bytes});
    }
    return parse(decoded);
}

QString versionText()
{
    // VORN_VERSION has to be a string literal, because it is joined to its neighbours by the
    // compiler.
    return QStringLiteral("vorn " VORN_VERSION "\n");
}

// Options, report names and table names are written out by hand here. A change to what parse()
// accepts or to reportNames() needs the same change in this text.
QString helpText()
{
    return QStringLiteral(
        "Usage: vorn [OPTION] [FILE | postgresql://...]\n"
        "Keeps the week's purchases, a recipe book and a personal balance sheet in one\n"
        "database file: FILE, or INVENTORY.MDB in the current folder. Given the address of\n"
        "a book on a PostgreSQL server (postgresql://cook@kitchen-server/vorn), it opens\n"
        "that one; the password comes from ~/.pgpass, PGPASSFILE or PGPASSWORD, or is\n"
        "asked for (in a window, or on the terminal without a window).\n"
        "\n"
        "  -h, --help     show this help and exit\n"
        "  -v, --version  show the version and exit\n"
        "  --desktop      open INVENTORY.MDB in your data folder, made the first time\n"
        "                 (~/Vorn, or VORN_DATA_DIR); what the desktop entry runs\n"
        "\n"
        "Without a window, on FILE or INVENTORY.MDB:\n"
        "  --export TABLE OUT.csv   write the table (product, infoinventaire, recipes,\n"
        "                           balance) to a CSV file with a header row; OUT.csv\n"
        "                           may be a device or a pipe (/dev/stdout)\n"
        "  --export shopping-list OUT.csv   the week's menu's shopping list: Product,\n"
        "                           Quantity, Unit, Cost (to the cent), Recipes\n"
        "      --delimiter=comma|semicolon|tab   (proposed from the locale)\n"
        "      --amounts=regional   amounts with the locale's decimal separator\n"
        "      --amounts=stored     amounts in the stored form (1234.5), the default\n"
        "  --import TABLE IN.csv    add the file's rows to the table, all or nothing;\n"
        "                           its header row names the fields\n"
        "      --replace            remove the table's rows first\n"
        "      --amounts=stored|regional   as for --export; stored by default\n"
        "      --delimiter=...      instead of the one detected\n"
        "      --encoding=utf-8|latin-1|windows-1252   instead of the one detected\n"
        "      --no-backup          go on where no backup can be made first\n"
        "  --import-access OLD.mdb  bring the tables of an Access file of Vorn 1.0 into\n"
        "                           FILE, or into a new file beside OLD.mdb\n"
        "  --report NAME OUT.csv    write a report's figures: spending-by-month\n"
        "                           (Month,Category,Amount), spending-by-category\n"
        "                           (Category,Amount,Share), price-history\n"
        "                           (Date,Price,Unit) or balance-over-time (Date,Balance)\n"
        "      --from=DATE --to=DATE   the period of spending-by-category\n"
        "      --product=NAME       the product of price-history\n"
        "      --amounts=... --delimiter=...   as for --export\n"
        "  --copy FROM TO           copy a whole book into a new one, all or nothing:\n"
        "                           each a file or a server's address (postgresql://...);\n"
        "                           TO is a file that does not exist yet, an empty\n"
        "                           database or a book vorn-newdb has just made there;\n"
        "                           the copy is read back and compared at the end\n"
        "Options may stand anywhere after the action. File names must be valid UTF-8.\n"
        "Exit status: 0 done, 1 failed (nothing changed), 2 command line refused.\n"
        "\n"
        "Make a fresh database file with vorn-newdb(1). See vorn(1).\n");
}

namespace {

void say(const QString& text)
{
    // The bytes from toLocal8Bit() live until the end of the statement, long enough for fputs.
    // Keeping the pointer in a variable and printing in a later statement would leave it dangling.
    std::fputs((text + QLatin1Char('\n')).toLocal8Bit().constData(), stdout);
}

// Returns the exit status for a failure, so a caller can report and leave in one statement with
// "return fail(...)".
int fail(const QString& text)
{
    std::fputs(QStringLiteral("vorn: %1\n").arg(text).toLocal8Bit().constData(), stderr);
    return 1;
}

// The book named on the command line, or else the process's chosen one. A relative file name
// becomes absolute, while a server's address passes unchanged. runCopy does not come through here,
// as it hands over its two books as they were given.
QString databasePath(const CommandLine& commandLine)
{
    return bookNamed(commandLine.file.isEmpty() ? databaseFile::name() : commandLine.file);
}

// Opening the book may throw DataError, which is left to runExchangeAction to catch and report.
// The other actions that open a book here do the same.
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
    // Rows written on standard output keep it to themselves: the report goes to standard error.
    const QString report = QStringLiteral("vorn: exported %1 of %2 to %3\n")
                               .arg(exchange::rowCount(result.rows), table.name, commandLine.exchangeFile);
    std::fputs(report.toLocal8Bit().constData(), result.toStandardOutput ? stderr : stdout);
    return 0;
}

// The shopping list of the week's menu, worked out as its window works it out.
const QString shoppingListName = QStringLiteral("shopping-list");

// The list is computed rather than read from one table, so it takes exportRows with finished rows
// instead of exportTable. Amounts are therefore put into their stored or regional form while the
// rows are made, not through export options.
int runShoppingListExport(const CommandLine& commandLine)
{
    const Database database(databasePath(commandLine));
    costing::ensureNameIndex(database);
    const costing::ShoppingList list = costing::shoppingList(database);
    const char delimiter = commandLine.delimiter ? commandLine.delimiter : exchange::proposedDelimiter();
    const exchange::ExportResult result =
        exchange::exportRows(database.filePath(), commandLine.exchangeFile,
                             costing::shoppingListRows(list, commandLine.regionalAmounts), delimiter);
    if (!result.ok)
        return fail(result.message);
    const QString report = QStringLiteral("vorn: exported %1 of the shopping list to %2\n")
                               .arg(exchange::rowCount(result.rows), commandLine.exchangeFile);
    std::fputs(report.toLocal8Bit().constData(), result.toStandardOutput ? stderr : stdout);
    return 0;
}

// Where no backup can be made, an import goes on only when asked to.
const QString noBackupHint = QStringLiteral(" Give --no-backup to import without a backup.");

// An empty note means there is nothing to tell. The note is a warning and does not change the exit
// status.
void reportSnapshot(const QString& note)
{
    if (!note.isEmpty())
        std::fputs(
            QStringLiteral("vorn: no snapshot before the import: %1\n").arg(note).toLocal8Bit().constData(),
            stderr);
}

// The CSV file is loaded and its header matched before the book is opened. An unreadable file or
// an unknown column therefore ends the import with the book untouched.
int runImport(const CommandLine& commandLine, const exchange::TableFields& table)
{
    exchange::CsvSource source;
    // An encoding chosen with --encoding is the file's, even where its bytes would read as another.
    if (!source.load(commandLine.exchangeFile, commandLine.encoding))
        return fail(source.error());
    // Only the delimiter is replaced: the encoding the source already settled on is handed back to
    // it. This has to come before the columns are read for the mapping, since the delimiter
    // decides where one column ends.
    if (commandLine.delimiter)
        source.setFormat(source.encoding(), commandLine.delimiter);
    const exchange::ColumnMapping mapping = exchange::automaticMapping(source.columns(), table);
    QStringList unknown;
    for (qsizetype i = 0; i < mapping.size(); ++i) {
        // A negative entry means that the column at this position matched no field. All such
        // columns are gathered first, so that one message names them together.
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
        commandLine.regionalAmounts ? exchange::AmountForm::Regional : exchange::AmountForm::Stored;
    options.goOnWithoutSnapshot = commandLine.noBackup;
    const exchange::ImportResult result = exchange::importRows(database, table, source, mapping, options);
    // Told before the result is judged, so the note appears whether the import succeeded or not.
    reportSnapshot(result.snapshotNote);
    // Has to come before the general failure check, so that the user gets the hint about
    // --no-backup with the message.
    if (result.backupMissing)
        return fail(result.message + noBackupHint);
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
    // Without a named book the target stays empty instead of becoming the default book. Calling
    // databasePath() regardless would put the process's chosen book in its place, and the import
    // would no longer be able to tell that none was named.
    const QString target = commandLine.file.isEmpty() ? QString() : databasePath(commandLine);
    if (!exchange::importVornAccessFile(commandLine.exchangeFile, target, report, commandLine.noBackup))
        return fail(report.backupMissing ? report.message + noBackupHint : report.message);
    for (const QString& line : report.lines)
        say(QStringLiteral("vorn: ") + line);
    return 0;
}

// The copy's progress on standard error, for a large book only.
void reportCopyProgress(const bookcopy::Progress& progress)
{
    const bool copying = progress.stage == bookcopy::Progress::Stage::Copying;
    // The share is worked out as done * 100 / total, so 250 of 1000 rows gives 25. A total of zero
    // counts as 100, which also avoids dividing by zero. The last percent sign in the text is
    // printed as it is, since no digit follows it.
    std::fputs(QStringLiteral("vorn: %1 %2 of %3 rows (%4%)\n")
                   .arg(copying ? QStringLiteral("copied") : QStringLiteral("compared"))
                   .arg(progress.done)
                   .arg(progress.total)
                   .arg(progress.total ? progress.done * 100 / progress.total : 100)
                   .toLocal8Bit()
                   .constData(),
               stderr);
}

// Both books are opened inside copyBook, not here. parse() has made sure that file and copyTarget
// were both given.
int runCopy(const CommandLine& commandLine)
{
    const bookcopy::Outcome outcome =
        bookcopy::copyBook(commandLine.file, commandLine.copyTarget, reportCopyProgress);
    if (!outcome.ok)
        return fail(outcome.message);
    say(QStringLiteral("vorn: ") + outcome.message);
    return 0;
}

} // namespace

// Expects Export, Import, ImportAccess or Copy; reports have their own function. The actions
// without a table and the shopping list must be dealt with before the table lookup, which would
// refuse them. At the end, whatever is not Export is treated as an import.
int runExchangeAction(const CommandLine& commandLine)
{
    try {
        if (commandLine.action == CommandLine::Action::Copy)
            return runCopy(commandLine);
        if (commandLine.action == CommandLine::Action::ImportAccess)
            return runImportAccess(commandLine);
        // The shopping list can only be exported. With --import the name falls through to the
        // table lookup like any other.
        if (commandLine.action == CommandLine::Action::Export && commandLine.table == shoppingListName)
            return runShoppingListExport(commandLine);
        const exchange::TableFields* table = exchange::findTable(commandLine.table);
        if (!table)
            return fail(
                QStringLiteral("there is no table '%1'; the tables are product, infoinventaire, recipes "
                               "and balance (and shopping-list, to export)")
                    .arg(commandLine.table));
        return commandLine.action == CommandLine::Action::Export ? runExport(commandLine, *table)
                                                                 : runImport(commandLine, *table);
    } catch (const DataError& error) {
        return fail(error.text);
    }
}

// parse() checks report names against this list and quotes it in its messages. A name added here
// also needs its own branch in reportFigures(), where anything not matched earlier yields
// balance-over-time.
QStringList reportNames()
{
    return {QStringLiteral("spending-by-month"), QStringLiteral("spending-by-category"),
            QStringLiteral("price-history"), QStringLiteral("balance-over-time")};
}

namespace {

// Empty text prints nothing, so the notes made by the reports can be passed in without a test at
// each call.
void warn(const QString& text)
{
    if (!text.isEmpty())
        std::fputs(QStringLiteral("vorn: %1\n").arg(text).toLocal8Bit().constData(), stderr);
}

// The report's figures, with what a user should know about them said on standard error.
std::optional<reports::FigureExport> reportFigures(const Database& database, const CommandLine& commandLine)
{
    const reports::AmountForm form =
        commandLine.regionalAmounts ? reports::AmountForm::Regional : reports::AmountForm::Stored;
    if (commandLine.report == QLatin1String("spending-by-month")) {
        const reports::SpendingByMonth spending = reports::spendingByMonth(database);
        warn(reports::leftOutNote(spending.leftOut));
        warn(reports::slashedReadingNote(spending.slashedDates));
        return reports::exportOf(reports::monthCategoryTable(spending, form));
    }
    if (commandLine.report == QLatin1String("spending-by-category")) {
        // An end of the period that was not given is an empty string, which QDate::fromString
        // turns into an invalid date. That is how a missing --from or --to reaches the report.
        const reports::SpendingByCategory spending =
            reports::spendingByCategory(database, QDate::fromString(commandLine.from, Qt::ISODate),
                                        QDate::fromString(commandLine.to, Qt::ISODate));
        warn(reports::leftOutNote(spending.leftOut));
        warn(reports::slashedReadingNote(spending.slashedDates));
        return reports::exportOf(reports::categoryTable(spending, form));
    }
    if (commandLine.report == QLatin1String("price-history")) {
        const reports::PriceHistory history = reports::priceHistory(database, commandLine.product);
        if (history.points.empty()) {
            // fail() is called for its message alone and its status is dropped. The empty optional
            // tells runReportAction to return 1 without a second message.
            fail(QStringLiteral("no product named '%1' was bought; nothing was written")
                     .arg(commandLine.product));
            return std::nullopt;
        }
        warn(reports::slashedReadingNote(history.slashedDates));
        return reports::exportOf(reports::priceTable(history, form));
    }
    // Held by a shared pointer so that the export returned below can keep the figures alive after
    // this function has ended.
    const auto balance = std::make_shared<const reports::BalanceOverTime>(reports::balanceOverTime(database));
    // A warning only: the report is still written from the stored balances, and the exit status
    // stays 0.
    if (!balance->generated)
        warn(QStringLiteral("the balances are not generated (row %1 is the first whose Balance is not the "
                            "running balance); the figures are the stored ones: run Generate Balance first")
                 .arg(balance->firstNotGenerated));
    warn(reports::slashedReadingNote(balance->slashedDates));
    return reports::balanceExport(balance, form);
}

} // namespace

// The order protects the target file: it is checked against the book first, then the figures are
// worked out, and only then is it opened. A forbidden target or a product without purchases thus
// ends the report before the target is opened.
int runReportAction(const CommandLine& commandLine)
{
    try {
        const Database database(databasePath(commandLine));
        const QString forbidden =
            forbiddenExportTarget(database.filePath(), commandLine.exchangeFile, WrittenFile::Report);
        if (!forbidden.isEmpty())
            return fail(forbidden);
        const std::optional<reports::FigureExport> figures = reportFigures(database, commandLine);
        if (!figures)
            return 1;
        ExportFile file(commandLine.exchangeFile);
        QString failure = file.open();
        if (failure.isEmpty()) {
            const char delimiter = commandLine.delimiter ? commandLine.delimiter : proposedDelimiter();
            // After a failed write the file is cancelled, yet finish() still has to follow,
            // because its text is what gets reported. An empty text means success. If open()
            // failed, both steps are skipped and its own message is used.
            if (!file.write(figures->csv(delimiter)))
                file.cancel();
            failure = file.finish();
        }
        if (!failure.isEmpty())
            return fail(failure);
        const QString report = QStringLiteral("vorn: wrote %1 of %2 to %3\n")
                                   .arg(figures->rows == 1 ? QStringLiteral("1 row")
                                                           : QStringLiteral("%1 rows").arg(figures->rows),
                                        commandLine.report, commandLine.exchangeFile);
        // When the CSV itself went to standard output, this line would end up among the rows, so
        // it goes to standard error instead.
        std::fputs(report.toLocal8Bit().constData(), file.writesStandardOutput() ? stderr : stdout);
        return 0;
    } catch (const DataError& error) {
        return fail(error.text);
    }
}

// Returns an exit status when the command line is fully answered, or -1 when there is still
// something to do. A caller must test for -1 before using the value as a status.
int answerCommandLine(const CommandLine& commandLine)
{
    switch (commandLine.action) {
    case CommandLine::Action::ShowVersion:
        std::fputs(versionText().toLocal8Bit().constData(), stdout);
        return 0;
    case CommandLine::Action::ShowHelp:
        std::fputs(helpText().toLocal8Bit().constData(), stdout);
        return 0;
    case CommandLine::Action::Refuse:
        // The reason is passed as an argument and not as the format, so a percent sign in a file
        // name or option is printed as typed.
        std::fprintf(stderr, "vorn: %s\nTry 'vorn --help'.\n", commandLine.reason.toLocal8Bit().constData());
        return 2;
    // These actions are listed one by one instead of under a default label, so a compiler that
    // checks switches can point out an action added later.
    case CommandLine::Action::Run:
    case CommandLine::Action::Export:
    case CommandLine::Action::Import:
    case CommandLine::Action::ImportAccess:
    case CommandLine::Action::Report:
    case CommandLine::Action::Copy:
        break;
    }
    return -1;
}

} // namespace app
