#include "platform/tablereport.h"

#include "platform/fonts.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPrinter>
#include <algorithm>
#include <cmath>

namespace platform {

namespace {

// Heights that fill a space exactly must not be pushed off by rounding.
constexpr double tolerance = 1e-6;

qint64 itemsThatFit(double space, double itemHeight)
{
    if (itemHeight <= 0)
        return 1;
    // At least one per page, so that a page too small for a row still makes progress.
    return std::max<qint64>(1, static_cast<qint64>(std::floor((space + tolerance) / itemHeight)));
}

qint64 divideRoundingUp(qint64 count, qint64 perPage)
{
    return (count + perPage - 1) / perPage;
}

// A cell shows one line: line breaks and tabs become blanks.
QString singleLine(QString text)
{
    text.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    for (const QChar breakChar : {QChar(u'\r'), QChar(u'\n'), QChar(u'\t'), QChar(QChar::LineSeparator),
                                  QChar(QChar::ParagraphSeparator)})
        text.replace(breakChar, u' ');
    return text;
}

// Fonts, spacing and column positions of one print job, in the printer's device pixels.
class TableStyle
{
public:
    TableStyle(const TableContent& content, const QPrinter& printer)
        : m_device(&printer), m_pointsToPixels(printer.resolution() / 72.0), m_pageWidth(printer.width()),
          m_pageHeight(printer.height())
    {
        placeColumns(content);
    }

    double pt(double points) const { return points * m_pointsToPixels; }
    double pageWidth() const { return m_pageWidth; }
    double pageHeight() const { return m_pageHeight; }
    double cellPadding() const { return pt(3); }
    double thinLine() const { return pt(0.5); }

    const QFont titleFont = sansFont(14, true);
    const QFont dateFont = sansFont(9);
    const QFont runningHeaderFont = sansFont(8);
    const QFont headerFont = sansFont(9, true);
    const QFont cellFont = sansFont(9);
    const QFont pageNumberFont = sansFont(8);

    QFontMetricsF metrics(const QFont& font) const { return QFontMetricsF(font, m_device); }
    double lineHeight(const QFont& font) const { return metrics(font).height(); }

    TablePageGeometry geometry() const
    {
        const TableStyle& s = *this;
        TablePageGeometry geometry;
        geometry.pageHeight = s.pageHeight();
        geometry.titleHeight = s.lineHeight(s.titleFont) + s.pt(2) + s.lineHeight(s.dateFont) + s.pt(12);
        geometry.runningHeaderHeight = s.lineHeight(s.runningHeaderFont) + s.pt(10);
        // Three lines, so that long captions of narrow columns wrap instead of being cut.
        geometry.columnHeaderHeight = 3 * s.lineHeight(s.headerFont) + s.pt(6);
        geometry.rowHeight = s.lineHeight(s.cellFont) + s.pt(4);
        geometry.footerGap = s.pt(8);
        geometry.footerLineHeight = s.lineHeight(s.cellFont) + s.pt(3);
        geometry.pageNumberHeight = s.lineHeight(s.pageNumberFont) + s.pt(10);
        return geometry;
    }

    struct Column
    {
        double left = 0;
        double width = 0;
        Qt::Alignment alignment = Qt::AlignLeft;
    };
    const QList<Column>& columns() const { return m_columns; }

private:
    void placeColumns(const TableContent& content)
    {
        const qsizetype count = content.headers.size();
        QList<double> weights;
        for (qsizetype i = 0; i < count; ++i)
            weights.append(i < content.columnWidths.size() ? std::max(0.0, content.columnWidths[i]) : 1.0);
        double total = 0;
        for (double weight : weights)
            total += weight;
        if (total <= 0) {
            weights.fill(1.0);
            total = double(count);
        }
        double left = 0;
        for (qsizetype i = 0; i < count; ++i) {
            const double width = m_pageWidth * weights[i] / total;
            const bool right = content.rightAlignedColumns.contains(int(i));
            m_columns.append({left, width, right ? Qt::AlignRight : Qt::AlignLeft});
            left += width;
        }
    }

    const QPaintDevice* m_device;
    double m_pointsToPixels;
    double m_pageWidth;
    double m_pageHeight;
    QList<Column> m_columns;
};

// Paints the pages of one print job.
class TablePainter
{
public:
    TablePainter(const TableContent& content, QPrinter& printer, QPainter& painter)
        : m_content(content), m_style(content, printer), m_painter(painter)
    {
    }

    TablePageGeometry geometry() const { return m_style.geometry(); }

