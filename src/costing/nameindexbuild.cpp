#include "costing/nameindexbuild.h"

#include "costing/recipecosting.h"
#include "data/database.h"
#include "data/dataerror.h"
#include "data/statement.h"
#include "data/tabledescription.h"
#include "data/yieldingwrite.h"

#include <QHash>
#include <QMetaObject>
#include <chrono>
#include <memory>
#include <utility>

namespace {

// Measured: about 10 ms per 1,000 products on this kind of machine, so a table below this is
// indexed in well under the tenth of a second a user does not notice.
qint64 atOnceBelow = 10000;

// After giving way to a window's write, the build waits this long before it starts over, so
// that the window has the lock, and a quick series of saves goes through before it.
constexpr auto pauseAfterGivingWay = std::chrono::milliseconds(500);
constexpr auto pauseSlice = std::chrono::milliseconds(10);

QHash<QString, std::weak_ptr<NameIndexBuild>>& builds()
{
    static QHash<QString, std::weak_ptr<NameIndexBuild>> byPath;
    return byPath;
}

bool fewerProductsThan(const Database& connection, qint64 count)
{
    Statement products(
        connection.handle(),
        QStringLiteral("SELECT count(*) FROM (SELECT 1 FROM %1 LIMIT ?)").arg(tables::product.quoted()));
    products.bind(1, count);
    return products.step() && products.integer(0) < count;
}

} // namespace

void NameIndexBuild::setAtOnceBelow(qint64 products)
{
    atOnceBelow = products;
}

std::shared_ptr<NameIndexBuild> NameIndexBuild::forFile(const Database& connection)
{
    if (const auto running = builds().value(connection.filePath()).lock())
        return running;
    std::shared_ptr<NameIndexBuild> build(new NameIndexBuild(connection.filePath()));
    try {
        if (costing::hasNameIndex(connection) || fewerProductsThan(connection, atOnceBelow)) {
            costing::ensureNameIndex(connection);
            build->done = true;
            return build;
        }
    } catch (const DataError& error) {
        // No product table to index, or the file cannot be read: costing meets it itself.
        build->failedWith = error.text;
        build->done = true;
        return build;
    }
    builds().insert(connection.filePath(), build);
    build->start();
    return build;
}

NameIndexBuild::NameIndexBuild(QString filePath) : path(std::move(filePath))
{
}

NameIndexBuild::~NameIndexBuild()
{
    stopRequested.store(true);
    if (worker.joinable())
        worker.join();
}

void NameIndexBuild::start()
{
    worker = std::thread([this] { run(); });
}

// In the worker thread: nothing thrown may leave it.
void NameIndexBuild::run()
{
    QString failure;
    try {
        const Database connection(path);
        YieldingWrite write(connection, stopRequested);
        while (!stopRequested.load()) {
            try {
                costing::makeNameIndex(connection);
                break;
            } catch (const DataError& error) {
                if (stopRequested.load())
                    break;
                const bool gaveWay = write.gaveWay();
                // Another program holding the file a long while is waited for again.
                if (!gaveWay && error.number != ErrFileLocked) {
                    failure = error.text;
                    break;
                }
                if (gaveWay)
                    ++gaveWayCount;
                for (auto paused = pauseSlice; paused <= pauseAfterGivingWay && !stopRequested.load();
                     paused += pauseSlice)
                    std::this_thread::sleep_for(pauseSlice);
            }
        }
    } catch (const DataError& error) {
        failure = error.text;
    } catch (...) {
        failure = QStringLiteral("The index could not be made.");
    }
    if (stopRequested.load())
        return;
    QMetaObject::invokeMethod(
        this,
        [this, failure] {
            failedWith = failure;
            done = true;
            emit finished();
        },
        Qt::QueuedConnection);
}
