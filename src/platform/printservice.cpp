#include "platform/printservice.h"

#include "platform/messagebox.h"

#include <QDir>
#include <QPageRanges>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>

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
            report.paint(printer);
            reportFailure(printer);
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
