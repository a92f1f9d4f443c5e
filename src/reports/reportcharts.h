#pragma once

#include "reports/balanceovertime.h"
#include "reports/pricehistory.h"
#include "reports/spending.h"

#include <QLocale>

class QChart;

namespace reports {

// The charts of the four reports, drawn by Qt Charts. The figures stay exact: the chart's numbers
// place its bars and points, and each bar and point shows its exact figure in the regional form
// as its tool tip. The chart belongs to the caller (a QChartView takes it).

// Stacked bars a month, one stack for each of the five largest categories and "Other".
QChart* spendingByMonthChart(const SpendingByMonth& spending, const QLocale& locale = QLocale());
// Bars sorted by amount, each category named with its share.
QChart* spendingByCategoryChart(const SpendingByCategory& spending, const QLocale& locale = QLocale());
// The price over the purchase dates, a line with its points.
QChart* priceHistoryChart(const PriceHistory& history, const QLocale& locale = QLocale());
// The running balance over the dates, reduced to what `columns` pixel columns can show.
QChart* balanceLineChart(const BalanceOverTime& balance, int columns, const QLocale& locale = QLocale());
// Debit and credit a month, side by side.
QChart* debitCreditChart(const BalanceOverTime& balance, const QLocale& locale = QLocale());

// How many categories the chart of spending by category shows as bars; the rest is one "Other"
// bar (the table lists them all).
constexpr int categoriesCharted = 12;

// How many months the bar charts show, the last ones (the table lists every month): the chart of
// spending by month has the window's height, debit and credit share it with the balance line.
constexpr size_t monthsCharted = 36;
constexpr size_t debitCreditMonthsCharted = 12;
// The last `limit` of the months.
std::vector<MonthKey> chartedMonths(const std::vector<MonthKey>& months, size_t limit = monthsCharted);
// The months under bars, as short as their number asks: "Dec 2026" for a few; "Dec" for many,
// with the year at the first and at each January ("Jan 27").
QStringList monthBarLabels(const std::vector<MonthKey>& months, const QLocale& locale = QLocale());

// "Dec 2026", in the locale's words.
QString monthLabel(MonthKey month, const QLocale& locale = QLocale());

} // namespace reports
