#include "platform/textreport.h"

#include "platform/fonts.h"
#include "platform/textlines.h"

#include <QFontMetricsF>
#include <QPagedPaintDevice>
#include <QPainter>
#include <limits>

namespace platform {

namespace {

// Characters laid out between two reports of how far the layout is.
constexpr qsizetype charactersPerProgressStep = 65536;

enum Style { Title, Label, Body, styleCount };

// A line as it is placed on its page.
struct PlacedLine
{
    Style style = Body;
    const QString* text = nullptr; // the title, a label or a section's text
    TextLine line;
    double top = 0; // from the top of its page
};

// The record laid out in pages of the device's body area, above the band of the page number.
class TextPages
{
public:
    TextPages(const TextReport& report, const QPagedPaintDevice& device, qint64 atMostPages)
        : m_device(&device), m_atMostPages(atMostPages)
    {
        const double pointsToPixels = device.logicalDpiY() / 72.0;
        m_pixels = device.logicalDpiY() / 96.0; // the spacing is given in pixels of a 96 dpi screen
        const double band = QFontMetricsF(m_pageNumberFont, &device).height() + 16 * pointsToPixels;
        m_body = QSizeF(device.width(), device.height() - band);
        m_pageNumberArea = QRectF(0, m_body.height(), m_body.width(), band);
        for (int style = 0; style < styleCount; ++style)
            m_lineHeight[style] = 1.15 * QFontMetricsF(m_fonts[style], &device).height();

        m_total = report.title().size();
        for (const TextReport::Section& section : report.sections())
            m_total += section.first.size() + section.second.size();
        m_pageStarts.append(0);
        layOut(report);
    }

    // False when laying out stopped early: more pages than asked for, or the print is to stop.
    bool complete() const { return m_complete; }
    qint64 count() const { return m_pageStarts.size(); }

    void paint(QPainter& painter, qint64 index) const
    {
        const qsizetype first = m_pageStarts[index];
        const qsizetype end = index + 1 < count() ? m_pageStarts[index + 1] : m_lines.size();
        painter.setPen(Qt::black);
        for (qsizetype at = first; at < end; ++at) {
            const PlacedLine& placed = m_lines[at];
            painter.setFont(m_fonts[placed.style]);
            painter.drawText(QRectF(0, placed.top, m_body.width(), m_lineHeight[placed.style]),
                             Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine,
                             LineWrapper::shown(*placed.text, placed.line));
        }
        painter.setFont(m_pageNumberFont);
        painter.drawText(m_pageNumberArea, Qt::AlignHCenter | Qt::AlignBottom | Qt::TextSingleLine,
                         QStringLiteral("Page %1 of %2").arg(index + 1).arg(count()));
    }

private:
    void layOut(const TextReport& report)
    {
        placeText(report.title(), Title, 0, 6);
        for (const TextReport::Section& section : report.sections()) {
            if (!m_complete)
                return;
            const bool hasText = !section.second.isEmpty();
            if (!section.first.isEmpty()) {
                // A label at the foot of a page goes over with the first line of its text.
                placeText(section.first, Label, 14, 3, hasText ? m_lineHeight[Body] : 0);
            }
            if (hasText)
                placeText(section.second, Body, section.first.isEmpty() ? 14 : 0, 0);
        }
    }

    // Places the lines of one text, gapBefore above its first line and gapAfter below its last
    // (both in 96 dpi pixels); keepWithNext is room wanted below its last line.
    void placeText(const QString& text, Style style, double gapBefore, double gapAfter,
                   double keepWithNext = 0)
    {
        const LineWrapper wrapper(m_fonts[style], m_device);
        double gap = m_pendingGap + gapBefore * m_pixels;
        QList<TextLine> lines;
        for (const Paragraph& paragraph : paragraphsOf(text)) {
            lines.clear();
            wrapper.wrap(text, paragraph, m_body.width(), lines);
            for (qsizetype i = 0; i < lines.size(); ++i) {
                const bool lastOfText = i + 1 == lines.size() && paragraph.end == text.size();
                if (!placeLine({style, &text, lines[i], 0}, gap, lastOfText ? keepWithNext : 0))
                    return;
                gap = 0;
            }
            m_laidOut += paragraph.end - paragraph.start + 1;
            if (m_laidOut - m_reported >= charactersPerProgressStep) {
                m_reported = m_laidOut;
                if (!preparing(m_laidOut, m_total)) {
                    m_complete = false;
                    return;
                }
            }
        }
        m_pendingGap = gapAfter * m_pixels;
    }

    bool placeLine(PlacedLine line, double gap, double keepWithNext)
    {
        const double height = m_lineHeight[line.style];
        const bool pageEmpty = m_lines.size() == m_pageStarts.last();
        if (pageEmpty)
            gap = 0; // spacing above a text is not carried to the top of a page
        if (!pageEmpty && m_y + gap + height + keepWithNext > m_body.height()) {
            m_pageStarts.append(m_lines.size());
            if (m_pageStarts.size() > m_atMostPages) {
                m_complete = false;
                return false;
            }
            m_y = 0;
            gap = 0;
        }
        m_y += gap;
        line.top = m_y;
        m_lines.append(line);
        m_y += height;
        return true;
    }

    const QPaintDevice* m_device;
    qint64 m_atMostPages;
    const QFont m_pageNumberFont = sansFont(8);
    const QFont m_fonts[styleCount] = {sansFont(14, true), sansFont(10, true), sansFont(10)};
    double m_lineHeight[styleCount] = {};
    double m_pixels = 1;
    QSizeF m_body;
    QRectF m_pageNumberArea;

    QList<PlacedLine> m_lines;
    QList<qsizetype> m_pageStarts; // the first line of each page
    double m_y = 0;                // where the next line goes on the last page
    double m_pendingGap = 0;       // spacing below the text placed last
    bool m_complete = true;
    qint64 m_total = 0;
    qint64 m_laidOut = 0;
    qint64 m_reported = 0;
};

} // namespace

TextReport::TextReport(QString title, QList<Section> sections)
    : m_title(std::move(title)), m_sections(std::move(sections))
{
}

qint64 TextReport::pageCount(QPagedPaintDevice& device, qint64 atMost) const
{
    return TextPages(*this, device, atMost).count();
}

void TextReport::paint(QPagedPaintDevice& device) const
{
    const TextPages pages(*this, device, std::numeric_limits<qint64>::max());
    if (!pages.complete())
        return; // stopped while laying out: nothing is painted
    QPainter painter;
    if (!painter.begin(&device))
        return;
    paintRequestedPages(device, pages.count(), [&](qint64 index) { pages.paint(painter, index); });
    painter.end();
}

} // namespace platform
