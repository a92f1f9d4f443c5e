/*
 * Carries a run's balance from row to row: parses the two amounts, adds them to the previous
 * balance and compares the resulting text with the stored one to tell whether a write is needed. A
 * false from the progress callback sets a cancel that stays set.
 */
#include "balance/balancerows.h"

#include "data/runningbalance.h"

#include <QCoreApplication>
#include <QLocale>

namespace {

QString tr(const char* text)
{
    return QCoreApplication::translate("BalanceGeneration", text);
}

// Why a stored amount cannot take part: no number at all, or one beyond exact arithmetic.
QString unreadableAmount(const QString& field, std::string_view stored)
{
    const QString text = QString::fromUtf8(stored.data(), qsizetype(stored.size()));
    if (Decimal::isOutOfRange(text, QLocale::c()))
        return tr("its %1 \"%2\" is too large for exact arithmetic (more than 28 significant digits).")
            .arg(field, text);
    return tr("its %1 \"%2\" is not a number.").arg(field, text);
}

} // namespace

BalanceRows::Step BalanceRows::stopAt(qint64 key, const QString& reason)
{
    // rowCount does not yet include the failing row, so it is that row's 0-based index.
    stop = Fault{rowCount, key, reason};
    return Step::Stopped;
}

BalanceRows::Step BalanceRows::add(qint64 key, std::string_view debit, std::string_view credit,
                                   std::optional<std::string_view> stored)
{
    // The first row is exempt because lastKey starts at 0 and a rowid may be zero or negative.
    if (rowCount > 0 && key <= lastKey)
        return stopAt(key, tr("it was reached out of order; the run was stopped."));
    const std::optional<Decimal> debitAmount = balanceAmount(debit);
    if (!debitAmount)
        return stopAt(key, unreadableAmount(tr("Debit"), debit));
    const std::optional<Decimal> creditAmount = balanceAmount(credit);
    if (!creditAmount)
        return stopAt(key, unreadableAmount(tr("Credit"), credit));
    // Debit 100 and Credit 30 in the first row give 70; Credit 50 alone in the next gives 20.
    const std::optional<Decimal> next = nextBalance(
        rowCount > 0 ? std::optional<Decimal>(previous) : std::nullopt, *debitAmount, *creditAmount);
    if (!next)
        return stopAt(key, tr("its balance is too large to be kept."));
    previous = *next;
    lastKey = key;
    ++rowCount;
    next->canonicalBytes(text);
    // Bytes are compared, not values, so an equal amount written differently counts as changed.
    if (stored && *stored == text)
        return Step::Kept;
    ++changedCount;
    return Step::Changed;
}

bool BalanceRows::reportReading()
{
    if (progress && rowCount % reportStep == 0 && !progress(BalanceStep::Reading, rowCount, total))
        userCancelled = true;
    return !userCancelled;
}

bool BalanceRows::reportWriting(qint64 written)
{
    // changedCount is the final total only once every row has been added.
    if (progress && !progress(BalanceStep::Writing, written, changedCount))
        userCancelled = true;
    return !userCancelled;
}
