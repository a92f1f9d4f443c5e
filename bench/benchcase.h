#pragma once

#include <QList>
#include <QLocale>
#include <QString>
#include <functional>
#include <memory>

// One case of the benchmark. Both sides run as whole processes on the same file, timed alike by
// the driver from start to exit (peak memory from wait4): Vorn's side is this program run with
// --case, the reference is the sqlite3 command doing the same work. Each side's result is checked
// against the other's.
struct BenchCase
{
    QString name;
    QString table;     // the table the driver fills before the cases run
    QString reference; // the sqlite3 command's SQL ({dir}: the file's folder); empty: no reference, no ratio
    // Vorn's side, in the child process: its result as text ("count|total"), compared with what
    // the reference prints (numbers compared in the stored form).
    std::function<QString(const QString& databasePath)> run;
    enum class Files {
        Shared,      // both sides read the one file
        FreshCopies, // they change it: each gets a fresh copy
        SameCopies,  // they run again on the copies the case before changed
    } files = Files::Shared;
    // The result is the table balance: the two copies are compared row by row.
    bool compareBalances = false;
    // The reference is a program of the benchmark's own beside it instead of the sqlite3 command
    // (the balance run's floors on the SQLite C API, vorn_bench_floor, ...): reference names it and
    // its arguments, the file is added last. A floor says what it did as Vorn does.
    bool programReference = false;
    // The case's file has the balance table of layout version 1, whose amount rule is the GLOB
    // patterns alone (the file says it is of the newest version, so that Vorn works on it as it is).
    bool versionOneBalance = false;
    // The case reads a file of the tables without rows (with Files::Shared): what starting a
    // process of each side costs, to be taken off the times of the short cases.
    bool emptyFile = false;
    // The case times a part of its work itself (a drag through an open window): that time is
    // reported, and the result line says more.
    bool selfTimed = false;
    // Where what the sides print says too little (a file written, rows imported): compares what
    // they left, given the file each worked on, instead of their printed results.
    struct Outcome
    {
        bool same = false;
        QString detail; // what was compared, or what differs
    };
    std::function<Outcome(const QString& ours, const QString& theirs)> compareOutcome = {};
    // What the case needs beyond the filled table, done by the driver on the case's copy before it
    // is timed (with Files::FreshCopies).
    std::function<void(const QString& databasePath)> prepare = nullptr;
    // The reference's copy is prepared too: both sides work on the same rows.
    bool prepareReference = false;
};

QList<BenchCase> benchCases();

// Vorn's side of the cases a file and a server book share (datacases.cpp): the product list
// opened, its last row, count and first row; 200 saves one at a time, as the Purchase window's
// Update does, each its own transaction, then the saved rows counted.
QString openLastCountFirst(const QString& book);
QString savesOneAtATime(const QString& book);
// The reference's SQL of those saves and their count, the rows keyed by key (rowid, vorn_key).
QString referenceSaves(const QString& key);
// The product list's find, sort and filter (viewcases.cpp): find next from the first product, in
// every field, a text only a product near the end has; sorted by the product name, the first 50
// names as the grid shows them; the filter line's text in every field, with the count and total.
QString findNearTheEnd(const QString& book);
QString sortByText(const QString& book, const QLocale& locale);
QString filterByText(const QString& book);
// The condition every field of the product list takes for a pattern, as the reference runs it
// (LIKE on a file; ILIKE, the same case rule, on a server).
QString anyFieldLike(const QString& pattern, const QString& like = QStringLiteral("LIKE"));

// What a self-timed case measured, printed by the child for the driver.
void reportOwnTime(double milliseconds);

// The longest time the thread of the windows handled no event since the heartbeat was made: a 2 ms
// timer on that thread, whose longest gap between two ticks is how long the windows stayed frozen.
// Made on that thread; it beats while the event loop runs (waitUntil, a modal window).
class Heartbeat
{
public:
    Heartbeat();
    ~Heartbeat();
    Heartbeat(const Heartbeat&) = delete;
    Heartbeat& operator=(const Heartbeat&) = delete;
    double longestGapMs() const;

private:
    struct State;
    std::unique_ptr<State> state;
};

// The longest gap of a window case's heartbeat, printed by the child for the driver, which shows it
// beside the case's time ("frozen ms").
void reportFrozen(double milliseconds);

class QTableView;

// A grid dragged by its scroll bar from top to bottom in 200 steps, each painted before the next.
struct ScrollDrag
{
    double totalMs = 0;
    double worstMs = 0; // the slowest single step
};
ScrollDrag dragScrollBar(QTableView* view);

// Runs the event loop until the condition holds (a window's figures shown), a minute at most.
void waitUntil(const std::function<bool()>& holds);