    void paintPage(const TablePage& page, const TablePageGeometry& geometry, qint64 pageIndex,
                   qint64 pageCount)
    {
        double y = 0;
        if (pageIndex == 0) {
            paintTitle();
            y += geometry.titleHeight;
        } else {
            paintRunningHeader(geometry.runningHeaderHeight);
            y += geometry.runningHeaderHeight;
        }
        if (page.hasColumnHeader) {
            paintColumnHeader(y, geometry.columnHeaderHeight);
            y += geometry.columnHeaderHeight;
        }
        for (qint64 row = page.firstRow; row < page.firstRow + page.rowCount; ++row) {
            paintRow(row, y, geometry.rowHeight);
            y += geometry.rowHeight;
        }
        if (page.footerLineCount > 0) {
            if (page.hasColumnHeader) {
                paintRule(y + m_style.pt(2));
                y += geometry.footerGap;
            }
            paintFooterLines(page, y, geometry.footerLineHeight);
        }
        paintPageNumber(pageIndex + 1, pageCount, geometry.pageNumberHeight);
    }

private:
    void paintTitle()
    {
        const TableStyle& s = m_style;
        const double titleHeight = s.lineHeight(s.titleFont);
        const QRectF titleLine = textLine(0, titleHeight);
        drawText(s.titleFont, titleLine, Qt::AlignLeft,
                 s.metrics(s.titleFont)
                     .elidedText(singleLine(m_content.title), Qt::ElideRight, titleLine.width()));
        m_painter.setPen(QColor(70, 70, 70));
        drawText(s.dateFont, textLine(titleHeight + s.pt(2), s.lineHeight(s.dateFont)), Qt::AlignLeft,
                 m_content.dateText);
        m_painter.setPen(Qt::black);
    }

    void paintRunningHeader(double height)
    {
        const TableStyle& s = m_style;
        const QRectF line = textLine(0, s.lineHeight(s.runningHeaderFont));
        m_painter.setPen(QColor(70, 70, 70));
        const QFontMetricsF metrics = s.metrics(s.runningHeaderFont);
        const double titleWidth = line.width() - metrics.horizontalAdvance(m_content.dateText) - s.pt(12);
        drawText(s.runningHeaderFont, line, Qt::AlignLeft,
                 metrics.elidedText(singleLine(m_content.title), Qt::ElideRight, std::max(0.0, titleWidth)));
        drawText(s.runningHeaderFont, line, Qt::AlignRight, m_content.dateText);
        m_painter.setPen(Qt::black);
        paintRule(height - s.pt(5));
    }

    void paintColumnHeader(double top, double height)
    {
        const TableStyle& s = m_style;
        for (qsizetype i = 0; i < m_content.headers.size(); ++i)
            drawHeaderCell(s.columns()[i], top, height - s.pt(2), m_content.headers[i]);
        paintRule(top + height - s.pt(1.5));
    }

    void paintRow(qint64 row, double top, double height)
    {
        const QStringList cells = m_content.row ? m_content.row(row) : QStringList();
        const qsizetype count = std::min(cells.size(), m_style.columns().size());
        for (qsizetype i = 0; i < count; ++i)
            drawCell(m_style.cellFont, m_style.columns()[i], top, height, singleLine(cells[i]));
    }

    void paintFooterLines(const TablePage& page, double top, double lineHeight)
    {
        const qint64 end = page.firstFooterLine + page.footerLineCount;
        for (qint64 line = page.firstFooterLine; line < end; ++line) {
            drawText(m_style.cellFont, textLine(top, lineHeight), Qt::AlignLeft | Qt::AlignVCenter,
                     singleLine(m_content.footerLines[line]));
            top += lineHeight;
        }
    }

    void paintPageNumber(qint64 number, qint64 count, double bandHeight)
    {
        const TableStyle& s = m_style;
        const QRectF band(0, s.pageHeight() - bandHeight, s.pageWidth(), bandHeight);
        drawText(s.pageNumberFont, band, Qt::AlignHCenter | Qt::AlignBottom,
                 QStringLiteral("Page %1 of %2").arg(number).arg(count));
    }

    // A line of text across the page, its left edge in line with the cell texts.
    QRectF textLine(double top, double height) const
    {
        const double padding = m_style.cellPadding();
        return QRectF(padding, top, m_style.pageWidth() - 2 * padding, height);
    }

    void paintRule(double y)
    {
        m_painter.save();
        m_painter.setPen(QPen(Qt::black, m_style.thinLine()));
        m_painter.drawLine(QPointF(0, y), QPointF(m_style.pageWidth(), y));
        m_painter.restore();
    }

    void drawCell(const QFont& font, const TableStyle::Column& column, double top, double height,
                  const QString& text)
    {
        const double padding = m_style.cellPadding();
        const QRectF rect(column.left + padding, top, std::max(0.0, column.width - 2 * padding), height);
        const QString shown = m_style.metrics(font).elidedText(text, Qt::ElideRight, rect.width());
        drawText(font, rect, column.alignment | Qt::AlignVCenter, shown);
    }

