/*
 * Turns a TableContent into printed pages in two passes: paginateTable first decides where every
 * page begins, then TablePainter draws the pages asked for from those positions. TableStyle
 * supplies both passes with the same fonts and heights, so what was measured is what gets drawn.
 * RowLayouts reads and wraps rows for both, holding one at a time. Since a row may be read again
 * for painting, the content's row function has to give the same cells for the same index
 * throughout a job, or the page cuts no longer match the lines.
 */
#include "platform/tablereport.h"

#include "platform/fonts.h"
#include "platform/textlines.h"

#include <QFontMetricsF>
#include <QPagedPaintDevice>
#include <QPainter>
#include <algorithm>
#include <cmath>

namespace platform {

namespace {

// Heights that fill a space exactly must not be pushed off by rounding.
constexpr double tolerance = 1e-6;

// Rows laid out between two reports of how far the layout is.
constexpr qint64 rowsPerProgressStep = 256;

qint64 itemsThatFit(double space, double itemHeight)
{
    if (itemHeight <= 0)
        return 1;
    // At least one per page, so that a page too small for a row still makes progress.
    return std::max<qint64>(1, static_cast<qint64>(std::floor((space + tolerance) / itemHeight)));
}

// For counts of 0 or more and perPage of at least 1, which itemsThatFit guarantees: 45 footer
// lines at 20 a page give 64 / 20 = 3 pages.
qint64 divideRoundingUp(qint64 count, qint64 perPage)
{
    return (count + perPage - 1) / perPage;
}

// A cell of a column that does not wrap shows one line: line breaks and tabs become blanks.
QString singleLine(QString text)
{
    // The pair goes first; replaced one character at a time it would leave two blanks.
    text.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    for (const QChar breakChar : {QChar(u'\r'), QChar(u'\n'), QChar(u'\t'), QChar(QChar::LineSeparator),
                                  QChar(QChar::ParagraphSeparator)})
        text.replace(breakChar, u' ');
    return text;
}

// Fonts, spacing and column positions of one print job, in the device's pixels.
class TableStyle
{
public:
    TableStyle(const TableContent& content, const QPagedPaintDevice& device)
        : m_device(&device), m_pointsToPixels(device.logicalDpiY() / 72.0), m_pageWidth(device.width()),
          m_pageHeight(device.height())
    {
        placeColumns(content);
    }

    // The factor comes from the vertical resolution and serves horizontal distances too: at 1200
    // dpi, 3 points are 50 pixels.
    double pt(double points) const { return points * m_pointsToPixels; }
    double pageWidth() const { return m_pageWidth; }
    double pageHeight() const { return m_pageHeight; }
    double cellPadding() const { return pt(3); }
    double thinLine() const { return pt(0.5); }
    const QPaintDevice* device() const { return m_device; }

    // geometry() measures these fonts and TablePainter draws with them, so a changed size moves
    // the page breaks along with the text.
    const QFont titleFont = sansFont(14, true);
    const QFont dateFont = sansFont(9);
    const QFont runningHeaderFont = sansFont(8);
    const QFont headerFont = sansFont(9, true);
    const QFont cellFont = sansFont(9);
    const QFont pageNumberFont = sansFont(8);

    QFontMetricsF metrics(const QFont& font) const { return QFontMetricsF(font, m_device); }
    double lineHeight(const QFont& font) const { return metrics(font).height(); }

