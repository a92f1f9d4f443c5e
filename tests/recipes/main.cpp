/*
 * Runs the five recipe test classes through one shared test runner.
 */
#include "recipetests.h"
#include "testrunner.h"

int main(int argc, char** argv)
{
    return runTestClasses(
        argc, argv,
        {newRecipeLayoutTest, newRecipeWindowTest, newRecipeListTest, newLongTextsTest, newCostWindowTest});
}
