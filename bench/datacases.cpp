// The data layer's own cases.
#include "benchcase.h"
#include "data/database.h"
#include "data/recordset.h"

#include <cstdio>

QList<BenchCase> dataCases()
{
    return {
        {QStringLiteral("open+last+count+first"), QStringLiteral("product"),
         QStringLiteral("select count(*) from product"),
         [](const QString& path) {
             Database database(path);
             RecordSet records(database, QStringLiteral("product"));
             records.moveLast();
             const qint64 count = records.recordCount();
             records.moveFirst();
             if (records.currentValue(0).isEmpty() || count <= 0)
                 std::fprintf(stderr, "unexpected: %lld rows\n", static_cast<long long>(count));
         }},
    };
}
