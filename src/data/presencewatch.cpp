#include "data/presencewatch.h"

#include "data/bookpresence.h"
#include "data/connectionstops.h"
#include "data/database.h"
#include "data/dataerror.h"

#include <QCoreApplication>
#include <QTimer>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <utility>

namespace {

std::atomic<std::chrono::milliseconds::rep> intervalMs{PresenceWatch::defaultInterval.count()};

// How long the end of the watch waits for a look under way: a server that answers ends one within
// a few hundredths of a second once asked to stop.
constexpr std::chrono::seconds endWait{1};
// How often the watch's own thread collects what the worker found: no call crosses the threads.
constexpr std::chrono::milliseconds collectInterval{200};

} // namespace

// What the watch and its worker share; the worker keeps it alive while it runs, also after the
// watch let it go.
struct PresenceWatch::Shared
{
    QString address;
    std::chrono::milliseconds interval;
    std::mutex lock;
    std::condition_variable changed;
    std::atomic<bool> stopping{false}; // also the connection's stop flag: a look under way is cancelled
    bool ended = false;
    std::optional<QStringList> found; // a new list the watch has not collected yet

    void run();
    QStringList look(std::unique_ptr<Database>& book);
};

QStringList PresenceWatch::Shared::look(std::unique_ptr<Database>& book)
{
    try {
        if (!book) {
            book = std::make_unique<Database>(address, Database::Access::ReadOnly);
            book->stops().add(stopping);
        }
        return otherComputersIn(*book);
    } catch (const DataError&) {
        // Nobody to name while the server does not answer; the main window's book says why
        // wherever the user works. A broken connection is opened anew at the next look.
        if (book)
            book->stops().remove(stopping);
        book.reset();
        return {};
    }
}

void PresenceWatch::Shared::run()
{
    std::unique_ptr<Database> book;
    QStringList told;
    bool first = true;
    while (!stopping) {
        const QStringList computers = look(book);
        std::unique_lock held(lock);
        if (stopping)
            break;
        if (first || computers != told) {
            first = false;
            told = computers;
            found = computers;
        }
        changed.wait_for(held, interval, [this] { return stopping.load(); });
    }
    if (book)
        book->stops().remove(stopping);
    book.reset();
    const std::lock_guard held(lock);
    ended = true;
    changed.notify_all();
}

PresenceWatch::PresenceWatch(const QString& address, QObject* parent)
    : QObject(parent), shared(std::make_shared<Shared>())
{
    shared->address = address;
    shared->interval = std::chrono::milliseconds(intervalMs.load());
    worker = std::thread([kept = shared] { kept->run(); });
    auto* collect = new QTimer(this);
    connect(collect, &QTimer::timeout, this, [this] {
        std::unique_lock held(shared->lock);
        const std::optional<QStringList> computers = std::exchange(shared->found, std::nullopt);
        held.unlock();
        if (computers)
            emit computersChanged(*computers);
    });
    collect->start(collectInterval);
    // The program's end does not wait for the window that made the watch to be deleted.
    if (QCoreApplication* application = QCoreApplication::instance())
        connect(application, &QCoreApplication::aboutToQuit, this, &PresenceWatch::stop);
}

PresenceWatch::~PresenceWatch()
{
    stop();
}

void PresenceWatch::setInterval(std::chrono::milliseconds interval)
{
    intervalMs = interval.count();
}

void PresenceWatch::stop()
{
    if (!worker.joinable())
        return;
    std::unique_lock held(shared->lock);
    shared->stopping = true;
    shared->changed.notify_all();
    const bool ended = shared->changed.wait_for(held, endWait, [this] { return shared->ended; });
    held.unlock();
    // A look hanging on a server that is gone ends by itself, later, with nobody to tell.
    if (ended)
        worker.join();
    else
        worker.detach();
}
