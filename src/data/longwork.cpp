#include "data/longwork.h"

#include "data/connectionstops.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QMetaObject>
#include <utility>

namespace {

// Thrown by stopIfCancelled: the job's way out once Cancel was pressed.
struct WorkCancelled
{
};

LongWork::WorkerHook& workerHook()
{
    static LongWork::WorkerHook hook;
    return hook;
}

} // namespace

WorkContext::WorkContext(LongWork& work) : work(work)
{
}

WorkContext::~WorkContext()
{
    if (database)
        database->stops().remove(work.stopRequested);
}

const Database& WorkContext::connection()
{
    if (!database) {
        database = std::make_unique<Database>(work.path, work.access);
        database->stops().add(work.stopRequested);
    }
    return *database;
}

const std::atomic<bool>& WorkContext::cancelFlag() const
{
    return work.stopRequested;
}

void WorkContext::stopIfCancelled() const
{
    if (cancelled())
        throw WorkCancelled{};
}

void WorkContext::phase(const QString& label, qint64 total)
{
    {
        const std::lock_guard<std::mutex> locked(work.phaseLock);
        work.phaseLabel = label;
    }
    work.doneCount.store(0);
    work.totalCount.store(total);
    if (workerHook())
        workerHook()(*this, LongWork::Progress{label, 0, total});
}

void WorkContext::progress(qint64 done, qint64 total)
{
    work.totalCount.store(total);
    work.doneCount.store(done);
    if (workerHook())
        workerHook()(*this, LongWork::Progress{QString(), done, total});
}

void WorkContext::onWindowsThread(std::function<void()> call)
{
    QMetaObject::invokeMethod(&work, std::move(call), Qt::QueuedConnection);
}

LongWork::LongWork(QString databasePath, Database::Access access, QObject* parent)
    : QObject(parent), path(std::move(databasePath)), access(access)
{
}

LongWork::~LongWork()
{
    cancel();
    if (worker.joinable())
        worker.join();
}

void LongWork::setWorkerHook(WorkerHook hook)
{
    workerHook() = std::move(hook);
}

void LongWork::start(Job job)
{
    if (worker.joinable())
        return;
    stopRequested.store(false);
    doneCount.store(0);
    totalCount.store(0);
    result = WorkOutcome{};
    ++started;
    worker = std::thread([this, job = std::move(job)] { run(job); });
}

void LongWork::cancel()
{
    stopRequested.store(true);
}

LongWork::Progress LongWork::progress() const
{
    Progress shown;
    {
        const std::lock_guard<std::mutex> locked(phaseLock);
        shown.phase = phaseLabel;
    }
    shown.done = doneCount.load();
    shown.total = totalCount.load();
    return shown;
}

// On the worker: nothing thrown may leave it. The connection is closed before the windows hear of
// the end, so that no transaction of the job is left when they go on.
void LongWork::run(const Job& job)
{
    WorkOutcome outcome;
    {
        WorkContext context(*this);
        try {
            job(context);
        } catch (const WorkCancelled&) {
            outcome.cancelled = true;
        } catch (const DataError& error) {
            // An interrupted statement, or a wait for a lock given up, once Cancel was pressed.
            if (stopRequested.load())
                outcome.cancelled = true;
            else
                outcome.failure = error;
        } catch (const std::exception& error) {
            outcome.failure = DataError(ErrEngine, QString::fromLocal8Bit(error.what()));
        } catch (...) {
            outcome.failure = DataError(ErrEngine, QStringLiteral("The work stopped with an unknown error."));
        }
    }
    workerResult = std::move(outcome);
    QMetaObject::invokeMethod(
        this, [this, job = started] { end(job); }, Qt::QueuedConnection);
}

// On the thread of the windows. Joining the worker (which has done all but return) makes what it
// wrote visible here.
void LongWork::end(int job)
{
    if (job != started || !worker.joinable())
        return;
    worker.join();
    result = std::move(workerResult);
    emit finished();
}

void LongWork::waitForEnd()
{
    if (!worker.joinable())
        return;
    QEventLoop loop;
    const QMetaObject::Connection ended = connect(this, &LongWork::finished, &loop, &QEventLoop::quit);
    loop.exec();
    disconnect(ended);
    // The loop ended without the job: the program quits.
    if (worker.joinable()) {
        cancel();
        end(started);
    }
}
