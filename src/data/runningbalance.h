#pragma once

#include "data/decimal.h"

#include <optional>
#include <string_view>

// The balance sheet's rows run in the order they were stored in (rowid): Generate Balance computes
// the running balance in it and the reports draw it in it.
inline constexpr const char* balanceRowOrder = "rowid";

// An amount of the balance sheet as stored: canonical decimal text; empty (or NULL) counts 0.
// nullopt for a text that is no number the arithmetic can take.
std::optional<Decimal> balanceAmount(std::string_view stored);

// A row's running balance: its Debit minus its Credit, plus the balance of the row before it (none
// for the first row). nullopt when it leaves the decimal range.
std::optional<Decimal> nextBalance(const std::optional<Decimal>& previous, const Decimal& debit,
                                   const Decimal& credit);