    // A caption wraps onto the header's three lines at blanks, or anywhere when a word is too long.
    void drawHeaderCell(const TableStyle::Column& column, double top, double height, const QString& text)
    {
        const QFont& font = m_style.headerFont;
        const double padding = m_style.cellPadding();
        const QRectF rect(column.left + padding, top, std::max(0.0, column.width - 2 * padding), height);
        const QFontMetricsF metrics = m_style.metrics(font);
        int wrap = Qt::TextWordWrap;
        if (metrics.boundingRect(rect, wrap | int(column.alignment), text).height() > rect.height() + 0.5)
            wrap = Qt::TextWrapAnywhere;
        m_painter.setFont(font);
        m_painter.save();
        m_painter.setClipRect(rect);
        m_painter.drawText(rect, wrap | int(column.alignment | Qt::AlignBottom), singleLine(text));
        m_painter.restore();
    }

    void drawText(const QFont& font, const QRectF& rect, Qt::Alignment alignment, const QString& text)
    {
        m_painter.setFont(font);
        m_painter.drawText(rect, int(alignment) | Qt::TextSingleLine, text);
    }

    const TableContent& m_content;
    TableStyle m_style;
    QPainter& m_painter;
};

} // namespace

TablePage TablePagination::page(qint64 index) const
{
    TablePage page;
    if (index < 0 || index >= pageCount)
        return page;
    if (index < rowPageCount) {
        page.hasColumnHeader = true;
        const qint64 first = index == 0 ? 0 : rowsOnFirstPage + (index - 1) * rowsPerPage;
        const qint64 end = index == 0 ? rowsOnFirstPage : first + rowsPerPage;
        page.firstRow = std::min(first, rowCount);
        page.rowCount = std::min(end, rowCount) - page.firstRow;
        if (index == rowPageCount - 1 && !footerOnNewPage)
            page.footerLineCount = footerLineCount;
        return page;
    }
    page.firstRow = rowCount;
    page.firstFooterLine = (index - rowPageCount) * footerLinesPerPage;
    page.footerLineCount = std::min(footerLinesPerPage, footerLineCount - page.firstFooterLine);
    return page;
}

TablePagination paginateTable(const TablePageGeometry& geometry, qint64 rowCount, qint64 footerLineCount)
{
    const TablePageGeometry& g = geometry;
    TablePagination result;
    result.rowCount = std::max<qint64>(0, rowCount);
    result.footerLineCount = std::max<qint64>(0, footerLineCount);

    const double belowHeaders = g.pageHeight - g.pageNumberHeight - g.columnHeaderHeight;
    const double firstBody = belowHeaders - g.titleHeight;
    const double laterBody = belowHeaders - g.runningHeaderHeight;
    result.rowsOnFirstPage = itemsThatFit(firstBody, g.rowHeight);
    result.rowsPerPage = itemsThatFit(laterBody, g.rowHeight);
    if (result.rowCount > result.rowsOnFirstPage)
        result.rowPageCount =
            1 + divideRoundingUp(result.rowCount - result.rowsOnFirstPage, result.rowsPerPage);

    const bool onePage = result.rowPageCount == 1;
    const qint64 rowsOnLastPage =
        onePage ? result.rowCount
                : result.rowCount - result.rowsOnFirstPage - (result.rowPageCount - 2) * result.rowsPerPage;
    const double spaceLeft = (onePage ? firstBody : laterBody) - double(rowsOnLastPage) * g.rowHeight;
    const double footerHeight = g.footerGap + double(result.footerLineCount) * g.footerLineHeight;
    result.footerOnNewPage = result.footerLineCount > 0 && footerHeight > spaceLeft + tolerance;
    result.footerLinesPerPage =
        itemsThatFit(g.pageHeight - g.pageNumberHeight - g.runningHeaderHeight, g.footerLineHeight);

    result.pageCount = result.rowPageCount;
    if (result.footerOnNewPage)
        result.pageCount += divideRoundingUp(result.footerLineCount, result.footerLinesPerPage);
    return result;
}

TableReport::TableReport(TableContent content) : m_content(std::move(content))
{
}

void TableReport::paint(QPrinter& printer) const
{
    QPainter painter;
    if (!painter.begin(&printer))
        return;
    TablePainter pages(m_content, printer, painter);
    const TablePageGeometry geometry = pages.geometry();
    const TablePagination pagination =
        paginateTable(geometry, m_content.rowCount, m_content.footerLines.size());

    bool firstPrinted = true;
    for (qint64 index = 0; index < pagination.pageCount; ++index) {
        if (!isPageRequested(printer, index + 1))
            continue;
        if (!firstPrinted && !printer.newPage())
            break;
        firstPrinted = false;
        pages.paintPage(pagination.page(index), geometry, index, pagination.pageCount);
        if (!pagePrinted(index + 1, pagination.pageCount)) {
            printer.abort(); // the user cancelled: nothing half-printed is kept
            break;
        }
    }
    painter.end();
}

qint64 TableReport::pageCount(QPrinter& printer) const
{
    const TablePageGeometry geometry = TableStyle(m_content, printer).geometry();
    return paginateTable(geometry, m_content.rowCount, m_content.footerLines.size()).pageCount;
}

} // namespace platform
