/*
 * Shows the backups of one book in a table and lets the user make, restore and delete them or
 * choose their folder. The settings are loaded afresh from the book's path for each action that
 * needs them, so the window holds no copy that could grow old. Actions that change the set of
 * backups end in refreshList, which reads the folder again and rebuilds the table. The row counts
 * come from a cache of summaries keyed by file path, shared by the list, the backup and the delete
 * actions. Backing up and restoring run on a worker behind a progress display, and their results
 * are taken over once it has returned.
 */
#include "backup/frmbackups.h"

#include "backup/restore.h"
#include "binding/snapshotwork.h"
#include "binding/workprogress.h"
#include "data/database.h"
#include "data/dataerror.h"
#include "data/serverconnection.h"
#include "data/snapshot.h"
#include "platform/messagebox.h"
#include "platform/twips.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QUrl>
#include <algorithm>

using platform::placeTwips;

namespace {

// Holds the one opener shared by all windows of this class. It starts empty, and while it is empty
// cmdOpenFolder_Click asks the desktop to show the folder.
frmbackups::FolderOpener& folderOpener()
{
    static frmbackups::FolderOpener opener;
    return opener;
}

// Same arrangement for choosing a folder: while this is empty, cmdFolder_Click uses Qt's directory
// dialog.
frmbackups::FolderChooser& folderChooser()
{
    static frmbackups::FolderChooser chooser;
    return chooser;
}

// The order is the column order that refreshList fills by position: date, kind, size, then the
// four row counts. A new caption needs a cell at the same place there.
const QStringList columnCaptions = {QStringLiteral("Date"),        QStringLiteral("Kind"),
                                    QStringLiteral("Size"),        QStringLiteral("Products"),
                                    QStringLiteral("Headings"),    QStringLiteral("Recipes"),
                                    QStringLiteral("Balance rows")};

} // namespace

// Takes effect at the next click, for windows already open as well; an empty opener brings the
// desktop's own back.
void frmbackups::setFolderOpener(FolderOpener opener)
{
    folderOpener() = std::move(opener);
}

void frmbackups::setFolderChooser(FolderChooser chooser)
{
    folderChooser() = std::move(chooser);
}

// A server address is kept as given, since it is no path. A file name is made absolute at once, so
// that a later change of the working folder cannot point the window at another file: "a.db" opened
// in /home/x stays /home/x/a.db. The controls must exist before refreshList, which writes into
// them.
frmbackups::frmbackups(const QString& databasePath, QWidget* parent)
    : platform::Form(parent),
      databasePath(isServerAddress(databasePath) ? databasePath : QFileInfo(databasePath).absoluteFilePath())
{
    setObjectName(QStringLiteral("frmbackups"));
    setWindowTitle(QStringLiteral("Backups"));
    setInnerSizeTwips(9720, 5160);
    buildControls();
    refreshList();
}

