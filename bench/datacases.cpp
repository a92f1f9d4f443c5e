// The data layer's own cases.
#include "benchcase.h"
#include "data/database.h"
#include "data/dataerror.h"
#include "data/recordset.h"
#include "data/snapshot.h"
#include "data/statement.h"

namespace {

constexpr int saves = 200;

// What both sides count once their saves are done: the rows saved, each in its own row (the row
// keys' sum says which rows).
QString savedCount(const QString& key)
{
    return QStringLiteral(R"(SELECT count(*), coalesce(sum(%1), 0) FROM product WHERE "Product Number" = )"
                          R"('saved ' || %1)")
        .arg(key);
}

} // namespace

QString openLastCountFirst(const QString& book)
{
    Database database(book);
    RecordSet records(database, QStringLiteral("product"));
    records.moveLast();
    const qint64 count = records.recordCount();
    records.moveFirst();
    return records.currentValue(0).isEmpty() ? QStringLiteral("no first row") : QString::number(count);
}

QString savesOneAtATime(const QString& book)
{
    Database database(book);
    RecordSet records(database, QStringLiteral("product"));
    const int field = records.fieldIndex(QStringLiteral("Product Number"));
    for (int row = 0; row < saves; ++row) {
        records.moveTo(row);
        records.update({{field, QStringLiteral("saved %1").arg(row + 1)}});
    }
    Statement count(database.handle(), savedCount(QString::fromLatin1(database.handle().rowKey())));
    return count.step() ? QStringLiteral("%1|%2").arg(count.integer(0)).arg(count.integer(1))
                        : QStringLiteral("no count");
}

QString referenceSaves(const QString& key)
{
    QString sql;
    for (int row = 1; row <= saves; ++row)
        sql += QStringLiteral(R"(UPDATE product SET "Product Number" = 'saved %1' WHERE %2 = %1;)")
                   .arg(row)
                   .arg(key);
    return sql + savedCount(key);
}

namespace {

// Vorn's newest snapshot of its copy and the reference's copy of its own: every table holds the
// same rows in both, as many as the file copied.
BenchCase::Outcome sameCopies(const QString& ours, const QString& theirs)
{
    const QList<SnapshotFile> taken = listSnapshots(snapshotFolder(ours, SnapshotSettings()));
    if (taken.isEmpty())
        return {false, QStringLiteral("Vorn left no snapshot")};
    try {
        const Database database(taken.last().path, Database::Access::ReadOnly);
        Statement attach(database.handle(), QStringLiteral("ATTACH DATABASE ? AS reference"));
        attach.bind(1, theirs + QStringLiteral(".snapshot.MDB"));
        attach.step();
        Statement original(database.handle(), QStringLiteral("ATTACH DATABASE ? AS original"));
        original.bind(1, ours);
        original.step();
        QStringList counts;
        for (const QString& table :
             {QStringLiteral("product"), QStringLiteral("recipes"), QStringLiteral("balance")}) {
            Statement compare(database.handle(),
                              QStringLiteral("SELECT (SELECT count(*) FROM main.%1), (SELECT count(*) FROM"
                                             " reference.%1), (SELECT count(*) FROM original.%1),"
                                             " (SELECT count(*) FROM (SELECT * FROM main.%1 EXCEPT"
                                             " SELECT * FROM reference.%1)),"
                                             " (SELECT count(*) FROM (SELECT * FROM reference.%1 EXCEPT"
                                             " SELECT * FROM main.%1))")
                                  .arg(table));
            if (!compare.step())
                return {false, QStringLiteral("no comparison of %1").arg(table)};
            const qint64 rows = compare.integer(0);
            if (compare.integer(1) != rows || compare.integer(2) != rows || compare.integer(3) != 0 ||
                compare.integer(4) != 0)
                return {false, QStringLiteral("%1: %2 rows against %3 (%4 in the file), %5 differ")
                                   .arg(table)
                                   .arg(rows)
                                   .arg(compare.integer(1))
                                   .arg(compare.integer(2))
                                   .arg(compare.integer(3) + compare.integer(4))};
            counts << QStringLiteral("%1 %2").arg(rows).arg(table);
        }
        return {true, QStringLiteral("both copies hold the same ") + counts.join(QStringLiteral(", "))};
    } catch (const DataError& error) {
        return {false, error.text};
    }
}

} // namespace

QList<BenchCase> dataCases()
{
    // Both sides started, the file opened and its products counted, on a file without rows.
    BenchCase startUp{QStringLiteral("start-up (empty file)"), QStringLiteral("product"),
                      QStringLiteral("SELECT count(*) FROM product"), [](const QString& path) {
                          Database database(path);
                          RecordSet records(database, QStringLiteral("product"));
                          return QString::number(records.recordCount());
                      }};
    startUp.emptyFile = true;
    // The whole snapshot: the consistent copy, its quick_check, the sync and the rename, into the
    // default folder beside the file (the user's settings are left out), beside the same steps on
    // the SQLite C API.
    BenchCase snapshot{QStringLiteral("snapshot (VACUUM INTO+check)"), QStringLiteral("product"),
                       QStringLiteral("vorn_bench_snapshot"),
                       [](const QString& path) {
                           // Both sides print nothing when the copy was made.
                           const SnapshotResult result =
                               takeSnapshot(path, SnapshotKind::Manual, SnapshotSettings());
                           return result.taken() ? QString() : result.reason;
                       },
                       BenchCase::Files::FreshCopies};
    snapshot.programReference = true;
    snapshot.compareOutcome = sameCopies;
    return {
        startUp,
        snapshot,
        {QStringLiteral("open+last+count+first"), QStringLiteral("product"),
         QStringLiteral("SELECT count(*) FROM product"), openLastCountFirst},
        // Each save first checks that the file is still the one at its path.
        {QStringLiteral("200 saves, one transaction each"), QStringLiteral("product"),
         referenceSaves(QStringLiteral("rowid")), savesOneAtATime, BenchCase::Files::FreshCopies},
    };
}
