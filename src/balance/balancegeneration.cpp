#include "balance/balancegeneration.h"

#include "balance/balancerows.h"
#include "balance/serverbalancepass.h"
#include "data/database.h"
#include "data/dataerror.h"
#include "data/recordset.h"
#include "data/runningbalance.h"
#include "data/statement.h"
#include "data/tabledescription.h"

#include <QCoreApplication>
#include <cstring>
#include <sqlite3.h>
#include <string>

namespace {

QString tr(const char* text)
{
    return QCoreApplication::translate("BalanceGeneration", text);
}

// The state of one run on a file, shared with the running-balance function that SQLite calls once
// a row and with the counter of the balances stored.
struct Running
{
    explicit Running(const BalanceProgress& progress) : rows(progress), progress(progress) {}

    BalanceRows rows;
    const BalanceProgress& progress;
    qint64 written = 0; // balances stored so far by the UPDATE
};

std::string_view bytesOf(sqlite3_value* value)
{
    const auto* bytes = reinterpret_cast<const char*>(sqlite3_value_text(value));
    return bytes ? std::string_view(bytes, static_cast<size_t>(sqlite3_value_bytes(value)))
                 : std::string_view();
}

// vorn_running_balance(rowid, Debit, Credit, Balance): the balance of this row, given the rows before it in
// rowid order, or NULL when the stored Balance is that already. It keeps its sum between calls, so it must
// run exactly once a row and in order: a key that does not grow (the query planner evaluating it twice, or
// out of order) stops the run rather than giving wrong balances.
void runningBalance(sqlite3_context* context, int, sqlite3_value** arguments)
{
    BalanceRows& rows = static_cast<Running*>(sqlite3_user_data(context))->rows;
    // Only a text can be the canonical text: another type is written anew, as the UPDATE's IS NOT
    // compares them.
    const std::optional<std::string_view> stored =
        sqlite3_value_type(arguments[3]) == SQLITE_TEXT ? std::optional(bytesOf(arguments[3])) : std::nullopt;
    switch (
        rows.add(sqlite3_value_int64(arguments[0]), bytesOf(arguments[1]), bytesOf(arguments[2]), stored)) {
    case BalanceRows::Step::Stopped:
        return sqlite3_result_error(context, "balance run stopped", -1);
    case BalanceRows::Step::Kept:
        // A row that keeps its balance gives NULL: nothing to keep for it, nothing to write.
        sqlite3_result_null(context);
        break;
    case BalanceRows::Step::Changed:
        sqlite3_result_text(context, rows.balance().data(), static_cast<int>(rows.balance().size()),
                            SQLITE_TRANSIENT);
        break;
    }
    if (!rows.reportReading())
        sqlite3_result_error(context, "balance run cancelled", -1);
}

// The function, registered on the connection for one run.
class RunningBalanceFunction
{
public:
    RunningBalanceFunction(sqlite3* connection, Running& run) : connection(connection)
    {
        const int code = sqlite3_create_function_v2(connection, name, 4, SQLITE_UTF8 | SQLITE_DIRECTONLY,
                                                    &run, runningBalance, nullptr, nullptr, nullptr);
        if (code != SQLITE_OK)
            throwEngineError(connection, code);
    }
    ~RunningBalanceFunction()
    {
        sqlite3_create_function_v2(connection, name, 4, SQLITE_UTF8, nullptr, nullptr, nullptr, nullptr,
                                   nullptr);
    }
    RunningBalanceFunction(const RunningBalanceFunction&) = delete;
    RunningBalanceFunction& operator=(const RunningBalanceFunction&) = delete;

    static constexpr const char* name = "vorn_running_balance";

private:
    sqlite3* connection;
};

// Counts the balances the UPDATE stores, as SQLite stores each, and reports every few thousand:
// the writing is most of a long run, and its progress would else stand still until the commit.
// Set on the connection for one run; a Cancel from the report stops the statement at its next
// step, and the run is rolled back.
class WrittenBalances
{
public:
    WrittenBalances(sqlite3* connection, Running& run) : connection(connection), run(run)
    {
        sqlite3_update_hook(connection, stored, this);
    }
    ~WrittenBalances() { sqlite3_update_hook(connection, nullptr, nullptr); }
    WrittenBalances(const WrittenBalances&) = delete;
    WrittenBalances& operator=(const WrittenBalances&) = delete;

private:
    static void stored(void* self, int change, const char* database, const char* table, sqlite3_int64)
    {
        auto& counter = *static_cast<WrittenBalances*>(self);
        Running& run = counter.run;
        // A trigger another program put into the file may write other tables meanwhile.
        if (change != SQLITE_UPDATE || std::strcmp(database, "main") != 0 ||
            std::strcmp(table, tables::balance.name) != 0 || run.rows.cancelled())
            return;
        if (run.written == 0)
            counter.report();
        ++run.written;
        if (run.written % BalanceRows::reportStep == 0)
            counter.report();
    }
    void report()
    {
        if (!run.rows.reportWriting(run.written))
            sqlite3_interrupt(connection);
    }

