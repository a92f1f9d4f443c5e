/*
 * Runs the window that writes one table, or the rows a list shows, to a CSV file. Both
 * constructors build the same controls; the one for a list also fills shownRows, which fixes the
 * table and later hands the list's view and count to the export. The Export button turns the
 * controls into ExportOptions and runs exportTable on a worker through runWithProgress. The
 * outcome is then told in a fixed order: cancelled, failed, refused, written. The window closes
 * itself after a written file and stays open otherwise, so that the choices can be changed.
 */
#include "exchange/frmexport.h"

#include "binding/handlerscope.h"
#include "binding/workprogress.h"
#include "data/database.h"
#include "data/databasefile.h"
#include "data/dataerror.h"
#include "data/serverconnection.h"
#include "exchange/csvexport.h"
#include "exchange/rowcount.h"
#include "platform/messagebox.h"
#include "platform/twips.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <algorithm>

using platform::placeTwips;
using namespace exchange;

namespace {

// One chooser serves all windows. It is returned by reference so that setFileChooser can put
// another in its place.
frmexport::FileChooser& fileChooser()
{
    static frmexport::FileChooser chooser = [](QWidget* parent, const QString& proposed) {
        return QFileDialog::getSaveFileName(parent, QStringLiteral("Export to"), proposed,
                                            QStringLiteral("CSV files (*.csv);;All files (*)"));
    };
    return chooser;
}

// Where an export is proposed: beside the book's file, or in the home folder for a book on a server.
QDir proposedFolder(const QString& databasePath)
{
    return isServerAddress(databasePath) ? QDir::home() : QFileInfo(databasePath).dir();
}

} // namespace

void frmexport::setFileChooser(FileChooser chooser)
{
    fileChooser() = std::move(chooser);
}

frmexport::frmexport(const QString& databasePath, const QString& table, QWidget* parent)
    : platform::Form(parent), databasePath(databaseFile::absolute(databasePath))
{
    setObjectName(QStringLiteral("frmexport"));
    setWindowTitle(QStringLiteral("Export"));
    setInnerSizeTwips(7200, 2520);
    buildControls();
    // The distance from the first table is the index in the box, which holds as long as findTable
    // points into vornTables() itself and buildControls has filled the box in the same order.
    // Without a match the box keeps its first entry.
    if (const TableFields* found = findTable(table))
        cboTable->setCurrentIndex(static_cast<int>(found - vornTables().data()));
}

frmexport::frmexport(const ShownRows& shown, QWidget* parent)
    : frmexport(shown.databasePath, shown.table, parent)
{
    shownRows = shown;
    // The list's filter and order belong to its own table, so no other may be picked with them.
    cboTable->setEnabled(false);
    QString which = shown.view.isDefault() ? tr("All %1, as the list shows them").arg(rowCount(shown.count))
                                           : tr("The %1 the list shows").arg(rowCount(shown.count));
    if (!shown.view.filter.isEmpty() && shown.view.order)
        which += tr(", filtered and sorted");
    else if (!shown.view.filter.isEmpty())
        which += tr(", filtered");
    else if (shown.view.order)
        which += tr(", sorted");
    lblShown->setText(which);
    lblShown->show();
}

void exchange::installShownRowsExport()
{
    shownexport::setExporter([](const ShownRows& rows, QWidget* parent) {
        // The window lives on the stack and is gone when this function returns; it counts on
        // showModal to come back once the window is done with.
        frmexport window(rows, parent);
        window.showModal();
    });
}

