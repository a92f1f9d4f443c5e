// The data layer's own cases.
#include "benchcase.h"
#include "data/database.h"
#include "data/recordset.h"
#include "data/snapshot.h"

QList<BenchCase> dataCases()
{
    return {
        {QStringLiteral("open+last+count+first"), QStringLiteral("product"),
         QStringLiteral("SELECT count(*) FROM product"),
         [](const QString& path) {
             Database database(path);
             RecordSet records(database, QStringLiteral("product"));
             records.moveLast();
             const qint64 count = records.recordCount();
             records.moveFirst();
             return records.currentValue(0).isEmpty() ? QStringLiteral("no first row")
                                                      : QString::number(count);
         }},
        // The whole snapshot: the consistent copy, its quick_check, the sync and the rename, into the
        // default folder beside the file (the user's settings are left out).
        {QStringLiteral("snapshot (VACUUM INTO+check)"), QStringLiteral("product"),
         QStringLiteral(".backup '{dir}/reference-backup.MDB'"),
         [](const QString& path) {
             // Both sides print nothing when the copy was made.
             const SnapshotResult result = takeSnapshot(path, SnapshotKind::Manual, SnapshotSettings());
             return result.taken() ? QString() : result.reason;
         },
         BenchCase::Files::FreshCopies},
    };
}
