/*
 * Works out how the balance moves over time and by month, then lays the figures out as tables or
 * CSV. The balance table is queried twice: row by row in stored order for the points and the check
 * of the running total, then grouped by month for the debit and credit sums. The points of the
 * first pass then supply the months' closing balances. The table and export functions work on that
 * result alone and do not go back to the database.
 */
#include "reports/balanceovertime.h"

#include "data/csvfield.h"
#include "data/database.h"
#include "data/filedate.h"
#include "data/runningbalance.h"
#include "data/statement.h"
#include "data/tabledescription.h"
#include "reports/pricehistory.h"

#include <map>

namespace reports {

namespace {

// A NULL sum stays empty, so that a month without one can be told from a month whose sum is zero.
std::optional<Decimal> sumText(const Statement& rows, int column)
{
    if (rows.isNull(column))
        return std::nullopt;
    return Decimal::parseStored(rows.utf8(column));
}

} // namespace

BalanceOverTime balanceOverTime(const Database& database)
{
    BalanceOverTime result;
    const SlashedDateOrder order = slashedDateOrder();
    Statement rows(database.handle(),
                   QStringLiteral("SELECT %1, %2, %3, %4 FROM %5 ORDER BY %6")
                       .arg(tables::balance.quoted(tables::BalanceDate),
                            tables::balance.quoted(tables::BalanceDebit),
                            tables::balance.quoted(tables::BalanceCredit),
                            tables::balance.quoted(tables::BalanceRunningTotal), tables::balance.quoted(),
                            // the stored order, as Generate Balance runs it
                            QLatin1String(database.handle().rowKey())));
    std::optional<Decimal> running;
    while (rows.step()) {
        BalancePoint point;
        const std::string_view date = rows.utf8(0);
        if (const std::optional<QDate> read = readFileDate(date, order)) {
            point.date = *read;
            if (date.find('/') != std::string_view::npos)
                ++result.slashedDates;
        } else {
            // An undated row is counted but still added below with an invalid date, so row
            // positions and the running check are not disturbed.
            ++result.undatedRows;
        }
        const std::string_view stored = rows.utf8(3);
        if (!stored.empty())
            point.balance = Decimal::parseStored(stored);
        // The running total is worked out again from debit and credit and compared with the stored
        // one until the first row that differs. An amount that cannot be read or a missing stored
        // balance counts as a difference too.
        if (result.generated) {
            const std::optional<Decimal> debit = balanceAmount(rows.utf8(1));
            const std::optional<Decimal> credit = balanceAmount(rows.utf8(2));
            running = debit && credit ? nextBalance(running, *debit, *credit) : std::nullopt;
            if (!running || !point.balance || *running != *point.balance) {
                result.generated = false;
                // The row is not in the list yet, so its number counted from 1 is the size plus
                // one: with two rows added, the third is recorded as 3.
                result.firstNotGenerated = static_cast<qint64>(result.rows.size()) + 1;
            }
        }
        result.rows.push_back(point);
    }

    // Declared before the statement that calls vorn_decimal_sum, and so destroyed after it; it is
    // also given result.leftOut to work with.
    const SqlDecimalSum sum(database.handle(), result.leftOut);
    Statement months(
        database.handle(),
        QStringLiteral(R"(SELECT vorn_month_key(%1) AS "month", vorn_decimal_sum(%2), )"
                       R"(vorn_decimal_sum(%3), count(*) FROM %4 GROUP BY "month" ORDER BY "month")")
            .arg(tables::balance.quoted(tables::BalanceDate), tables::balance.quoted(tables::BalanceDebit),
                 tables::balance.quoted(tables::BalanceCredit), tables::balance.quoted()));
    // The undated group is held back and added after the dated months, wherever the database sorts
    // a NULL month.
    std::optional<MonthDebitCredit> undated;
    while (months.step()) {
        MonthDebitCredit month{months.isNull(0) ? undatedMonth : static_cast<MonthKey>(months.integer(0)),
                               sumText(months, 1), sumText(months, 2), months.integer(3), std::nullopt};
        if (month.month == undatedMonth)
            undated = month;
        else
            result.months.push_back(month);
    }
    if (undated)
        result.months.push_back(*undated);
    // Each month's balance is that of its last row in stored order (an undated row is no month's).
    std::map<MonthKey, size_t> monthIndex;
    // Positions are taken once the undated month is in place, as nothing is added to the months
    // after this.
    for (size_t i = 0; i < result.months.size(); ++i)
        monthIndex[result.months[i].month] = i;
    // Later rows overwrite earlier ones, so the last row of a month decides, even when it has no
    // balance: March rows of 10, 12 and none leave March without one. A date in March 2024 looks
    // up 2024 * 100 + 3 = 202403.
    for (const BalancePoint& point : result.rows) {
        if (!point.date.isValid())
            continue;
        if (const auto found = monthIndex.find(point.date.year() * 100 + point.date.month());
            found != monthIndex.end())
            result.months[found->second].balance = point.balance;
    }
    return result;
}

FigureTable balanceTable(const BalanceOverTime& balance, AmountForm form, const QLocale& locale)
{
    FigureTable table{{QStringLiteral("Date"), QStringLiteral("Balance")}, {}};
    table.rows.reserve(static_cast<qsizetype>(balance.rows.size()));
    for (const BalancePoint& point : balance.rows)
        table.rows.append(
            {dayText(point.date), point.balance ? amountText(*point.balance, form, locale) : QString()});
    return table;
}

FigureExport balanceExport(std::shared_ptr<const BalanceOverTime> balance, AmountForm form,
                           const QLocale& locale)
{
    // The count is taken before the pointer is moved into the function returned, which then keeps
    // the rows alive until the export is written.
    const qint64 count = static_cast<qint64>(balance->rows.size());
    return {count, [rows = std::move(balance), form, locale](char delimiter) {
                QByteArray out =
                    csvBytes(FigureTable{{QStringLiteral("Date"), QStringLiteral("Balance")}, {}}, delimiter);
                out.reserve(static_cast<qsizetype>(rows->rows.size()) * 24);
                std::string text;
                for (const BalancePoint& point : rows->rows) {
                    out.append(dayText(point.date).toLatin1());
                    out.append(delimiter);
                    // A missing balance leaves the field empty after its delimiter, so the line
                    // still has two fields.
                    if (point.balance) {
                        if (form == AmountForm::Stored) {
                            point.balance->canonicalBytes(text);
                            out.append(text.data(), static_cast<qsizetype>(text.size()));
                        } else {
                            const QByteArray regional = point.balance->toRegionalText(locale).toUtf8();
                            // A regional amount can contain the delimiter itself, as "12,40" does
                            // in a comma-separated file, so it goes through the CSV field writer.
                            appendCsvField(
                                out,
                                std::string_view(regional.constData(), static_cast<size_t>(regional.size())),
                                delimiter);
                        }
                    }
                    out.append("\r\n");
                }
                return out;
            }};
}

FigureTable debitCreditTable(const BalanceOverTime& balance, AmountForm form, const QLocale& locale)
{
    FigureTable table{{QStringLiteral("Month"), QStringLiteral("Debit"), QStringLiteral("Credit"),
                       QStringLiteral("Balance")},
                      {}};
    for (const MonthDebitCredit& month : balance.months)
        table.rows.append({monthText(month.month), amountText(month.debit, form, locale),
                           amountText(month.credit, form, locale),
                           month.balance ? amountText(*month.balance, form, locale) : QString()});
    return table;
}

} // namespace reports
