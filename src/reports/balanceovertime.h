#pragma once

#include "data/exactsum.h"
#include "reports/reportfigures.h"

#include <memory>
#include <vector>

class Database;

namespace reports {

// One row of the balance sheet, in stored order: its "Date" (invalid where it reads as none) and
// its stored "Balance" (nullopt where empty). Kept small: a sheet may have a million rows.
struct BalancePoint
{
    QDate date;
    std::optional<Decimal> balance;
};

// "Debit" and "Credit" of the rows dated in one month (undatedMonth: no readable date).
struct MonthDebitCredit
{
    MonthKey month = undatedMonth;
    std::optional<Decimal> debit;
    std::optional<Decimal> credit;
    qint64 rows = 0;
    std::optional<Decimal> balance; // the stored Balance of the month's last row, in stored order
};

struct BalanceOverTime
{
    std::vector<BalancePoint> rows;       // in the order Generate Balance runs through them
    std::vector<MonthDebitCredit> months; // the dated months in order, the undated rows last
    // Whether every stored Balance is the running balance Generate Balance computes from the
    // debits and credits; else the first row (from 1) whose Balance is not.
    bool generated = true;
    qint64 firstNotGenerated = 0;
    qint64 undatedRows = 0;
    qint64 slashedDates = 0;
    SqlSumReport leftOut;
};

// Throws a DataError when the table cannot be read.
BalanceOverTime balanceOverTime(const Database& database);

// Date, Balance, in stored order; an undated row's date is written "undated".
FigureTable balanceTable(const BalanceOverTime& balance, AmountForm form, const QLocale& locale = QLocale());
// The CSV of balanceTable, written straight from the rows, which the export keeps.
FigureExport balanceExport(std::shared_ptr<const BalanceOverTime> balance, AmountForm form,
                           const QLocale& locale = QLocale());
// Month, Debit, Credit, Balance (of the month's last row).
FigureTable debitCreditTable(const BalanceOverTime& balance, AmountForm form,
                             const QLocale& locale = QLocale());

} // namespace reports
