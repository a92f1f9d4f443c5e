#pragma once

#include "data/database.h"
#include "data/dataerror.h"

#include <QObject>
#include <QString>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

class LongWork;

// What a long job sees on its worker thread: a connection of its own to the file, the user's
// Cancel, and where it reports how far it got. A statement on the connection stops at its next
// step once Cancel is pressed (the connection's progress handler looks at the flag), and so does a
// wait for another program's lock; a job of many statements or batches also asks stopIfCancelled()
// between them. Whatever the job throws ends it: a DataError is its failure, shown as a window
// shows one today; any failure once Cancel was pressed counts as the cancel.
class WorkContext
{
public:
    // The job's own connection, opened on the worker at the first call (its failure to open is
    // the job's failure). Never the window's: a statement the window holds half read is no matter.
    const Database& connection();
    // The flag Cancel sets, for a plain function that takes it (a snapshot, an index build).
    const std::atomic<bool>& cancelFlag() const;
    bool cancelled() const { return cancelFlag().load(); }
    // Ends the job as cancelled once Cancel was pressed (throws; its transaction rolls back).
    void stopIfCancelled() const;

    // A new step of the job, named for the progress dialog ("Generating the balance..."); its
    // count starts again from 0 of total (0: of an unknown number).
    void phase(const QString& label, qint64 total = 0);
    void progress(qint64 done, qint64 total);
    // Runs the call on the thread of the windows, in the order posted, while the job's LongWork is
    // there (a first screen of results, before the rest is known).
    void onWindowsThread(std::function<void()> call);

private:
    friend class LongWork;
    explicit WorkContext(LongWork& work);
    ~WorkContext();
    WorkContext(const WorkContext&) = delete;
    WorkContext& operator=(const WorkContext&) = delete;

    LongWork& work;
    std::unique_ptr<Database> database;
};

// How a job ended.
struct WorkOutcome
{
    bool cancelled = false;           // stopped by Cancel (or the window or program closing): nothing changed
    std::optional<DataError> failure; // the job's failure, for the window to show as it shows one today
    bool succeeded() const { return !cancelled && !failure; }
};

// One long job on a worker thread of its own, with its own connection to the database file: the
// one way the program runs work that may take longer than a tenth of a second on a large book (a
// balance run, a snapshot, a find or sort over a large table, an import, an index), so that the
// windows stay painted and answer meanwhile. Made, started and read on the thread of the windows;
// finished() comes there, once the worker has ended and its connection is closed (no transaction
// left). Destroying it cancels the job and waits for the worker: nothing keeps running after it.
//
// A job that a window waits for runs through runWithProgress() (workprogress.h); a job in the
// background keeps its LongWork and reads the outcome at finished().
class LongWork : public QObject
{
    Q_OBJECT
public:
    using Job = std::function<void(WorkContext& work)>;

    explicit LongWork(QString databasePath, Database::Access access = Database::Access::ReadWrite,
                      QObject* parent = nullptr);
    ~LongWork() override;

    void start(Job job);
    // Asks the job to stop; it ends at its next step, its transaction rolled back. Any thread.
    void cancel();
    bool cancelRequested() const { return stopRequested.load(); }
    bool isRunning() const { return worker.joinable(); }
    // Valid once finished() came.
    const WorkOutcome& outcome() const { return result; }

    // How far the job got, as the worker last reported it.
    struct Progress
    {
        QString phase;
        qint64 done = 0;
        qint64 total = 0; // 0: not known
    };
    Progress progress() const;

    // Runs the event loop until the job has ended. When the program quits meanwhile (its event
    // loops end), the job is cancelled and waited for.
    void waitForEnd();

    // For the tests: called on the worker at every phase and progress report of every job, with
    // that report, so that a test can hold a job at a known point until it is cancelled.
    using WorkerHook = std::function<void(WorkContext& work, const Progress& reported)>;
    static void setWorkerHook(WorkerHook hook);

signals:
    void finished();

private:
    friend class WorkContext;
    void run(const Job& job);
    void end(int job);

    QString path;
    Database::Access access;
    std::atomic<bool> stopRequested{false};
    std::atomic<qint64> doneCount{0};
    std::atomic<qint64> totalCount{0};
    mutable std::mutex phaseLock;
    QString phaseLabel;
    WorkOutcome result;
    WorkOutcome workerResult; // written by the worker, read once it is joined
    int started = 0;          // jobs started: the end of an earlier one is not taken for this one's
    std::thread worker;
};
