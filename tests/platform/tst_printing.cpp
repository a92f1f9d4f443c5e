/*
 * Prints tables and texts and judges the result mostly by reading back the text of the PDF. Before
 * each test, init points printing at a PDF in a temporary folder, which leaves out the dialogs;
 * tests that want the dialogs clear that path first and answer the modal windows from timers set
 * before the print starts. Page arithmetic and line wrapping are checked directly, without
 * printing a report. Failures are provoked by a device with limited room, a missing folder and a
 * tiny file system, and are read from recorded messages or the returned text.
 */
#include "fixture.h"
#include "platform/fonts.h"
#include "platform/messagebox.h"
#include "platform/printservice.h"
#include "platform/tablereport.h"
#include "platform/textlines.h"
#include "platform/textreport.h"
#include "testrunner.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPdfWriter>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QProcess>
#include <QProgressDialog>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace platform;

namespace {

qsizetype occurrences(const QString& text, const QString& word)
{
    return text.count(word);
}

// Builds a table whose rows are made on demand from their number, so that even a very long list
// takes no memory for its rows. Row 0 gives "Product 001", 1 and 0.25; row 2 gives "Product 003",
// 3 and 6.25. The count in the footer follows rowCount, while the total is a fixed text and no sum
// of the prices.
TableContent productList(qint64 rowCount)
{
    TableContent content;
    content.title = QStringLiteral("Product list");
    content.dateText = QStringLiteral("Printed 03/14/2024 09:26");
    content.headers = {QStringLiteral("Description"), QStringLiteral("Quantity"), QStringLiteral("Price")};
    content.columnWidths = {5, 1.5, 1.5};
    content.rightAlignedColumns = {1, 2};
    content.rowCount = rowCount;
    content.row = [](qint64 row) {
        return QStringList{QStringLiteral("Product %1").arg(row + 1, 3, 10, QChar(u'0')),
                           QString::number(row + 1), QStringLiteral("%1.25").arg(row * 3)};
    };
    content.footerLines = {QStringLiteral("Number of products: %1").arg(rowCount),
                           QStringLiteral("Total: 12.75")};
    return content;
}

class PrintingTest : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs this before each test function and each of its data rows. The folder is shared
    // by all of them, so the PDF of the previous run is removed; otherwise a print that wrote
    // nothing could pass on an old file.
    void init()
    {
        QVERIFY(dir.isValid());
        pdfPath = dir.filePath(QStringLiteral("print.pdf"));
        QFile::remove(pdfPath);
        setPrintToPdfForTests(pdfPath);
    }
    // Runs after a failed test too. The recorders hold references to locals of the test that set
    // them, so they must not outlive it.
    void cleanup()
    {
        setPrintToPdfForTests(QString());
        setMessageRecorder({});
    }

    void pagination_data();
    void pagination();
    void tableOfOneRow();
    void aLineStaysWholeExactlyWhenItFits_data();
    void aLineStaysWholeExactlyWhenItFits();
    void longTableRepeatsHeaderAndKeepsEveryRow();
    void textReportKeepsLinesAndLiteralMarkup();
    void printDialogs_data();
    void printDialogs();
    void longPrintShowsProgressAndCanBeCancelled_data();
    void longPrintShowsProgressAndCanBeCancelled();
    void textReportKeepsAVeryLongLine();
    void unwritableFileIsReported();
    void writeErrorIsNoticed_data();
    void writeErrorIsNoticed();
    void fullDisk();
    void fullDiskInside();

private:
    QTemporaryDir dir;
    QString pdfPath;
};

