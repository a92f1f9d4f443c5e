#include "data/yieldingwrite.h"

#include "data/connectionstops.h"
#include "data/database.h"

#include <QList>
#include <QMutex>
#include <sqlite3.h>

namespace {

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
    // The connection's one progress handler also looks at the user's Cancel of the job, if any.
    database.stops().add(stopRequested);
    database.stops().add(yieldRequested);
    sqlite3_busy_handler(database.fileHandle(), &YieldingWrite::onBusy, this);
    const QMutexLocker locked(&registryLock);
    registered().append(Registered{this, database.filePath(), database.fileHandle()});
}

YieldingWrite::~YieldingWrite()
{
    {
        const QMutexLocker locked(&registryLock);
        registered().removeIf([this](const Registered& entry) { return entry.write == this; });
    }
    database.stops().remove(yieldRequested);
    database.stops().remove(stopRequested);
    sqlite3_busy_timeout(database.fileHandle(), longestWaitMs);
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

// Waits for a lock another program holds, in short slices so that stop() is not kept waiting.
int YieldingWrite::onBusy(void* self, int attempt)
{
    const auto* write = static_cast<const YieldingWrite*>(self);
    if (write->stopRequested.load() || attempt * waitSliceMs >= longestWaitMs)
        return 0;
    sqlite3_sleep(waitSliceMs);
    return 1;
}
