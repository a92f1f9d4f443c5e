#include "binding/snapshotwork.h"

#include "binding/workprogress.h"

#include <QFileInfo>

SnapshotResult takeSnapshotWithProgress(QWidget* window, const QString& databasePath, SnapshotKind kind,
                                        const std::function<void()>& thenOnTheWorker)
{
    // The settings are read here: the copy on the worker touches the file and the folder alone.
    const SnapshotSettings settings = loadSnapshotSettings(databasePath);
    SnapshotResult result;
    const QString label = QObject::tr("Making the backup...");
    const WorkOutcome outcome = runWithProgress(window, label, databasePath, [&](WorkContext& work) {
        work.phase(label);
        work.stopIfCancelled();
        result = takeSnapshot(databasePath, kind, settings, &work.cancelFlag());
        // A copy given up for the Cancel is a cancel; one that was made stays made.
        if (!result.taken())
            work.stopIfCancelled();
        else if (thenOnTheWorker)
            thenOnTheWorker();
    });
    if (outcome.cancelled) {
        result = SnapshotResult{};
        result.outcome = SnapshotResult::Outcome::Failed;
        result.reason = QObject::tr("The backup of %1 was cancelled: no copy was made.")
                            .arg(QFileInfo(databasePath).fileName());
    }
    return result;
}
