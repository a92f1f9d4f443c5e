/*
 * Turns a text into printable lines held as offsets and lengths, so that no line is a copy of its
 * text. The ranges from paragraphsOf go one by one into wrap, which appends to the caller's list;
 * shown then cuts out the characters of one line for drawing. Every offset counts from the start
 * of the whole text, so the same unchanged text must be passed at each step.
 */
#include "platform/textlines.h"

#include <QFontMetricsF>
#include <QTextLayout>
#include <algorithm>

namespace platform {

namespace {

// Laid out at most this many characters at a time.
constexpr qsizetype pieceLength = 16384;

bool isLineBreak(QChar c)
{
    return c == u'\n' || c == u'\r' || c == QChar::LineSeparator || c == QChar::ParagraphSeparator;
}

// A tab gives way to exactly one blank, so offsets measured in the result still fit the original
// text.
QString withBlanksForTabs(const QString& text, qsizetype start, qsizetype length)
{
    QString part = text.mid(start, length);
    part.replace(u'\t', u' ');
    return part;
}

} // namespace

// "a\r\nb" gives {0, 1} and {3, 4}. The result is never empty: an empty text gives {0, 0}, and a
// text ending in a line break gives an empty last paragraph.
QList<Paragraph> paragraphsOf(const QString& text)
{
    QList<Paragraph> paragraphs;
    qsizetype start = 0;
    const qsizetype size = text.size();
    for (qsizetype at = 0; at < size; ++at) {
        if (!isLineBreak(text[at]))
            continue;
        paragraphs.append({start, at});
        if (text[at] == u'\r' && at + 1 < size && text[at + 1] == u'\n')
            ++at;
        start = at + 1;
    }
    paragraphs.append({start, size});
    return paragraphs;
}

LineWrapper::LineWrapper(const QFont& font, const QPaintDevice* device)
    : m_font(font), m_device(device), m_metrics(font, device)
{
    m_advances.fill(-1);
}

double LineWrapper::advancesOf(const QString& text, qsizetype start, qsizetype length) const
{
    double sum = 0;
    for (qsizetype at = start; at < start + length; ++at) {
        char16_t c = text[at].unicode();
        if (c == u'\t')
            c = u' ';
        // This also keeps the index into m_advances below 256.
        if (c < 0x20 || (c >= 0x7F && c < 0xA0) || c > 0xFF)
            return -1;
        double& advance = m_advances[c];
        if (advance < 0)
            advance = m_metrics.horizontalAdvance(QChar(c));
        sum += advance;
    }
    return sum;
}

void LineWrapper::wrap(const QString& text, Paragraph paragraph, double width, QList<TextLine>& lines) const
{
    const qsizetype length = paragraph.end - paragraph.start;
    if (length <= 0) {
        lines.append({paragraph.start, 0});
        return;
    }
    width = std::max(width, 1.0);
    // Most lines of a list or a recipe fit as they are: told by the advances of their characters
    // (with a little room for a font that spaces a pair apart), or measured without a layout.
    if (length <= 512) {
        const double advances = advancesOf(text, paragraph.start, length);
        // With a width of 100, a sum of 99 passes (99.99), while 99.5 (100.495) or the -1 of an
        // unsummed text goes on to the measurement.
        if ((advances >= 0 && advances * 1.01 <= width) ||
            m_metrics.horizontalAdvance(withBlanksForTabs(text, paragraph.start, length)) <= width) {
            lines.append({paragraph.start, length});
            return;
        }
    }
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    qsizetype at = paragraph.start;
    while (at < paragraph.end) {
        qsizetype pieceEnd = std::min(paragraph.end, at + pieceLength);
        // A surrogate pair stays whole in one piece.
        if (pieceEnd < paragraph.end && text[pieceEnd - 1].isHighSurrogate())
            --pieceEnd;
        const bool lastPiece = pieceEnd == paragraph.end;
        QTextLayout layout(withBlanksForTabs(text, at, pieceEnd - at), m_font, m_device);
        layout.setTextOption(option);
        layout.setCacheEnabled(false);
        QList<TextLine> pieceLines;
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(width);
            // The layout counts from the start of the piece, so its offset is added.
            pieceLines.append({at + line.textStart(), line.textLength()});
        }
        layout.endLayout();
        // The piece's last line may go on past the piece: it is laid out again with the next one.
        if (!lastPiece && pieceLines.size() > 1) {
            at = pieceLines.last().start;
            pieceLines.removeLast();
        } else {
            // A piece that made a single line is kept even when more text follows, since starting
            // again at that line would lay out the same piece forever.
            at = pieceEnd;
        }
        lines.append(pieceLines);
    }
}

QString LineWrapper::shown(const QString& text, TextLine line)
{
    QString part = withBlanksForTabs(text, line.start, line.length);
    qsizetype end = part.size();
    // Blanks at the start of a line stay; a line of blanks alone becomes empty.
    while (end > 0 && part[end - 1].isSpace())
        --end;
    part.truncate(end);
    return part;
}

} // namespace platform
