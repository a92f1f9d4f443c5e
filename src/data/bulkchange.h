#pragma once

#include "data/database.h"
#include "data/dataerror.h"
#include "data/snapshot.h"

#include <QString>
#include <functional>
#include <memory>
#include <optional>

// The copy a bulk change takes before it writes, and what it does when none can be made.
struct BulkBackup
{
    std::optional<SnapshotKind> kind; // none: the change keeps no copy (the caller has one, or a new file)
    // The user chose to go on although the backups folder cannot be used; without it the change
    // is refused (ErrNoBackup), so that a window can ask and the command line can refuse.
    bool goOnWithout = false;
    // Called on the change's thread when its commit has to wait for the check or the copy (a
    // window names that step in its progress); empty: none.
    std::function<void()> whileCopyFinishes;
};

// The one write transaction of a change of many rows at once: an import, a replace, a balance run.
// With the write lock held, so that no other program changes the file in between, it checks the
// file with PRAGMA quick_check and refuses a damaged one (ErrDamagedFile: writing into it could
// spread the damage over what is still sound), and takes the snapshot, which so holds exactly what
// the change starts from: restoring it undoes this change and never another program's. A copy
// skipped for want of room is told in backupNote(), and the change goes on.
//
// The check and the copy read the file on connections of their own, on a thread of their own,
// while the change runs: they see the file as it was when the lock was taken, since the change's
// writes stay in its own transaction until it commits. commit() waits for them and commits only a
// change of a sound file whose copy was made (or may be missing); else it throws as the check or
// the copy found, and the change is rolled back. A change that ends otherwise stops them, and so
// does a stop flag of the change's connection set while commit() waits (ErrCancelled).
//
// On a book on a server the change is its transaction alone: no check and no copy (the server
// keeps its pages sound and the book's backups are its own), and the backup's kind is not used.
class BulkChange
{
public:
    BulkChange(const Database& database, const BulkBackup& backup);
    ~BulkChange();
    BulkChange(const BulkChange&) = delete;
    BulkChange& operator=(const BulkChange&) = delete;

    void commit();
    // For a change that failed: the damage the check found, which then says more than the change's
    // own failure (a damaged page may have stopped it). The copy is given up.
    std::optional<DataError> damage();
    // Why no copy was taken, when the change went on without one; known once committed.
    const QString& backupNote() const { return note; }

    struct Guard; // the check and the copy under way

private:
    void requireSoundAndCopied();

    const Database& database;
    BulkBackup backup;
    WriteTransaction transaction;
    std::unique_ptr<Guard> guard;
    QString note;
};
