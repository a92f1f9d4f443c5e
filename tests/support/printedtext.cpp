/*
 * Builds numbered test words, finds them again in the text of printed pages, and prints a table
 * document twice for comparison. Building and searching spell a number the same way, so the words
 * put into a cell are the tokens looked for later. The page check joins the pages before
 * searching, so a cell may run over a page break. Each check returns the first fault it meets as
 * text, or an empty text.
 */
#include "printedtext.h"

#include "fixture.h"
#include "platform/printservice.h"

#include <QDir>
#include <QRegularExpression>
#include <QStringList>

QString numberedWords(const QString& word, int count, const QString& separator)
{
    QStringList words;
    // Numbers start at 1 and are padded to four digits: "item" with count 3 gives item0001,
    // item0002, item0003. Up to 9999 the equal width keeps one token from being the start of
    // another, which the count of each token relies on.
    for (int i = 1; i <= count; ++i)
        words << word + QStringLiteral("%1").arg(i, 4, 10, QChar(u'0'));
    return words.join(separator);
}

QString misplacedWords(const QString& printed, const QString& word, int count, const QString& separator,
                       const QString& before, const QString& after)
{
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    // The texts before and after go through the same reading as the page; otherwise one with a
    // blank in it would not be found once the page has lost its blanks.
    const auto readAs = [&separator](const QString& text) {
        return separator.isEmpty() ? QString(text).remove(blanks) : text;
    };
    const QString text = readAs(printed);
    const qsizetype first = text.indexOf(readAs(before));
    const qsizetype last = text.indexOf(readAs(after));
    if (first < 0 || last < first)
        return QStringLiteral("the rows before and after are not printed in order");
    if (separator.isEmpty()) {
        const qsizetype at = text.indexOf(numberedWords(word, count, QString()));
        return at > first && at < last ? QString() : QStringLiteral("the unbroken word is not printed whole");
    }
    qsizetype from = first;
    for (int i = 1; i <= count; ++i) {
        const QString token = word + QStringLiteral("%1").arg(i, 4, 10, QChar(u'0'));
        // Settled before the position is looked up, so that indexOf finds the only occurrence.
        if (text.count(token) != 1)
            return QStringLiteral("%1 printed %2 times").arg(token).arg(text.count(token));
        const qsizetype at = text.indexOf(token);
        if (at < from || at > last)
            return QStringLiteral("%1 out of order").arg(token);
        from = at;
    }
    return QString();
}

QString longCellPrintFaults(const QStringList& pages, int leastPages, const QString& word, int count,
                            const QString& separator, const QString& before, const QString& after)
{
    if (pages.size() < leastPages)
        return QStringLiteral("%1 pages, at least %2 expected").arg(pages.size()).arg(leastPages);
    const QString all = pages.join(u'\n');
    if (all.contains(QChar(0x2026)))
        return QStringLiteral("a cell is cut with \u2026");
    if (const QString wrong = misplacedWords(all, word, count, separator, before, after); !wrong.isEmpty())
        return wrong;
    for (qsizetype page = 0; page < pages.size(); ++page) {
        const QString footer = QStringLiteral("Page %1 of %2").arg(page + 1).arg(pages.size());
        if (!pages[page].contains(footer))
            return QStringLiteral("page %1 does not say \"%2\"").arg(page + 1).arg(footer);
    }
    return {};
}

std::pair<QStringList, QStringList> printedWrappedAndUnwrapped(platform::TableContent document,
                                                               const QString& title, const QString& folder)
{
    const QString wrappedPdf = QDir(folder).filePath(QStringLiteral("wrapped.pdf"));
    const QString unwrappedPdf = QDir(folder).filePath(QStringLiteral("unwrapped.pdf"));
    platform::setPrintToPdfForTests(wrappedPdf);
    platform::printReport(platform::TableReport(document), title, nullptr);
    // The document came by value, so this leaves the caller's copy alone.
    document.wrappedColumns.clear();
    platform::setPrintToPdfForTests(unwrappedPdf);
    platform::printReport(platform::TableReport(document), title, nullptr);
    platform::setPrintToPdfForTests(QString());
    return {pdfPages(wrappedPdf), pdfPages(unwrappedPdf)};
}
