// The Reports window offscreen: each report's table of exact figures in the regional form, Copy,
// Save picture (PNG and SVG of the stated size), Export figures (what vorn --report writes) and
// Print (the chart's title and the figures in the PDF).
#include "data/database.h"
#include "data/longwork.h"
#include "fixture.h"
#include "platform/printservice.h"
#include "reports/frmreports.h"
#include "testbook.h"

#include <QChartView>
#include <QClipboard>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabWidget>
#include <QThread>
#include <QTimer>
#include <QtTest>

using reports::frmreports;

// QtTest calls init before and cleanup after a test function, and again around every row of its
// _data table, so a case starts with a new folder and without the hooks of the one before. Cases
// that use bothBackends or addBackendRows build their own TestBook; the others work on the file in
// the WorkFolder.
class TestReportsWindow : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void figuresOfEachReport_data();
    void figuresOfEachReport();
    void picturesOfTheStatedSize_data();
    void picturesOfTheStatedSize();
    void exportAndPrint();
    void printedColumnsStandApart();
    void unknownProductShowsNoOtherFigures_data();
    void unknownProductShowsNoOtherFigures();
    void notGeneratedOffersTheRun_data();
    void notGeneratedOffersTheRun();
    void cancelledFiguresSaySo_data();
    void cancelledFiguresSaySo();
    void periodIsReadBeforeItIsAddedUp_data();
    void periodIsReadBeforeItIsAddedUp();

private:
    // Filled by init and emptied by cleanup. Emptying it runs WorkFolder's destructor, which puts
    // the working directory back before the next case makes its own folder.
    std::unique_ptr<WorkFolder> work;
};

namespace {

// Five products and two balance rows, in a file (WorkFolder) or a book of either kind (TestBook).
template <typename Book> void addFigures(const Book& book)
{
    // The rows are uneven on purpose: dates in two written forms, Butter in two spellings, Salt
    // with neither date nor category. By category the totals are Dairy 4.2 + 1.8 + 1.95 = 7.95,
    // Meat 25 and 0.5 without a name, 33.45 in all. The expected texts below rest on these
    // numbers, so a change here means working them out again.
    book.sql(QStringLiteral(
        R"(INSERT INTO product ("Product Name", "Purchase date", "Product category", "Price -kg or by unit-", )"
        R"("Total Price of product") VALUES ('Butter', '2026-12-01', 'Dairy', '2.10', ' 4.2'), )"
        R"(('Milk', '01.12.2026', 'Dairy', '0.9', ' 1.8'), ('Beef', '2026-11-03', 'Meat', '12.5', ' 25'), )"
        R"(('butter', '20.11.2026', 'Dairy', '1.95', ' 1.95'), ('Salt', '', NULL, '0.5', ' 0.5'))"));
    // The stored balances agree with the amounts: 100, then 100 - 30.5 = 69.5. The case for
    // balances that are not generated spoils the second row.
    book.sql(QStringLiteral(R"(INSERT INTO balance VALUES ('2026-12-01', 'Pay', '', '100', '', '100'), )"
                            R"(('2026-12-03', 'Shop', '', '', '30.5', '69.5'))"));
}

} // namespace

void TestReportsWindow::init()
{
    // The German locale gives the decimal comma in copied and printed figures and the semicolon in
    // the exported file. It is set before any window exists, so that the whole window sees it.
    QLocale::setDefault(QLocale(QStringLiteral("de_DE")));
    work = std::make_unique<WorkFolder>();
    addFigures(*work);
}

void TestReportsWindow::cleanup()
{
    // These three hooks are set through static or free functions and would otherwise outlast the
    // case. The balance generator matters most: it holds references to local variables of the test
    // that set it.
    frmreports::setChosenFileForTests(QString());
    frmreports::setBalanceGenerator({});
    platform::setPrintToPdfForTests(QString());
    work.reset();
    QLocale::setDefault(QLocale::c());
}

