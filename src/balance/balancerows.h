#pragma once

#include "balance/balancegeneration.h"
#include "data/decimal.h"

#include <QString>
#include <optional>
#include <string>
#include <string_view>

// The rows of one run as they are read in key order, whichever the book: the running sum, the
// balance just computed, what stops the run, and the counts the progress reports. A file's run
// hands its rows over from inside SQLite, a server's from the pages it reads.
class BalanceRows
{
public:
    // A row that stops the run; reported once the reading has stopped, where the transaction is
    // rolled back.
    struct Fault
    {
        qint64 row; // 0-based
        qint64 key; // its row key, to read its Date
        QString reason;
    };

    enum class Step {
        Kept,    // the stored Balance is the one computed: nothing to write
        Changed, // balance() is to be written
        Stopped, // fault() says why; the run ends
    };

    explicit BalanceRows(const BalanceProgress& progress) : progress(progress) {}

    // The next row in key order: its key, Debit and Credit as stored (empty for NULL), and its
    // stored Balance (none for NULL or a value that is no text). Keys must grow: a key that does
    // not (the row handed over twice, or out of order) stops the run rather than giving wrong
    // balances.
    Step add(qint64 key, std::string_view debit, std::string_view credit,
             std::optional<std::string_view> stored);
    // After a row: reports the reading every few thousand rows; false when the user cancelled
    // (cancelled() then holds).
    bool reportReading();
    // Reports the writing (balances written so far); false when the user cancelled.
    bool reportWriting(qint64 written);

    // The canonical text of the balance computed last, valid until the next row.
    const std::string& balance() const { return text; }
    const std::optional<Fault>& fault() const { return stop; }
    bool cancelled() const { return userCancelled; }
    void cancel() { userCancelled = true; }
    qint64 rows() const { return rowCount; }
    qint64 changed() const { return changedCount; } // rows whose stored Balance is not the one computed
    void setTotal(qint64 rows) { total = rows; }

    static constexpr qint64 reportStep = 4096;

private:
    Step stopAt(qint64 key, const QString& reason);

    const BalanceProgress& progress;
    qint64 total = 0;
    qint64 rowCount = 0;
    qint64 lastKey = 0;
    Decimal previous;
    std::string text;
    std::optional<Fault> stop;
    bool userCancelled = false;
    qint64 changedCount = 0;
};
