/*
 * Runs a snapshot on a worker thread behind the progress dialog and hands its result back to the
 * caller. Both entry points load the settings first and pass them to one shared helper, which
 * turns the copy's reports into phases and bar positions. The daily entry returns early when no
 * copy is due, so neither worker nor dialog is started. A cancelled run comes back as an ordinary
 * result whose reason is the caller's own text.
 */
#include "binding/snapshotwork.h"

#include "binding/workprogress.h"
#include "data/bookcopy.h"

#include <optional>

namespace {

QString stageLabel(bookcopy::Progress::Stage stage)
{
    return stage == bookcopy::Progress::Stage::Copying ? QObject::tr("Copying the book...")
                                                       : QObject::tr("Comparing the copy with the book...");
}

// A cancel carries the outcome Failed, so only the reason tells it from a copy that went wrong.
SnapshotResult cancelledSnapshot(const QString& reason)
{
    SnapshotResult result;
    result.outcome = SnapshotResult::Outcome::Failed;
    result.reason = reason;
    return result;
}

SnapshotResult snapshotOnWorker(QWidget* window, const QString& databasePath, SnapshotKind kind,
                                const SnapshotSettings& settings,
                                const std::function<void()>& thenOnTheWorker, const QString& cancelledText)
{
    SnapshotResult result;
    const QString label = QObject::tr("Making the backup...");
    // The job captures locals by reference; this holds because runWithProgress returns only after
    // the work has ended.
    const WorkOutcome outcome = runWithProgress(window, label, databasePath, [&](WorkContext& work) {
        work.phase(label);
        work.stopIfCancelled();
        std::optional<bookcopy::Progress::Stage> stage;
        const auto reported = [&](const bookcopy::Progress& copied) {
            // The empty optional equals no stage, so the first report sets a phase too: Copying,
            // Copying, Comparing gives two phase calls but three progress calls.
            if (stage != copied.stage) {
                stage = copied.stage;
                work.phase(stageLabel(copied.stage), copied.total);
            }
            work.progress(copied.done, copied.total);
        };
        result = takeSnapshot(databasePath, kind, settings, &work.cancelFlag(), reported);
        // A copy given up for the Cancel is a cancel; one that was made stays made.
        if (!result.taken())
            work.stopIfCancelled();
        else if (thenOnTheWorker)
            thenOnTheWorker();
    });
    // Replaces whatever takeSnapshot left in result when it gave up.
    if (outcome.cancelled)
        return cancelledSnapshot(cancelledText);
    return result;
}

} // namespace

SnapshotResult takeSnapshotWithProgress(QWidget* window, const QString& databasePath, SnapshotKind kind,
                                        const std::function<void()>& thenOnTheWorker)
{
    // The settings are read here: the copy on the worker touches the book and the folder alone.
    return snapshotOnWorker(
        window, databasePath, kind, loadSnapshotSettings(databasePath), thenOnTheWorker,
        QObject::tr("The backup of %1 was cancelled: no copy was made.").arg(snapshotBookName(databasePath)));
}

SnapshotResult takeDailySnapshotWithProgress(QWidget* window, const QString& databasePath)
{
    // Loaded once, so the due check and the copy follow the same settings.
    const SnapshotSettings settings = loadSnapshotSettings(databasePath);
    if (!dailySnapshotDue(databasePath, settings)) {
        SnapshotResult result;
        result.outcome = SnapshotResult::Outcome::NotDue;
        return result;
    }
    return snapshotOnWorker(window, databasePath, SnapshotKind::Daily, settings, {},
                            QObject::tr("The daily backup of %1 was cancelled: no copy was made today. Vorn "
                                        "goes on without it.")
                                .arg(snapshotBookName(databasePath)));
}
