#include "balance/balancegeneration.h"

#include "data/database.h"
#include "data/dataerror.h"
#include "data/decimal.h"
#include "data/recordset.h"
#include "data/runningbalance.h"
#include "data/statement.h"
#include "data/tabledescription.h"

#include <QCoreApplication>
#include <cstring>
#include <sqlite3.h>
#include <string>

namespace {

constexpr qint64 progressStep = 4096;

QString tr(const char* text)
{
    return QCoreApplication::translate("BalanceGeneration", text);
}

// A row that stops the run; kept by the running-balance function, reported once the statement
// has stopped, where the transaction is rolled back.
struct RowFault
{
    qint64 row; // 0-based
    qint64 key; // its rowid, to read its Date
    QString reason;
};

// The state of one run, shared with the running-balance function that SQLite calls once a row.
struct Running
{
    qint64 rows = 0;
    qint64 lastKey = 0;
    Decimal previous;
    std::string text; // the balance just computed, handed to SQLite
    std::optional<RowFault> fault;
    bool cancelled = false;
    qint64 differing = 0; // rows whose stored Balance is not the one computed
    const BalanceProgress* progress = nullptr;
    qint64 total = 0;
    qint64 written = 0; // balances stored so far by the UPDATE
};

QString bytesText(sqlite3_value* value)
{
    const auto* bytes = reinterpret_cast<const char*>(sqlite3_value_text(value));
    return QString::fromUtf8(bytes ? bytes : "", sqlite3_value_bytes(value));
}

// An amount as stored (balanceAmount).
std::optional<Decimal> storedAmount(sqlite3_value* value)
{
    const auto* bytes = reinterpret_cast<const char*>(sqlite3_value_text(value));
    return balanceAmount(
        std::string_view(bytes ? bytes : "", static_cast<size_t>(sqlite3_value_bytes(value))));
}

// Why a stored amount cannot take part: no number at all, or one beyond exact arithmetic.
QString unreadableAmount(const QString& field, const QString& text)
{
    if (Decimal::isOutOfRange(text, QLocale::c()))
        return tr("its %1 \"%2\" is too large for exact arithmetic (more than 28 significant digits).")
            .arg(field, text);
    return tr("its %1 \"%2\" is not a number.").arg(field, text);
}

// Whether the stored Balance is the text computed, as the UPDATE's IS NOT compares them.
bool storedAs(sqlite3_value* stored, const std::string& text)
{
    if (sqlite3_value_type(stored) != SQLITE_TEXT)
        return false;
    const auto* bytes = reinterpret_cast<const char*>(sqlite3_value_text(stored));
    return std::string_view(bytes ? bytes : "", static_cast<size_t>(sqlite3_value_bytes(stored))) == text;
}

// vorn_running_balance(rowid, Debit, Credit, Balance): the balance of this row, given the rows before it in
// rowid order, or NULL when the stored Balance is that already. It keeps its sum between calls, so it must
// run exactly once a row and in order: a key that does not grow (the query planner evaluating it twice, or
// out of order) stops the run rather than giving wrong balances.
void runningBalance(sqlite3_context* context, int, sqlite3_value** arguments)
{
    auto& run = *static_cast<Running*>(sqlite3_user_data(context));
    const qint64 key = sqlite3_value_int64(arguments[0]);
    const auto stop = [&](const QString& reason) {
        run.fault = RowFault{run.rows, key, reason};
        sqlite3_result_error(context, "balance run stopped", -1);
    };
    if (run.rows > 0 && key <= run.lastKey)
        return stop(tr("it was reached out of order; the run was stopped."));
    const std::optional<Decimal> debit = storedAmount(arguments[1]);
    if (!debit)
        return stop(unreadableAmount(tr("Debit"), bytesText(arguments[1])));
    const std::optional<Decimal> credit = storedAmount(arguments[2]);
    if (!credit)
        return stop(unreadableAmount(tr("Credit"), bytesText(arguments[2])));
    std::optional<Decimal> balance =
        nextBalance(run.rows > 0 ? std::optional<Decimal>(run.previous) : std::nullopt, *debit, *credit);
    if (!balance)
        return stop(tr("its balance is too large to be kept."));
    run.previous = *balance;
    run.lastKey = key;
    ++run.rows;
    balance->canonicalBytes(run.text);
    // A row that keeps its balance gives NULL: nothing to keep for it, nothing to write.
    if (storedAs(arguments[3], run.text)) {
        sqlite3_result_null(context);
    } else {
        ++run.differing;
        sqlite3_result_text(context, run.text.data(), static_cast<int>(run.text.size()), SQLITE_TRANSIENT);
    }
    if (*run.progress && run.rows % progressStep == 0 &&
        !(*run.progress)(BalanceStep::Reading, run.rows, run.total)) {
        run.cancelled = true;
        sqlite3_result_error(context, "balance run cancelled", -1);
    }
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
            std::strcmp(table, tables::balance.name) != 0 || run.cancelled)
            return;
        if (run.written == 0)
            counter.report();
        ++run.written;
        if (run.written % progressStep == 0)
            counter.report();
    }
    void report()
    {
        if (!(*run.progress)(BalanceStep::Writing, run.written, run.differing)) {
            run.cancelled = true;
            sqlite3_interrupt(connection);
        }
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
                   QStringLiteral("SELECT %1 FROM %2 WHERE rowid = ?")
                       .arg(tables::balance.quoted(tables::BalanceDate), tables::balance.quoted()));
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
    Statement columns(database.handle(),
                      QStringLiteral("SELECT type FROM pragma_table_info('balance') WHERE name = 'Balance'"));
    return columns.step() ? columns.text(0) : QString();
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
    Running running;
    running.progress = &progress;
    try {
        // The write lock is taken before the first row is read, so no other program changes a row
        // between its reading and the writing of the balances.
        BulkChange transaction(database, backup);
        if (const QString type = declaredBalanceType(database); !keepsTextExactly(type))
            throw DataError{ErrInexactField,
                            tr("another program declared the field 'Balance' as %1, which cannot keep "
                               "the balances exactly.")
                                .arg(type)};
        running.total = progress ? countRows(database) : 0;
        // The first report: the run has its lock and starts (a Cancel meanwhile ends it here).
        if (progress && !progress(BalanceStep::Reading, 0, running.total))
            running.cancelled = true;
        if (!running.cancelled) {
            const RunningBalanceFunction function(database.fileHandle(), running);
            std::optional<WrittenBalances> counter;
            if (progress)
                counter.emplace(database.fileHandle(), running);
            Statement update(database.handle(), balanceUpdate);
            try {
                update.run();
            } catch (const DataError& error) {
                if (!running.fault && !running.cancelled) { // reading or storing failed
                    // A damaged page of the file says more than the page that could not be read.
                    if (const std::optional<DataError> damage = transaction.damage())
                        throw *damage;
                    throw;
                }
            }
        }
        if (running.cancelled) {
            run.failure = BalanceFailure{0, QString(), tr("The run was cancelled.")};
            return run; // the transaction rolls back
        }
        if (const std::optional<DataError> damage = running.fault ? transaction.damage() : std::nullopt)
            throw *damage;
        if (running.fault) {
            const RowFault fault = *running.fault;
            run.failure = BalanceFailure{fault.row + 1, dateOf(database, fault.key), fault.reason};
            return run; // the transaction rolls back
        }
        run.balancesWritten = database.changedRows();
        // A trigger with RAISE(IGNORE) drops a row's change without an error.
        if (run.balancesWritten != running.differing) {
            run = BalanceRun{};
            run.failure = BalanceFailure{0, QString(),
                                         tr("A trigger that another program put into the database file "
                                            "ignored some of the balances.")};
            return run;
        }
        run.rowsRead = running.rows;
        // The last report comes before the commit: a Cancel up to here still changes nothing.
        if (progress && !progress(BalanceStep::Writing, running.written, running.differing)) {
            run = BalanceRun{};
            run.failure = BalanceFailure{0, QString(), tr("The run was cancelled.")};
            return run;
        }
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
