// Benchmark cases of printing to a PDF file, laid out and painted whole: a recipe of 5 MB, and the
// whole product list and balance sheet as their windows print them.
#include "balance/frmbalance.h"
#include "benchcase.h"
#include "data/databasefile.h"
#include "platform/messagebox.h"
#include "platform/printservice.h"
#include "platform/tablereport.h"
#include "purchases/frmlist.h"
#include "recipes/recipereports.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLineEdit>
#include <QPrinter>
#include <algorithm>

namespace {

// About 64,000 lines of 80 characters, a few of them long enough to wrap.
QString recipeOfFiveMegabytes()
{
    QString text;
    const qsizetype size = 5 * 1024 * 1024;
    text.reserve(size + 200);
    for (int line = 1; text.size() < size; ++line) {
        text += QStringLiteral("Step %1: stir the onions gently over a low heat until they are golden.")
                    .arg(line, 6, 10, QChar(u'0'));
        if (line % 50 == 0)
            text += QStringLiteral(" Then taste, season with salt and pepper, and let it rest a little "
                                   "while the oven heats, before the next step.");
        text += QStringLiteral("\r\n");
    }
    return text;
}

// Prints the report to a PDF beside the database: the size of the file, or the message shown.
QString printedSize(const QString& databasePath, const platform::PrintableReport& report,
                    const QString& documentName)
{
    const QString pdf = QFileInfo(databasePath).dir().filePath(QStringLiteral("printed.pdf"));
    QString failure;
    platform::setMessageRecorder([&failure](const QString& text, platform::MessageButtons) {
        failure = text;
        return platform::MessageAnswer::Ok;
    });
    platform::setPrintToPdfForTests(pdf);
    platform::printReport(report, documentName, nullptr);
    const qint64 bytes = QFileInfo(pdf).size();
    QFile::remove(pdf);
    return failure.isEmpty() ? QStringLiteral("%1 KiB of PDF").arg(bytes / 1024) : failure;
}

QString printRecipeCase(const QString& databasePath)
{
    const Recipe recipe{QStringLiteral("Onion soup"), QStringLiteral("12/22/2026"),
                        QStringLiteral("12:00:00"), QStringLiteral("4 onions\r\n1 l broth"),
                        recipeOfFiveMegabytes()};
    return printedSize(databasePath, recipeReport(recipe), QStringLiteral("Recipe"));
}

// The first rows of a long list are enough to show the cost per row of laying out and painting.
constexpr qint64 printedRows = 100000;

platform::TableReport firstRows(platform::TableContent content)
{
    content.rowCount = std::min(content.rowCount, printedRows);
    return platform::TableReport(std::move(content));
}

// The list window opened until it shows its figures, then its Print.
QString printProductListCase(const QString& databasePath)
{
    databaseFile::choose(QFileInfo(databasePath).absoluteFilePath());
    frmlist list;
    list.show();
    waitUntil([&] { return list.Text2->text() != QStringLiteral("0"); });
    return printedSize(databasePath, firstRows(list.printedList()), QStringLiteral("Product list"));
}

// Before its dialog, Print counts the pages up to the preview's limit, to choose between the preview
// and the print dialog: timed on its own, beside the same count with no column wrapped.
QString countProductPagesCase(const QString& databasePath)
{
    databaseFile::choose(QFileInfo(databasePath).absoluteFilePath());
    frmlist list;
    list.show();
    waitUntil([&] { return list.Text2->text() != QStringLiteral("0"); });
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setPageMargins(QMarginsF(15, 15, 15, 15), QPageLayout::Millimeter);
    platform::TableContent content = list.printedList();
    QElapsedTimer counting;
    counting.start();
    const qint64 pages = platform::TableReport(content).pageCount(printer, platform::maximumPreviewPages);
    const double wrappedMs = double(counting.nsecsElapsed()) / 1e6;
    content.wrappedColumns.clear();
    counting.restart();
    const qint64 unwrappedPages =
        platform::TableReport(content).pageCount(printer, platform::maximumPreviewPages);
    const double unwrappedMs = double(counting.nsecsElapsed()) / 1e6;
    reportOwnTime(wrappedMs);
    return QStringLiteral("%1 pages counted (%2 with no column wrapped, in %3 ms)")
        .arg(pages)
        .arg(unwrappedPages)
        .arg(unwrappedMs, 0, 'f', 2);
}

QString printBalanceSheetCase(const QString& databasePath)
{
    databaseFile::choose(QFileInfo(databasePath).absoluteFilePath());
    frmbalance window;
    window.show();
    return printedSize(databasePath, firstRows(window.balanceSheetContent()),
                       QStringLiteral("Personal Balance"));
}

} // namespace

QList<BenchCase> printCases()
{
    BenchCase recipe;
    recipe.name = QStringLiteral("print 5 MB recipe to PDF");
    recipe.table = QStringLiteral("recipes");
    recipe.run = printRecipeCase;
    BenchCase products;
    products.name = QStringLiteral("print 100k rows of the product list to PDF");
    products.table = QStringLiteral("product");
    products.run = printProductListCase;
    BenchCase balance;
    balance.name = QStringLiteral("print 100k rows of the balance sheet to PDF");
    balance.table = QStringLiteral("balance");
    balance.run = printBalanceSheetCase;
    BenchCase counting;
    counting.name = QStringLiteral("count product list pages before the print dialog");
    counting.table = QStringLiteral("product");
    counting.run = countProductPagesCase;
    counting.selfTimed = true;
    return {recipe, products, balance, counting};
}