void frmbackups::buildControls()
{
    const SnapshotSettings settings = loadSnapshotSettings(databasePath);

    auto* lblFolder = new QLabel(QStringLiteral("&Folder:"), this);
    lblFolder->setObjectName(QStringLiteral("lblFolder"));
    placeTwips(lblFolder, 120, 150, 1000, 315);
    txtFolder = new QLineEdit(this);
    txtFolder->setObjectName(QStringLiteral("txtFolder"));
    txtFolder->setReadOnly(true);
    placeTwips(txtFolder, 1140, 120, 6600, 345);
    lblFolder->setBuddy(txtFolder);
    cmdFolder = new QPushButton(QStringLiteral("C&hange..."), this);
    cmdFolder->setObjectName(QStringLiteral("cmdFolder"));
    placeTwips(cmdFolder, 7860, 105, 1740, 375);
    connect(cmdFolder, &QPushButton::clicked, this, &frmbackups::cmdFolder_Click);

    lstBackups = new QTableWidget(0, static_cast<int>(columnCaptions.size()), this);
    lstBackups->setObjectName(QStringLiteral("lstBackups"));
    lstBackups->setAccessibleName(QStringLiteral("Backups"));
    lstBackups->setHorizontalHeaderLabels(columnCaptions);
    lstBackups->setSelectionBehavior(QAbstractItemView::SelectRows);
    lstBackups->setSelectionMode(QAbstractItemView::SingleSelection);
    lstBackups->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lstBackups->verticalHeader()->hide();
    lstBackups->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    // Tab moves on to the next control instead of walking through the cells.
    lstBackups->setTabKeyNavigation(false);
    placeTwips(lstBackups, 120, 585, 9480, 3240);

    auto* lblKeepDaily = new QLabel(QStringLiteral("Keep the last &daily:"), this);
    lblKeepDaily->setObjectName(QStringLiteral("lblKeepDaily"));
    placeTwips(lblKeepDaily, 120, 3990, 1740, 315);
    spnKeepDaily = new QSpinBox(this);
    spnKeepDaily->setObjectName(QStringLiteral("spnKeepDaily"));
    // At least one backup of each kind is kept. setValue pulls a stored number into the range, so
    // 0 would show as 1; it is written back only when the user changes one of the two boxes.
    spnKeepDaily->setRange(1, 999);
    spnKeepDaily->setValue(settings.keepDaily);
    placeTwips(spnKeepDaily, 1860, 3960, 780, 345);
    lblKeepDaily->setBuddy(spnKeepDaily);

    auto* lblKeepOthers = new QLabel(QStringLiteral("and the last of each &other kind:"), this);
    lblKeepOthers->setObjectName(QStringLiteral("lblKeepOthers"));
    placeTwips(lblKeepOthers, 2760, 3990, 2940, 315);
    spnKeepOthers = new QSpinBox(this);
    spnKeepOthers->setObjectName(QStringLiteral("spnKeepOthers"));
    spnKeepOthers->setRange(1, 999);
    spnKeepOthers->setValue(settings.keepOthers);
    placeTwips(spnKeepOthers, 5700, 3960, 780, 345);
    lblKeepOthers->setBuddy(spnKeepOthers);
    auto* lblManual = new QLabel(QStringLiteral("(manual ones stay until deleted)"), this);
    lblManual->setObjectName(QStringLiteral("lblManual"));
    placeTwips(lblManual, 6600, 3990, 3000, 315);
    // Connected only after both boxes have their values; otherwise filling them would already
    // save, the first time with the second box still unset.
    connect(spnKeepDaily, &QSpinBox::valueChanged, this, &frmbackups::saveSettings);
    connect(spnKeepOthers, &QSpinBox::valueChanged, this, &frmbackups::saveSettings);

    // The button is a reference to the window's own pointer, so creating the button in the loop
    // below also sets that member.
    struct BarButton
    {
        QPushButton*& button;
        const char* name;
        QString caption;
        void (frmbackups::*handler)();
    };
    const BarButton buttons[] = {
        {cmdBackUpNow, "cmdBackUpNow", QStringLiteral("&Back up now"), &frmbackups::cmdBackUpNow_Click},
        {cmdRestore, "cmdRestore", QStringLiteral("&Restore"), &frmbackups::cmdRestore_Click},
        {cmdDelete, "cmdDelete", QStringLiteral("D&elete"), &frmbackups::cmdDelete_Click},
        {cmdOpenFolder, "cmdOpenFolder", QStringLiteral("O&pen folder"), &frmbackups::cmdOpenFolder_Click},
        {cmdClose, "cmdClose", QStringLiteral("&Close"), &frmbackups::unload},
    };
    // Five buttons of 1800 twips at steps of 1920: the last starts at 7800 and ends at 9600,
    // leaving the same 120 margin to the inner width of 9720 as on the left.
    int left = 120;
    for (const BarButton& entry : buttons) {
        entry.button = new QPushButton(entry.caption, this);
        entry.button->setObjectName(QString::fromLatin1(entry.name));
        placeTwips(entry.button, left, 4560, 1800, 435);
        connect(entry.button, &QPushButton::clicked, this, entry.handler);
        left += 1920;
    }
    // Has to follow the loop, because cmdClose is null until then.
    setCancelButton(cmdClose);
}

