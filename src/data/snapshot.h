#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <atomic>
#include <functional>
#include <memory>
#include <optional>

class Database;
struct sqlite3;
namespace bookcopy {
struct Progress;
}

// What made a snapshot; its name ends the snapshot's file name.
enum class SnapshotKind { Daily, BeforeBalanceRun, BeforeImport, BeforeUpgrade, BeforeRestore, Manual };

// "daily", "before balance run", "before import", "before upgrade", "before restore", "manual".
QString snapshotKindName(SnapshotKind kind);
std::optional<SnapshotKind> snapshotKindFromName(const QString& name);

// Where the snapshots of one database file go and how many of each automatic kind stay. Manual
// snapshots stay until the user deletes them.
struct SnapshotSettings
{
    QString folder; // empty: beside the database file, "<file name>.backups"
    int keepDaily = 10;
    int keepOthers = 10; // of each automatic kind besides daily
};

// The settings kept with QSettings: the folder for each database file, the numbers for all.
SnapshotSettings loadSnapshotSettings(const QString& databasePath);
void saveSnapshotSettings(const QString& databasePath, const SnapshotSettings& settings);
// The folder the snapshots of that file go to, absolute.
QString snapshotFolder(const QString& databasePath, const SnapshotSettings& settings);

// One snapshot file found in a folder.
struct SnapshotFile
{
    QString path;
    QDateTime taken;
    SnapshotKind kind;
};
// The snapshots in the folder, oldest first; files of other names (a half-written one) are left out.
QList<SnapshotFile> listSnapshots(const QString& folder);

struct SnapshotResult
{
    enum class Outcome {
        Taken,
        NotDue,  // the daily snapshot of today is there already
        Skipped, // not enough free space: nothing was written
        Failed,  // the folder or the copy failed; nothing is left under a snapshot's name
    };
    Outcome outcome = Outcome::Failed;
    QString path;               // the snapshot written, when taken
    QString reason;             // a sentence for the user, when skipped or failed
    bool sourceDamaged = false; // SQLite found the database file itself damaged while copying it
    // The folder cannot be made or written (and could not be mended): no copy can be made there
    // until the user sees to it. cause says why, without the reason's frame.
    bool folderUnusable = false;
    QString cause;

    bool taken() const { return outcome == Outcome::Taken; }
    bool failed() const { return outcome == Outcome::Skipped || outcome == Outcome::Failed; }
};

// Takes a consistent copy of the database file (VACUUM INTO on a connection of its own, so that
// the caller's open statements and other processes' writes do not matter), writes it under a
// temporary name, checks it with PRAGMA quick_check, and only then gives it its final name,
// "yyyy-MM-dd HH.mm.ss kind.MDB". Automatic kinds are rotated afterwards. Never throws: a failure
// is told in the result, and the caller goes on with its work.
//
// The copies hold the whole book, whoever may read the file itself: they are made 0600, in a
// folder made 0700. A folder of the user's own that cannot be written, or the default folder open
// to others (made so by an older version after the file's mode), is given back to the user alone.
SnapshotResult takeSnapshot(const QString& databasePath, SnapshotKind kind);
// stop: once set (from any thread), the copy under way is given up at its next step and nothing is
// left of it (Failed). progress: how far the copy of a server book is (a file's copy is one step).
using SnapshotProgress = std::function<void(const bookcopy::Progress&)>;
SnapshotResult takeSnapshot(const QString& databasePath, SnapshotKind kind, const SnapshotSettings& settings,
                            const std::atomic<bool>* stop = nullptr, const SnapshotProgress& progress = {});
SnapshotResult takeSnapshot(const Database& database, SnapshotKind kind);

// Why no snapshot of that file can be written into the folder the settings give (made when it is
// missing), as a SnapshotResult's cause says it; empty when one can. Quick: no copy is made.
QString snapshotFolderProblem(const QString& databasePath, const SnapshotSettings& settings);

// The daily snapshot, when the folder holds none taken today.
SnapshotResult takeDailySnapshotIfDue(const QString& databasePath);
bool dailySnapshotDue(const QString& databasePath, const SnapshotSettings& settings);

// The book as the snapshots' messages name it: a file by its name, a server book by its folder of
// copies ("the server book HOST-PORT-DATABASE").
QString snapshotBookName(const QString& databasePath);

// Removes the oldest automatic snapshots beyond the kept numbers; returns how many went.
int rotateSnapshots(const QString& folder, const SnapshotSettings& settings);

// Where the snapshots read the time for their names and the daily check; tests give their own.
using SnapshotClock = std::function<QDateTime()>;
void setSnapshotClock(SnapshotClock clock);

// A read-only connection to a file, closed with the object: a snapshot never writes the file it
// copies, and a copy is checked without being changed. Null, with the engine's text in error, when
// the file cannot be opened.
struct CloseReadOnlyConnection
{
    void operator()(sqlite3* connection) const;
};
using ReadOnlyConnection = std::unique_ptr<sqlite3, CloseReadOnlyConnection>;
ReadOnlyConnection openReadOnly(const QString& path, QString& error);
// The first column of the first row of the SQL, or the engine's error text in error.
QString firstValue(sqlite3* connection, const char* sql, QString& error);

// A copy of a database file, written and checked.
struct CheckedCopy
{
    enum class Outcome {
        Sound,         // written, and SQLite finds the copy sound
        DiskFull,      // the disk holding the copy is full
        SourceDamaged, // SQLite found the file copied damaged while reading it
        NotWritten,    // another failure of the copy: error has the engine's text
        CheckFailed,   // written, but the copy does not pass its check: error says what it found
    };
    Outcome outcome = Outcome::NotWritten;
    QString error;

    bool sound() const { return outcome == Outcome::Sound; }
    // Why the copy is not sound, as a clause of a sentence.
    QString reason() const;
};

// Writes a consistent copy of the database open on source into the file at target (VACUUM INTO:
// it reads the rows, so the source's other connections and open statements do not matter, and the
// copy leaves the free pages out), then opens the copy read-only and checks it with PRAGMA
// quick_check. target is an empty file or none. What was written is left for the caller, who
// removes it (and its "-journal") when the copy is not sound. stop, once set, gives up the check
// at its next step (the caller sets the same on source for the copy).
CheckedCopy writeCheckedCopy(sqlite3* source, const QString& target, const std::atomic<bool>* stop = nullptr);
