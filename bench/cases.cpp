// Every case the benchmark runs, in order.
#include "benchcase.h"

QList<BenchCase> dataCases();

QList<BenchCase> benchCases()
{
    QList<BenchCase> cases = dataCases();
    return cases;
}
