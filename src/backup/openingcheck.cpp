#include "backup/openingcheck.h"

#include "backup/restore.h"
#include "binding/snapshotwork.h"
#include "data/database.h"
#include "data/dataerror.h"
#include "data/serverconnection.h"
#include "data/snapshot.h"
#include "platform/messagebox.h"

#include <QFileInfo>
#include <algorithm>
#include <optional>

namespace {

// Why the file cannot be used as a database, or nothing when it opens and reads.
std::optional<QString> damage(const QString& databasePath)
{
    try {
        // Opening is the whole test; the connection closes again on return.
        const Database database(databasePath);
        return std::nullopt;
    } catch (const DataError& error) {
        if (error.number == ErrNotADatabase)
            return error.text;
        return std::nullopt; // locked or unreadable: each window reports it as it opens
    }
}

void offerLatestGoodBackup(const QString& databasePath, const QString& why)
{
    const QString fileName = QFileInfo(databasePath).fileName();
    const QString folder = snapshotFolder(databasePath, loadSnapshotSettings(databasePath));
    QList<SnapshotFile> snapshots = listSnapshots(folder);
    // Newest first, so the search stops at the latest copy that passes and leaves older ones
    // unopened.
    std::reverse(snapshots.begin(), snapshots.end());
    const auto good = std::find_if(snapshots.cbegin(), snapshots.cend(), [](const SnapshotFile& file) {
        return snapshotProblem(file.path).isEmpty();
    });
    if (good == snapshots.cend()) {
        platform::showMessage(
            QStringLiteral("%1\n\nNo good backup of %2 was found in %3.").arg(why, fileName, folder));
        return;
    }
    const QString question =
        QStringLiteral("%1\n\nRestore the latest good backup, of %2 (%3)? The damaged file is kept.")
            .arg(why, snapshotTakenText(good->taken), snapshotKindName(good->kind));
    if (platform::showMessage(question, platform::MessageButtons::YesNo) != platform::MessageAnswer::Yes)
        return;
    // The message tells of success or failure, so one call serves both.
    platform::showMessage(replaceDamagedFile(databasePath, good->path).message);
}

} // namespace

void checkOnOpening(const QString& databasePath)
{
    // A server book's damage is the server's to find: its copy is made and told as a file's is.
    if (isServerAddress(databasePath)) {
        const SnapshotResult daily = takeDailySnapshotWithProgress(nullptr, databasePath);
        if (daily.failed())
            platform::showMessage(daily.reason);
        return;
    }
    // A missing file is each window's to report, naming the file and its folder.
    if (!QFileInfo(databasePath).isFile())
        return;
    const SnapshotResult daily = takeDailySnapshotWithProgress(nullptr, databasePath);
    std::optional<QString> damaged;
    if (daily.sourceDamaged) {
        const QFileInfo file(databasePath);
        damaged = QStringLiteral("The file '%1' in the folder '%2' is damaged: SQLite cannot read all of it.")
                      .arg(file.fileName(), file.absolutePath());
    } else if (!daily.taken())
        damaged = damage(databasePath);
    if (damaged) {
        offerLatestGoodBackup(databasePath, *damaged);
        return;
    }
    if (daily.failed())
        platform::showMessage(daily.reason);
}
