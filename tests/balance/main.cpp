/*
 * Fixes the default locale to US English, then runs the test classes.
 */
#include "balancetests.h"
#include "testrunner.h"

#include <QLocale>

int main(int argc, char** argv)
{
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    return runTestClasses(argc, argv, {newGenerationTest, newWindowTest, newSheetTest});
}
