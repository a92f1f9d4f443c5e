/*
 * Hands the two test factories to runTestClasses and returns its result.
 */
#include "testrunner.h"

#include <QObject>

QObject* newShoppingListTest();
QObject* newMenuWindowTest();

int main(int argc, char** argv)
{
    return runTestClasses(argc, argv, {newShoppingListTest, newMenuWindowTest});
}
