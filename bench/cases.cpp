// Every case the benchmark runs, in order.
#include "benchcase.h"

#include <cstdio>

// Joins the groups' case lists, declared here rather than in benchcase.h, into one run order, and
// prints a self-timed case's own figure to standard output.
QList<BenchCase> dataCases();
QList<BenchCase> purchaseCases();
QList<BenchCase> windowCases();
QList<BenchCase> longWorkCases();
QList<BenchCase> costingCases();
QList<BenchCase> menuCases();
QList<BenchCase> viewCases();
QList<BenchCase> printCases();
QList<BenchCase> exchangeCases();
QList<BenchCase> longTextCases();
QList<BenchCase> refusalCases();
QList<BenchCase> reportCases();

QList<BenchCase> benchCases()
{
    QList<BenchCase> cases = dataCases();
    // Whole groups are appended, so a Files::SameCopies case still directly follows the case whose
    // copies it reuses.
    cases << purchaseCases() << windowCases() << longWorkCases() << costingCases() << menuCases()
          << viewCases() << exchangeCases() << refusalCases() << printCases() << reportCases();
    cases << longTextCases();
    return cases;
}

void reportOwnTime(double milliseconds)
{
    // Tab-separated with two decimals: 12.5 is printed as "time", a tab, then "12.50".
    std::printf("time\t%.2f\n", milliseconds);
}
