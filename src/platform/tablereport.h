#pragma once

#include "platform/printservice.h"

#include <QList>
#include <QStringList>
#include <functional>

namespace platform {

// What a printed list shows. Rows are asked for one at a time while the pages are painted, so a
// list of a million rows prints without holding them.
struct TableContent
{
    QString title;                              // "Product list"
    QString dateText;                           // the date/time line under the title
    QStringList headers;                        // one per column
    QList<double> columnWidths;                 // relative widths, one per column
    QList<int> rightAlignedColumns;             // indexes of the number columns
    qint64 rowCount = 0;                        // rows 0 .. rowCount - 1
    std::function<QStringList(qint64 row)> row; // the cell texts of one row
    QStringList footerLines;                    // printed after the last row
};

// A list printed as a table: the column header row repeats on every page, rows have one fixed
// height (long cell text is cut short with "…", line breaks show as blanks), the footer lines
// follow the last row and every page ends with "Page N of M".
class TableReport : public PrintableReport
{
public:
    explicit TableReport(TableContent content);

    const TableContent& content() const { return m_content; }
    void paint(QPrinter& printer) const override;
    qint64 pageCount(QPrinter& printer) const override;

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
    double rowHeight = 0;
    double footerGap = 0; // between the last row and the footer lines
    double footerLineHeight = 0;
    double pageNumberHeight = 0; // the band at the bottom of every page
};

// What one page (0-based) holds.
struct TablePage
{
    qint64 firstRow = 0;
    qint64 rowCount = 0;
    bool hasColumnHeader = false; // pages that carry only footer lines have none
    qint64 firstFooterLine = 0;
    qint64 footerLineCount = 0;
};

// Where rows and footer lines fall. Rows have a fixed height, so all of it is known before
// anything is painted. No row is cut across pages; the footer lines start a new page when they
// do not fit under the last row.
struct TablePagination
{
    qint64 rowCount = 0;
    qint64 rowsOnFirstPage = 0;
    qint64 rowsPerPage = 0;  // on each later page
    qint64 rowPageCount = 1; // pages that carry rows (or the empty table's header)
    qint64 footerLineCount = 0;
    bool footerOnNewPage = false;
    qint64 footerLinesPerPage = 0; // on a page of footer lines only
    qint64 pageCount = 1;

    TablePage page(qint64 index) const;
};

TablePagination paginateTable(const TablePageGeometry& geometry, qint64 rowCount, qint64 footerLineCount);

} // namespace platform
