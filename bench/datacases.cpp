// The data layer's own cases.
#include "benchcase.h"
#include "data/database.h"
#include "data/recordset.h"
#include "data/snapshot.h"
#include "data/statement.h"

namespace {

constexpr int saves = 200;

// What both sides count once their saves are done.
const QString savedCount =
    QStringLiteral(R"(SELECT count(*) FROM product WHERE "Product Number" GLOB 'saved *')");

// One UPDATE per save, each its own transaction, as the sqlite3 command runs them.
QString referenceSaves()
{
    QString sql;
    for (int row = 1; row <= saves; ++row)
        sql +=
            QStringLiteral(R"(UPDATE product SET "Product Number" = 'saved %1' WHERE rowid = %1;)").arg(row);
    return sql + savedCount;
}

} // namespace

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
        // Saves one at a time, as the Purchase window's Update does; each first checks that the file
        // is still the one at its path.
        {QStringLiteral("200 saves, one transaction each"), QStringLiteral("product"), referenceSaves(),
         [](const QString& path) {
             Database database(path);
             RecordSet records(database, QStringLiteral("product"));
             const int field = records.fieldIndex(QStringLiteral("Product Number"));
             for (int row = 0; row < saves; ++row) {
                 records.moveTo(row);
                 records.update({{field, QStringLiteral("saved %1").arg(row + 1)}});
             }
             Statement count(database.handle(), savedCount);
             return count.step() ? QString::number(count.integer(0)) : QStringLiteral("no count");
         },
         BenchCase::Files::FreshCopies},
    };
}
