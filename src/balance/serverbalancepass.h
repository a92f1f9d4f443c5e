#pragma once

#include <QtGlobal>

class BalanceRows;
class Database;

// A balance run on a book on a PostgreSQL server, inside the run's one transaction (BulkChange).
namespace serverbalance {

// Holds the table balance until the transaction ends: other connections read it meanwhile, but
// their changes of it wait, and are told after the connection's lock wait (5 s) as a locked file
// tells them; a second run waits for the first to end and then reads what it wrote. A change of
// the table not yet committed elsewhere makes this wait so, and be told (ErrBookLocked).
void holdBalanceTable(const Database& database);

// The computation in the client, with the program's own Decimal, as on a file: the rows read in
// key order a page at a time into the rows' running sum, then the balances that changed written
// in batches of the rows' report step. Stops at a row's fault or the user's cancel (the rows say
// which; nothing is written after either). Returns the rows the writing changed.
qint64 computeAndWrite(const Database& database, BalanceRows& rows);

} // namespace serverbalance
