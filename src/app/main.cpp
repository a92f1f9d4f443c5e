#include "app/commandline.h"
#include "app/desktopstart.h"
#include "app/frmsplash.h"
#include "backup/openingcheck.h"
#include "data/databasefile.h"
#include "exchange/accessfile.h"
#include "exchange/accessopening.h"
#include "exchange/frmexport.h"
#include "platform/application.h"
#include "platform/messagebox.h"
#include "platform/qttranslations.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <cstdio>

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

    // Imports and exports asked for on the command line run without a window, for scripts.
    if (early.action == app::CommandLine::Action::Export ||
        early.action == app::CommandLine::Action::Import ||
        early.action == app::CommandLine::Action::ImportAccess) {
        QCoreApplication core(argc, argv);
        QCoreApplication::setApplicationName(QStringLiteral("Vorn"));
        return app::runExchangeAction(early);
    }

    platform::Application application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Vorn"));
    // Qt has taken its own options (-style, -platform, ...) out of the arguments by now.
    const app::CommandLine commandLine = app::parseCommandLine(QApplication::arguments());
    const int refused = app::answerCommandLine(commandLine);
    if (refused >= 0)
        return refused;
    platform::installQtTranslations();
    // The file named is the one every window opens and every message names, wherever the
    // working folder is later.
    if (!commandLine.file.isEmpty())
        databaseFile::choose(QFileInfo(commandLine.file).absoluteFilePath());
    // The lists' Export shown rows opens the export window.
    exchange::installShownRowsExport();
    // Started from the desktop there is no terminal: a failure is shown in a window (and told on
    // standard error for the session's log).
    if (commandLine.desktop) {
        const app::DesktopDatabase prepared = app::prepareDesktopDatabase();
        if (!prepared.failure.isEmpty()) {
            std::fputs(QStringLiteral("vorn: %1\n").arg(prepared.failure).toLocal8Bit().constData(), stderr);
            platform::showMessage(prepared.failure);
            return 1;
        }
        databaseFile::choose(prepared.file);
    }
    // An Access database (the INVENTORY.MDB of Vorn 1.0) is offered to be brought into a Vorn file.
    if (exchange::isAccessFile(databaseFile::name())) {
        const QString converted = exchange::offerAccessImport(databaseFile::name());
        if (!converted.isEmpty())
            databaseFile::choose(converted);
    }
    // The day's first start keeps a copy of the file before anything can change it.
    checkOnOpening(databaseFile::name());
    // Nothing else runs before the start-up screen; it shows the main window when it hands over.
    auto* splash = new frmSplash;
    splash->show();
    return QApplication::exec();
}
