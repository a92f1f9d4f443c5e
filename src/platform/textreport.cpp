#include "platform/textreport.h"

#include "platform/fonts.h"

#include <QAbstractTextDocumentLayout>
#include <QFontMetricsF>
#include <QPainter>
#include <QPrinter>
#include <QTextBlockFormat>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>

namespace platform {

namespace {

QTextCharFormat characters(const QFont& font)
{
    QTextCharFormat format;
    format.setFont(font);
    format.setForeground(Qt::black);
    return format;
}

QTextBlockFormat spacing(double top = 0, double bottom = 0)
{
    QTextBlockFormat format;
    format.setLineHeight(115, QTextBlockFormat::ProportionalHeight);
    format.setTopMargin(top);
    format.setBottomMargin(bottom);
    return format;
}

// Inserted line by line as plain text: each line is a paragraph of its own and nothing in the
// text is read as markup.
void appendLines(QTextCursor& cursor, const QString& text, const QTextBlockFormat& firstBlock,
                 const QTextCharFormat& format)
{
    QString normalized = text;
    normalized.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    normalized.replace(u'\r', u'\n');
    bool first = true;
    for (const QString& line : normalized.split(u'\n')) {
        cursor.insertBlock(first ? firstBlock : spacing(), format);
        cursor.insertText(line, format);
        first = false;
    }
}

// The record laid out in pages of the printer's body area, above the band of the page number.
class TextPages
{
public:
    TextPages(const TextReport& report, QPrinter& printer)
    {
        const double pointsToPixels = printer.resolution() / 72.0;
        const double band = QFontMetricsF(pageNumberFont, &printer).height() + 16 * pointsToPixels;
        body = QSizeF(printer.width(), printer.height() - band);
        pageNumberArea = QRectF(0, body.height(), body.width(), band);

        document.documentLayout()->setPaintDevice(&printer);
        document.setDocumentMargin(0);
        document.setDefaultFont(sansFont(10));
        QTextOption wrapping;
        wrapping.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        document.setDefaultTextOption(wrapping);

        // Block margins are in 96 dpi pixels; the layout scales them to the printer.
        QTextCursor cursor(&document);
        const QTextCharFormat title = characters(sansFont(14, true));
        cursor.setBlockFormat(spacing(0, 6));
        cursor.setBlockCharFormat(title);
        cursor.insertText(report.title(), title);
        for (const TextReport::Section& section : report.sections()) {
            if (!section.first.isEmpty())
                appendLines(cursor, section.first, spacing(14, 3), characters(sansFont(10, true)));
            if (!section.second.isEmpty())
                appendLines(cursor, section.second, spacing(section.first.isEmpty() ? 14 : 0, 0),
                            characters(sansFont(10)));
        }
        document.setPageSize(body);
    }

    qint64 count() const { return document.pageCount(); }

    void paint(QPainter& painter, qint64 index) const
    {
        const QRectF pageArea(QPointF(0, double(index) * body.height()), body);
        painter.save();
        painter.setClipRect(QRectF(QPointF(0, 0), body));
        painter.translate(0, -pageArea.top());
        QAbstractTextDocumentLayout::PaintContext context;
        // Lines that touch the page's edges belong to the neighbouring page: a clip exactly on the
        // edge would draw them here too, hidden on paper but still in the file's text.
        context.clip = pageArea.adjusted(0, 1, 0, -1);
        context.palette.setColor(QPalette::Text, Qt::black);
        document.documentLayout()->draw(&painter, context);
        painter.restore();

        painter.setFont(pageNumberFont);
        painter.drawText(pageNumberArea, Qt::AlignHCenter | Qt::AlignBottom | Qt::TextSingleLine,
                         QStringLiteral("Page %1 of %2").arg(index + 1).arg(count()));
    }

private:
    const QFont pageNumberFont = sansFont(8);
    QSizeF body;
    QRectF pageNumberArea;
    QTextDocument document;
};

} // namespace

TextReport::TextReport(QString title, QList<Section> sections)
    : m_title(std::move(title)), m_sections(std::move(sections))
{
}

qint64 TextReport::pageCount(QPrinter& printer) const
{
    return TextPages(*this, printer).count();
}

void TextReport::paint(QPrinter& printer) const
{
    QPainter painter;
    if (!painter.begin(&printer))
        return;
    const TextPages pages(*this, printer);
    bool firstPrinted = true;
    for (qint64 index = 0; index < pages.count(); ++index) {
        if (!isPageRequested(printer, index + 1))
            continue;
        if (!firstPrinted && !printer.newPage())
            break;
        firstPrinted = false;
        pages.paint(painter, index);
    }
    painter.end();
}

} // namespace platform
