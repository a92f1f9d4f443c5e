#include "costing/nameindexbuild.h"

#include "costing/recipecosting.h"
#include "data/database.h"
#include "data/dataerror.h"
#include "data/statement.h"
#include "data/tabledescription.h"
#include "data/yieldingwrite.h"

#include <QHash>
#include <chrono>
#include <memory>
#include <optional>
#include <thread>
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
    Statement products(connection.handle(),
                       QStringLiteral("SELECT count(*) FROM (SELECT 1 FROM %1 LIMIT ?) AS counted")
                           .arg(tables::product.quoted()));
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

NameIndexBuild::NameIndexBuild(QString filePath) : work(std::move(filePath))
{
    connect(&work, &LongWork::finished, this, &NameIndexBuild::ended);
}

// Destroying the job's LongWork cancels it and waits for the worker; the part made rolls back.
NameIndexBuild::~NameIndexBuild() = default;

void NameIndexBuild::start()
{
    work.start([this](WorkContext& context) { build(context); });
}

// On the worker. A failure thrown ends the job; LongWork hands it back at finished().
void NameIndexBuild::build(WorkContext& context)
{
    try {
        const Database& connection = context.connection();
        // A file's build stands aside for the windows' writes (SQLite's one writer at a time); a
        // server's keeps the products' rows readable while it runs, and its statement is not stopped.
        std::optional<YieldingWrite> write;
        if (!connection.onServer())
            write.emplace(connection, context.cancelFlag());
        while (true) {
            context.stopIfCancelled();
            try {
                costing::makeNameIndex(connection);
                return;
            } catch (const DataError& error) {
                context.stopIfCancelled();
                const bool gaveWay = write && write->gaveWay();
                // Another program holding the file a long while is waited for again.
                if (!gaveWay && error.number != ErrFileLocked)
                    throw;
                if (gaveWay)
                    ++gaveWayCount;
                for (auto paused = pauseSlice; paused <= pauseAfterGivingWay && !context.cancelled();
                     paused += pauseSlice)
                    std::this_thread::sleep_for(pauseSlice);
            }
        }
    } catch (const DataError&) {
        throw;
    } catch (const std::exception&) {
        throw DataError(ErrEngine, QStringLiteral("The index could not be made."));
    }
}

// On the thread of the windows, once the worker has ended. A cancelled build is one being
// destroyed: nobody waits for it.
void NameIndexBuild::ended()
{
    const WorkOutcome& outcome = work.outcome();
    if (outcome.cancelled)
        return;
    failedWith = outcome.failure ? outcome.failure->text : QString();
    done = true;
    emit finished();
}