// Page 100 high: first page 60 for rows (6 rows of one line), later pages 70 (7 rows), footer-only
// pages 8 lines; the two footer lines with their gap need 25. Each further line of a row adds 5.
// Row r takes lines[r % lines.size()] lines.
void PrintingTest::pagination_data()
{
    QTest::addColumn<qint64>("rows");
    QTest::addColumn<QList<qint64>>("lines");
    QTest::addColumn<qint64>("footerLines");
    QTest::addColumn<qint64>("pageCount");
    QTest::addColumn<bool>("footerOnNewPage");

    const QList<qint64> one = {1};
    QTest::newRow("empty table") << qint64(0) << one << qint64(2) << qint64(1) << false;
    QTest::newRow("footer fits under rows") << qint64(3) << one << qint64(2) << qint64(1) << false;
    QTest::newRow("footer just too tall") << qint64(4) << one << qint64(2) << qint64(2) << true;
    QTest::newRow("rows fill first page") << qint64(6) << one << qint64(0) << qint64(1) << false;
    QTest::newRow("one row over") << qint64(7) << one << qint64(0) << qint64(2) << false;
    QTest::newRow("two full pages") << qint64(13) << one << qint64(0) << qint64(2) << false;
    // The six rows fill page one, and the 15 footer lines go 8 and 7 on two pages without column
    // headers.
    QTest::newRow("long footer flows") << qint64(6) << one << qint64(15) << qint64(3) << true;
    // After 6 rows on the first page, 999,994 remain. 142,856 full pages of 7 take 999,992 of
    // them, and the last 2 rows share one more page with the footer: 1 + 142,856 + 1 = 142,858.
    QTest::newRow("a million rows") << qint64(1000000) << one << qint64(2) << qint64(142858) << false;
    // A row of three lines is 10 + 2 * 5 = 20 high, so three rows fit on the first page and three
    // on the second. The seventh goes on page three, where 20 + 25 leaves room for the footer.
    QTest::newRow("rows of three lines") << qint64(7) << QList<qint64>{3} << qint64(2) << qint64(3) << false;
    // The heights alternate between 10 and 65. A row of 65 fits a page of its own but not the rest
    // of one that already holds a short row, so it moves on whole, and the four rows take four
    // pages.
    QTest::newRow("tall rows start a page")
        << qint64(4) << QList<qint64>{1, 12} << qint64(0) << qint64(4) << false;
    // The row is 10 + 29 * 5 = 155 high. The first page takes 11 of its lines (10 + 10 * 5 = 60),
    // the second 13 (70), and the last 6 take 35, which leaves room for the footer's 25.
    QTest::newRow("a row taller than two pages")
        << qint64(1) << QList<qint64>{30} << qint64(2) << qint64(3) << false;
    // Row 2 is 205 high and starts in the 35 left on page one: 6 lines there, then 13, 13 and 8.
    // Rows 3 and 4 fill up page four to exactly 70. Row 5 takes 13, 13, 13 and 1 on the next four
    // pages, the last of which also holds the footer: 8 pages.
    QTest::newRow("tall rows among short ones")
        << qint64(6) << QList<qint64>{2, 1, 40} << qint64(1) << qint64(8) << false;
}

