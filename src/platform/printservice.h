#pragma once

#include <QString>

class QPrinter;
class QWidget;

namespace platform {

// Anything that can paint itself page by page onto a printer.
class PrintableReport
{
public:
    virtual ~PrintableReport() = default;
    virtual void paint(QPrinter& printer) const = 0;
    // The pages paint would print on this printer; 0 when not known in advance.
    virtual qint64 pageCount(QPrinter& printer) const;
};

// The preview holds every page in memory: longer reports go straight to the print dialog.
constexpr qint64 maximumPreviewPages = 500;

// What a Print button calls: shows a print preview of the report, whose print action opens the
// standard print dialog (a printer, or "Print to File (PDF)", which is offered even when the
// machine has no printer). Modal; returns when the user closes it. documentName is the job name
// (e.g. "Product list"). A print that cannot be written is reported in a message box.
void printReport(const PrintableReport& report, const QString& documentName, QWidget* parent);

// Tests: when set, printReport shows no dialog and writes a PDF file to this path instead.
// An empty string switches back to dialogs.
void setPrintToPdfForTests(const QString& pdfPath);

// For the reports: whether page (1-based) is one the user asked for in the print dialog's page
// range (every page when no range was given).
bool isPageRequested(const QPrinter& printer, qint64 page);

// For the reports: called after each page (1-based) is painted; it keeps a long print's progress
// dialog moving. False when the user cancelled the print.
bool pagePrinted(qint64 page, qint64 pageCount);

} // namespace platform
