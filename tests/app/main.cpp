/*
 * Hands the four shell test classes to runTests, whose result becomes the exit code.
 */
#include "testrunner.h"
#include "tst_shell.h"

int main(int argc, char* argv[])
{
    return runTests<SplashTest, MainWindowTest, HelpTest, AboutTest>(argc, argv);
}
