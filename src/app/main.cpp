#include "app/bookopening.h"
#include "app/commandline.h"
#include "app/desktopstart.h"
#include "app/frmsplash.h"
#include "data/databasefile.h"
#include "data/serverconnection.h"
#include "data/terminalpassword.h"
#include "exchange/frmexport.h"
#include "platform/application.h"
#include "platform/messagebox.h"
#include "platform/passworddialog.h"
#include "platform/qttranslations.h"

#include <QCoreApplication>
#include <cstdio>

int main(int argc, char* argv[])
{
    // The command line is read and checked before any window system is reached: --version,
    // --help, a refused command line and the imports and exports for scripts answer without a
    // display (a core application, no windows).
    const app::CommandLine commandLine = app::parseCommandLine(argc, argv);
    if (commandLine.action != app::CommandLine::Action::Run) {
        QCoreApplication core(argc, argv);
        QCoreApplication::setApplicationName(QStringLiteral("Vorn"));
        const int answered = app::answerCommandLine(commandLine);
        if (answered >= 0)
            return answered;
        // A server that asks for a password is answered on the terminal, without echo.
        setPasswordPrompt(askPasswordOnTerminal);
        return commandLine.action == app::CommandLine::Action::Report ? app::runReportAction(commandLine)
                                                                      : app::runExchangeAction(commandLine);
    }

    // Qt takes its own options (-style, -platform, ...) out of the arguments; the command line
    // passed over them.
    platform::Application application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Vorn"));
    platform::installQtTranslations();
    setPasswordPrompt(platform::askPasswordInWindow);
    // The book named is the one every window opens and every message names, wherever the working
    // folder is later.
    if (!commandLine.file.isEmpty())
        databaseFile::choose(app::bookNamed(commandLine.file));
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
    if (!app::prepareChosenBook())
        return 1;
    // Nothing else runs before the start-up screen; it shows the main window when it hands over.
    auto* splash = new frmSplash;
    splash->show();
    return QApplication::exec();
}
