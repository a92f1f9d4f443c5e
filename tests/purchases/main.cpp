/*
 * Passes the factory functions of the seven purchase test classes to runTestClasses, whose result
 * becomes the exit code.
 */
#include "purchasetests.h"
#include "testrunner.h"

int main(int argc, char** argv)
{
    return runTestClasses(argc, argv,
                          {newPriceRoutineTest, newProductTotalsTest, newPurchaseWindowTest, newLiveTotalTest,
                           newTotalsWindowTest, newProductListTest, newListViewTest});
}
