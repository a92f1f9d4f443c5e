// The data layer's own cases.
#include "benchcase.h"
#include "data/database.h"
#include "data/recordset.h"
#include "data/snapshot.h"

#include <cstdio>

QList<BenchCase> dataCases()
{
    return {
        {QStringLiteral("open+last+count+first"), QStringLiteral("select count(*) from product"),
         [](const QString& path) {
             Database database(path);
             RecordSet records(database, QStringLiteral("product"));
             records.moveLast();
             const qint64 count = records.recordCount();
             records.moveFirst();
             if (records.currentValue(0).isEmpty() || count <= 0)
                 std::fprintf(stderr, "unexpected: %lld rows\n", static_cast<long long>(count));
         }},
        // The whole snapshot: the consistent copy, its quick_check, the sync and the rename, into the
        // default folder beside the file (the user's settings are left out).
        {QStringLiteral("snapshot (VACUUM INTO+check)"),
         QStringLiteral(".backup '{dir}/reference-backup.MDB'"),
         [](const QString& path) {
             const SnapshotResult result = takeSnapshot(path, SnapshotKind::Manual, SnapshotSettings());
             if (!result.taken())
                 std::fprintf(stderr, "unexpected: %s\n", qPrintable(result.reason));
         },
         true},
    };
}