// Rebuilds the table from the folder and selects the row whose path is given. With no path, or one
// that is not in the list, the first row is selected; an empty folder gives no selection and
// disables Restore and Delete.
void frmbackups::refreshList(const QString& select)
{
    const SnapshotSettings settings = loadSnapshotSettings(databasePath);
    const QString folder = snapshotFolder(databasePath, settings);
    txtFolder->setText(QDir::toNativeSeparators(folder));
    QList<SnapshotFile> files = listSnapshots(folder);
    // The table runs opposite to the order of listSnapshots, so its last file becomes row 0.
    std::reverse(files.begin(), files.end());
    lstBackups->setRowCount(static_cast<int>(files.size()));
    const QLocale locale;
    int selectedRow = files.isEmpty() ? -1 : 0;
    for (int row = 0; row < files.size(); ++row) {
        auto known = summaries.constFind(files[row].path);
        // A summary is worked out only for a path not seen before or a file whose size has
        // changed; otherwise the cached one serves. This keeps a refresh from counting the rows of
        // each backup again.
        if (known == summaries.cend() || known->bytes != QFileInfo(files[row].path).size())
            known = summaries.insert(files[row].path, summarizeSnapshot(files[row]));
        // Points into the cache, so it may be used only until the next insert, which comes in the
        // next round at the earliest.
        const SnapshotSummary& summary = *known;
        QStringList cells = {snapshotTakenText(summary.file.taken), snapshotKindName(summary.file.kind),
                             locale.formattedDataSize(summary.bytes)};
        // An empty rows list means the counts are not known, and the four cells show "?". When it
        // is not empty it must hold four numbers, in the order of the last four captions.
        for (int table = 0; table < 4; ++table)
            cells << (summary.rows.isEmpty() ? QStringLiteral("?") : locale.toString(summary.rows[table]));
        for (int column = 0; column < cells.size(); ++column) {
            auto* item = new QTableWidgetItem(cells[column]);
            // Only the first column carries the file's path; selectedPath reads it from there, so
            // no action has to match row numbers to files.
            if (column == 0)
                item->setData(Qt::UserRole, summary.file.path);
            if (column >= 2)
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            // The table owns the item and deletes the one it replaces, so a refresh needs no
            // clearing first.
            lstBackups->setItem(row, column, item);
        }
        if (summary.file.path == select)
            selectedRow = row;
    }
    lstBackups->resizeColumnsToContents();
    lstBackups->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    if (selectedRow >= 0)
        lstBackups->selectRow(selectedRow);
    const bool any = !files.isEmpty();
    cmdRestore->setEnabled(any);
    cmdDelete->setEnabled(any);
}

// A selected row yields several items, one per column; any of them gives the row, and the path is
// then read from column 0. The result is empty when nothing is selected, which callers treat as
// nothing to do.
QString frmbackups::selectedPath() const
{
    const QList<QTableWidgetItem*> chosen = lstBackups->selectedItems();
    if (chosen.isEmpty())
        return {};
    const QTableWidgetItem* first = lstBackups->item(chosen.first()->row(), 0);
    return first ? first->data(Qt::UserRole).toString() : QString();
}

// Loads before saving so that the chosen folder, which has no box here, is kept. Runs at each
// change of either number.
void frmbackups::saveSettings()
{
    SnapshotSettings settings = loadSnapshotSettings(databasePath);
    settings.keepDaily = spnKeepDaily->value();
    settings.keepOthers = spnKeepOthers->value();
    saveSnapshotSettings(databasePath, settings);
}

void frmbackups::cmdBackUpNow_Click()
{
    // The new copy's rows are counted on the worker too (the other copies are known).
    const QString folder = snapshotFolder(databasePath, loadSnapshotSettings(databasePath));
    // The worker gets a copy of the keys and a list of its own, so it never touches the cache,
    // which belongs to the window's thread.
    const QList<QString> known = summaries.keys();
    QList<SnapshotSummary> counted;
    const SnapshotResult result =
        takeSnapshotWithProgress(this, databasePath, SnapshotKind::Manual, [&folder, &known, &counted] {
            for (const SnapshotFile& file : listSnapshots(folder)) {
                if (!known.contains(file.path))
                    counted << summarizeSnapshot(file);
            }
        });
    // Merged before refreshList, which then finds the new backup in the cache and need not count
    // its rows while the window waits.
    for (const SnapshotSummary& summary : counted)
        summaries.insert(summary.file.path, summary);
    // After a failure the list is still read again, so it shows what is really in the folder.
    if (result.failed())
        platform::showMessage(result.reason);
    refreshList(result.path);
}

