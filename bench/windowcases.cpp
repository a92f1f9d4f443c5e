// The recipe list and the balance run, as the benchmark driver's cases.
#include "balance/balancegeneration.h"
#include "benchcase.h"
#include "data/database.h"

#include <cstdio>

void benchRecipes(const QString& databasePath);

QList<BenchCase> windowCases()
{
    return {
        {QStringLiteral("recipe-list-open"), QStringLiteral("select count(*) from recipes"), benchRecipes},
        {QStringLiteral("balance-generation"),
         QStringLiteral("UPDATE balance SET Balance = b.running FROM (SELECT rowid AS id, "
                        "sum(coalesce(nullif(Debit, ''), 0) - coalesce(nullif(Credit, ''), 0)) "
                        "OVER (ORDER BY rowid) AS running FROM balance) AS b WHERE balance.rowid = b.id"),
         [](const QString& path) {
             const Database database(path);
             const BalanceRun run = generateBalance(database);
             if (run.failure)
                 std::fprintf(stderr, "balance run failed: %s\n", qPrintable(run.failure->message()));
         },
         true},
    };
}
