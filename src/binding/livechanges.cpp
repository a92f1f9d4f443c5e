/*
 * Shares one listener per address and turns activity on its socket into tablesChanged. The table
 * that of() searches holds weak pointers, so only the callers keep an object alive. listen() makes
 * the listener first and then a notifier on its socket; readNotices() drops both when reading
 * fails, after which listen() can start afresh.
 */
#include "binding/livechanges.h"

#include "data/dataerror.h"
#include "data/serverchanges.h"

#include <QHash>
#include <QSocketNotifier>
#include <QtDebug>

namespace {

// By address; a book nobody holds any more has let its connection go.
QHash<QString, std::weak_ptr<LiveChanges>>& open()
{
    static QHash<QString, std::weak_ptr<LiveChanges>> books;
    return books;
}

} // namespace

std::shared_ptr<LiveChanges> LiveChanges::of(const QString& address)
{
    if (std::shared_ptr<LiveChanges> held = open().value(address).lock())
        return held;
    std::shared_ptr<LiveChanges> made(new LiveChanges(address));
    open().insert(address, made);
    made->listen();
    return made;
}

LiveChanges::LiveChanges(QString address) : address(std::move(address))
{
}

LiveChanges::~LiveChanges()
{
    const auto entry = open().constFind(address);
    // An entry that has not expired belongs to a newer object for the same address and must stay.
    if (entry != open().cend() && entry->expired())
        open().erase(entry);
}

bool LiveChanges::listen()
{
    if (listener)
        return true;
    try {
        listener = std::make_unique<ChangeListener>(address);
    } catch (const DataError& error) {
        qWarning().noquote() << "Lists of the book stay as read: " << error.text;
        return false;
    }
    notifier = std::make_unique<QSocketNotifier>(listener->socket(), QSocketNotifier::Read);
    connect(notifier.get(), &QSocketNotifier::activated, this, &LiveChanges::readNotices);
    return true;
}

void LiveChanges::readNotices()
{
    QStringList changed;
    try {
        changed = listener->takeChanged();
    } catch (const DataError& error) {
        qWarning().noquote() << "Lists of the book are no longer live: " << error.text;
        // Disabled at once, because the notifier lives on until the event loop deletes it, while
        // the listener it watches is destroyed below.
        notifier->setEnabled(false);
        notifier.release()->deleteLater(); // its own signal is running
        listener.reset();
        return;
    }
    if (!changed.isEmpty())
        Q_EMIT tablesChanged(changed);
}