void TestReportsWindow::figuresOfEachReport_data()
{
    QTest::addColumn<Backend>("backend");
    QTest::addColumn<int>("report");
    QTest::addColumn<QString>("product");
    QTest::addColumn<QString>("copied");
    for (Backend backend : bothBackends) {
        // Butter of 2026-12-01 and Milk of 01.12.2026 fall in the same month and category, so
        // December shows 4.2 + 1.8 = 6. Salt has no date and comes last, with the number of such
        // products where the category would stand.
        newBackendRow(backend, "spending by month")
            << int(frmreports::SpendingByMonth) << ""
            << "Month\tCategory\tAmount\n2026-11\tMeat\t25\n2026-11\tDairy\t1,95\n"
               "2026-12\tDairy\t6\nundated\t(1 product)\t0,5\n";
        // The share is the part of 33.45 rounded to one decimal: 25 gives 74,7, 7.95 gives 23,8
        // and 0.5 gives 1,5. Rows run from the largest amount down, and the product without a
        // category keeps an empty first cell.
        newBackendRow(backend, "spending by category")
            << int(frmreports::SpendingByCategory) << ""
            << "Category\tAmount\tShare\nMeat\t25\t74,7\nDairy\t7,95\t23,8\n\t0,5\t1,5\n";
        // The capitals match neither stored spelling, yet both purchases are expected, so the name
        // is compared without regard to case. The order is by date and not by entry: 20.11.2026
        // was added after 2026-12-01 but comes first. The unit is empty because no price kind is
        // stored here.
        newBackendRow(backend, "price history")
            << int(frmreports::PriceHistory) << "BUTTER"
            << "Date\tPrice\tUnit\n2026-11-20\t1,95\t\n2026-12-01\t2,1\t\n";
        // Both balance rows are in December and become one line: debit 100, credit 30,5 and the
        // balance after the last row, 69,5.
        newBackendRow(backend, "balance over time")
            << int(frmreports::BalanceOverTime) << ""
            << "Month\tDebit\tCredit\tBalance\n2026-12\t100\t30,5\t69,5\n";
    }
}

void TestReportsWindow::figuresOfEachReport()
{
    QFETCH(int, report);
    QFETCH(QString, product);
    QFETCH(QString, copied);
    const std::optional<Backend> backend = caseBackend();
    if (!backend)
        return;
    // Declared before the window and therefore destroyed after it, so the book is there for as
    // long as the window lives.
    const TestBook book(*backend);
    addFigures(book);
    frmreports window(book.name(), static_cast<frmreports::Report>(report));
    window.show();
    // Price history is the one row with a product. Return in the box is what asks for its figures.
    if (!product.isEmpty()) {
        auto* box = control<QLineEdit>(&window, QStringLiteral("txtProduct"));
        QTest::keyClicks(box, product);
        QTest::keyClick(box, Qt::Key_Return);
    }
    // Text left by the row before could otherwise pass for a copy that never happened.
    QGuiApplication::clipboard()->clear();
    QTest::mouseClick(control<QPushButton>(&window, QStringLiteral("cmdCopy")), Qt::LeftButton);
    QCOMPARE(QGuiApplication::clipboard()->text(), copied);
}

void TestReportsWindow::picturesOfTheStatedSize_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("PNG") << "chart.png";
    QTest::newRow("SVG") << "chart.svg";
}

void TestReportsWindow::picturesOfTheStatedSize()
{
    QFETCH(QString, name);
    frmreports window(work->databasePath(), frmreports::SpendingByMonth);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const QString path = QDir(work->path()).filePath(name);
    // The path given here stands for the user's choice in a file dialog, which would block the
    // test. It has to be set before the click.
    frmreports::setChosenFileForTests(path);
    QTest::mouseClick(control<QPushButton>(&window, QStringLiteral("cmdSavePicture")), Qt::LeftButton);
    // The size is taken from the window's own message and then checked against the file, so the
    // test does not depend on how large the chart happens to be on this platform.
    const QString said = control<QLabel>(&window, QStringLiteral("lblStatus"))->text();
    const QRegularExpressionMatch size =
        QRegularExpression(QStringLiteral("(\\d+) x (\\d+) pixels")).match(said);
    QVERIFY2(size.hasMatch(), qPrintable(said));
    const QSize stated(size.captured(1).toInt(), size.captured(2).toInt());
    QVERIFY(stated.width() >= 480);
    if (name.endsWith(QLatin1String(".svg"))) {
        // A drawing whose own coordinates are the stated pixels, with the chart's words as text.
        QFile svg(path);
        QVERIFY(svg.open(QIODevice::ReadOnly));
        const QByteArray text = svg.readAll();
        QVERIFY(text.contains(
            QStringLiteral("viewBox=\"0 0 %1 %2\"").arg(stated.width()).arg(stated.height()).toUtf8()));
        QVERIFY(text.contains("Spending by month"));
        QVERIFY(text.contains("Dairy"));
    } else {
        // An image that could not be loaded is null and would have the size 0 x 0, so that is
        // checked first, with the path in the failure text.
        const QImage picture(path, "PNG");
        QVERIFY2(!picture.isNull(), qPrintable(path));
        QCOMPARE(picture.size(), stated);
    }
}