void frmexport::buildControls()
{
    auto* lblTable = new QLabel(QStringLiteral("&Table:"), this);
    placeTwips(lblTable, 120, 150, 1080, 315);
    cboTable = new QComboBox(this);
    cboTable->setObjectName(QStringLiteral("cboTable"));
    // Filled in the order of vornTables(), because the index in the box is used to look the table
    // up again.
    for (const TableFields& table : vornTables())
        cboTable->addItem(table.shownName);
    placeTwips(cboTable, 1200, 120, 2400, 345);
    lblTable->setBuddy(cboTable);
    lblShown = new QLabel(this);
    lblShown->setObjectName(QStringLiteral("lblShown"));
    lblShown->setTextFormat(Qt::PlainText);
    lblShown->setWordWrap(true);
    placeTwips(lblShown, 3720, 60, 3360, 465);
    lblShown->hide();

    auto* lblFile = new QLabel(QStringLiteral("&File:"), this);
    placeTwips(lblFile, 120, 600, 1080, 315);
    txtFile = new QLineEdit(this);
    txtFile->setObjectName(QStringLiteral("txtFile"));
    placeTwips(txtFile, 1200, 570, 4320, 345);
    lblFile->setBuddy(txtFile);
    cmdBrowse = new QPushButton(QStringLiteral("&Browse..."), this);
    cmdBrowse->setObjectName(QStringLiteral("cmdBrowse"));
    placeTwips(cmdBrowse, 5640, 555, 1440, 375);
    connect(cmdBrowse, &QPushButton::clicked, this, &frmexport::cmdBrowse_Click);

    auto* lblDelimiter = new QLabel(QStringLiteral("&Delimiter:"), this);
    placeTwips(lblDelimiter, 120, 1050, 1080, 315);
    cboDelimiter = new QComboBox(this);
    cboDelimiter->setObjectName(QStringLiteral("cboDelimiter"));
    // The order matters: cmdExport_Click takes index 1 for the semicolon and anything else for the
    // comma.
    cboDelimiter->addItems({QStringLiteral("comma"), QStringLiteral("semicolon")});
    cboDelimiter->setCurrentIndex(proposedDelimiter() == ';' ? 1 : 0);
    placeTwips(cboDelimiter, 1200, 1020, 1800, 345);
    lblDelimiter->setBuddy(cboDelimiter);

    // The default locale, which is also what ExportOptions starts with, so the caption shows the
    // decimal separator the file will have.
    const QLocale locale;
    chkRegional = new QCheckBox(
        QStringLiteral("&Regional amounts (%1 instead of 1234.50)").arg(locale.toString(1234.5, 'f', 2)),
        this);
    chkRegional->setObjectName(QStringLiteral("chkRegional"));
    placeTwips(chkRegional, 1200, 1470, 5880, 345);

    cmdExport = new QPushButton(QStringLiteral("&Export"), this);
    cmdExport->setObjectName(QStringLiteral("cmdExport"));
    placeTwips(cmdExport, 4020, 2010, 1440, 375);
    connect(cmdExport, &QPushButton::clicked, this, &frmexport::cmdExport_Click);
    cmdCancel = new QPushButton(QStringLiteral("Cancel"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    placeTwips(cmdCancel, 5640, 2010, 1440, 375);
    connect(cmdCancel, &QPushButton::clicked, this, &frmexport::unload);
    setDefaultButton(cmdExport);
    setCancelButton(cmdCancel);
}

void frmexport::cmdBrowse_Click()
{
    // A path already in the box is proposed again. Otherwise the name comes from the table, and
    // rows from a list get "-shown.csv", so that they are not proposed under the name of the whole
    // table's file.
    const QString proposed =
        txtFile->text().isEmpty()
            ? proposedFolder(databasePath)
                  .filePath(vornTables().at(std::max(0, cboTable->currentIndex())).name +
                            (shownRows ? QStringLiteral("-shown.csv") : QStringLiteral(".csv")))
            : txtFile->text();
    const QString path = fileChooser()(this, proposed);
    if (!path.isEmpty())
        txtFile->setText(QDir::toNativeSeparators(path));
}

void frmexport::cmdExport_Click()
{
    HandlerScope running;
    // An empty box opens the file dialog first. If the box is still empty after that, the dialog
    // was cancelled and the export ends without a message.
    if (txtFile->text().trimmed().isEmpty())
        cmdBrowse_Click();
    const QString path = QDir::fromNativeSeparators(txtFile->text().trimmed());
    if (path.isEmpty())
        return;
    const TableFields& table = vornTables().at(std::max(0, cboTable->currentIndex()));
    ExportOptions options;
    options.delimiter = cboDelimiter->currentIndex() == 1 ? ';' : ',';
    options.regionalAmounts = chkRegional->isChecked();
    if (shownRows) {
        options.rows = shownRows->view;
        // With a count given here, exportTable leaves out its own count query; the default of -1
        // makes it count for the progress.
        options.knownRows = shownRows->count;
    }
    // On a worker, with a connection of its own: the window stays painted, Cancel stops it. The run
    // answers its failure in its outcome and the export its refusals in its result: no step throws.
    ExportResult result;
    const QString label = QStringLiteral("Exporting %1...").arg(table.shownName);
    // The work uses path, options and result by reference; result is read here after
    // runWithProgress has returned.
    const WorkOutcome outcome = runWithProgress(this, label, databasePath, [&](WorkContext& work) {
        work.phase(label);
        // exportTable calls this after every 4096 rows, and false makes it give the file up. The
        // last call, after the final row, cannot cancel any more.
        result = exportTable(work.connection(), table, path, options, [&](qint64 done, qint64 total) {
            // The list's count may be behind another program's change of the table.
            work.progress(std::min(done, total), total);
            return !work.cancelled();
        });
        // Asked just for an unfinished export: a Cancel that comes after the file is complete must
        // not report it as cancelled.
        if (!result.ok)
            work.stopIfCancelled();
    });
    // The export's own text goes first, since it knows whether the target was written in place.
    // The fixed text stands in where exportTable left no message.
    if (outcome.cancelled || result.cancelled) {
        platform::showMessage(result.message.isEmpty()
                                  ? QStringLiteral("The export was cancelled; no file was written.")
                                  : result.message);
        return;
    }
    // Comes before result.ok is looked at: a run that failed outside exportTable leaves result as
    // it began, with ok false and no message to show.
    if (outcome.failure) {
        platform::showMessage(outcome.failure->text);
        return;
    }
    if (!result.ok) {
        platform::showMessage(result.message);
        return;
    }
    platform::showMessage(QStringLiteral("%1 of %2 %3 written to %4.")
                              .arg(rowCount(result.rows), table.shownName, wasOrWere(result.rows),
                                   QDir::toNativeSeparators(path)));
    unload();
}
