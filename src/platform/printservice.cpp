#include "platform/printservice.h"

#include "platform/messagebox.h"

#include <QDir>
#include <QFile>
#include <QPageRanges>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QProgressDialog>
#include <climits>

namespace platform {

namespace {

QString& testPdfPath()
{
    static QString path;
    return path;
}

void prepare(QPrinter& printer, const QString& documentName)
{
    printer.setDocName(documentName);
    printer.setPageMargins(QMarginsF(15, 15, 15, 15), QPageLayout::Millimeter);
}

void reportFailure(const QPrinter& printer)
{
    if (printer.printerState() != QPrinter::Error)
        return;
    const QString target = printer.outputFormat() == QPrinter::PdfFormat
                               ? QDir::toNativeSeparators(printer.outputFileName())
                               : printer.printerName();
    showMessage(QStringLiteral("The document could not be printed to %1.").arg(target));
}

} // namespace

qint64 PrintableReport::pageCount(QPrinter&) const
{
    return 0;
}

void setPrintToPdfForTests(const QString& pdfPath)
{
    testPdfPath() = pdfPath;
}

bool isPageRequested(const QPrinter& printer, qint64 page)
{
    const QPageRanges ranges = printer.pageRanges();
    return ranges.isEmpty() || (page <= INT_MAX && ranges.contains(int(page)));
}

namespace {
QProgressDialog* activeProgress = nullptr; // the progress of the print under way, if shown
} // namespace

bool pagePrinted(qint64 page, qint64 pageCount)
{
    Q_UNUSED(pageCount);
    if (!activeProgress)
        return true;
    activeProgress->setValue(static_cast<int>(std::min<qint64>(page, activeProgress->maximum())));
    return !activeProgress->wasCanceled();
}

void printReport(const PrintableReport& report, const QString& documentName, QWidget* parent)
{
    QPrinter printer(QPrinter::HighResolution);
    prepare(printer, documentName);

    if (!testPdfPath().isEmpty()) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(testPdfPath());
        report.paint(printer);
        reportFailure(printer);
        return;
    }

    // With no printer installed the print dialog can only write a PDF file: offer one named
    // after the document instead of a bare folder.
    if (printer.outputFormat() == QPrinter::PdfFormat && printer.outputFileName().isEmpty())
        printer.setOutputFileName(QDir::home().filePath(documentName + QStringLiteral(".pdf")));

    if (report.pageCount(printer) > maximumPreviewPages) {
        QPrintDialog dialog(&printer, parent);
        dialog.setWindowTitle(QStringLiteral("Print - %1").arg(documentName));
        if (dialog.exec() == QDialog::Accepted) {
            // A long print takes a while: show how far it is, and let the user stop it.
            QProgressDialog progress(
                QStringLiteral("Printing %1...").arg(documentName), QStringLiteral("&Cancel"), 0,
                static_cast<int>(std::min<qint64>(report.pageCount(printer), INT_MAX)), parent);
            progress.setWindowTitle(applicationTitle);
            progress.setWindowModality(Qt::WindowModal);
            progress.setMinimumDuration(500);
            activeProgress = &progress;
            report.paint(printer);
            activeProgress = nullptr;
            if (!progress.wasCanceled())
                reportFailure(printer);
            else if (printer.outputFormat() == QPrinter::PdfFormat)
                QFile::remove(printer.outputFileName()); // a file cut short is no document
        }
        return;
    }

    // On this platform the preview's Print action opens the standard print dialog and prints
    // the same pages to the printer or file chosen there.
    QPrintPreviewDialog preview(&printer, parent);
    preview.setWindowTitle(QStringLiteral("Print Preview - %1").arg(documentName));
    QObject::connect(&preview, &QPrintPreviewDialog::paintRequested, &preview, [&](QPrinter* target) {
        report.paint(*target);
        reportFailure(*target);
    });
    preview.exec();
}

} // namespace platform
