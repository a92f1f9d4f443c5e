#pragma once

#include "platform/tablereport.h"

#include <QDate>
#include <QStringList>
#include <functional>

// One row of the balance sheet as the grid holds it: Date, Descriptions, F*, Debit, Credit, Balance,
// the amounts in the regional form, every text whole with its line breaks (not the beginning the
// grid shows of a very long one).
using BalanceSheetRow = std::function<QStringList(qint64 row)>;

struct BalanceTotals
{
    QString debit;       // the sum of the Debit column, regional form
    QString credit;      // the sum of the Credit column
    QString lastBalance; // the Balance of the last row, as shown
};

// The totals under the sheet. Empty cells count as 0; a cell that is not a number is left out of the
// sum (the sheet shows it as it stands).
BalanceTotals balanceTotals(qint64 rowCount, const BalanceSheetRow& row);

// The printed balance sheet: title, the day it was printed, the six columns with the amounts aligned
// to the right and long cells wrapped within their column, then the totals; the table report pages
// it and numbers the pages.
platform::TableContent balanceSheet(qint64 rowCount, BalanceSheetRow row, const QDate& printedOn);