void TestReportsWindow::exportAndPrint()
{
    frmreports window(work->databasePath(), frmreports::SpendingByCategory);
    window.show();
    const QString csv = QDir(work->path()).filePath(QStringLiteral("figures.csv"));
    frmreports::setChosenFileForTests(csv);
    QTest::mouseClick(control<QPushButton>(&window, QStringLiteral("cmdExportFigures")), Qt::LeftButton);
    QFile exported(csv);
    QVERIFY(exported.open(QIODevice::ReadOnly));
    // The file vorn --report writes: the stored form, the locale's delimiter.
    QCOMPARE(exported.readAll(),
             QByteArray("Category;Amount;Share\r\nMeat;25;74.7\r\nDairy;7.95;23.8\r\n;0.5;1.5\r\n"));

    // Onto the database file itself: refused, the file kept.
    const QByteArray before = fileDigest(work->databasePath());
    frmreports::setChosenFileForTests(work->databasePath());
    // Created after the successful export, so the one text counted below belongs to the refusal.
    // It stays in place until the end of the function and would also take a message box raised by
    // Print.
    MessageLog messages;
    QTest::mouseClick(control<QPushButton>(&window, QStringLiteral("cmdExportFigures")), Qt::LeftButton);
    QCOMPARE(messages.texts.size(), 1);
    QVERIFY(messages.texts.first().contains(QLatin1String("it is the database file")));
    QCOMPARE(fileDigest(work->databasePath()), before);

    const QString pdf = QDir(work->path()).filePath(QStringLiteral("report.pdf"));
    platform::setPrintToPdfForTests(pdf);
    QTest::mouseClick(control<QPushButton>(&window, QStringLiteral("cmdPrint")), Qt::LeftButton);
    const QString printed = pdfPages(pdf).join(u'\n');
    // Print uses the regional form, 7,95 and 23,8, where the exported file above has 7.95 and
    // 23.8.
    for (const char* expected :
         {"Spending by category", "Meat (74,7 %)", "Dairy", "7,95", "23,8", "Page 1 of 1"})
        QVERIFY2(printed.contains(QLatin1String(expected)),
                 qPrintable(expected + QStringLiteral(" in ") + printed));
}

// A right-aligned figure and the text column after it are printed apart, not as "2,1kg".
void TestReportsWindow::printedColumnsStandApart()
{
    // One price kind under the lower-case name has to serve both spellings: the purchases of
    // butter at 1,95 and of Butter at 2,1 are both expected with kg.
    work->sql(QStringLiteral(R"(INSERT INTO product_price_kind VALUES ('butter', 'kg'))"));
    frmreports window(work->databasePath(), frmreports::PriceHistory);
    window.show();
    auto* box = control<QLineEdit>(&window, QStringLiteral("txtProduct"));
    QTest::keyClicks(box, QStringLiteral("Butter"));
    QTest::keyClick(box, Qt::Key_Return);
    const QString pdf = QDir(work->path()).filePath(QStringLiteral("history.pdf"));
    platform::setPrintToPdfForTests(pdf);
    QTest::mouseClick(control<QPushButton>(&window, QStringLiteral("cmdPrint")), Qt::LeftButton);
    const QString printed = pdfPages(pdf).join(u'\n');
    // These are regular expressions in which " +" asks for at least one space. That works because
    // pdfPages runs pdftotext with -layout, which keeps the gaps between columns as spaces.
    for (const char* apart : {R"(Price +Unit)", R"(1,95 +kg)", R"(2,1 +kg)"})
        QVERIFY2(printed.contains(QRegularExpression(QLatin1String(apart))),
                 qPrintable(apart + QStringLiteral(" in ") + printed));
}