// Compares the totals with the data row, then walks through all pages and adds up their heights
// again from the geometry. A wrong division of rows is thus found even where the page count
// happens to be right.
void PrintingTest::pagination()
{
    QFETCH(qint64, rows);
    QFETCH(QList<qint64>, lines);
    QFETCH(qint64, footerLines);
    QFETCH(qint64, pageCount);
    QFETCH(bool, footerOnNewPage);

    TablePageGeometry geometry;
    geometry.pageHeight = 100;
    geometry.titleHeight = 20;
    geometry.runningHeaderHeight = 10;
    geometry.columnHeaderHeight = 10;
    geometry.rowHeight = 10;
    geometry.lineHeight = 5;
    geometry.footerGap = 5;
    geometry.footerLineHeight = 10;
    geometry.pageNumberHeight = 10;
    const auto linesOf = [&lines](qint64 row) { return lines[row % lines.size()]; };
    // The first line of a piece costs a full row height and each further one a line height. The
    // same rule holds for the rest of a cut row on its next page.
    const auto height = [&geometry](qint64 lineCount) {
        return geometry.rowHeight + double(lineCount - 1) * geometry.lineHeight;
    };
    const double fullPage = 70;

    // For one-line rows an empty function is passed instead of one that returns 1, so that the
    // case without line counts is covered too. The checks below use linesOf in both cases.
    const TablePagination pagination = paginateTable(
        geometry, rows, lines == QList<qint64>{1} ? RowLines() : RowLines(linesOf), footerLines);
    QVERIFY(pagination.complete);
    QCOMPARE(pagination.pageCount, pageCount);
    QCOMPARE(pagination.footerOnNewPage, footerOnNewPage);

    // Every line of every row and every footer line on exactly one page, in order, none beyond a
    // page's room; a row is cut only when it is taller than a page.
    TablePosition next;
    qint64 nextFooterLine = 0;
    for (qint64 index = 0; index < pagination.pageCount; ++index) {
        const TablePage page = pagination.page(index);
        QCOMPARE(page.from, next);
        if (page.from.line > 0)
            QVERIFY(height(linesOf(page.from.row)) > fullPage);
        if (page.footerLineCount) {
            QCOMPARE(page.firstFooterLine, nextFooterLine);
            QCOMPARE(page.to, (TablePosition{rows, 0})); // footer lines only after the last row
        }
        double used = (index == 0 ? geometry.titleHeight : geometry.runningHeaderHeight) +
                      (page.hasColumnHeader ? geometry.columnHeaderHeight : 0) + geometry.pageNumberHeight;
        qint64 rowsOnPage = 0;
        for (TablePosition at = page.from;
             at.row < page.to.row || (at.row == page.to.row && at.line < page.to.line);
             at = {at.row + 1, 0}) {
            // In the row where the page stops, the piece ends at to.line; a row before it runs to
            // its own last line.
            const qint64 end = at.row == page.to.row ? page.to.line : linesOf(at.row);
            QVERIFY(end > at.line);
            used += height(end - at.line);
            ++rowsOnPage;
        }
        // The gap separates the footer from the rows above it. A page without column headers holds
        // just footer lines and has no gap, which is how 8 lines fit: 10 + 8 * 10 + 10 = 100.
        if (page.footerLineCount)
            used += (page.hasColumnHeader ? geometry.footerGap : 0) +
                    double(page.footerLineCount) * geometry.footerLineHeight;
        QVERIFY2(used <= geometry.pageHeight, qPrintable(QStringLiteral("page %1 overflows").arg(index)));
        // Rules out blank pages, except for the single page of an empty table.
        QVERIFY(rowsOnPage > 0 || page.footerLineCount > 0 || rows == 0);
        next = page.to;
        nextFooterLine += page.footerLineCount;
    }
    QCOMPARE(next, (TablePosition{rows, 0}));
    QCOMPARE(nextFooterLine, footerLines);
}

// The samples are texts whose width as a whole may differ from the sum of their letters, through
// kerning or ligatures, or which hold characters on either side of the Latin-1 limit.
void PrintingTest::aLineStaysWholeExactlyWhenItFits_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("pairs that close up") << "AVATAR Today, Wave, Type";
    QTest::newRow("Latin-1 letters") << QStringLiteral("Äpfel, Öl & Süßes à la carte");
    QTest::newRow("a tab") << "Milk\t1.19";
    QTest::newRow("digits") << "1234567890.25";
    QTest::newRow("ligatures") << "office affluent flour";
    QTest::newRow("beyond Latin-1") << QStringLiteral("Crème brûlée – 5 € ﬁne");
    QTest::newRow("wide letters") << "WWWWMMMMWWWW";
}

// A line is kept whole at its own width and wrapped when a pixel narrower, whichever way its fit is
// told (from its characters' advances or measured whole).
void PrintingTest::aLineStaysWholeExactlyWhenItFits()
{
    QFETCH(QString, text);
    QPdfWriter device(pdfPath);
    device.setResolution(1200);
    const QFont font = sansFont(9);
    // The tab is measured as a blank, so the test also expects the wrapper to give a tab the width
    // of one blank.
    const double width = QFontMetricsF(font, &device).horizontalAdvance(QString(text).replace(u'\t', u' '));
    const LineWrapper wrapper(font, &device);
    const Paragraph whole{0, text.size()};
    QList<TextLine> lines;
    wrapper.wrap(text, whole, width, lines);
    QCOMPARE(lines.size(), 1);
    lines.clear();
    // The width is in device units, so at 1200 dots per inch the line has to break when it lacks
    // 1/1200 inch. An estimate that is slightly too generous would fail here, and one that is
    // slightly too strict fails in the call before.
    wrapper.wrap(text, whole, width - 1, lines);
    QVERIFY2(lines.size() >= 2, qPrintable(QString::number(width)));
}

