#pragma once

#include "data/longwork.h"

#include <QObject>
#include <QString>
#include <atomic>
#include <memory>

class Database;

// The index that costing matches product names through, made without holding the windows: on a
// large table (a second or more per 100,000 products) it is built as a background job of LongWork,
// on the job's own connection, while the windows go on reading the file. The build gives way whenever
// a window of this program waits to write (it starts over afterwards), and goes through the
// checks of every write (a file moved or replaced meanwhile gets nothing). A small table gets its
// index at once. The build is shared by the windows costing the same file and lasts as long as
// one of them keeps it; the last one gone stops it, and SQLite rolls back the part made.
class NameIndexBuild : public QObject
{
    Q_OBJECT
public:
    // The build for the connection's file: the one under way, or a new one. Made on the thread
    // of the windows, and used there.
    static std::shared_ptr<NameIndexBuild> forFile(const Database& connection);
    ~NameIndexBuild() override;

    // The index is there, or could not be made (a file that can only be read): costing can start,
    // without the index more slowly, as a table scan.
    bool ready() const { return done; }
    // Why the index could not be made; empty when it was.
    QString failure() const { return failedWith; }
    // How often the build gave way to a write of a window and started over.
    int timesGaveWay() const { return gaveWayCount.load(); }

    // Fewer products than this and the index is made at once, on the window's connection (the
    // tests and the benchmark set it).
    static void setAtOnceBelow(qint64 products);

signals:
    void finished();

private:
    explicit NameIndexBuild(QString filePath);
    void start();
    void build(WorkContext& work);
    void ended();

    bool done = false;
    QString failedWith;
    std::atomic<int> gaveWayCount{0};
    // Last, so that it is destroyed first: its destructor cancels the job and waits for the worker
    // before the members the job writes go.
    LongWork work;
};
