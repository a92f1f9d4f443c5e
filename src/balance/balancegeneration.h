#pragma once

#include "data/bulkchange.h"

#include <QString>
#include <functional>
#include <optional>

class Database;

// Why a balance run changed nothing.
struct BalanceFailure
{
    qint64 row = 0; // the row at fault, counted from 1 in the table's order; 0 when no row is
    QString date;   // that row's Date
    QString reason; // a sentence for the user

    // The text the balance window shows.
    QString message() const;
};

// What one run did. A run is all or nothing: with a failure no balance was changed.
struct BalanceRun
{
    qint64 rowsRead = 0;
    qint64 balancesWritten = 0; // rows whose stored Balance differed from the computed one
    std::optional<BalanceFailure> failure;
    // With the failure: the backups folder cannot be used (its reason says why); the caller may
    // ask and run again with the backup's goOnWithout.
    bool backupMissing = false;
    QString backupNote; // why the run went on without its snapshot
};

// The two steps of a run: the balances computed as the rows are read, then the changed ones
// written.
enum class BalanceStep { Reading, Writing };

// Called when the run starts (Reading, 0 done of the rows of the run), every few thousand rows
// read, when the writing starts (Writing, 0 done of the balances to write), every few thousand
// balances written, and once all are written before the commit; false cancels the run, which then
// changes nothing. So does a statement stopped by the connection's stops (ErrCancelled).
using BalanceProgress = std::function<bool(BalanceStep step, qint64 done, qint64 total)>;

// Computes the running balance of the rows of the table balance present when the run starts, in
// rowid order: the first row's Balance is its
// Debit minus its Credit, every later row's the previous Balance plus its Debit minus its Credit. An
// empty Debit or Credit counts as 0; the arithmetic is exact decimal. One pass over the table and one
// write per changed Balance, all in one write transaction: a row that cannot be read, computed or
// stored rolls the whole run back and is named in the failure. A damaged file is refused, and the
// backup's snapshot is taken inside the run's write lock (see BulkChange).
BalanceRun generateBalance(const Database& database, const BalanceProgress& progress = {},
                           const BulkBackup& backup = {});
