// The printed balance sheet: the document Print builds, and once the PDF it prints, read back.
#include "balance/balancesheet.h"
#include "balance/frmbalance.h"
#include "balancetests.h"
#include "binding/datagrid.h"
#include "fixture.h"
#include "platform/clocktext.h"
#include "platform/printservice.h"
#include "printedtext.h"

#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QTableView>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// The line of the page that holds the text, or an empty one.
QString lineWith(const QString& page, const QString& text)
{
    // The first match wins, so a caller passes text that stands on one line of the page, such as
    // the description of a single row.
    for (const QString& line : page.split(u'\n')) {
        if (line.contains(text))
            return line;
    }
    // An empty result fails the contains() and startsWith() checks made on it.
    return QString();
}

// Where the last words of a line end, from the right: the Balance, the Credit, the Debit.
QList<qsizetype> amountEnds(const QString& line)
{
    // Prepending turns the reading order round: for "01/04/2024 Gift 10 0 11655.67" the list
    // begins with the end of 11655.67, then of 0, then of 10. Counting from the right keeps an
    // empty F* cell, which prints no word, from shifting the amounts.
    QList<qsizetype> ends;
    static const QRegularExpression word(QStringLiteral("\\S+"));
    for (const QRegularExpressionMatch& match : word.globalMatch(line))
        ends.prepend(match.capturedEnd());
    return ends.mid(0, 3);
}

} // namespace

// QtTest runs the private slots in their order here, feeds a test from the slot of the same name
// with _data, and calls cleanup() after every case.
class SheetTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void cleanup();
    void totals_data();
    void totals();
    void documentShowsWhatTheGridShows();
    void printedPdf();
    void longSheetIsPagedCleanly();
    void longCellsPrintWhole_data();
    void longCellsPrintWhole();
    void aShortSheetPrintsAsItDidUnwrapped();
};

void SheetTest::cleanup()
{
    // The default locale and the PDF path belong to the whole process. Left as a test set them,
    // they would change how the next one reads amounts and where it prints.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    platform::setPrintToPdfForTests(QString());
}

void SheetTest::totals_data()
{
    QTest::addColumn<QStringList>("rows");   // Debit|Credit|Balance as shown
    QTest::addColumn<QStringList>("totals"); // debit, credit, last balance
    // The debits and credits are added up (100 + 0 + 0.1 = 100.1 and 30 + 20 + 0.2 = 50.2), while
    // the balance is the last row's, not a sum.
    QTest::newRow("sums and last balance")
        << QStringList{"100|30|70", "0|20|50", "0.1|0.2|49.9"} << QStringList{"100.1", "50.2", "49.9"};
    QTest::newRow("empty cells count as 0") << QStringList{"|5|", "7||2"} << QStringList{"7", "5", "2"};
    // "abc" adds nothing to the debits, and neither the x nor the empty Balance of the last row
    // yields a last balance.
    QTest::newRow("words left out") << QStringList{"abc|1|x", "2|1|"} << QStringList{"2", "2", ""};
    QTest::newRow("no rows") << QStringList{} << QStringList{"0", "0", ""};
}

void SheetTest::totals()
{
    QFETCH(QStringList, rows);
    QFETCH(QStringList, totals);
    // Three filler cells put the amounts at the sheet's columns 3, 4 and 5. split() keeps empty
    // parts, so "|5|" still gives three cells.
    const BalanceTotals sums = balanceTotals(rows.size(), [&](qint64 row) {
        return QStringList{"d", "e", ""} + rows[row].split(u'|');
    });
    QCOMPARE(QStringList({sums.debit, sums.credit, sums.lastBalance}), totals);
}