void frmbackups::cmdRestore_Click()
{
    const QString chosen = selectedPath();
    if (chosen.isEmpty())
        return;
    const int row = lstBackups->currentRow();
    const QString which =
        QStringLiteral("%1 (%2)").arg(lstBackups->item(row, 0)->text(), lstBackups->item(row, 1)->text());
    QString question;
    if (isServerAddress(databasePath)) {
        // The book named as the server names it; a server that cannot be reached is told now.
        QString book;
        try {
            // The connection is a temporary, opened for reading only and closed at the end of this
            // statement, so it is gone before the question is asked and the restore begins.
            book = Database(databasePath, Database::Access::ReadOnly).bookName();
        } catch (const DataError& error) {
            platform::showMessage(error.text + QStringLiteral(" Nothing was restored."));
            return;
        }
        question = QStringLiteral("Restore the backup of %1?\n\nAll the data of the book in the %2 is "
                                  "replaced by the backup's, for every computer that opens it. The book as "
                                  "it is now is kept first, as a \"before restore\" backup, so that this "
                                  "can be undone.")
                       .arg(which, book);
    } else {
        question = QStringLiteral("Restore the backup of %1?\n\nAll the data of %2 is replaced by the "
                                  "backup's. The file as it is now is kept first, as a \"before restore\" "
                                  "backup, so that this can be undone.")
                       .arg(which, QFileInfo(databasePath).fileName());
    }
    if (platform::showMessage(question, platform::MessageButtons::YesNo) != platform::MessageAnswer::Yes)
        return;
    // On a connection of its own, on a worker: the window stays painted and Cancel answers.
    const SnapshotSettings settings = loadSnapshotSettings(databasePath);
    // Filled on the worker through the reference capture and read only after runWithProgress has
    // returned.
    RestoreResult result;
    const WorkOutcome outcome =
        runWithProgress(this, tr("Restoring the backup..."), databasePath, [&](WorkContext& work) {
            result = restoreSnapshot(work.connection(), chosen, settings, &work);
        });
    // Three cases: an error that ended the work gives its own text; a cancel that restoreSnapshot
    // did not record itself gets the general sentence; in the others the message restoreSnapshot
    // wrote stands.
    if (outcome.failure)
        result.message = outcome.failure->text + QStringLiteral(" Nothing was restored.");
    else if (outcome.cancelled && !result.cancelled)
        result.message = tr("The restore was cancelled: nothing was restored.");
    platform::showMessage(result.message);
    // After a restore the copy made just before it is selected, so that Restore pressed again
    // would undo it. Otherwise the user's choice stays selected.
    refreshList(result.restored ? result.beforeRestorePath : chosen);
}

void frmbackups::cmdDelete_Click()
{
    const QString chosen = selectedPath();
    if (chosen.isEmpty())
        return;
    const int row = lstBackups->currentRow();
    const QString question = QStringLiteral("Delete the backup of %1 (%2)? It cannot be brought back.")
                                 .arg(lstBackups->item(row, 0)->text(), lstBackups->item(row, 1)->text());
    if (platform::showMessage(question, platform::MessageButtons::YesNo) != platform::MessageAnswer::Yes)
        return;
    // Dropped from the cache whether or not the deletion succeeds; if the file stays, refreshList
    // just summarizes it again.
    summaries.remove(chosen);
    if (!QFile::remove(chosen))
        platform::showMessage(
            QStringLiteral("The backup \"%1\" could not be deleted.").arg(QFileInfo(chosen).fileName()));
    refreshList();
}

void frmbackups::cmdOpenFolder_Click()
{
    const QString folder = snapshotFolder(databasePath, loadSnapshotSettings(databasePath));
    // The folder may not exist yet, for example before the first backup; mkpath also creates
    // missing parents and does nothing when the folder is there.
    QDir().mkpath(folder);
    const bool opened =
        folderOpener() ? folderOpener()(folder) : QDesktopServices::openUrl(QUrl::fromLocalFile(folder));
    if (!opened)
        platform::showMessage(
            QStringLiteral("The folder %1 could not be shown.").arg(QDir::toNativeSeparators(folder)));
}

// Changes only the stored folder; the backups in the old one are not moved, and the list then
// shows those found in the new one. A cancelled dialog gives an empty path and changes nothing.
void frmbackups::cmdFolder_Click()
{
    SnapshotSettings settings = loadSnapshotSettings(databasePath);
    const QString current = snapshotFolder(databasePath, settings);
    const QString chosen =
        folderChooser() ? folderChooser()(this, current)
                        : QFileDialog::getExistingDirectory(this, QStringLiteral("Backup folder"), current);
    if (chosen.isEmpty())
        return;
    // The folder beside the file stays the default: choosing it again forgets the choice.
    const QString beside = snapshotFolder(databasePath, SnapshotSettings());
    settings.folder = QDir(chosen).absolutePath() == beside ? QString() : QDir(chosen).absolutePath();
    saveSnapshotSettings(databasePath, settings);
    refreshList();
}
