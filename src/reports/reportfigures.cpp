/*
 * Turns the exact figures of the reports into text for windows, the clipboard and CSV, and
 * supplies notes and SQL fragments for the reports. Amounts and months are written one cell at a
 * time; a finished table then leaves as CSV bytes or as tab-separated lines. The notes come back
 * empty when there is nothing to tell.
 */
#include "reports/reportfigures.h"

#include "data/csvrows.h"
#include "data/filedate.h"

namespace reports {

QString amountText(const Decimal& amount, AmountForm form, const QLocale& locale)
{
    return form == AmountForm::Stored ? amount.toCanonicalText() : amount.toRegionalText(locale);
}

QString amountText(const std::optional<Decimal>& amount, AmountForm form, const QLocale& locale)
{
    return amount ? amountText(*amount, form, locale) : QStringLiteral("too large to be added up exactly");
}

QString monthText(MonthKey month)
{
    if (month == undatedMonth)
        return QStringLiteral("undated");
    // The key splits by 100: 202603 gives 2026 and 3, padded to "2026-03".
    return QStringLiteral("%1-%2")
        .arg(month / 100, 4, 10, QLatin1Char('0'))
        .arg(month % 100, 2, 10, QLatin1Char('0'));
}

QDate monthStart(MonthKey month)
{
    // undatedMonth would give month 0, which is an invalid QDate.
    return QDate(month / 100, month % 100, 1);
}

QByteArray csvBytes(const FigureTable& table, char delimiter)
{
    // An empty figure (a product without category) is an empty field, not "".
    return csvText(QList<QStringList>{table.header} + table.rows, delimiter);
}

FigureExport exportOf(FigureTable table)
{
    // Counted before the table is moved into the function, which then owns it and can be called
    // more than once.
    const qint64 rows = table.rows.size();
    return {rows, [table = std::move(table)](char delimiter) { return csvBytes(table, delimiter); }};
}

QString tabSeparated(const FigureTable& table)
{
    QString out;
    const auto appendLine = [&](const QStringList& fields) {
        QStringList cleaned;
        for (const QString& field : fields) {
            QString text = field;
            // A tab or line break inside a field would split the cell or the row when pasted; a CR
            // LF pair becomes two spaces.
            text.replace(u'\t', u' ').replace(u'\n', u' ').replace(u'\r', u' ');
            cleaned.append(text);
        }
        out += cleaned.join(u'\t') + u'\n';
    };
    appendLine(table.header);
    for (const QStringList& row : table.rows)
        appendLine(row);
    return out;
}

QString leftOutNote(const SqlSumReport& leftOut)
{
    if (leftOut.unreadable == 0)
        return QString();
    // One arg call fills both places, so a "%1" in the stored text is not replaced in turn.
    return QStringLiteral("%1 left out of the sums: not a number (the first: \"%2\").")
        .arg(leftOut.unreadable == 1 ? QStringLiteral("1 amount is")
                                     : QStringLiteral("%1 amounts are").arg(leftOut.unreadable),
             leftOut.firstUnreadable);
}

QString slashedReadingNote(qint64 slashedDates)
{
    if (slashedDates == 0)
        return QString();
    const bool monthFirst = slashedDateOrder() == SlashedDateOrder::MonthFirst;
    return QStringLiteral("%1 %2 written with slashes, read %3 (01/02/2026 as %4), as your regional settings "
                          "write dates.")
        .arg(slashedDates)
        .arg(slashedDates == 1 ? QStringLiteral("date is") : QStringLiteral("dates are"))
        .arg(monthFirst ? QStringLiteral("month first") : QStringLiteral("day first"))
        .arg(QLocale().toString(QDate(2026, monthFirst ? 1 : 2, monthFirst ? 2 : 1), QLocale::LongFormat));
}

QString slashedFlag(const QString& quotedField)
{
    return QStringLiteral("CASE WHEN instr(%1, '/') > 0 THEN 1 ELSE 0 END").arg(quotedField);
}

QString byteOrder(Connection connection)
{
    // Starts with a space, so it can be joined directly to an expression.
    return connection.onServer() ? QStringLiteral(R"( COLLATE "C")") : QString();
}

} // namespace reports