void PrintingTest::tableOfOneRow()
{
    TableContent content = productList(1);
    // Replaces the row function with one whose description holds a CR LF pair, a tab and an
    // unbroken run of 200 letters. The pair must come out as one blank, not two, to match the
    // pattern at the end.
    content.row = [](qint64) {
        return QStringList{QStringLiteral("Flour\r\nwhite\ttype 55 ") + QString(200, u'x'),
                           QStringLiteral("3"), QStringLiteral("12.75")};
    };
    printReport(TableReport(content), QStringLiteral("Product list"), nullptr);

    const QStringList pages = pdfPages(pdfPath);
    QCOMPARE(pages.size(), 1);
    const QString& page = pages.first();
    for (const QString& text :
         {QStringLiteral("Product list"), QStringLiteral("Printed 03/14/2024 09:26"),
          QStringLiteral("Description"), QStringLiteral("Quantity"), QStringLiteral("Price"),
          QStringLiteral("12.75"), QStringLiteral("Number of products: 1"), QStringLiteral("Total: 12.75"),
          QStringLiteral("Page 1 of 1")})
        QVERIFY2(page.contains(text), qPrintable(text));
    // Line breaks shown as blanks, the overlong description cut short inside its column.
    QVERIFY(page.contains(QRegularExpression(QStringLiteral("Flour white type 55 x+…"))));
    QVERIFY(!page.contains(QString(200, u'x')));
}

// "Description" is found in the column headers and not in the rows, so one occurrence a page means
// the header was repeated once on each.
void PrintingTest::longTableRepeatsHeaderAndKeepsEveryRow()
{
    const qint64 rowCount = 200;
    printReport(TableReport(productList(rowCount)), QStringLiteral("Product list"), nullptr);

    const QStringList pages = pdfPages(pdfPath);
    const qsizetype pageCount = pages.size();
    QVERIFY(pageCount >= 3);
    for (qsizetype index = 0; index < pageCount; ++index) {
        QCOMPARE(occurrences(pages[index], QStringLiteral("Description")), 1);
        QVERIFY(pages[index].contains(QStringLiteral("Page %1 of %2").arg(index + 1).arg(pageCount)));
    }
    // The form feed keeps the end of one page from joining up with the start of the next into a
    // text that is on neither.
    const QString all = pages.join(u'\f');
    for (qint64 row = 1; row <= rowCount; ++row) {
        // Padding to three digits keeps one name from being part of another: without it, "Product
        // 1" would also be found in "Product 10". Exactly one hit means the row was neither lost
        // nor printed twice at a page break.
        const QString text = QStringLiteral("Product %1").arg(row, 3, 10, QChar(u'0'));
        QVERIFY2(occurrences(all, text) == 1, qPrintable(text));
    }
    QVERIFY(pages.last().contains(QStringLiteral("Number of products: 200")));
    QVERIFY(pages.last().contains(QStringLiteral("Total: 12.75")));
}

void PrintingTest::textReportKeepsLinesAndLiteralMarkup()
{
    QStringList longLines;
    for (int line = 1; line <= 300; ++line)
        longLines << QStringLiteral("Step %1: stir gently.").arg(line, 3, 10, QChar(u'0'));
    // The first section mixes CR LF and a plain LF, and both have to end a line. The 300 numbered
    // lines of the second force page breaks inside a section.
    const TextReport report(
        QStringLiteral("Pancakes"),
        {{QStringLiteral("Ingredients"), QStringLiteral("2 eggs\r\n250 g flour\n<b>x</b> & y")},
         {QStringLiteral("Method"), longLines.join(QStringLiteral("\r\n"))}});
    printReport(report, QStringLiteral("Recipe"), nullptr);

    const QStringList pages = pdfPages(pdfPath);
    const qsizetype pageCount = pages.size();
    QVERIFY(pageCount >= 3);
    // Each line of the text on a line of its own, markup printed as it was typed.
    QStringList firstPageLines;
    // Trimmed, because the extracted text may carry blanks for the indent. Whole lines are
    // compared, so two lines run together would not be found.
    for (const QString& line : pages.first().split(u'\n'))
        firstPageLines << line.trimmed();
    for (const QString& line :
         {QStringLiteral("Pancakes"), QStringLiteral("Ingredients"), QStringLiteral("2 eggs"),
          QStringLiteral("250 g flour"), QStringLiteral("<b>x</b> & y")})
        QVERIFY2(firstPageLines.contains(line), qPrintable(line));
    for (qsizetype index = 0; index < pageCount; ++index)
        QVERIFY(pages[index].contains(QStringLiteral("Page %1 of %2").arg(index + 1).arg(pageCount)));
    const QString all = pages.join(u'\f');
    for (const QString& line : longLines)
        QVERIFY2(occurrences(all, line) == 1, qPrintable(line));
}

