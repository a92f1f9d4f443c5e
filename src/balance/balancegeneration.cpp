#include "balance/balancegeneration.h"

#include "data/database.h"
#include "data/dataerror.h"
#include "data/decimal.h"
#include "data/statement.h"

#include <QCoreApplication>

namespace {

constexpr qint64 progressStep = 4096;

QString tr(const char* text)
{
    return QCoreApplication::translate("BalanceGeneration", text);
}

// A row that stops the run; caught once, where the transaction is rolled back.
struct RowFault
{
    qint64 row; // 0-based
    QString date;
    QString reason;
};

// An amount as stored: canonical decimal text, or empty for 0.
std::optional<Decimal> storedAmount(const QString& text)
{
    static const QLocale storage = QLocale::c();
    if (text.isEmpty())
        return Decimal();
    return Decimal::parse(text, storage);
}

// Why a stored amount cannot take part: no number at all, or one beyond exact arithmetic.
QString unreadableAmount(const QString& field, const QString& text)
{
    if (Decimal::isOutOfRange(text, QLocale::c()))
        return tr("its %1 \"%2\" is too large for exact arithmetic (more than 28 significant digits).")
            .arg(field, text);
    return tr("its %1 \"%2\" is not a number.").arg(field, text);
}

qint64 countRows(const Database& database)
{
    Statement count(database.handle(), QStringLiteral(R"(SELECT count(*) FROM "balance")"));
    return count.step() ? count.integer(0) : 0;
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

BalanceRun generateBalance(const Database& database, const BalanceProgress& progress)
{
    BalanceRun run;
    qint64 row = 0;
    bool reading = false;
    try {
        // The write lock is taken before the first row is read, so no other program changes a row
        // between its reading and the writing of the balances.
        WriteTransaction transaction(database);
        const qint64 total = progress ? countRows(database) : 0;
        // One UPDATE, prepared once and run again for every changed row.
        Statement write(database.handle(),
                        QStringLiteral(R"(UPDATE "balance" SET "Balance" = ? WHERE rowid = ?)"));
        Statement rows(database.handle(),
                       QStringLiteral(R"(SELECT rowid, "Date", "Debit", "Credit", "Balance" FROM "balance")"
                                      R"( ORDER BY rowid)"));
        Decimal previous;
        reading = true;
        for (; rows.step(); ++row) {
            const QString date = rows.text(1);
            const QString debitText = rows.text(2);
            const QString creditText = rows.text(3);
            const std::optional<Decimal> debit = storedAmount(debitText);
            if (!debit)
                throw RowFault{row, date, unreadableAmount(tr("Debit"), debitText)};
            const std::optional<Decimal> credit = storedAmount(creditText);
            if (!credit)
                throw RowFault{row, date, unreadableAmount(tr("Credit"), creditText)};
            std::optional<Decimal> balance = debit->subtracted(*credit);
            if (balance && row > 0)
                balance = balance->added(previous);
            if (!balance)
                throw RowFault{row, date, tr("its balance is too large to be kept.")};
            previous = *balance;

            const QString balanceText = balance->toCanonicalText();
            if (balanceText != rows.text(4)) {
                try {
                    write.reset();
                    write.bind(1, balanceText);
                    write.bind(2, rows.integer(0));
                    write.run();
                } catch (const DataError& error) {
                    throw RowFault{row, date, tr("its balance could not be stored. %1").arg(error.text)};
                }
                ++run.balancesWritten;
            }
            if (progress && (row + 1) % progressStep == 0)
                progress(row + 1, total);
        }
        reading = false;
        run.rowsRead = row;
        transaction.commit();
        if (progress)
            progress(run.rowsRead, total);
    } catch (const RowFault& fault) {
        run = BalanceRun{};
        run.failure = BalanceFailure{fault.row + 1, fault.date, fault.reason};
    } catch (const DataError& error) {
        // Taking the lock, reading a row or the final commit failed.
        const qint64 failedRow = row;
        run = BalanceRun{};
        if (reading)
            run.failure =
                BalanceFailure{failedRow + 1, QString(), tr("it could not be read. %1").arg(error.text)};
        else
            run.failure = BalanceFailure{0, QString(), error.text};
    }
    return run;
}
