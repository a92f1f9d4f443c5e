#include "balance/balancerun.h"

#include "binding/backupquestion.h"
#include "binding/workprogress.h"
#include "data/database.h"
#include "data/dataerror.h"
#include "data/snapshot.h"
#include "platform/messagebox.h"

#include <QCoreApplication>

namespace {

QString tr(const char* text)
{
    return QCoreApplication::translate("frmbalance", text);
}

} // namespace

BalanceRun runBalanceWithProgress(const Database& connection, QWidget* parent)
{
    try {
        // On a connection of its own, on a worker: the window stays painted and Cancel answers.
        connection.requireSameFile(); // the worker opens the file at the path: it must be this one
        // The run may rewrite every Balance: a snapshot first, so that it can be undone. Where the
        // backups folder cannot be used, the user chooses whether the run goes on without one; a
        // copy skipped for want of room is told once, and the run goes on.
        const auto runWith = [&](bool goOnWithout) {
            BalanceRun run;
            const WorkOutcome outcome = runWithProgress(
                parent, tr("Generating the balance..."), connection.filePath(),
                [&run, goOnWithout](WorkContext& work) {
                    BulkBackup backup{SnapshotKind::BeforeBalanceRun, goOnWithout, {}};
                    backup.whileCopyFinishes = [&work] { work.phase(tr("Finishing the backup copy...")); };
                    run = generateBalance(
                        work.connection(),
                        [&work, writing = false](BalanceStep step, qint64 done, qint64 total) mutable {
                            if (step == BalanceStep::Writing && !writing) {
                                writing = true;
                                work.phase(tr("Writing the balances..."), total);
                            }
                            work.progress(done, total);
                            return !work.cancelled();
                        },
                        backup);
                });
            if (outcome.cancelled) {
                run = BalanceRun{};
                run.failure = BalanceFailure{0, QString(), tr("The run was cancelled.")};
            } else if (outcome.failure) {
                run = BalanceRun{};
                run.failure = BalanceFailure{0, QString(), outcome.failure->text};
            }
            return run;
        };
        BalanceRun run = runWith(false);
        if (run.backupMissing && askToGoOnWithoutBackup(run.failure->reason))
            run = runWith(true);
        if (!run.backupNote.isEmpty())
            platform::showMessage(run.backupNote);
        return run;
    } catch (const DataError& error) {
        BalanceRun run;
        run.failure = BalanceFailure{0, QString(), error.text};
        return run;
    }
}
