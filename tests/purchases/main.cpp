#include "purchasetests.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    int failures = 0;
    for (auto run : {runPriceRoutineTests, runProductTotalsTests, runPurchaseWindowTests, runLiveTotalTests,
                     runTotalsWindowTests, runProductListTests})
        failures += run(argc, argv);
    return failures;
}