void TestReportsWindow::unknownProductShowsNoOtherFigures_data()
{
    QTest::addColumn<Backend>("backend");
    for (Backend backend : bothBackends)
        newBackendRow(backend, "unknown after a known product");
}

// A product never bought, asked for after one that was: the page says so and holds no figures, so
// that Copy, Print and Export cannot give the other product's prices under the new name.
void TestReportsWindow::unknownProductShowsNoOtherFigures()
{
    const std::optional<Backend> backend = caseBackend();
    if (!backend)
        return;
    const TestBook book(*backend);
    addFigures(book);
    frmreports window(book.name(), frmreports::PriceHistory);
    window.show();
    auto* box = control<QLineEdit>(&window, QStringLiteral("txtProduct"));
    QTest::keyClicks(box, QStringLiteral("Butter"));
    QTest::keyClick(box, Qt::Key_Return);
    QWidget* page = window.findChild<QTabWidget*>()->currentWidget();
    // Makes sure the known product did draw a chart. Without this the later check that there is
    // none would also pass on a page that never had one.
    QVERIFY(!page->findChildren<QChartView*>().isEmpty());
    // Selecting the old name makes the typed one replace it; otherwise the box would hold both
    // names run together.
    box->selectAll();
    QTest::keyClicks(box, QStringLiteral("Margarine"));
    QTest::keyClick(box, Qt::Key_Return);
    QCOMPARE(page->findChild<QLabel*>(QStringLiteral("lblNote"))->text(),
             QStringLiteral("No product named \"Margarine\" was bought."));
    QVERIFY(page->findChildren<QChartView*>().isEmpty());
    QGuiApplication::clipboard()->clear();
    QTest::mouseClick(control<QPushButton>(&window, QStringLiteral("cmdCopy")), Qt::LeftButton);
    // Copy still gives the heading line, but no row of Butter's prices follows it.
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("Date\tPrice\tUnit\n"));
}

void TestReportsWindow::notGeneratedOffersTheRun_data()
{
    QTest::addColumn<Backend>("backend");
    addBackendRows();
}

void TestReportsWindow::notGeneratedOffersTheRun()
{
    const std::optional<Backend> backend = caseBackend();
    if (!backend)
        return;
    const TestBook book(*backend);
    addFigures(book);
    // The name of the row key comes from the book, since the two backends need not call it the
    // same. The balance is bound as a value, so this one statement serves both to spoil the row
    // and to repair it.
    const QString secondRow =
        QStringLiteral("UPDATE balance SET \"Balance\" = ? WHERE %1 = 2").arg(book.rowKey());
    // The amounts lead to 69.5 in the second row, so a stored 0 is a balance that does not follow
    // from them.
    book.sql(secondRow, {QStringLiteral("0")});
    int runs = 0;
    // Takes the place of the real balance run: it counts the calls, writes the right balance back
    // and reports success. It refers to runs and book by reference, which is why cleanup must
    // remove it.
    frmreports::setBalanceGenerator([&](QWidget*) {
        ++runs;
        book.sql(secondRow, {QStringLiteral("69.5")});
        return true;
    });
    frmreports window(book.name(), frmreports::BalanceOverTime);
    window.show();
    auto* note =
        window.findChild<QTabWidget*>()->currentWidget()->findChild<QLabel*>(QStringLiteral("lblNote"));
    QVERIFY2(note->text().contains(QLatin1String("The balances are not generated: row 2")),
             qPrintable(note->text()));
    auto* generate = control<QPushButton>(&window, QStringLiteral("cmdGenerate"));
    // A child widget counts as visible only while its window is shown, so this check and the one
    // after the click need window.show() above.
    QVERIFY(generate->isVisible());
    QTest::mouseClick(generate, Qt::LeftButton);
    // One click means one run. The report is then read again without further action: the note
    // about the balances goes away and so does the button.
    QCOMPARE(runs, 1);
    QVERIFY(!note->text().contains(QLatin1String("not generated")));
    QVERIFY(!generate->isVisible());
}

void TestReportsWindow::cancelledFiguresSaySo_data()
{
    QTest::addColumn<Backend>("backend");
    addBackendRows();
}

