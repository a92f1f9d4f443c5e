#pragma once

#include "data/database.h"
#include "data/snapshot.h"

#include <QString>
#include <optional>

// The copy a bulk change takes before it writes, and what it does when none can be made.
struct BulkBackup
{
    std::optional<SnapshotKind> kind; // none: the change keeps no copy (the caller has one, or a new file)
    // The user chose to go on although the backups folder cannot be used; without it the change
    // is refused (ErrNoBackup), so that a window can ask and the command line can refuse.
    bool goOnWithout = false;
};

// The one write transaction of a change of many rows at once: an import, a replace, a balance run.
// With the write lock held, so that no other program changes the file in between, it first checks
// the file with PRAGMA quick_check and refuses a damaged one (ErrDamagedFile: writing into it could
// spread the damage over what is still sound), then takes the snapshot, which so holds exactly
// what the change starts from: restoring it undoes this change and never another program's.
// A copy skipped for want of room is told in backupNote(), and the change goes on.
class BulkChange
{
public:
    BulkChange(const Database& database, const BulkBackup& backup);
    void commit() { transaction.commit(); }
    // Why no copy was taken, when the change goes on without one.
    const QString& backupNote() const { return note; }

private:
    WriteTransaction transaction;
    QString note;
};
