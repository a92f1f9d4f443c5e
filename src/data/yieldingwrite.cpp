#include "data/yieldingwrite.h"

#include "data/database.h"

#include <QList>
#include <QMutex>
#include <sqlite3.h>

namespace {

// The virtual machine steps between two looks at the flags: a few microseconds of work.
constexpr int stepsBetweenLooks = 1000;
// How long this write waits for a lock held by another program before it gives up this try.
constexpr int longestWaitMs = 5000;
constexpr int waitSliceMs = 10;

QMutex registryLock;

struct Registered
{
    YieldingWrite* write;
    QString path;
    const void* connection;
};
QList<Registered>& registered()
{
    static QList<Registered> entries;
    return entries;
}

} // namespace

YieldingWrite::YieldingWrite(const Database& database, const std::atomic<bool>& stopRequested)
    : database(database), stopRequested(stopRequested)
{
    sqlite3_progress_handler(database.handle(), stepsBetweenLooks, &YieldingWrite::onProgress, this);
    sqlite3_busy_handler(database.handle(), &YieldingWrite::onBusy, this);
    const QMutexLocker locked(&registryLock);
    registered().append(Registered{this, database.filePath(), database.handle()});
}

YieldingWrite::~YieldingWrite()
{
    {
        const QMutexLocker locked(&registryLock);
        registered().removeIf([this](const Registered& entry) { return entry.write == this; });
    }
    sqlite3_progress_handler(database.handle(), 0, nullptr, nullptr);
    sqlite3_busy_timeout(database.handle(), longestWaitMs);
}

bool YieldingWrite::gaveWay()
{
    return yieldRequested.exchange(false);
}

void YieldingWrite::othersWait(const QString& filePath, const void* waitingConnection)
{
    const QMutexLocker locked(&registryLock);
    for (const Registered& entry : registered()) {
        if (entry.path == filePath && entry.connection != waitingConnection)
            entry.write->yieldRequested.store(true);
    }
}

int YieldingWrite::onProgress(void* self)
{
    const auto* write = static_cast<const YieldingWrite*>(self);
    return write->stopRequested.load() || write->yieldRequested.load() ? 1 : 0;
}

// Waits for a lock another program holds, in short slices so that stop() is not kept waiting.
int YieldingWrite::onBusy(void* self, int attempt)
{
    const auto* write = static_cast<const YieldingWrite*>(self);
    if (write->stopRequested.load() || attempt * waitSliceMs >= longestWaitMs)
        return 0;
    sqlite3_sleep(waitSliceMs);
    return 1;
}
