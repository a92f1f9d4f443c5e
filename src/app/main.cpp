#include "app/commandline.h"
#include "app/frmsplash.h"
#include "backup/openingcheck.h"
#include "data/database.h"
#include "platform/application.h"
#include "platform/qttranslations.h"

int main(int argc, char* argv[])
{
    // --version and --help answer before any window exists, so they need no display.
    QStringList rawArguments;
    for (int i = 0; i < argc; ++i)
        rawArguments.append(QString::fromLocal8Bit(argv[i]));
    const app::CommandLine early = app::parseCommandLine(rawArguments);
    if (early.action == app::CommandLine::Action::ShowVersion ||
        early.action == app::CommandLine::Action::ShowHelp)
        return app::answerCommandLine(early);

    platform::Application application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Vorn"));
    // Qt has taken its own options (-style, -platform, ...) out of the arguments by now.
    const int refused = app::answerCommandLine(app::parseCommandLine(QApplication::arguments()));
    if (refused >= 0)
        return refused;
    platform::installQtTranslations();
    // The day's first start keeps a copy of the file before anything can change it.
    checkOnOpening(Database::defaultFileName);
    // Nothing else runs before the start-up screen; it shows the main window when it hands over.
    auto* splash = new frmSplash;
    splash->show();
    return QApplication::exec();
}