// The print dialog as a user without a printer fills it in: "Print to File (PDF)" and a file name.
void fillPrintDialog(QPrintDialog* dialog, const QString& pdfPath, bool accept)
{
    // These are the object names inside Qt's own print dialog for Unix. Where they are not found,
    // the dialog is rejected, since leaving it open would keep the print waiting for an answer.
    auto* printers = dialog->findChild<QComboBox*>(QStringLiteral("printers"));
    auto* fileName = dialog->findChild<QLineEdit*>(QStringLiteral("filename"));
    if (!accept || !printers || !fileName) {
        dialog->reject();
        return;
    }
    // Found by its English text, so this works while no translation of Qt's texts is installed.
    printers->setCurrentIndex(printers->findText(QStringLiteral("Print to File (PDF)")));
    fileName->setText(pdfPath);
    dialog->accept();
}

void PrintingTest::printDialogs_data()
{
    QTest::addColumn<qint64>("rows");
    QTest::addColumn<bool>("previewShown");
    QTest::addColumn<bool>("accept");

    QTest::newRow("short list: preview, then print") << qint64(3) << true << true;
    // 60 rows for each page the preview may have, and for one page more. As long as a page holds
    // no more than 60 rows, the list is over the limit.
    QTest::newRow("too long to preview, cancelled")
        << qint64(60 * (maximumPreviewPages + 1)) << false << false;
}

void PrintingTest::printDialogs()
{
    QFETCH(qint64, rows);
    QFETCH(bool, previewShown);
    QFETCH(bool, accept);

    // Takes back the path set by init; with it in place the dialogs would not open.
    setPrintToPdfForTests(QString());
    int previewPages = 0;
    bool printDialogShown = false;
    // Both dialogs are modal: each is handled from a timer started before it opens.
    const auto handlePrintDialog = [&] {
        if (auto* dialog = qobject_cast<QPrintDialog*>(QApplication::activeModalWidget())) {
            printDialogShown = true;
            fillPrintDialog(dialog, pdfPath, accept);
        }
    };
    // Fires in the event loop of whichever dialog opens first. If that is not the preview, the
    // list was too long for it and the print dialog is handled directly.
    QTimer::singleShot(0, this, [&] {
        auto* preview = qobject_cast<QPrintPreviewDialog*>(QApplication::activeModalWidget());
        if (!preview) {
            handlePrintDialog();
            return;
        }
        previewPages = preview->findChild<QPrintPreviewWidget*>()->pageCount();
        for (QAction* action : preview->findChildren<QAction*>()) {
            if (action->text() == QStringLiteral("Print")) {
                // Has to be started before the action is triggered, because the trigger opens the
                // modal print dialog and does not return until that is closed.
                QTimer::singleShot(0, this, handlePrintDialog);
                action->trigger();
                break;
            }
        }
        // Closes the preview if it is still open after printing, or if no Print action was found;
        // printReport would otherwise not return.
        if (preview->isVisible())
            preview->reject();
    });
    printReport(TableReport(productList(rows)), QStringLiteral("Product list"), nullptr);

    QCOMPARE(previewPages > 0, previewShown);
    QVERIFY(printDialogShown);
    const QStringList pages = pdfPages(pdfPath);
    // The print must have as many pages as the preview showed. A cancelled one leaves no PDF,
    // which reads as no pages.
    QCOMPARE(pages.size(), accept ? previewPages : 0);
    if (accept)
        QVERIFY(pages.first().contains(QStringLiteral("Number of products: %1").arg(rows)));
}

