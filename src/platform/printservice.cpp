#include "platform/printservice.h"

#include "platform/messagebox.h"

#include <QDir>
#include <QPageRanges>
#include <QPaintEngine>
#include <QPdfWriter>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QProgressDialog>
#include <QSaveFile>
#include <cerrno>
#include <climits>
#include <cstring>

namespace platform {

namespace {

QString& testPdfPath()
{
    static QString path;
    return path;
}

ProgressObserver& progressObserver()
{
    static ProgressObserver observer;
    return observer;
}

void prepare(QPrinter& printer, const QString& documentName)
{
    printer.setDocName(documentName);
    printer.setPageMargins(QMarginsF(15, 15, 15, 15), QPageLayout::Millimeter);
}

// Passes the PDF writer's bytes on and remembers the first write that did not go through (a full
// disk): the PDF engine itself goes on as if all was written.
class CheckedOutput : public QIODevice
{
public:
    explicit CheckedOutput(QIODevice& target) : m_target(target) { open(QIODevice::WriteOnly); }

    bool failed() const { return !m_failure.isEmpty(); }
    const QString& failure() const { return m_failure; }

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char* data, qint64 length) override
    {
        if (failed())
            return -1;
        // A disk that fills up first takes part of a write; the next one says why it fails.
        for (qint64 done = 0; done < length;) {
            errno = 0;
            const qint64 written = m_target.write(data + done, length - done);
            if (written <= 0) {
                const int systemError = errno;
                m_failure = m_target.errorString();
                if (m_failure.isEmpty() || m_failure == QLatin1String("Unknown error"))
                    m_failure = systemError ? QString::fromLocal8Bit(std::strerror(systemError))
                                            : QStringLiteral("the file could not be written");
                return -1;
            }
            done += written;
        }
        return length;
    }

private:
    QIODevice& m_target;
    QString m_failure;
};

// The print under way: what preparing() and pagePrinted() report to and check.
struct PrintJob
{
    QProgressDialog* progress = nullptr; // a long print's progress, with Cancel
    QPrinter* printer = nullptr;         // a printer's job, aborted on Cancel
    const CheckedOutput* output = nullptr;
    QString documentName;
    bool cancelled = false;
    enum class Phase { Starting, Preparing, Printing } phase = Phase::Starting;
};

PrintJob* activeJob = nullptr;

// Installs a job for the time of one print.
class ActiveJob
{
public:
    explicit ActiveJob(PrintJob& job) : m_previous(activeJob) { activeJob = &job; }
    ~ActiveJob() { activeJob = m_previous; }
    ActiveJob(const ActiveJob&) = delete;
    ActiveJob& operator=(const ActiveJob&) = delete;

private:
    PrintJob* m_previous;
};

bool keepPrinting()
{
    PrintJob* job = activeJob;
    if (!job)
        return true;
    if (job->progress && job->progress->wasCanceled() && !job->cancelled) {
        job->cancelled = true;
        if (job->printer)
            job->printer->abort(); // nothing of a cancelled job reaches the printer
    }
    return !job->cancelled && !(job->output && job->output->failed());
}

void showProgress(PrintJob::Phase phase, const QString& label, qint64 done, qint64 total)
{
    QProgressDialog* progress = activeJob ? activeJob->progress : nullptr;
    if (!progress)
        return;
    const int maximum = static_cast<int>(std::clamp<qint64>(total, 1, INT_MAX));
    if (activeJob->phase != phase) {
        activeJob->phase = phase;
        progress->setLabelText(label);
        progress->setRange(0, maximum);
    }
    progress->setValue(static_cast<int>(std::clamp<qint64>(done, 0, maximum)));
    if (progressObserver())
        progressObserver()(*progress);
}

enum class Outcome { Done, Cancelled, Failed };

struct PrintResult
{
    Outcome outcome = Outcome::Done;
    QString reason; // why it failed, when known
};

bool printsToFile(const QPrinter& printer)
{
    return printer.outputFormat() == QPrinter::PdfFormat && !printer.outputFileName().isEmpty();
}

// A PDF file appears only when it was written whole: it is written beside its place and moved
// there at the end, so that a cut-off file never takes the place of the document (or of the file
// it replaces).
PrintResult printToFile(const PrintableReport& report, const QPrinter& printer, PrintJob& job)
{
    QSaveFile file(printer.outputFileName());
    if (!file.open(QIODevice::WriteOnly))
        return {Outcome::Failed, file.errorString()};
    const ActiveJob active(job);
    const QString failure = writePdf(report, printer, file);
    if (job.cancelled) {
        file.cancelWriting();
        return {Outcome::Cancelled, {}};
    }
    if (!failure.isEmpty()) {
        file.cancelWriting();
        return {Outcome::Failed, failure};
    }
    if (!file.commit())
        return {Outcome::Failed, file.errorString()};
    return {};
}

PrintResult printOn(const PrintableReport& report, QPrinter& printer, PrintJob& job)
{
    if (printsToFile(printer))
        return printToFile(report, printer, job);
    job.printer = &printer;
    const ActiveJob active(job);
    report.paint(printer);
    if (job.cancelled)
        return {Outcome::Cancelled, {}};
    if (printer.printerState() == QPrinter::Error)
        return {Outcome::Failed, {}};
    return {};
}

void reportOutcome(const PrintResult& result, const QPrinter& printer)
{
    if (result.outcome == Outcome::Cancelled) {
        showMessage(QStringLiteral("The print was cancelled: nothing was printed."));
        return;
    }
    if (result.outcome != Outcome::Failed)
        return;
    const QString target =
        printsToFile(printer) ? QDir::toNativeSeparators(printer.outputFileName()) : printer.printerName();
    QString text = QStringLiteral("The document could not be printed to %1").arg(target);
    if (!result.reason.isEmpty())
        text += QStringLiteral(": ") + result.reason;
    showMessage(text + QStringLiteral(". Nothing was printed."));
}

// The preview paints its pages onto the printer through a recording engine of its own; its print
// action paints onto the printer's real engine.
bool isPreviewing(QPrinter& printer)
{
    const QPaintEngine* engine = printer.paintEngine();
    return engine && engine->type() == QPaintEngine::Picture;
}

} // namespace