void SheetTest::documentShowsWhatTheGridShows()
{
    // The locale is set before the window is made, so its amounts come out with a decimal comma.
    // The dates are stored as text and stay as they are.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    WorkFolder work;
    insertBalanceRows(work, {"01.02.2024|Salary||1500.5|0|1500.5", "03.02.2024|Rent|r|0|700|800.5"});
    frmbalance window;
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    // A Debit typed but not yet stored is printed as the grid shows it.
    QTableView* view = window.findChild<DataGrid*>(QStringLiteral("grdDataGrid"))->tableView();
    const QModelIndex debit = view->model()->index(1, 3);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(debit).center());
    QTest::keyClicks(static_cast<QWidget*>(nullptr), QStringLiteral("0,25"));
    QTest::keyClick(static_cast<QWidget*>(nullptr), Qt::Key_Return);

    const platform::TableContent sheet = window.balanceSheetContent();
    QCOMPARE(sheet.title, QStringLiteral("Personal Balance"));
    QCOMPARE(sheet.dateText, QStringLiteral("Printed on ") + platform::shortDateText(QDate::currentDate()));
    QCOMPARE(sheet.headers, QStringList({"Date", "Descriptions", "F*", "Debit", "Credit", "Balance"}));
    QCOMPARE(sheet.columnWidths, QList<double>({1200, 2670, 345, 1500, 1500, 1700}));
    QCOMPARE(sheet.rightAlignedColumns, QList<int>({3, 4, 5}));
    QCOMPARE(sheet.rowCount, 2);
    QCOMPARE(sheet.row(0), QStringList({"01.02.2024", "Salary", "", "1500,5", "0", "1500,5"}));
    QCOMPARE(sheet.row(1), QStringList({"03.02.2024", "Rent", "r", "0,25", "700", "800,5"}));
    // The debit still being edited counts: 1500.5 + 0.25 = 1500.75. The last balance is the one
    // shown in the row, not computed anew from that debit.
    QCOMPARE(sheet.footerLines,
             QStringList({"Total debit: 1500,75", "Total credit: 700", "Last balance: 800,5"}));
}

void SheetTest::printedPdf()
{
    WorkFolder work;
    insertBalanceRows(work, {"01/02/2024|Salary||12345.67|0|12345.67", "01/03/2024|Rent||0|700|11645.67",
                             "01/04/2024|Gift||10|0|11655.67"});
    const QString pdf = QDir(work.path()).filePath(QStringLiteral("balance.pdf"));
    // The path has to be set before the click, which then prints into this file for pdfPages() to
    // read.
    platform::setPrintToPdfForTests(pdf);
    MessageLog messages;
    frmbalance window;
    QTest::mouseClick(window.findChild<QPushButton*>(QStringLiteral("Command1gfh")), Qt::LeftButton);
    QVERIFY(messages.texts.isEmpty());
    const QStringList pages = pdfPages(pdf);
    QCOMPARE(pages.size(), 1);
    const QString& page = pages[0];
    QVERIFY2(page.contains(QStringLiteral("Personal Balance")), qPrintable(page));
    QVERIFY(page.contains(QStringLiteral("Printed on ") + platform::shortDateText(QDate::currentDate())));
    const QString header = lineWith(page, QStringLiteral("Descriptions"));
    for (const char* caption : {"Date", "F*", "Debit", "Credit", "Balance"})
        QVERIFY2(header.contains(caption), qPrintable(header));
    QVERIFY(lineWith(page, QStringLiteral("Salary")).startsWith(QStringLiteral("01/02/2024")));
    // Debits, credits and balances of different lengths end where their column ends (pdftotext
    // places text by the character, so one position either way).
    const QList<qsizetype> salary = amountEnds(lineWith(page, QStringLiteral("Salary")));
    // The Salary row is the reference. Its Debit 12345.67 and the 10 of Gift differ in length, so
    // their ends agree only when the column is aligned to the right.
    for (const char* other : {"Rent", "Gift"}) {
        const QList<qsizetype> ends = amountEnds(lineWith(page, QString::fromLatin1(other)));
        QCOMPARE(ends.size(), 3);
        for (int column = 0; column < 3; ++column)
            QVERIFY2(qAbs(ends[column] - salary[column]) <= 1, qPrintable(page));
    }
    QVERIFY(page.contains(QStringLiteral("Total debit: 12355.67")));
    QVERIFY(page.contains(QStringLiteral("Total credit: 700")));
    QVERIFY(page.contains(QStringLiteral("Last balance: 11655.67")));
    QVERIFY(page.contains(QStringLiteral("Page 1 of 1")));
}

