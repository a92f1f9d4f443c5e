#include "tst_shell.h"

#include <QApplication>
#include <QTest>

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    int failures = 0;
    SplashTest splash;
    failures += QTest::qExec(&splash, argc, argv);
    MainWindowTest mainWindow;
    failures += QTest::qExec(&mainWindow, argc, argv);
    HelpTest help;
    failures += QTest::qExec(&help, argc, argv);
    AboutTest about;
    failures += QTest::qExec(&about, argc, argv);
    return failures == 0 ? 0 : 1;
}
