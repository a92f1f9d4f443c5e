#pragma once

#include <QString>
#include <QStringList>

namespace app {

// What the command line asks for. It is read before any window exists, so that --version and
// --help answer on a machine without a display.
struct CommandLine
{
    enum class Action { Run, ShowVersion, ShowHelp, Refuse };
    Action action = Action::Run;
    QString file;   // the database file named on the command line; empty for the default one
    QString reason; // why a refused command line was refused
};

// arguments as the program received them, the program's own name first.
CommandLine parseCommandLine(const QStringList& arguments);

QString versionText();
QString helpText();

// Answers --version, --help or a refused command line on stdout or stderr and returns the exit
// status; returns -1 when the program should start its windows.
int answerCommandLine(const CommandLine& commandLine);

} // namespace app
