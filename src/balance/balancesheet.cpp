#include "balance/balancesheet.h"

#include "balance/balancecolumns.h"
#include "data/regionalamount.h"
#include "platform/clocktext.h"

#include <QCoreApplication>
#include <QLocale>

namespace {

QString tr(const char* text)
{
    return QCoreApplication::translate("BalanceSheet", text);
}

// A running sum; once it overflows it stays so.
struct Sum
{
    std::optional<Decimal> value = Decimal();

    void add(const QString& text, const QLocale& locale)
    {
        if (!value || text.trimmed().isEmpty())
            return;
        if (const std::optional<Decimal> amount = readRegionalAmount(text, locale))
            value = value->added(*amount);
    }
    QString text(const QLocale& locale) const
    {
        return value ? value->toRegionalText(locale) : tr("(too large)");
    }
};

} // namespace

BalanceTotals balanceTotals(qint64 rowCount, const BalanceSheetRow& row)
{
    const QLocale locale;
    Sum debit;
    Sum credit;
    QString lastBalance;
    for (qint64 i = 0; i < rowCount; ++i) {
        const QStringList cells = row(i);
        debit.add(cells.value(DebitColumn), locale);
        credit.add(cells.value(CreditColumn), locale);
        lastBalance = cells.value(BalanceColumn);
    }
    return {debit.text(locale), credit.text(locale), lastBalance};
}

platform::TableContent balanceSheet(qint64 rowCount, BalanceSheetRow row, const QDate& printedOn)
{
    const BalanceTotals totals = balanceTotals(rowCount, row);
    platform::TableContent content;
    content.title = tr("Personal Balance");
    content.dateText = tr("Printed on %1").arg(platform::shortDateText(printedOn));
    content.headers = balanceFields;
    // The grid's proportions, with room for a whole date and for long amounts.
    content.columnWidths = {1200, 2670, 345, 1500, 1500, 1700};
    content.rightAlignedColumns = amountColumns;
    // Nothing typed is cut on paper: a cell longer than its column goes on to further lines of its
    // row; what fits prints on one line, as on screen.
    for (qsizetype column = 0; column < content.headers.size(); ++column)
        content.wrappedColumns << int(column);
    content.rowCount = rowCount;
    content.row = std::move(row);
    content.footerLines = {tr("Total debit: %1").arg(totals.debit), tr("Total credit: %1").arg(totals.credit),
                           tr("Last balance: %1").arg(totals.lastBalance)};
    return content;
}
