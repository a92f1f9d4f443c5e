#pragma once

#include <QObject>
#include <QStringList>
#include <memory>

class ChangeListener;
class QSocketNotifier;

// What other computers commit to a server book, told to the windows of this process as it arrives:
// one listening connection per book, shared by every data control open on it, read when its socket
// has something (no polling). A lost connection ends the telling quietly: the lists stay as they
// are until listen() succeeds again.
class LiveChanges : public QObject
{
    Q_OBJECT
public:
    // The one of the book at this server address, listening from its first holder on and closed
    // when the last holder lets it go. Never throws: a listener that cannot connect is not live.
    static std::shared_ptr<LiveChanges> of(const QString& address);
    ~LiveChanges() override;

    bool isLive() const { return listener != nullptr; }
    // Listens again after the connection was lost (the book opened or read afresh: the server can
    // be reached again); nothing when it is live. False when it still cannot.
    bool listen();

Q_SIGNALS:
    // The tables another process changed, each once, after its transaction committed.
    void tablesChanged(const QStringList& tables);

private:
    explicit LiveChanges(QString address);
    void readNotices();

    QString address;
    std::unique_ptr<ChangeListener> listener;
    std::unique_ptr<QSocketNotifier> notifier;
};
