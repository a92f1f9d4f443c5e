#pragma once

#include <QList>
#include <QStringList>

// The six columns of the balance sheet, on screen and on paper: the fields of the table balance,
// each captioned with its name.
enum BalanceSheetColumn {
    DateColumn,
    DescriptionsColumn,
    MarkColumn,
    DebitColumn,
    CreditColumn,
    BalanceColumn
};

inline const QStringList balanceFields = {QStringLiteral("Date"),   QStringLiteral("Descriptions"),
                                          QStringLiteral("F*"),     QStringLiteral("Debit"),
                                          QStringLiteral("Credit"), QStringLiteral("Balance")};

// The amounts: shown and typed in the regional form, aligned to the right.
inline const QList<int> amountColumns = {DebitColumn, CreditColumn, BalanceColumn};