    // These heights are what pagination reserves, while the paint methods place their text with
    // point distances of their own. A distance changed here has to be changed there as well: the 2
    // points between title and date, for one, appear again in paintTitle.
    TablePageGeometry geometry() const
    {
        const TableStyle& s = *this;
        TablePageGeometry geometry;
        geometry.pageHeight = s.pageHeight();
        geometry.titleHeight = s.lineHeight(s.titleFont) + s.pt(2) + s.lineHeight(s.dateFont) + s.pt(12);
        geometry.runningHeaderHeight = s.lineHeight(s.runningHeaderFont) + s.pt(10);
        // Three lines, so that long captions of narrow columns wrap instead of being cut.
        geometry.columnHeaderHeight = 3 * s.lineHeight(s.headerFont) + s.pt(6);
        geometry.lineHeight = s.lineHeight(s.cellFont);
        geometry.rowHeight = geometry.lineHeight + s.pt(4);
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
        bool wraps = false;
    };
    const QList<Column>& columns() const { return m_columns; }
    bool anyColumnWraps() const
    {
        return std::any_of(m_columns.begin(), m_columns.end(), [](const Column& c) { return c.wraps; });
    }
    double textWidth(const Column& column) const { return std::max(0.0, column.width - 2 * cellPadding()); }

private:
    // Shares the page width out by relative weight: weights 1 and 3 on 800 pixels give columns of
    // 200 and 600, starting at 0 and 200. The headers decide how many columns there are; a missing
    // width counts as 1 and a negative one as 0.
    void placeColumns(const TableContent& content)
    {
        const qsizetype count = content.headers.size();
        QList<double> weights;
        for (qsizetype i = 0; i < count; ++i)
            weights.append(i < content.columnWidths.size() ? std::max(0.0, content.columnWidths[i]) : 1.0);
        double total = 0;
        for (double weight : weights)
            total += weight;
        // With no usable weight the columns become equally wide, which also avoids dividing by
        // zero.
        if (total <= 0) {
            weights.fill(1.0);
            total = double(count);
        }
        double left = 0;
        for (qsizetype i = 0; i < count; ++i) {
            const double width = m_pageWidth * weights[i] / total;
            const bool right = content.rightAlignedColumns.contains(int(i));
            m_columns.append({left, width, right ? Qt::AlignRight : Qt::AlignLeft,
                              content.wrappedColumns.contains(int(i))});
            left += width;
        }
    }

    const QPaintDevice* m_device;
    double m_pointsToPixels;
    double m_pageWidth;
    double m_pageHeight;
    QList<Column> m_columns;
};

// One row's cells, the wrapped ones broken into the lines they print as.
struct RowLayout
{
    QStringList cells;
    QList<QList<TextLine>> lines; // per column; empty for a column that does not wrap
    qint64 lineCount = 1;
};

// Lays out rows one at a time, keeping the last: a row taller than a page is read and wrapped
// once for all the pages it covers.
class RowLayouts
{
public:
    RowLayouts(const TableContent& content, const TableStyle& style)
        : m_content(content), m_style(style), m_wrapper(style.cellFont, style.device())
    {
    }

    // The reference points at the one row kept, so its contents change with the next call for
    // another index. Without a row function a row has no cells but still takes one line.
    const RowLayout& row(qint64 index)
    {
        if (index == m_index)
            return m_row;
        m_index = index;
        m_row = RowLayout();
        m_row.cells = m_content.row ? m_content.row(index) : QStringList();
        const QList<TableStyle::Column>& columns = m_style.columns();
        // Cells beyond the last header are dropped, and a row with fewer cells than headers leaves
        // the remaining columns blank.
        const qsizetype count = std::min(m_row.cells.size(), columns.size());
        m_row.lines.resize(count);
        for (qsizetype i = 0; i < count; ++i) {
            if (!columns[i].wraps)
                continue;
            const QString& text = m_row.cells[i];
            const double width = m_style.textWidth(columns[i]);
            // The paragraphs of a cell append to one list, so line numbers run on through the
            // whole cell, and the cell with the most lines sets the height of the row.
            for (const Paragraph& paragraph : paragraphsOf(text))
                m_wrapper.wrap(text, paragraph, width, m_row.lines[i]);
            m_row.lineCount = std::max<qint64>(m_row.lineCount, m_row.lines[i].size());
        }
        return m_row;
    }

private:
    const TableContent& m_content;
    const TableStyle& m_style;
    LineWrapper m_wrapper;
    // Matches no row, as rows count from 0, so the first call lays its row out.
    qint64 m_index = -1;
    RowLayout m_row;
};

// Paints the pages of one print job.
class TablePainter
{
public:
    // Content, style, rows and painter are held by reference and must outlive this object.
    TablePainter(const TableContent& content, const TableStyle& style, RowLayouts& rows, QPainter& painter)
        : m_content(content), m_style(style), m_rows(rows), m_painter(painter)
    {
    }

