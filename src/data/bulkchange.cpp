#include "data/bulkchange.h"

#include "data/dataerror.h"
#include "data/statement.h"

#include <QFileInfo>

namespace {

DataError damaged(const Database& database, const QString& found)
{
    const QFileInfo file(database.filePath());
    return dataError(ErrDamagedFile, {file.fileName(), file.absolutePath(), found});
}

// Refuses the file when SQLite's quick check finds its pages damaged. The check reads every page
// of the file, through the connection's own transaction. A value that another program wrote round a
// CHECK constraint is no damage (the change names its row itself), so the constraints are left out
// of the check.
void requireSoundFile(const Database& database)
{
    const auto ignoreChecks = [&](bool ignore) {
        Statement(database.handle(), ignore ? QStringLiteral("PRAGMA ignore_check_constraints = ON")
                                            : QStringLiteral("PRAGMA ignore_check_constraints = OFF"))
            .run();
    };
    QString found;
    ignoreChecks(true);
    try {
        Statement check(database.handle(), QStringLiteral("PRAGMA quick_check(1)"));
        found = check.step() ? check.text(0) : QStringLiteral("no answer");
    } catch (const DataError& error) {
        ignoreChecks(false);
        if (error.number != ErrNotADatabase)
            throw;
        found = error.text;
    }
    ignoreChecks(false);
    if (found != QLatin1String("ok")) {
        // The check's own heading and line break say nothing to the user.
        found.remove(QStringLiteral("*** in database main ***"));
        throw damaged(database, found.simplified());
    }
}

} // namespace

BulkChange::BulkChange(const Database& database, const BulkBackup& backup) : transaction(database)
{
    requireSoundFile(database);
    if (!backup.kind)
        return;
    const SnapshotResult snapshot = takeSnapshot(database, *backup.kind);
    if (snapshot.sourceDamaged)
        throw damaged(database, snapshot.reason);
    if (snapshot.folderUnusable) {
        const QFileInfo file(database.filePath());
        if (!backup.goOnWithout)
            throw dataError(ErrNoBackup, {file.fileName(), snapshot.cause});
        return; // the user chose so, knowing why
    }
    if (snapshot.failed())
        note = snapshot.reason;
}
