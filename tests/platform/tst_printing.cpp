#include "fixture.h"
#include "platform/messagebox.h"
#include "platform/printservice.h"
#include "platform/tablereport.h"
#include "platform/textreport.h"
#include "testrunner.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QProcess>
#include <QProgressDialog>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace platform;

namespace {

qsizetype occurrences(const QString& text, const QString& word)
{
    return text.count(word);
}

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
    void init()
    {
        QVERIFY(dir.isValid());
        pdfPath = dir.filePath(QStringLiteral("print.pdf"));
        QFile::remove(pdfPath);
        setPrintToPdfForTests(pdfPath);
    }
    void cleanup()
    {
        setPrintToPdfForTests(QString());
        setMessageRecorder({});
    }

    void pagination_data();
    void pagination();
    void tableOfOneRow();
    void longTableRepeatsHeaderAndKeepsEveryRow();
    void textReportKeepsLinesAndLiteralMarkup();
    void printDialogs_data();
    void printDialogs();
    void longPrintShowsProgressAndCanBeCancelled();
    void unwritableFileIsReported();

private:
    QTemporaryDir dir;
    QString pdfPath;
};

// Page 100 high: first page 60 for rows (6 rows), later pages 70 (7 rows), footer-only pages 8
// lines; the two footer lines with their gap need 25.
void PrintingTest::pagination_data()
{
    QTest::addColumn<qint64>("rows");
    QTest::addColumn<qint64>("footerLines");
    QTest::addColumn<qint64>("pageCount");
    QTest::addColumn<bool>("footerOnNewPage");

    QTest::newRow("empty table") << qint64(0) << qint64(2) << qint64(1) << false;
    QTest::newRow("footer fits under rows") << qint64(3) << qint64(2) << qint64(1) << false;
    QTest::newRow("footer just too tall") << qint64(4) << qint64(2) << qint64(2) << true;
    QTest::newRow("rows fill first page") << qint64(6) << qint64(0) << qint64(1) << false;
    QTest::newRow("one row over") << qint64(7) << qint64(0) << qint64(2) << false;
    QTest::newRow("two full pages") << qint64(13) << qint64(0) << qint64(2) << false;
    QTest::newRow("long footer flows") << qint64(6) << qint64(15) << qint64(3) << true;
    QTest::newRow("a million rows") << qint64(1000000) << qint64(2) << qint64(142858) << false;
}

void PrintingTest::pagination()
{
    QFETCH(qint64, rows);
    QFETCH(qint64, footerLines);
    QFETCH(qint64, pageCount);
    QFETCH(bool, footerOnNewPage);

    TablePageGeometry geometry;
    geometry.pageHeight = 100;
    geometry.titleHeight = 20;
    geometry.runningHeaderHeight = 10;
    geometry.columnHeaderHeight = 10;
    geometry.rowHeight = 10;
    geometry.footerGap = 5;
    geometry.footerLineHeight = 10;
    geometry.pageNumberHeight = 10;

    const TablePagination pagination = paginateTable(geometry, rows, footerLines);
    QCOMPARE(pagination.pageCount, pageCount);
    QCOMPARE(pagination.footerOnNewPage, footerOnNewPage);

    // Every row and footer line on exactly one page, in order, none beyond a page's room.
    qint64 nextRow = 0;
    qint64 nextFooterLine = 0;
    for (qint64 index = 0; index < pagination.pageCount; ++index) {
        const TablePage page = pagination.page(index);
        QCOMPARE(page.firstRow, nextRow);
        if (page.footerLineCount) {
            QCOMPARE(page.firstFooterLine, nextFooterLine);
            QCOMPARE(page.firstRow + page.rowCount, rows); // footer lines only after the last row
        }
        double used = (index == 0 ? geometry.titleHeight : geometry.runningHeaderHeight) +
                      (page.hasColumnHeader ? geometry.columnHeaderHeight : 0) + geometry.pageNumberHeight +
                      double(page.rowCount) * geometry.rowHeight;
        if (page.footerLineCount)
            used += (page.hasColumnHeader ? geometry.footerGap : 0) +
                    double(page.footerLineCount) * geometry.footerLineHeight;
        QVERIFY2(used <= geometry.pageHeight, qPrintable(QStringLiteral("page %1 overflows").arg(index)));
        QVERIFY(page.rowCount > 0 || page.footerLineCount > 0 || rows == 0);
        nextRow += page.rowCount;
        nextFooterLine += page.footerLineCount;
    }
    QCOMPARE(nextRow, rows);
    QCOMPARE(nextFooterLine, footerLines);
}

