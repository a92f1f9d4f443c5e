// Every case the benchmark runs, in order.
#include "benchcase.h"

QList<BenchCase> dataCases();
QList<BenchCase> purchaseCases();
QList<BenchCase> windowCases();

QList<BenchCase> benchCases()
{
    QList<BenchCase> cases = dataCases();
    cases << purchaseCases() << windowCases();
    return cases;
}
