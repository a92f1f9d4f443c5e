#pragma once

#include "data/snapshot.h"

#include <QList>
#include <QString>
#include <atomic>

class Database;
class WorkContext;

// When a snapshot was taken, in the regional forms of the main window's date and clock (seconds
// included: two copies of one minute stay apart).
QString snapshotTakenText(const QDateTime& taken);

// "12/20/26 9:15:00 AM (daily)" for a snapshot in its folder, else its file name.
QString snapshotDescription(const QString& snapshotPath);

// What the Backups window lists for one snapshot.
struct SnapshotSummary
{
    SnapshotFile file;
    qint64 bytes = 0;
    QList<qint64> rows; // product, infoinventaire, recipes, balance; empty when the copy cannot be read
};
SnapshotSummary summarizeSnapshot(const SnapshotFile& file);

// Why the copy cannot be restored, in words, or an empty text when it can: it must open, pass
// SQLite's integrity check, hold the four tables and be of a schema version no newer than
// newestVersion (a negative number: any version).
// stop, once set (from any thread), ends the check at its next step.
QString snapshotProblem(const QString& snapshotPath, int newestVersion = -1,
                        const std::atomic<bool>* stop = nullptr);

struct RestoreResult
{
    bool restored = false;
    bool cancelled = false;    // stopped by the user: the file is as it was
    QString message;           // for the user, either way
    QString beforeRestorePath; // the snapshot of the file as it was, when one was taken
};

// Checks the copy, takes a "before restore" snapshot of the open file, then replaces all of its
// data with the copy's in one step (SQLite's backup API into the open connection: one write
// transaction, so other connections see the old data or the new, never a mix). Another process
// holding the file is waited for as long as the connection's busy timeout, then reported; nothing
// changes unless everything could. A damaged file, which no snapshot can copy, is kept page by page
// as "<file>.damaged <time>" instead.
//
// A book on a server is restored in the same steps (serverrestore.h).
//
// Run as a long job (work given), it names its steps in the job's progress and ends at the job's
// Cancel: the copy's pages are written some at a time, in that one transaction, which a Cancel
// rolls back. The "before restore" copy, once taken, is kept either way.
RestoreResult restoreSnapshot(const Database& database, const QString& snapshotPath);
// settings: where the "before restore" copy goes (read on the thread of the windows).
RestoreResult restoreSnapshot(const Database& database, const QString& snapshotPath,
                              const SnapshotSettings& settings, WorkContext* work);

// For a file SQLite cannot read at all: keeps the damaged file (and its WAL) under the name
// "<file>.damaged <time>" and puts a copy of the snapshot in its place, in WAL mode.
RestoreResult replaceDamagedFile(const QString& databasePath, const QString& snapshotPath);
