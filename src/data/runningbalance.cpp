/*
 * Parses stored amounts and carries a running balance from row to row.
 */
#include "data/runningbalance.h"

std::optional<Decimal> balanceAmount(std::string_view stored)
{
    if (stored.empty())
        return Decimal();
    return Decimal::parseStored(stored);
}

std::optional<Decimal> nextBalance(const std::optional<Decimal>& previous, const Decimal& debit,
                                   const Decimal& credit)
{
    const std::optional<Decimal> change = debit.subtracted(credit);
    // A nullopt result passed back in as previous would restart the sum here, as on a first row.
    if (!change || !previous)
        return change;
    return change->added(*previous);
}
