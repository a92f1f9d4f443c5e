#pragma once

#include <QFont>
#include <QFontMetricsF>
#include <QList>
#include <QString>
#include <array>

class QPaintDevice;

namespace platform {

// One printed line of a text: where it starts in the text and how many characters it takes.
struct TextLine
{
    qsizetype start = 0;
    qsizetype length = 0;
};

// Where the paragraphs of a text begin and end: it is cut at its line breaks ("\r\n", "\r", "\n",
// U+2028, U+2029), which belong to no paragraph.
struct Paragraph
{
    qsizetype start = 0;
    qsizetype end = 0;
};
QList<Paragraph> paragraphsOf(const QString& text);

// Breaks paragraphs into lines of a given width for one font on one device: at blanks, or
// anywhere inside a word longer than the line. Long paragraphs are laid out a piece at a time,
// so that a text of many megabytes in one paragraph costs what it costs in many.
class LineWrapper
{
public:
    LineWrapper(const QFont& font, const QPaintDevice* device);

    // Appends the lines of text[paragraph]; an empty paragraph is one empty line.
    void wrap(const QString& text, Paragraph paragraph, double width, QList<TextLine>& lines) const;

    // A line as it is drawn: tabs as blanks, without the blanks it ends in.
    static QString shown(const QString& text, TextLine line);

private:
    // The sum of the characters' own advances, measured once each: a line's width is at most this
    // (pairs of letters close up, never apart). Negative for a text with characters beyond Latin-1
    // or control characters, which are measured as a whole.
    double advancesOf(const QString& text, qsizetype start, qsizetype length) const;

    QFont m_font;
    const QPaintDevice* m_device;
    QFontMetricsF m_metrics;
    mutable std::array<double, 256> m_advances; // of the Latin-1 characters; negative until measured
};

} // namespace platform
