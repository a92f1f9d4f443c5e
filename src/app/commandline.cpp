#include "app/commandline.h"

#include <cstdio>

namespace app {

CommandLine parseCommandLine(const QStringList& arguments)
{
    CommandLine result;
    bool optionsEnded = false;
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        if (!optionsEnded && argument == QLatin1String("--")) {
            optionsEnded = true;
        } else if (!optionsEnded &&
                   (argument == QLatin1String("--version") || argument == QLatin1String("-v"))) {
            result.action = CommandLine::Action::ShowVersion;
            return result;
        } else if (!optionsEnded &&
                   (argument == QLatin1String("--help") || argument == QLatin1String("-h"))) {
            result.action = CommandLine::Action::ShowHelp;
            return result;
        } else if (!optionsEnded && argument.startsWith(QLatin1Char('-'))) {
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
    return result;
}

QString versionText()
{
    return QStringLiteral("vorn " VORN_VERSION "\n");
}

QString helpText()
{
    return QStringLiteral("Usage: vorn [OPTION] [FILE]\n"
                          "Keeps the week's purchases, a recipe book and a personal balance sheet in one\n"
                          "database file: FILE, or INVENTORY.MDB in the current folder.\n"
                          "\n"
                          "  -h, --help     show this help and exit\n"
                          "  -v, --version  show the version and exit\n"
                          "\n"
                          "Make a fresh database file with vorn-newdb(1). See vorn(1).\n");
}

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
        std::fprintf(stderr, "vorn: %s\nTry 'vorn --help'.\n", commandLine.reason.toLocal8Bit().constData());
        return 2;
    case CommandLine::Action::Run:
        break;
    }
    return -1;
}

} // namespace app
