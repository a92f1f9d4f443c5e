/*
 * Lays a report out as pages of title, chart, notes and a table of figures, and draws them on a
 * paged device. Counting and painting go through the same run, without and with a painter, so both
 * break the pages at the same rows. The height used so far is carried in y, which moves on whether
 * or not anything is drawn. When painting, run first calls itself to count, because the footer
 * needs the total before the first page is finished.
 */
#include "reports/reportdocument.h"

#include <QFontMetricsF>
#include <QGraphicsView>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QWidget>
#include <algorithm>

namespace reports {

ReportDocument::ReportDocument(QString title, const QWidget& shown, FigureTable figures, QStringList notes)
    : title(std::move(title)), chart(shown), chartSize(shown.size()), figures(std::move(figures)),
      notes(std::move(notes))
{
}

namespace {

// Whether a column holds figures (right-aligned): its first row reads as a number.
bool isFigureColumn(const FigureTable& figures, int column)
{
    // The first column names the row, so a month such as "2026-12" stays left-aligned although it
    // starts with a digit.
    if (column == 0 || figures.rows.isEmpty() || column >= figures.rows.first().size())
        return false;
    const QString& text = figures.rows.first()[column];
    return !text.isEmpty() && (text[0].isDigit() || text[0] == u'-');
}

} // namespace

qint64 ReportDocument::pageCount(QPagedPaintDevice& device, qint64 atMost) const
{
    Q_UNUSED(atMost);
    return run(device, nullptr);
}

void ReportDocument::paint(QPagedPaintDevice& device) const
{
    QPainter painter(&device);
    run(device, &painter);
}

// Returns the number of pages or, when painting is stopped early, the number of the last page
// finished.
qint64 ReportDocument::run(QPagedPaintDevice& device, QPainter* painter) const
{
    const double width = device.width();
    const double height = device.height();
    QFont body(QStringLiteral("Liberation Sans"));
    body.setPointSizeF(10);
    QFont heading = body;
    heading.setPointSizeF(16);
    heading.setBold(true);
    QFont bold = body;
    bold.setBold(true);
    // Measured for the device, so that line heights and text widths are in its units and not the
    // screen's.
    const QFontMetricsF lines(body, &device);
    const double line = lines.lineSpacing() * 1.3;
    const double footer = line * 1.5;
    const qint64 rows = figures.rows.size();
    const int columns = static_cast<int>(figures.header.size());
    const double column = columns > 0 ? width / columns : width;
    // Room between a right-aligned figure and the text of the next column ("2,1  kg"), at the
    // device's resolution.
    const double cell = column - lines.averageCharWidth() * 2;

    // The pages are counted by laying them out once; the painting pass knows their number.
    qint64 totalPages = 0;
    // The inner call has no painter, so it goes no deeper.
    if (painter)
        totalPages = run(device, nullptr);
    qint64 page = 1;
    double y = 0;
    const auto finishPage = [&] {
        if (painter) {
            painter->setFont(body);
            painter->drawText(QRectF(0, height - footer, width, footer), Qt::AlignHCenter | Qt::AlignVCenter,
                              QStringLiteral("Page %1 of %2").arg(page).arg(totalPages));
        }
    };
    const auto headerRow = [&] {
        if (painter) {
            painter->setFont(bold);
            for (int c = 0; c < columns; ++c)
                painter->drawText(QRectF(c * column, y, cell, line),
                                  Qt::AlignVCenter |
                                      (isFigureColumn(figures, c) ? Qt::AlignRight : Qt::AlignLeft),
                                  figures.header[c]);
            painter->drawLine(QPointF(0, y + line), QPointF(width, y + line));
        }
        // Outside the painter check: skipping this when counting could fit more rows on a page
        // than painting does.
        y += line * 1.2;
    };

    if (painter) {
        painter->setFont(heading);
        painter->drawText(QRectF(0, 0, width, line * 2), Qt::AlignLeft | Qt::AlignVCenter, title);
    }
    y = line * 2.5;
    // The chart at the page's width, at most half the page high, its proportions kept.
    if (!chartSize.isEmpty()) {
        // The smaller factor wins: an 800 by 400 chart on a 4000 by 6000 page gets min(5, 7.5) = 5
        // and becomes 2000 high, while an 800 by 800 one gets 3.75 and stops at 3000.
        const double scale = std::min(width / chartSize.width(), height * 0.5 / chartSize.height());
        if (painter) {
            painter->save();
            painter->translate(0, y);
            painter->scale(scale, scale);
            // Each chart of the area drawn from its scene, as vectors.
            for (const QGraphicsView* view : chart.findChildren<QGraphicsView*>()) {
                // The view's place within the chart widget, so that several views keep their
                // arrangement.
                const QRect at(view->mapTo(&chart, QPoint(0, 0)), view->size());
                const_cast<QGraphicsView*>(view)->render(painter, at, view->viewport()->rect());
            }
            painter->restore();
        }
        y += chartSize.height() * scale + line;
    }
    for (const QString& note : notes) {
        const QRectF box = lines.boundingRect(QRectF(0, 0, width, height), Qt::TextWordWrap, note);
        if (painter) {
            painter->setFont(body);
            painter->drawText(QRectF(0, y, width, box.height()), Qt::TextWordWrap, note);
        }
        y += box.height() + line * 0.3;
    }
    y += line * 0.5;
    headerRow();
    for (qint64 row = 0; row < rows; ++row) {
        if (y + line > height - footer) {
            finishPage();
            if (painter) {
                // Reports the finished page; a false answer ends the printing before another page
                // is begun.
                if (!platform::pagePrinted(page, totalPages))
                    return page;
                device.newPage();
            }
            ++page;
            y = 0;
            headerRow();
        }
        if (painter) {
            painter->setFont(body);
            const QStringList& cells = figures.rows[row];
            for (int c = 0; c < columns && c < cells.size(); ++c) {
                const QString text = lines.elidedText(cells[c], Qt::ElideRight, cell);
                // Amounts right-aligned, as a table of figures has them.
                painter->drawText(
                    QRectF(c * column, y, cell, line),
                    Qt::AlignVCenter | (isFigureColumn(figures, c) ? Qt::AlignRight : Qt::AlignLeft), text);
            }
        }
        y += line;
    }
    finishPage();
    // The loop reports a page only when another follows, so the last one is reported here.
    if (painter)
        platform::pagePrinted(page, totalPages);
    return page;
}

} // namespace reports
