#pragma once

#include <QString>
#include <functional>

class QIODevice;
class QPagedPaintDevice;
class QPrinter;
class QProgressDialog;
class QWidget;

namespace platform {

// Anything that can paint itself page by page onto a printer or a PDF file.
class PrintableReport
{
public:
    virtual ~PrintableReport() = default;
    // Lays the report out for the device's page and paints the pages asked for. A long report
    // reports how far it is through preparing() and pagePrinted() and stops when they say so.
    virtual void paint(QPagedPaintDevice& device) const = 0;
    // The pages paint would print on this device, counted no further than atMost + 1 (enough to
    // tell a report too long for the preview); 0 when not known in advance.
    virtual qint64 pageCount(QPagedPaintDevice& device, qint64 atMost) const;
};

// The preview holds every page in memory: longer reports go straight to the print dialog.
constexpr qint64 maximumPreviewPages = 500;

// What a Print button calls: shows a print preview of the report, whose print action opens the
// standard print dialog (a printer, or "Print to File (PDF)", which is offered even when the
// machine has no printer). Modal; returns when the user closes it. documentName is the job name
// (e.g. "Product list"). A print that cannot be written is reported in a message box, and a
// PDF file that could not be written whole is not left behind.
void printReport(const PrintableReport& report, const QString& documentName, QWidget* parent);

// Tests: when set, printReport shows no dialog and writes a PDF file to this path instead.
// An empty string switches back to dialogs.
void setPrintToPdfForTests(const QString& pdfPath);

// Tests: called with a long print's progress dialog each time the print moves it on (shown or
// not yet: it shows itself once the print has taken half a second), so that a test sees every
// step instead of sampling the screen. An empty function switches it off.
using ProgressObserver = std::function<void(QProgressDialog&)>;
void setPrintProgressObserverForTests(ProgressObserver observer);

// Writes the report as a PDF into an open device, with the page layout, resolution and page
// ranges of settings. Returns the reason when it could not be written whole (the device's
// error), an empty string when it was.
QString writePdf(const PrintableReport& report, const QPrinter& settings, QIODevice& output);

// For the reports: whether page (1-based) is one the user asked for in the print dialog's page
// range (every page when no range was given).
bool isPageRequested(const QPagedPaintDevice& device, qint64 page);

// For the reports: called now and then while a long report is laid out (done of total, in any
// unit); it keeps a long print's progress dialog moving. False when the print is to stop: the
// user cancelled or the output cannot be written.
bool preparing(qint64 done, qint64 total);

// For the reports: called after each page (1-based) is painted, like preparing().
bool pagePrinted(qint64 page, qint64 pageCount);

// For the reports: paints the pages of pageCount that the user asked for (isPageRequested), each
// on a new page of the device but the first, through paintPage (given the 0-based index), and
// stops where the device cannot start a page or the print is to stop (pagePrinted).
void paintRequestedPages(QPagedPaintDevice& device, qint64 pageCount,
                         const std::function<void(qint64 index)>& paintPage);

} // namespace platform