qint64 PrintableReport::pageCount(QPagedPaintDevice&, qint64) const
{
    return 0;
}

void setPrintToPdfForTests(const QString& pdfPath)
{
    testPdfPath() = pdfPath;
}

void setPrintProgressObserverForTests(ProgressObserver observer)
{
    progressObserver() = std::move(observer);
}

QString writePdf(const PrintableReport& report, const QPrinter& settings, QIODevice& output)
{
    CheckedOutput checked(output);
    {
        QPdfWriter writer(&checked);
        writer.setResolution(settings.resolution());
        writer.setPageLayout(settings.pageLayout());
        writer.setPageRanges(settings.pageRanges());
        writer.setTitle(settings.docName());
        writer.setCreator(settings.creator());
        writer.setPdfVersion(settings.pdfVersion());
        PrintJob standalone;
        PrintJob* job = activeJob ? activeJob : &standalone;
        const ActiveJob active(*job);
        job->output = &checked;
        report.paint(writer);
        job->output = nullptr;
    }
    return checked.failure();
}

bool isPageRequested(const QPagedPaintDevice& device, qint64 page)
{
    const QPageRanges ranges = device.pageRanges();
    return ranges.isEmpty() || (page <= INT_MAX && ranges.contains(int(page)));
}

bool preparing(qint64 done, qint64 total)
{
    // Per mille, so that the dialog redraws at most a thousand times however long the report.
    const qint64 perMille = total > 0 ? qint64(double(done) / double(total) * 1000.0) : 0;
    const QString name = activeJob ? activeJob->documentName : QString();
    showProgress(PrintJob::Phase::Preparing, QStringLiteral("Laying out the pages of %1...").arg(name),
                 perMille, 1000);
    return keepPrinting();
}

bool pagePrinted(qint64 page, qint64 pageCount)
{
    const QString name = activeJob ? activeJob->documentName : QString();
    showProgress(PrintJob::Phase::Printing,
                 QStringLiteral("Printing %1: %2 pages...").arg(name).arg(pageCount), page, pageCount);
    return keepPrinting();
}

void paintRequestedPages(QPagedPaintDevice& device, qint64 pageCount,
                         const std::function<void(qint64 index)>& paintPage)
{
    bool firstPrinted = true;
    for (qint64 index = 0; index < pageCount; ++index) {
        if (!isPageRequested(device, index + 1))
            continue;
        if (!firstPrinted && !device.newPage())
            break;
        firstPrinted = false;
        paintPage(index);
        if (!pagePrinted(index + 1, pageCount))
            break;
    }
}

void printReport(const PrintableReport& report, const QString& documentName, QWidget* parent)
{
    QPrinter printer(QPrinter::HighResolution);
    prepare(printer, documentName);

    if (!testPdfPath().isEmpty()) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(testPdfPath());
        PrintJob job;
        reportOutcome(printOn(report, printer, job), printer);
        return;
    }

    // With no printer installed the print dialog can only write a PDF file: offer one named
    // after the document instead of a bare folder.
    if (printer.outputFormat() == QPrinter::PdfFormat && printer.outputFileName().isEmpty())
        printer.setOutputFileName(QDir::home().filePath(documentName + QStringLiteral(".pdf")));

    if (report.pageCount(printer, maximumPreviewPages) > maximumPreviewPages) {
        QPrintDialog dialog(&printer, parent);
        dialog.setWindowTitle(QStringLiteral("Print - %1").arg(documentName));
        if (dialog.exec() == QDialog::Accepted) {
            // A long print takes a while: show how far it is, and let the user stop it.
            QProgressDialog progress(QStringLiteral("Printing %1...").arg(documentName),
                                     QStringLiteral("&Cancel"), 0, 0, parent);
            progress.setWindowTitle(applicationTitle);
            progress.setWindowModality(Qt::WindowModal);
            progress.setMinimumDuration(500);
            progress.setAutoReset(false);
            progress.setAutoClose(false);
            PrintJob job;
            job.progress = &progress;
            job.documentName = documentName;
            const PrintResult result = printOn(report, printer, job);
            progress.close();
            reportOutcome(result, printer);
        }
        return;
    }

    // On this platform the preview's Print action opens the standard print dialog and prints
    // the same pages to the printer or file chosen there.
    QPrintPreviewDialog preview(&printer, parent);
    preview.setWindowTitle(QStringLiteral("Print Preview - %1").arg(documentName));
    QObject::connect(&preview, &QPrintPreviewDialog::paintRequested, &preview, [&](QPrinter* target) {
        if (isPreviewing(*target)) {
            report.paint(*target);
            return;
        }
        PrintJob job;
        reportOutcome(printOn(report, *target, job), *target);
    });
    preview.exec();
}

} // namespace platform