// A recipe of some 700 pages, too long for the preview.
TextReport longRecipe()
{
    // Numbers padded to five digits make "Step 40000" the last line, which the test of the whole
    // print looks for on the last page.
    QStringList lines;
    for (int line = 1; line <= 40000; ++line)
        lines << QStringLiteral("Step %1: stir gently.").arg(line, 5, 10, QChar(u'0'));
    return TextReport(QStringLiteral("Stew"),
                      {{QStringLiteral("Method:"), lines.join(QStringLiteral("\r\n"))}});
}

void PrintingTest::longPrintShowsProgressAndCanBeCancelled_data()
{
    QTest::addColumn<bool>("recipe");
    QTest::addColumn<bool>("cancel");
    QTest::newRow("long list, cancelled") << false << true;
    QTest::newRow("long recipe, cancelled") << true << true;
    QTest::newRow("long recipe, printed whole") << true << false;
}

// Uses the real print dialog and then watches the progress dialog through an observer. A cancelled
// print must leave one message and no file, a finished one no message and the complete document.
void PrintingTest::longPrintShowsProgressAndCanBeCancelled()
{
    QFETCH(bool, recipe);
    QFETCH(bool, cancel);
    setPrintToPdfForTests(QString());
    bool progressShown = false;
    QTimer::singleShot(0, this, [&] {
        if (auto* dialog = qobject_cast<QPrintDialog*>(QApplication::activeModalWidget()))
            fillPrintDialog(dialog, pdfPath, true);
    });
    // Each step the print reports moves the progress dialog on; cancel it once it shows. The dialog
    // shows itself when a print takes more than half a second, which a fast machine may not need: it
    // is told to show at once, so that what is seen does not depend on the machine's speed.
    setPrintProgressObserverForTests([&](QProgressDialog& progress) {
        progress.setMinimumDuration(0);
        // The first call may find the dialog still hidden, as the shorter delay has just been set;
        // a later step then sees it. A value above 0 makes sure that some of the work was done
        // before the print is cancelled.
        if (progress.isVisible() && progress.value() > 0) {
            progressShown = true;
            if (cancel)
                progress.cancel();
        }
    });
    QStringList messages;
    setMessageRecorder([&](const QString& text, MessageButtons) {
        messages << text;
        return MessageAnswer::Ok;
    });
    if (recipe)
        printReport(longRecipe(), QStringLiteral("Recipe"), nullptr);
    else
        printReport(TableReport(productList(60 * (maximumPreviewPages + 40))), QStringLiteral("Product list"),
                    nullptr);
    // The observer holds references to locals of this function, so it is removed before they go
    // out of scope.
    setPrintProgressObserverForTests({});

    QVERIFY(progressShown);
    if (!cancel) {
        QVERIFY2(messages.isEmpty(), qPrintable(messages.join(u'\n')));
        const QStringList pages = pdfPages(pdfPath);
        QVERIFY(pages.size() > maximumPreviewPages);
        QVERIFY(pages.last().contains(QStringLiteral("Step 40000: stir gently.")));
        return;
    }
    QVERIFY(!QFile::exists(pdfPath)); // nothing half-printed is left
    QCOMPARE(messages, QStringList{QStringLiteral("The print was cancelled: nothing was printed.")});
    // The pattern also matches names that go on after ".pdf", so a partial file kept beside the
    // target would be found as well.
    QCOMPARE(QDir(dir.path()).entryList({QStringLiteral("print.pdf*")}, QDir::Files), QStringList());
}

