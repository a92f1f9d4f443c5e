#pragma once

#include "exchange/csv.h"

#include <QString>
#include <QStringList>
#include <optional>

namespace app {

// What the command line asks for. It is read and checked before any window system is reached, so
// that every use without a window (--version, --help, a refusal, an export or import) answers on a
// machine without a display.
struct CommandLine
{
    enum class Action { Run, ShowVersion, ShowHelp, Refuse, Export, Import, ImportAccess, Report, Copy };
    Action action = Action::Run;
    QString file;         // the database file named on the command line; empty for the default one
    bool desktop = false; // --desktop: the file in the user's data folder, made the first time
    QString reason;       // why a refused command line was refused
    // --export TABLE CSV, --import TABLE CSV, --import-access ACCESSFILE
    QString table;
    QString exchangeFile;
    char delimiter = 0;           // --delimiter: 0 to propose (export) or detect (import)
    bool regionalAmounts = false; // --amounts=regional; the stored form (--amounts=stored) by default
    std::optional<exchange::Encoding> encoding; // --encoding on import: instead of the one detected
    bool replace = false;                       // --replace: the table's rows give way to the imported ones
    bool noBackup = false;                      // --no-backup: an import goes on where no backup can be made
    // --report NAME OUT.csv: the report's name (spending-by-month, ...) and its options
    QString report;
    QString from; // --from=DATE, --to=DATE of spending-by-category, as yyyy-MM-dd
    QString to;
    QString product; // --product=NAME of price-history
    // --copy FROM TO: the book copied (in file) and the new one, each a file or a server's address
    QString copyTarget;
};

// arguments as the program received them, the program's own name first. Qt's own window-system
// options (-platform NAME, -style NAME, ...) are passed over: they are Qt's to take.
CommandLine parseCommandLine(const QStringList& arguments);
// The same from main()'s bytes: a file name that is not valid UTF-8 is refused, since Qt would
// open or write a file of another name (its undecodable bytes replaced).
CommandLine parseCommandLine(int argc, const char* const* argv);

QString versionText();
QString helpText();

// Runs --export, --import, --import-access or --copy without a window: prints what it did on stdout, or
// the reason on stderr, and returns the exit status (0 done, 1 failed).
int runExchangeAction(const CommandLine& commandLine);

// The reports --report writes.
QStringList reportNames();

// Runs --report without a window: writes the report's figures as CSV to the file named, and
// returns the exit status (0 done, 1 failed).
int runReportAction(const CommandLine& commandLine);

// Answers --version, --help or a refused command line on stdout or stderr and returns the exit
// status; returns -1 when the program should start its windows.
int answerCommandLine(const CommandLine& commandLine);

} // namespace app