    sqlite3* connection;
    Running& run;
};

// One statement: the balances are computed in rowid order into a materialized table (never
// flattened into the UPDATE, which would call the function again per row), NULL where the stored
// Balance is the one computed; only the other rows are then looked up and written (the write lock
// is held throughout, so the stored one cannot change in between).
const QString balanceUpdate =
    QStringLiteral(R"(WITH "running"("id", "new") AS MATERIALIZED ()"
                   R"(SELECT rowid, vorn_running_balance(rowid, %2, %3, %4) FROM %1 ORDER BY %5) )"
                   R"(UPDATE %1 SET %4 = "running"."new" FROM "running" )"
                   R"(WHERE "running"."new" IS NOT NULL AND %1.rowid = "running"."id")")
        .arg(tables::balance.quoted(), tables::balance.quoted(tables::BalanceDebit),
             tables::balance.quoted(tables::BalanceCredit),
             tables::balance.quoted(tables::BalanceRunningTotal), QLatin1String(balanceRowOrder));

QString dateOf(const Database& database, qint64 key)
{
    Statement date(database.handle(),
                   QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?")
                       .arg(tables::balance.quoted(tables::BalanceDate), tables::balance.quoted(),
                            QLatin1String(database.handle().rowKey())));
    date.bind(1, key);
    return date.step() ? date.text(0) : QString();
}

qint64 countRows(const Database& database)
{
    Statement count(database.handle(),
                    QStringLiteral("SELECT count(*) FROM %1").arg(tables::balance.quoted()));
    return count.step() ? count.integer(0) : 0;
}

// The Balance field must keep the canonical decimal text exactly as written.
QString declaredBalanceType(const Database& database)
{
    Statement columns(
        database.handle(),
        database.onServer()
            ? QStringLiteral("SELECT data_type FROM information_schema.columns WHERE table_schema = "
                             "current_schema() AND table_name = 'balance' AND column_name = 'Balance'")
            : QStringLiteral("SELECT type FROM pragma_table_info('balance') WHERE name = 'Balance'"));
    return columns.step() ? columns.text(0) : QString();
}

// The balances computed and the changed ones written, on the file's connection: one statement, the
// computation inside SQLite. The balances it stored; a failure of its own is thrown (a fault or a
// cancel stops it too, and is left to the rows to tell).
qint64 computeAndWriteInFile(const Database& database, Running& running, BulkChange& transaction)
{
    const RunningBalanceFunction function(database.fileHandle(), running);
    std::optional<WrittenBalances> counter;
    if (running.progress)
        counter.emplace(database.fileHandle(), running);
    Statement update(database.handle(), balanceUpdate);
    try {
        update.run();
    } catch (const DataError&) {
        if (!running.rows.fault() && !running.rows.cancelled()) { // reading or storing failed
            // A damaged page of the file says more than the page that could not be read.
            if (const std::optional<DataError> damage = transaction.damage())
                throw *damage;
            throw;
        }
        return 0;
    }
    return database.changedRows();
}

} // namespace

QString BalanceFailure::message() const
{
    QString text = tr("The balance was not generated and no balance was changed.");
    if (row > 0) {
        text += u' ';
        text += date.isEmpty() ? tr("Row %1: ").arg(row) : tr("Row %1 (dated %2): ").arg(row).arg(date);
    } else {
        text += u' ';
    }
    return text + reason;
}

BalanceRun generateBalance(const Database& database, const BalanceProgress& progress,
                           const BulkBackup& backup)
{
    BalanceRun run;
    Running running(progress);
    BalanceRows& rows = running.rows;
    const auto cancelledRun = [] {
        BalanceRun cancelled;
        cancelled.failure = BalanceFailure{0, QString(), tr("The run was cancelled.")};
        return cancelled;
    };
    try {
        // The write lock is taken before the first row is read, so no other program changes a row
        // between its reading and the writing of the balances: a file's whole, a server's table.
        BulkChange transaction(database, backup);
        if (database.onServer())
            serverbalance::holdBalanceTable(database);
        if (const QString type = declaredBalanceType(database); !keepsTextExactly(type))
            throw DataError{ErrInexactField,
                            tr("another program declared the field 'Balance' as %1, which cannot keep "
                               "the balances exactly.")
                                .arg(type)};
        const qint64 total = progress ? countRows(database) : 0;
        rows.setTotal(total);
        // The first report: the run has its lock and starts (a Cancel meanwhile ends it here).
        if (progress && !progress(BalanceStep::Reading, 0, total))
            rows.cancel();
        qint64 written = 0;
        if (!rows.cancelled())
            written = database.onServer() ? serverbalance::computeAndWrite(database, rows)
                                          : computeAndWriteInFile(database, running, transaction);
        if (rows.cancelled())
            return cancelledRun(); // the transaction rolls back
        if (const std::optional<DataError> damage = rows.fault() ? transaction.damage() : std::nullopt)
            throw *damage;
        if (const std::optional<BalanceRows::Fault>& fault = rows.fault()) {
            run.failure = BalanceFailure{fault->row + 1, dateOf(database, fault->key), fault->reason};
            return run; // the transaction rolls back
        }
        run.balancesWritten = written;
        // A trigger with RAISE(IGNORE), or one returning NULL on a server, drops a row's change
        // without an error.
        if (run.balancesWritten != rows.changed()) {
            run = BalanceRun{};
            run.failure = BalanceFailure{
                0, QString(),
                database.onServer()
                    ? tr("A trigger that another program put into the book ignored some of the balances.")
                    : tr("A trigger that another program put into the database file ignored some of the "
                         "balances.")};
            return run;
        }
        run.rowsRead = rows.rows();
        // The last report comes before the commit: a Cancel up to here still changes nothing.
        if (progress && !rows.reportWriting(written))
            return cancelledRun();
        transaction.commit();
        run.backupNote = transaction.backupNote();
    } catch (const DataError& error) {
        run = BalanceRun{};
        run.failure = BalanceFailure{
            0, QString(), error.number == ErrCancelled ? tr("The run was cancelled.") : error.text};
        run.backupMissing = error.number == ErrNoBackup;
    }
    return run;
}