// Cancel in the progress dialog of the figures: the report says they were not computed, and they
// are computed when it is chosen again.
void TestReportsWindow::cancelledFiguresSaySo()
{
    const std::optional<Backend> backend = caseBackend();
    if (!backend)
        return;
    const TestBook book(*backend);
    addFigures(book);
    // Holds the worker in this phase until it is cancelled. On five products the work could
    // otherwise be over before the progress window is found.
    LongWork::setWorkerHook([](WorkContext& work, const LongWork::Progress& reported) {
        if (reported.phase.startsWith(QLatin1String("Adding up the purchases by month"))) {
            while (!work.cancelled())
                QThread::msleep(1);
        }
    });
    // Queued before the window is made, because the constructor already adds up the first report
    // and does not return until that ends. The timer fires while events are processed during that
    // wait, and Escape then cancels the work.
    QTimer::singleShot(0, [] {
        VORN_TRY_VERIFY(shownWorkProgress());
        QTest::keyClick(shownWorkProgress(), Qt::Key_Escape);
    });
    frmreports window(book.name(), frmreports::SpendingByMonth);
    // Must go before the report is chosen again: the hook would hold the second computation too,
    // and nothing would cancel that one.
    LongWork::setWorkerHook({});
    auto* note =
        window.findChild<QTabWidget*>()->currentWidget()->findChild<QLabel*>(QStringLiteral("lblNote"));
    QVERIFY2(note->text().startsWith(QLatin1String("Cancelled: the figures were not computed.")),
             qPrintable(note->text()));
    window.show();
    QGuiApplication::clipboard()->clear();
    auto* tabs = window.findChild<QTabWidget*>();
    // Choosing the tab that is already current changes nothing in a QTabWidget, so the test leaves
    // for another report and comes back.
    tabs->setCurrentIndex(frmreports::SpendingByCategory);
    tabs->setCurrentIndex(frmreports::SpendingByMonth);
    QTest::mouseClick(control<QPushButton>(&window, QStringLiteral("cmdCopy")), Qt::LeftButton);
    QVERIFY(
        QGuiApplication::clipboard()->text().startsWith(QLatin1String("Month\tCategory\tAmount\n2026-11")));
}

void TestReportsWindow::periodIsReadBeforeItIsAddedUp_data()
{
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    QTest::addColumn<QString>("note");
    QTest::newRow("ends before it starts") << "31.12.2026"
                                           << "01.01.2026"
                                           << "The period starts after it ends: From 31.12.26 is after To "
                                              "01.01.26. Write the earlier date in From.";
    // The same day in both accepted forms. Both ends belong to the period, so Butter and Milk of
    // that day count: 4.2 + 1.8 = 6. The note repeats the dates in the locale's short form.
    QTest::newRow("one day") << "01.12.2026"
                             << "2026-12-01"
                             << "From 01.12.26 to 01.12.26. Total: 6.";
    // The empty To is not what is refused here; the word in From cannot be read as a date.
    QTest::newRow("unreadable")
        << "soon"
        << ""
        << "A date of the period cannot be read: write it as 01.12.2026 or 2026-12-01.";
}

// Spending by category's From and To: a period that holds no day is refused in words, not shown
// as an empty chart.
void TestReportsWindow::periodIsReadBeforeItIsAddedUp()
{
    QFETCH(QString, from);
    QFETCH(QString, to);
    QFETCH(QString, note);
    frmreports window(work->databasePath(), frmreports::SpendingByCategory);
    window.show();
    QTest::keyClicks(control<QLineEdit>(&window, QStringLiteral("txtFrom")), from);
    QTest::keyClicks(control<QLineEdit>(&window, QStringLiteral("txtTo")), to);
    QWidget* page = window.findChild<QTabWidget*>()->currentWidget();
    // The button is looked up in the current page rather than in the whole window, as is the note,
    // so a control of the same name on another report's page cannot be taken by mistake.
    QTest::mouseClick(page->findChild<QPushButton*>(QStringLiteral("cmdShow")), Qt::LeftButton);
    auto* shown = page->findChild<QLabel*>(QStringLiteral("lblNote"));
    QCOMPARE(shown->text(), note);
}

// Makes the main function with the application object and runs the slots. The moc file has to be
// included here because the class with Q_OBJECT is declared in a .cpp file.
QTEST_MAIN(TestReportsWindow)
#include "tst_window.moc"