// One line of 300,000 characters, laid out a piece at a time: every word on paper once, in order,
// and a word longer than a piece wrapped whole.
void PrintingTest::textReportKeepsAVeryLongLine()
{
    // The words are of equal length and padded, so none is part of another. They make about
    // 270,000 characters with their blanks, and the single word of 40,000 letters follows on the
    // same line.
    QStringList words;
    for (int word = 1; word <= 30000; ++word)
        words << QStringLiteral("w%1").arg(word, 7, 10, QChar(u'0'));
    const QString longWord(40000, u'x');
    printReport(
        TextReport(QStringLiteral("Soup"), {{QStringLiteral("Method:"), words.join(u' ') + u' ' + longWord}}),
        QStringLiteral("Recipe"), nullptr);

    const QString all = pdfPages(pdfPath).join(u'\n');
    qsizetype from = 0;
    for (const QString& word : words) {
        // The search goes on behind the previous word, so a word out of order is not found.
        // indexOf then gives -1, which is below "from" and fails the check.
        const qsizetype at = all.indexOf(word, from);
        QVERIFY2(at >= from, qPrintable(word));
        from = at + word.size();
    }
    // Counts single letters, so it does not matter where the long word was broken. The title, the
    // heading and the page numbers contain no x.
    QCOMPARE(all.count(u'x'), longWord.size());
}

// A device with room for so many bytes: it takes what fits of the write that overflows, then
// fails as a full disk does.
class FullDevice : public QIODevice
{
public:
    explicit FullDevice(qint64 room) : m_room(room) { open(QIODevice::WriteOnly); }
    QByteArray written;

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char* data, qint64 length) override
    {
        // With room for 10 bytes and 8 written, a write of 5 takes 2, sets the error text and
        // returns 2. The next write takes 0 and returns -1.
        const qint64 taken = std::min(length, m_room - qint64(written.size()));
        written.append(data, taken);
        if (taken < length)
            setErrorString(QStringLiteral("No space left on device"));
        // A write of no bytes returns 0 even on a full device, as nothing was refused.
        return taken > 0 || length == 0 ? taken : -1;
    }

private:
    qint64 m_room;
};

TextReport severalPages()
{
    QStringList lines;
    for (int line = 1; line <= 2000; ++line)
        lines << QStringLiteral("Line %1 of a long method, stirred and tasted.").arg(line);
    return TextReport(QStringLiteral("Stew"), {{QStringLiteral("Instructions:"), lines.join(u'\n')}});
}

// Room for a part of the whole document: none, its first bytes, half of it, all but its end.
void PrintingTest::writeErrorIsNoticed_data()
{
    QTest::addColumn<double>("room");
    QTest::newRow("no room at all") << 0.0;
    QTest::newRow("the header only") << 0.01;
    QTest::newRow("half of it") << 0.5;
    QTest::newRow("all but the end") << 0.999;
    QTest::newRow("room enough") << 1.0;
}

void PrintingTest::writeErrorIsNoticed()
{
    QFETCH(double, room);
    QPrinter settings(QPrinter::HighResolution);
    const TextReport report = severalPages();
    // Room for 2^40 bytes, which the report does not come near. It is a limit to compare with and
    // reserves no memory.
    FullDevice whole(qint64(1) << 40);
    QCOMPARE(writePdf(report, settings, whole), QString());
    QVERIFY(whole.written.startsWith("%PDF-") && whole.written.trimmed().endsWith("%%EOF"));

    // The same report is written a second time into a share of the measured size. The row with 1.0
    // passes only if the second PDF needs no more bytes than the first.
    FullDevice device(qint64(room * double(whole.written.size())));
    const QString failure = writePdf(report, settings, device);
    // The text set by the device must come back unchanged as the result of writePdf; an empty
    // result means success.
    QCOMPARE(failure, room < 1 ? QStringLiteral("No space left on device") : QString());
    QCOMPARE(device.written.size() == whole.written.size(), room == 1.0);
}

