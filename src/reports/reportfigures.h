#pragma once

#include "data/connection.h"
#include "data/decimal.h"
#include "data/exactsum.h"

#include <QDate>
#include <QLocale>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace reports {

// How amounts are written out of a report: the stored form ("1234.5", what a script reads) or
// the regional one ("1234,5" under German settings, what the windows show).
enum class AmountForm { Stored, Regional };

QString amountText(const Decimal& amount, AmountForm form, const QLocale& locale = QLocale());
// An amount that may have left the decimal range: the words saying so instead.
QString amountText(const std::optional<Decimal>& amount, AmountForm form, const QLocale& locale = QLocale());

// A month as the integer yyyymm (vorn_month_key); 0 for "no readable date".
using MonthKey = int;
constexpr MonthKey undatedMonth = 0;
// "2026-12", or "undated".
QString monthText(MonthKey month);
// The month's first day, for a chart's axis.
QDate monthStart(MonthKey month);

// The figures of a report as a table: what its window lists beside the chart, what Copy puts on
// the clipboard and what a CSV file receives.
struct FigureTable
{
    QStringList header;
    QList<QStringList> rows;
};

// The table as CSV (RFC 4180, data/csvfield.h), a header row first, lines ended by CRLF. An
// empty text is written as an empty field.
QByteArray csvBytes(const FigureTable& table, char delimiter);
// What Export figures and vorn --report write: the CSV of the figures, made when it is asked for
// (a balance sheet of a million rows is not kept twice as texts).
struct FigureExport
{
    qint64 rows = 0;
    std::function<QByteArray(char delimiter)> csv;
};
FigureExport exportOf(FigureTable table);

// The table as tab-separated lines, header first, for the clipboard.
QString tabSeparated(const FigureTable& table);

// SQL that is 1 where the quoted date field is written with slashes, else 0: an integer on both
// engines (a comparison is a boolean on a server, which its sums do not add up).
QString slashedFlag(const QString& quotedField);
// What makes a text column of the SQL sort by its bytes, as a file's texts sort by default: the
// server's "C" collation there, nothing on a file. Written after the expression.
QString byteOrder(Connection connection);

// The totals a sum left out because they are no number, in words; empty when none was.
QString leftOutNote(const SqlSumReport& leftOut);

// Which way slashed dates were read, in words for a report's note: "01/02/2026" is 1 February
// (day first) or 2 January (month first).
QString slashedReadingNote(qint64 slashedDates);

} // namespace reports