void SheetTest::longSheetIsPagedCleanly()
{
    WorkFolder work;
    // The query numbers the rows 1 to 150. Three digits in each name keep "Entry 001" from being
    // found inside another entry, and a Debit of 1 with the number as Balance makes both final
    // figures 150.
    work.sql(QStringLiteral(R"(WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 150)
                               INSERT INTO balance (Date, Descriptions, Debit, Credit, Balance)
                               SELECT 'day', printf('Entry %03d', i), '1', '0', i FROM n)"));
    const QString pdf = QDir(work.path()).filePath(QStringLiteral("long.pdf"));
    platform::setPrintToPdfForTests(pdf);
    frmbalance window;
    QTest::mouseClick(window.findChild<QPushButton*>(QStringLiteral("Command1gfh")), Qt::LeftButton);
    const QStringList pages = pdfPages(pdf);
    // Three pages or more give the sheet a page that is neither the first nor the last.
    QVERIFY(pages.size() >= 3);
    const QString all = pages.join(u'\f');
    // A count of exactly 1 catches a row lost at a page break as well as one printed on both sides
    // of it.
    for (int entry = 1; entry <= 150; ++entry)
        QCOMPARE(all.count(QStringLiteral("Entry %1").arg(entry, 3, 10, QChar(u'0'))), 1);
    for (qsizetype i = 0; i < pages.size(); ++i) {
        QVERIFY(pages[i].contains(QStringLiteral("Page %1 of %2").arg(i + 1).arg(pages.size())));
        QVERIFY(pages[i].contains(QStringLiteral("Descriptions")));
    }
    QVERIFY(pages.last().contains(QStringLiteral("Total debit: 150")));
    QVERIFY(pages.last().contains(QStringLiteral("Last balance: 150")));
}

void SheetTest::longCellsPrintWhole_data()
{
    QTest::addColumn<int>("column");   // of the middle row's long cell
    QTest::addColumn<QString>("word"); // the cell holds this word numbered 1 .. count
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("separator"); // between the words
    QTest::addColumn<int>("pages");         // at least
    QTest::newRow("a description of a few lines") << 1 << "desc" << 30 << " " << 1;
    QTest::newRow("a description in lines") << 1 << "line" << 8 << "\r\n" << 1;
    // The grid shows the beginning of a text this long; the paper shows it all.
    QTest::newRow("a description of 6,300 characters") << 1 << "entry" << 700 << " " << 2;
    QTest::newRow("a date typed at length") << 0 << "day" << 8 << " " << 1;
    // With no separator the cell is one unbroken word, so there is no blank at which a line could
    // be broken.
    QTest::newRow("a balance wider than its column") << 5 << "7" << 5 << "" << 1;
}

// A long cell prints whole within its column, every word once, in order, between the rows before
// and after it, on as many pages as it takes; nothing ends in "…".
void SheetTest::longCellsPrintWhole()
{
    QFETCH(int, column);
    QFETCH(QString, word);
    QFETCH(int, count);
    QFETCH(QString, separator);
    QFETCH(int, pages);
    WorkFolder work;
    QStringList cells = {"02/02", "Long entry", "", "3", "0", "4"};
    // Only the cell under test is replaced; the short rows put before and after it show where the
    // long one has to begin and end.
    cells[column] = numberedWords(word, count, separator);
    insertBalanceRows(work, {"01/02|First entry||1|0|1", cells.join(u'|'), "03/02|Last entry||0|1|3"});
    const QString pdf = QDir(work.path()).filePath(QStringLiteral("balance.pdf"));
    platform::setPrintToPdfForTests(pdf);
    MessageLog messages;
    frmbalance window;
    QTest::mouseClick(window.findChild<QPushButton*>(QStringLiteral("Command1gfh")), Qt::LeftButton);
    QVERIFY2(messages.texts.isEmpty(), qPrintable(messages.texts.join(u'\n')));
    // The helper describes what it found wrong, so an empty text means that the cell passed.
    const QString faults = longCellPrintFaults(pdfPages(pdf), pages, word, count, separator,
                                               QStringLiteral("First entry"), QStringLiteral("Last entry"));
    QVERIFY2(faults.isEmpty(), qPrintable(faults));
}

// Cells that fit their column print on one line where they printed before: the same pages, each
// read back line for line as the sheet printed with no column wrapping.
void SheetTest::aShortSheetPrintsAsItDidUnwrapped()
{
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    WorkFolder work;
    // The values stay short enough for their columns: days run from 1 to 28, F* is empty, "x" or
    // "xy", and the largest balance is 140 * 1234.75 = 172865.
    work.sql(QStringLiteral(R"(WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 140)
                               INSERT INTO balance (Date, Descriptions, "F*", Debit, Credit, Balance)
                               SELECT printf('%02d.12.2026', i % 28 + 1), printf('Entry %d for the week', i),
                                      substr('xy', 1, i % 3), i * 3.5, i % 4, i * 1234.75 FROM n)"));
    frmbalance window;
    const platform::TableContent sheet = window.balanceSheetContent();
    // Without a wrapped column both printings would be made the same way and comparing them would
    // prove nothing.
    QVERIFY(!sheet.wrappedColumns.isEmpty());
    const auto [wrapped, unwrapped] =
        printedWrappedAndUnwrapped(sheet, QStringLiteral("Personal Balance"), work.path());
    QVERIFY(wrapped.size() >= 3);
    QCOMPARE(wrapped, unwrapped);
}

QObject* newSheetTest()
{
    // The test object has no parent, so whoever calls this owns it.
    return new SheetTest;
}

#include "tst_sheet.moc"
