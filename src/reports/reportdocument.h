#pragma once

#include "platform/printservice.h"
#include "reports/reportfigures.h"

#include <QSize>

class QPainter;
class QWidget;

namespace reports {

// A report as printed: its title, the chart as it is shown (drawn as vectors, scaled to the
// page's width) and below it the table of its exact figures, going on over as many pages as it
// needs with its header row repeated; every page ends with "Page N of M".
class ReportDocument : public platform::PrintableReport
{
public:
    // The chart is drawn from the widget as it is when the pages are painted: it must outlive the
    // printing.
    ReportDocument(QString title, const QWidget& chart, FigureTable figures, QStringList notes);

    void paint(QPagedPaintDevice& device) const override;
    qint64 pageCount(QPagedPaintDevice& device, qint64 atMost) const override;

private:
    // Lays the pages out on the device (pages counted), and paints them when a painter is given.
    qint64 run(QPagedPaintDevice& device, QPainter* painter) const;

    QString title;
    const QWidget& chart;
    QSize chartSize;
    FigureTable figures;
    QStringList notes;
};

} // namespace reports
