#pragma once

#include <QString>
#include <QStringList>

namespace app {

// What the command line asks for. It is read before any window exists, so that --version and
// --help answer on a machine without a display.
struct CommandLine
{
    enum class Action { Run, ShowVersion, ShowHelp, Refuse, Export, Import, ImportAccess };
    Action action = Action::Run;
    QString file;         // the database file named on the command line; empty for the default one
    bool desktop = false; // --desktop: the file in the user's data folder, made the first time
    QString reason;       // why a refused command line was refused
    // --export TABLE CSV, --import TABLE CSV, --import-access ACCESSFILE
    QString table;
    QString exchangeFile;
    char delimiter = 0;           // --delimiter: 0 to propose (export) or detect (import)
    bool regionalAmounts = false; // --amounts=regional on export; import reads them by default
    bool storedAmounts = false;   // --amounts=stored on import
    bool replace = false;         // --replace: the table's rows give way to the imported ones
};

// arguments as the program received them, the program's own name first.
CommandLine parseCommandLine(const QStringList& arguments);

QString versionText();
QString helpText();

// Runs --export, --import or --import-access without a window: prints what it did on stdout, or
// the reason on stderr, and returns the exit status (0 done, 1 failed).
int runExchangeAction(const CommandLine& commandLine);

// Answers --version, --help or a refused command line on stdout or stderr and returns the exit
// status; returns -1 when the program should start its windows.
int answerCommandLine(const CommandLine& commandLine);

} // namespace app
