#pragma once

#include "data/tabledescription.h"

#include <QList>
#include <QStringList>

// The six columns of the balance sheet, on screen and on paper: the fields of the table balance
// as the table description gives them, each captioned with its name.
enum BalanceSheetColumn {
    DateColumn = tables::BalanceDate,
    DescriptionsColumn = tables::BalanceDescriptions,
    MarkColumn = tables::BalanceMark,
    DebitColumn = tables::BalanceDebit,
    CreditColumn = tables::BalanceCredit,
    BalanceColumn = tables::BalanceRunningTotal
};

inline const QStringList balanceFields = tables::balance.fieldNames();

// What the Balance column holds and which way its sign goes: the title's tooltip and the Help
// window say it.
inline const QString balanceSignExplained = QStringLiteral(
    "Balance is the running total in the stored order of the rows: the debits minus the credits of "
    "the row and of every row above it. An amount in Debit raises it and one in Credit lowers it, so "
    "a salary written in Credit gives a negative balance.");

// The amounts: shown and typed in the regional form, aligned to the right.
inline const QList<int> amountColumns = [] {
    QList<int> columns;
    for (int column = 0; column < int(tables::balance.columns.size()); ++column) {
        if (tables::balance.columns[column].isAmount())
            columns << column;
    }
    return columns;
}();