    // Works down the page with y, adding for each part the height that paginateTable reserved for
    // it. The page number is placed from the bottom edge instead and does not depend on y.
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
        const qint64 lastRow = page.to.line > 0 ? page.to.row : page.to.row - 1;
        for (qint64 row = page.from.row; row <= lastRow; ++row) {
            const RowLayout& layout = m_rows.row(row);
            const qint64 first = row == page.from.row ? page.from.line : 0;
            const qint64 end = row == page.to.row ? page.to.line : layout.lineCount;
            // Must stay the same formula as pieceHeight in paginateTable. A piece continued from
            // the page before also gets a full rowHeight for its first line, padding included.
            const double height = geometry.rowHeight + double(end - first - 1) * geometry.lineHeight;
            paintRowLines(layout, first, end, y, geometry);
            y += height;
            // A row that goes on over the next page gets no rule until its last line is printed.
            if (end == layout.lineCount && m_style.anyColumnWraps())
                paintRule(y, QColor(190, 190, 190)); // rows of several lines need telling apart
        }
        if (page.footerLineCount > 0) {
            // The rule and the gap part the footer from the rows above it; a page of footer lines
            // only has neither, and paginateTable leaves the gap out there too.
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
        // The title gives way to the date: it gets what the date and a 12 point gap leave, down to
        // nothing on a very narrow page.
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

    // Lines first .. end - 1 of a row, from top down. A cell that does not wrap is on the first.
    void paintRowLines(const RowLayout& layout, qint64 first, qint64 end, double top,
                       const TablePageGeometry& geometry)
    {
        const QList<TableStyle::Column>& columns = m_style.columns();
        // Half of what a row has beyond its line height, so the first wrapped line sits level with
        // the vertically centred cells that do not wrap.
        const double padding = (geometry.rowHeight - geometry.lineHeight) / 2;
        for (qsizetype i = 0; i < layout.lines.size(); ++i) {
            const TableStyle::Column& column = columns[i];
            const QString& text = layout.cells[i];
            if (!column.wraps) {
                // Only the piece that begins the row shows these cells; they are not repeated
                // where the row goes on over another page.
                if (first == 0)
                    drawCell(column, top, geometry.rowHeight, singleLine(text));
                continue;
            }
            const QList<TextLine>& lines = layout.lines[i];
            // A cell shorter than its row stops early, and one that ended on an earlier page draws
            // nothing here.
            const qint64 cellEnd = std::min<qint64>(end, lines.size());
            for (qint64 line = first; line < cellEnd; ++line) {
                const double y = top + padding + double(line - first) * geometry.lineHeight;
                drawText(m_style.cellFont, cellRect(column, y, geometry.lineHeight),
                         column.alignment | Qt::AlignVCenter, LineWrapper::shown(text, lines[line]));
            }
        }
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

    QRectF cellRect(const TableStyle::Column& column, double top, double height) const
    {
        return QRectF(column.left + m_style.cellPadding(), top, m_style.textWidth(column), height);
    }

    void paintRule(double y, const QColor& colour = Qt::black)
    {
        // Restoring the painter keeps the rule's thin, perhaps grey, pen away from the text drawn
        // afterwards.
        m_painter.save();
        m_painter.setPen(QPen(colour, m_style.thinLine()));
        m_painter.drawLine(QPointF(0, y), QPointF(m_style.pageWidth(), y));
        m_painter.restore();
    }

    void drawCell(const TableStyle::Column& column, double top, double height, const QString& text)
    {
        const QRectF rect = cellRect(column, top, height);
        const QString shown =
            m_style.metrics(m_style.cellFont).elidedText(text, Qt::ElideRight, rect.width());
        drawText(m_style.cellFont, rect, column.alignment | Qt::AlignVCenter, shown);
    }

    // A caption wraps onto the header's three lines at blanks, or anywhere when a word is too long.
    void drawHeaderCell(const TableStyle::Column& column, double top, double height, const QString& text)
    {
        const QFont& font = m_style.headerFont;
        const QRectF rect = cellRect(column, top, height);
        const QFontMetricsF metrics = m_style.metrics(font);
        int wrap = Qt::TextWordWrap;
        // Wrapping at blanks is tried first; half a pixel too much is put down to rounding.
        if (metrics.boundingRect(rect, wrap | int(column.alignment), text).height() > rect.height() + 0.5)
            wrap = Qt::TextWrapAnywhere;
        m_painter.setFont(font);
        m_painter.save();
        // Whatever still does not fit is cut at the cell's edge instead of running into its
        // neighbours.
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
    const TableStyle& m_style;
    RowLayouts& m_rows;
    QPainter& m_painter;
};

// Without wrapped columns rowLines stays empty, so counting the pages of a long list does not read
// a single row.
TablePagination paginate(const TableContent& content, const TableStyle& style, RowLayouts& rows,
                         qint64 atMostPages)
{
    RowLines rowLines;
    if (style.anyColumnWraps())
        rowLines = [&rows](qint64 row) { return rows.row(row).lineCount; };
    return paginateTable(style.geometry(), content.rowCount, rowLines, content.footerLines.size(),
                         atMostPages);
}

} // namespace

// An index out of range gives an empty page. Pages that carry rows come first, each ending where
// the next begins, and pages of footer lines follow.
TablePage TablePagination::page(qint64 index) const
{
    TablePage page;
    const qint64 rowPageCount = rowPageStarts.size();
    if (index < 0 || index >= pageCount)
        return page;
    const TablePosition end{rowCount, 0};
    if (index < rowPageCount) {
        page.hasColumnHeader = true;
        page.from = rowPageStarts[index];
        page.to = index + 1 < rowPageCount ? rowPageStarts[index + 1] : end;
        if (index == rowPageCount - 1 && !footerOnNewPage)
            page.footerLineCount = footerLineCount;
        return page;
    }
    page.from = end;
    page.to = end;
    page.firstFooterLine = (index - rowPageCount) * footerLinesPerPage;
    page.footerLineCount = std::min(footerLinesPerPage, footerLineCount - page.firstFooterLine);
    return page;
}

// Walks through the rows once, with `at` as the next line to place and `space` as the height left
// on the current page. An empty table still gets one page, with its column header.
TablePagination paginateTable(const TablePageGeometry& geometry, qint64 rowCount, const RowLines& rowLines,
                              qint64 footerLineCount, qint64 atMostPages)
{
    const TablePageGeometry& g = geometry;
    TablePagination result;
    result.rowCount = std::max<qint64>(0, rowCount);
    result.footerLineCount = std::max<qint64>(0, footerLineCount);

    const double belowHeaders = g.pageHeight - g.pageNumberHeight - g.columnHeaderHeight;
    const double laterBody = belowHeaders - g.runningHeaderHeight;
    const auto pieceHeight = [&g](qint64 lines) { return g.rowHeight + double(lines - 1) * g.lineHeight; };
    // With a rowHeight of 14 and a lineHeight of 10, a space of 50 takes 1 + floor(36 / 10) = 4
    // lines, which are 44 high; a fifth would need 54.
    const auto linesThatFit = [&g](double space) -> qint64 {
        if (space + tolerance < g.rowHeight)
            return 0;
        if (g.lineHeight <= 0)
            return std::numeric_limits<qint64>::max();
        return 1 + static_cast<qint64>(std::floor((space - g.rowHeight + tolerance) / g.lineHeight));
    };

    // Rows are placed one after the other; a row that does not fit in what is left of a page goes
    // to the next, unless it is taller than a page: then it begins here and goes on over the next.
    result.rowPageStarts = {TablePosition{}};
    double space = belowHeaders - g.titleHeight;
    bool pageEmpty = true;
    TablePosition at;
    while (at.row < result.rowCount) {
        if (rowLines && at.line == 0 && at.row % rowsPerProgressStep == 0 &&
            !preparing(at.row, result.rowCount)) {
            result.complete = false;
            break;
        }
        const qint64 lines = rowLines ? std::max<qint64>(1, rowLines(at.row)) : 1;
        const double height = pieceHeight(lines - at.line);
        if (height <= space + tolerance) {
            space -= height;
            at = {at.row + 1, 0};
            pageEmpty = false;
            continue;
        }
        // Take 50 left, 100 on a later page, and the heights 14 and 10. A row of 6 lines (64)
        // moves on whole; one of 12 (124) puts 4 lines here and its other 8 (84) on the next page.
        // On a page still empty the row is split even if a later page could hold it, as the first
        // page may be the shorter one.
        qint64 fit = !pageEmpty && height <= laterBody + tolerance ? 0 : linesThatFit(space);
        if (pageEmpty)
            fit = std::max<qint64>(fit, 1); // a page too small for a line still takes one
        at.line += fit;
        // Reached when the line forced onto a page too small for it was the row's last; the next
        // page then begins with the following row.
        if (at.line >= lines)
            at = {at.row + 1, 0};
        result.rowPageStarts.append(at);
        if (result.rowPageStarts.size() > atMostPages) {
            result.complete = false;
            break;
        }
        space = laterBody;
        pageEmpty = true;
    }
    // A row that ended a page exactly leaves no page of its own behind.
    if (result.complete && result.rowPageStarts.size() > 1 &&
        result.rowPageStarts.last() == TablePosition{result.rowCount, 0}) {
        result.rowPageStarts.removeLast();
        // The last row used its page up, so footer lines have to start a new one.
        space = 0;
    }

    result.pageCount = result.rowPageStarts.size();
    if (!result.complete)
        return result;
    // The footer stays together: if the gap and all its lines do not fit under the last row, the
    // whole of it moves to pages of its own.
    const double footerHeight = g.footerGap + double(result.footerLineCount) * g.footerLineHeight;
    result.footerOnNewPage = result.footerLineCount > 0 && footerHeight > space + tolerance;
    result.footerLinesPerPage =
        itemsThatFit(g.pageHeight - g.pageNumberHeight - g.runningHeaderHeight, g.footerLineHeight);
    if (result.footerOnNewPage)
        result.pageCount += divideRoundingUp(result.footerLineCount, result.footerLinesPerPage);
    return result;
}

TableReport::TableReport(TableContent content) : m_content(std::move(content))
{
}

// Lays out the entire table even when only some pages were asked for, because "Page N of M" and
// the start of each page depend on all the rows before it. The painter begins only after that, so
// a print cancelled during layout has put nothing on the device.
void TableReport::paint(QPagedPaintDevice& device) const
{
    const TableStyle style(m_content, device);
    RowLayouts rows(m_content, style);
    const TablePagination pagination = paginate(m_content, style, rows, std::numeric_limits<qint64>::max());
    if (!pagination.complete)
        return; // stopped while laying out: nothing is painted
    QPainter painter;
    if (!painter.begin(&device))
        return;
    TablePainter pages(m_content, style, rows, painter);
    const TablePageGeometry geometry = style.geometry();
    paintRequestedPages(device, pagination.pageCount, [&](qint64 index) {
        pages.paintPage(pagination.page(index), geometry, index, pagination.pageCount);
    });
    painter.end();
}

// Runs the same pagination as paint(), without painting, and gives up once there are more than
// atMost pages of rows: for a limit of 500 a longer list returns 501.
qint64 TableReport::pageCount(QPagedPaintDevice& device, qint64 atMost) const
{
    const TableStyle style(m_content, device);
    RowLayouts rows(m_content, style);
    return paginate(m_content, style, rows, atMost).pageCount;
}

} // namespace platform