// A disk with 16 KB free: a small tmpfs mounted in a mount namespace of its own, where this program
// runs again.
void PrintingTest::fullDisk()
{
    if (QStandardPaths::findExecutable(QStringLiteral("unshare")).isEmpty())
        QSKIP("unshare is not installed (Debian package util-linux)");
    const QString folder = dir.filePath(QStringLiteral("full"));
    QVERIFY(QDir().mkpath(folder));
    QProcess inside;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Tells the second run where the small disk is; fullDiskInside skips itself when this variable
    // is not set.
    environment.insert(QStringLiteral("VORN_FULL_DISK"), folder);
    inside.setProcessEnvironment(environment);
    inside.setProcessChannelMode(QProcess::MergedChannels);
    // In the shell call the second "sh" becomes $0, the folder $1 and this program $2. The mount
    // has to succeed before the program starts, or the shell leaves with 77, which is read below
    // as a reason to skip. exec puts the program in the place of the shell, so its exit code is
    // the one that arrives here.
    inside.start(
        QStringLiteral("unshare"),
        {QStringLiteral("-m"), QStringLiteral("sh"), QStringLiteral("-c"),
         QStringLiteral("mount -t tmpfs -o size=16k tmpfs \"$1\" || exit 77; exec \"$2\" fullDiskInside"),
         QStringLiteral("sh"), folder, QCoreApplication::applicationFilePath()});
    QVERIFY(inside.waitForFinished(120000));
    if (inside.exitCode() == 77)
        QSKIP("this machine allows no tmpfs mount in a mount namespace of the test's own (unshare -m "
              "needs root or user namespaces; a container may refuse it)");
    // The output of the second run, with both channels merged, becomes the failure message;
    // without it one would see nothing but an exit code.
    QVERIFY2(inside.exitCode() == 0, inside.readAll().constData());
}

// Inside the mount namespace: a short print and a long one through the print dialog, each said
// to have failed for want of room, and no file of either is left on the disk.
void PrintingTest::fullDiskInside()
{
    const QString folder = qEnvironmentVariable("VORN_FULL_DISK");
    if (folder.isEmpty())
        QSKIP("runs inside fullDisk only");
    QStringList messages;
    setMessageRecorder([&](const QString& text, MessageButtons) {
        messages << text;
        return MessageAnswer::Ok;
    });
    const QString shortPdf = QDir(folder).filePath(QStringLiteral("recipe.pdf"));
    setPrintToPdfForTests(shortPdf);
    printReport(severalPages(), QStringLiteral("Recipe"), nullptr);

    const QString longPdf = QDir(folder).filePath(QStringLiteral("list.pdf"));
    // An empty path brings the dialogs back, so the long list goes through the print dialog, while
    // the short recipe above went straight to its file.
    setPrintToPdfForTests(QString());
    QTimer::singleShot(0, this, [&] {
        if (auto* dialog = qobject_cast<QPrintDialog*>(QApplication::activeModalWidget()))
            fillPrintDialog(dialog, longPdf, true);
    });
    printReport(TableReport(productList(60 * (maximumPreviewPages + 1))), QStringLiteral("Product list"),
                nullptr);

    // One message for each print, in the order of printing; the loop below relies on that order to
    // match message and file.
    QVERIFY2(messages.size() == 2, qPrintable(messages.join(u'\n')));
    for (const QString& pdf : {shortPdf, longPdf}) {
        const QString& message = messages[pdf == shortPdf ? 0 : 1];
        QCOMPARE(message, QStringLiteral("The document could not be printed to %1: No space left on device. "
                                         "Nothing was printed.")
                              .arg(pdf));
    }
    QCOMPARE(QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
}

void PrintingTest::unwritableFileIsReported()
{
    const QString unwritable = dir.filePath(QStringLiteral("missing-folder/print.pdf"));
    // The folder in this path is not created, so the file cannot be opened. The report has no
    // sections, as the failure does not depend on its content.
    setPrintToPdfForTests(unwritable);
    QStringList messages;
    setMessageRecorder([&](const QString& text, MessageButtons) {
        messages << text;
        return MessageAnswer::Ok;
    });
    printReport(TextReport(QStringLiteral("Pancakes"), {}), QStringLiteral("Recipe"), nullptr);

    QCOMPARE(messages.size(), 1);
    // The message shows the path in the form of the platform, so it is converted before the
    // comparison.
    QVERIFY(messages.first().contains(QDir::toNativeSeparators(unwritable)));
    QVERIFY(!QFile::exists(unwritable));
}

} // namespace

int main(int argc, char** argv)
{
    return runTests<PrintingTest>(argc, argv);
}

#include "tst_printing.moc"