void PrintingTest::tableOfOneRow()
{
    TableContent content = productList(1);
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
    const QString all = pages.join(u'\f');
    for (qint64 row = 1; row <= rowCount; ++row) {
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
    auto* printers = dialog->findChild<QComboBox*>(QStringLiteral("printers"));
    auto* fileName = dialog->findChild<QLineEdit*>(QStringLiteral("filename"));
    if (!accept || !printers || !fileName) {
        dialog->reject();
        return;
    }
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
    QTest::newRow("too long to preview, cancelled")
        << qint64(60 * (maximumPreviewPages + 1)) << false << false;
}

void PrintingTest::printDialogs()
{
    QFETCH(qint64, rows);
    QFETCH(bool, previewShown);
    QFETCH(bool, accept);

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
    QTimer::singleShot(0, this, [&] {
        auto* preview = qobject_cast<QPrintPreviewDialog*>(QApplication::activeModalWidget());
        if (!preview) {
            handlePrintDialog();
            return;
        }
        previewPages = preview->findChild<QPrintPreviewWidget*>()->pageCount();
        for (QAction* action : preview->findChildren<QAction*>()) {
            if (action->text() == QStringLiteral("Print")) {
                QTimer::singleShot(0, this, handlePrintDialog);
                action->trigger();
                break;
            }
        }
        if (preview->isVisible())
            preview->reject();
    });
    printReport(TableReport(productList(rows)), QStringLiteral("Product list"), nullptr);

    QCOMPARE(previewPages > 0, previewShown);
    QVERIFY(printDialogShown);
    const QStringList pages = pdfPages(pdfPath);
    QCOMPARE(pages.size(), accept ? previewPages : 0);
    if (accept)
        QVERIFY(pages.first().contains(QStringLiteral("Number of products: %1").arg(rows)));
}

void PrintingTest::longPrintShowsProgressAndCanBeCancelled()
{
    setPrintToPdfForTests(QString());
    bool progressShown = false;
    QTimer::singleShot(0, this, [&] {
        if (auto* dialog = qobject_cast<QPrintDialog*>(QApplication::activeModalWidget()))
            fillPrintDialog(dialog, pdfPath, true);
    });
    // While it prints, the progress dialog is the one modal window; cancel it once it shows.
    QTimer poll;
    connect(&poll, &QTimer::timeout, this, [&] {
        if (auto* progress = qobject_cast<QProgressDialog*>(QApplication::activeModalWidget());
            progress && progress->isVisible() && progress->value() > 0) {
            progressShown = true;
            progress->cancel();
        }
    });
    poll.start(20);
    printReport(TableReport(productList(60 * (maximumPreviewPages + 40))), QStringLiteral("Product list"),
                nullptr);
    poll.stop();

    QVERIFY(progressShown);
    QVERIFY(!QFile::exists(pdfPath)); // nothing half-printed is left
}

void PrintingTest::unwritableFileIsReported()
{
    const QString unwritable = dir.filePath(QStringLiteral("missing-folder/print.pdf"));
    setPrintToPdfForTests(unwritable);
    QStringList messages;
    setMessageRecorder([&](const QString& text, MessageButtons) {
        messages << text;
        return MessageAnswer::Ok;
    });
    printReport(TextReport(QStringLiteral("Pancakes"), {}), QStringLiteral("Recipe"), nullptr);

    QCOMPARE(messages.size(), 1);
    QVERIFY(messages.first().contains(QDir::toNativeSeparators(unwritable)));
    QVERIFY(!QFile::exists(unwritable));
}

} // namespace

int main(int argc, char** argv)
{
    return runTests<PrintingTest>(argc, argv);
}

#include "tst_printing.moc"
