#pragma once

#include "platform/printservice.h"

#include <QList>
#include <QStringList>
#include <functional>
#include <limits>

namespace platform {

// What a printed list shows. Rows are asked for one at a time while the pages are laid out and
// painted, so a list of a million rows prints without holding them.
struct TableContent
{
    QString title;                              // "Product list"
    QString dateText;                           // the date/time line under the title
    QStringList headers;                        // one per column
    QList<double> columnWidths;                 // relative widths, one per column
    QList<int> rightAlignedColumns;             // indexes of the number columns
    QList<int> wrappedColumns;                  // columns whose long texts wrap (the row grows)
    qint64 rowCount = 0;                        // rows 0 .. rowCount - 1
    std::function<QStringList(qint64 row)> row; // the cell texts of one row
    QStringList footerLines;                    // printed after the last row
};

// A list printed as a table: the column header row repeats on every page and the footer lines
// follow the last row; every page ends with "Page N of M". In a wrapped column a cell keeps its
// line breaks and wraps within the column, and its row grows to hold it; page breaks fall between
// rows, and only a row taller than a page goes on over the next. The other columns show one line,
// line breaks as blanks, cut short with "…".
class TableReport : public PrintableReport
{
public:
    explicit TableReport(TableContent content);

    const TableContent& content() const { return m_content; }
    void paint(QPagedPaintDevice& device) const override;
    qint64 pageCount(QPagedPaintDevice& device, qint64 atMost) const override;

private:
    TableContent m_content;
};

// Heights of the parts of a table page, all in one unit (device pixels when printing).
struct TablePageGeometry
{
    double pageHeight = 0;          // the printable area
    double titleHeight = 0;         // title and date line, first page only
    double runningHeaderHeight = 0; // the smaller title line of the later pages
    double columnHeaderHeight = 0;
    double rowHeight = 0;  // a row of one line
    double lineHeight = 0; // each further line of a row
    double footerGap = 0;  // between the last row and the footer lines
    double footerLineHeight = 0;
    double pageNumberHeight = 0; // the band at the bottom of every page
};

// A line of a row, both 0-based.
struct TablePosition
{
    qint64 row = 0;
    qint64 line = 0;
    friend bool operator==(const TablePosition&, const TablePosition&) = default;
};

// What one page (0-based) holds: the lines from `from` up to, not including, `to`. A row that
// goes on over the next page ends at to.line > 0 of to.row.
struct TablePage
{
    TablePosition from;
    TablePosition to;
    bool hasColumnHeader = false; // pages that carry only footer lines have none
    qint64 firstFooterLine = 0;
    qint64 footerLineCount = 0;
};

// The lines one row takes (at least 1).
using RowLines = std::function<qint64(qint64 row)>;

// Where rows and footer lines fall. The footer lines start a new page when they do not fit under
// the last row.
struct TablePagination
{
    qint64 rowCount = 0;
    QList<TablePosition>
        rowPageStarts; // where each page that carries rows (or the empty table's header) begins
    qint64 footerLineCount = 0;
    bool footerOnNewPage = false;
    qint64 footerLinesPerPage = 0; // on a page of footer lines only
    qint64 pageCount = 1;
    bool complete = true; // false when counting stopped early (more pages than asked, or cancelled)

    TablePage page(qint64 index) const;
};

// rowLines empty: every row takes one line. Stops once more than atMostPages pages are known, or
// when preparing() says the print is to stop.
TablePagination paginateTable(const TablePageGeometry& geometry, qint64 rowCount, const RowLines& rowLines,
                              qint64 footerLineCount,
                              qint64 atMostPages = std::numeric_limits<qint64>::max());

} // namespace platform
