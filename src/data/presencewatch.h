#pragma once

#include <QObject>
#include <QStringList>
#include <chrono>
#include <memory>
#include <thread>

// Keeps asking a server book which other computers have it open (otherComputersIn), every few
// seconds, on a thread and a connection of its own: the windows never wait for the server, however
// slow it is or when it is gone. computersChanged() comes on the thread that made the watch after
// the first look and then each time the list differs from the last one told; a failed look tells
// an empty list, and the next look connects again. The watch collects the worker's finds with a
// timer of its own: nothing is posted across the threads.
//
// Its own thread rather than a LongWork: a LongWork opens a connection for each job and its end is
// waited for, which would put a new session on the server every few seconds and hold the program's
// end for as long as a lost server keeps a statement hanging. Here one connection is kept, and a
// look that does not end soon after the watch is told to stop is left to end on its own (its
// answer goes nowhere).
class PresenceWatch : public QObject
{
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds defaultInterval{5000};

    explicit PresenceWatch(const QString& address, QObject* parent = nullptr);
    ~PresenceWatch() override;

    // For the tests: the time between two looks of every watch made afterwards.
    static void setInterval(std::chrono::milliseconds interval);

signals:
    void computersChanged(const QStringList& computers);

private:
    struct Shared;
    // Ends the worker: at once when it is waiting, else after its look, if that ends soon.
    void stop();

    std::shared_ptr<Shared> shared;
    std::thread worker;
};
