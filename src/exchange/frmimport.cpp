/*
 * Runs the window that brings the rows of a CSV file or an Access table into one of the book's
 * tables. openFile drops the old source and opens the new one; readSource then shows what was
 * found and has fillMapping and fillPreview fill the two grids, in that order, as the preview
 * reads the field boxes. Preview and import both take their rows from restartedSource, which
 * starts the source over, because each reading uses it up. csvLoaded, csvPath and access tell what
 * is open: a csvPath without csvLoaded is a CSV file that was refused and may be tried in another
 * encoding. The import itself runs on a worker.
 */
#include "exchange/frmimport.h"

#include "binding/backupquestion.h"
#include "binding/handlerscope.h"
#include "binding/workprogress.h"
#include "data/database.h"
#include "data/databasefile.h"
#include "data/dataerror.h"
#include "exchange/rowcount.h"
#include "platform/messagebox.h"
#include "platform/twips.h"

#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <algorithm>

using platform::placeTwips;
using namespace exchange;

namespace {

// A failed step of the import is told in the error's own words (which file, which value).
void showErrorText(const DataError& error)
{
    platform::showMessage(error.text);
}

// Kept in one place for all windows and returned by reference, so that setFileChooser can replace
// it.
frmimport::FileChooser& fileChooser()
{
    static frmimport::FileChooser chooser = [](QWidget* parent) {
        return QFileDialog::getOpenFileName(
            parent, QStringLiteral("Import from"), QString(),
            QStringLiteral(
                "Spreadsheet or Access files (*.csv *.txt *.mdb *.accdb);;CSV files (*.csv *.txt);;"
                "Access databases (*.mdb *.accdb);;All files (*)"));
    };
    return chooser;
}

// The position here is the index in cboDelimiter, read in both directions. What detectDelimiter
// can answer has to be in this list, as loadCsv looks up its place to select it.
const char delimiters[] = {',', ';', '\t', '|'};

// Works on a reference into vornTables() itself, since the index is the distance from the first
// element; a copy of a table would give a meaningless number.
int tableIndex(const TableFields& table)
{
    return static_cast<int>(&table - vornTables().data());
}
// The position is the index in cboEncoding, so the box must be filled from this list in this
// order.
const Encoding encodings[] = {Encoding::Utf8, Encoding::Windows1252, Encoding::Latin1};

QLabel* label(QWidget* parent, const char* name, const QString& text, int left, int top, int width)
{
    auto* result = new QLabel(text, parent);
    result->setObjectName(QString::fromLatin1(name));
    placeTwips(result, left, top, width, 315);
    return result;
}

// The label becomes the box's buddy, so the letter marked with & in its text moves the focus to
// the box.
QComboBox* combo(QWidget* parent, const char* name, int left, int top, int width, QLabel* buddy)
{
    auto* result = new QComboBox(parent);
    result->setObjectName(QString::fromLatin1(name));
    placeTwips(result, left, top, width, 345);
    buddy->setBuddy(result);
    return result;
}

} // namespace

void frmimport::setFileChooser(FileChooser chooser)
{
    fileChooser() = std::move(chooser);
}

frmimport::frmimport(const QString& databasePath, const QString& file, QWidget* parent)
    : platform::Form(parent), databasePath(databaseFile::absolute(databasePath))
{
    setObjectName(QStringLiteral("frmimport"));
    setWindowTitle(QStringLiteral("Import"));
    setInnerSizeTwips(9600, 6960);
    // The controls must exist before a file is opened, because openFile fills them. Both branches
    // below come to readSource, which sets what is enabled and the line of text above the grids.
    buildControls();
    if (!file.isEmpty())
        openFile(file);
    else
        readSource();
}

frmimport::~frmimport()
{
    // The dialog's own destructor hides it, which takes the focus from the File box: its
    // editingFinished must not reach this window, already destroyed by then.
    txtFile->removeEventFilter(this);
    disconnect(txtFile, nullptr, this, nullptr);
}

void frmimport::buildControls()
{
    QLabel* lblFile = label(this, "lblFile", QStringLiteral("&File:"), 120, 150, 900);
    txtFile = new QLineEdit(this);
    txtFile->setObjectName(QStringLiteral("txtFile"));
    // A path typed here is read when Enter is pressed in the box or the box is left.
    txtFile->installEventFilter(this);
    connect(txtFile, &QLineEdit::editingFinished, this, &frmimport::txtFile_LostFocus);
    placeTwips(txtFile, 1020, 120, 6780, 345);
    lblFile->setBuddy(txtFile);
    cmdBrowse = new QPushButton(QStringLiteral("&Browse..."), this);
    cmdBrowse->setObjectName(QStringLiteral("cmdBrowse"));
    placeTwips(cmdBrowse, 7920, 105, 1560, 375);
    connect(cmdBrowse, &QPushButton::clicked, this, &frmimport::cmdBrowse_Click);

    cboTable = combo(this, "cboTable", 1020, 570, 2400,
                     label(this, "lblTable", QStringLiteral("In&to:"), 120, 600, 900));
    for (const TableFields& table : vornTables())
        cboTable->addItem(table.shownName);
    // The boxes are connected through activated, which Qt sends for a choice of the user but not
    // for setCurrentIndex. openFile and loadCsv can therefore set them without starting another
    // reading.
    connect(cboTable, &QComboBox::activated, this, &frmimport::cboTable_Click);
    cboSourceTable = combo(this, "cboSourceTable", 4980, 570, 4500,
                           label(this, "lblSourceTable", QStringLiteral("&Source table:"), 3600, 600, 1380));
    connect(cboSourceTable, &QComboBox::activated, this, &frmimport::cboSourceTable_Click);

    cboDelimiter = combo(this, "cboDelimiter", 1020, 1020, 1500,
                         label(this, "lblDelimiter", QStringLiteral("&Delimiter:"), 120, 1050, 900));
    for (const char delimiter : delimiters)
        cboDelimiter->addItem(delimiterName(delimiter));
    cboEncoding = combo(this, "cboEncoding", 3600, 1020, 1800,
                        label(this, "lblEncoding", QStringLiteral("&Encoding:"), 2640, 1050, 960));
    for (const Encoding encoding : encodings)
        cboEncoding->addItem(encodingName(encoding));
    cboAmounts = combo(this, "cboAmounts", 6420, 1020, 3060,
                       label(this, "lblAmounts", QStringLiteral("A&mounts:"), 5520, 1050, 900));
    const QLocale locale;
    // The stored form first: what an export writes unless asked otherwise.
    cboAmounts->addItem(QStringLiteral("stored form (1234.50)"));
    cboAmounts->addItem(QStringLiteral("regional (%1)").arg(locale.toString(1234.5, 'f', 2)));
    connect(cboDelimiter, &QComboBox::activated, this, &frmimport::cboFormat_Click);
    connect(cboEncoding, &QComboBox::activated, this, &frmimport::cboFormat_Click);
    connect(cboAmounts, &QComboBox::activated, this, &frmimport::fillPreview);

    lblDetected = label(this, "lblDetected", QString(), 120, 1500, 9360);

    label(this, "lblMapping", QStringLiteral("Each column goes to the field:"), 120, 1890, 3600);
    grdMapping = new QTableWidget(0, 2, this);
    grdMapping->setObjectName(QStringLiteral("grdMapping"));
    grdMapping->setAccessibleName(QStringLiteral("Columns and their fields"));
    grdMapping->setHorizontalHeaderLabels({QStringLiteral("Column"), QStringLiteral("Field")});
    grdMapping->verticalHeader()->hide();
    // The cells themselves are read-only; a field is chosen in the combo box that fillMapping puts
    // into the second column.
    grdMapping->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grdMapping->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    // Tab leaves the grid for the next control instead of going from cell to cell.
    grdMapping->setTabKeyNavigation(false);
    placeTwips(grdMapping, 120, 2190, 4080, 3570);

    label(this, "lblPreview", QStringLiteral("The first rows as they will be stored:"), 4320, 1890, 5160);
    grdPreview = new QTableWidget(0, 0, this);
    grdPreview->setObjectName(QStringLiteral("grdPreview"));
    grdPreview->setAccessibleName(QStringLiteral("Preview of the rows"));
    grdPreview->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grdPreview->setTabKeyNavigation(false);
    placeTwips(grdPreview, 4320, 2190, 5160, 3570);

    optAppend = new QRadioButton(QStringLiteral("A&ppend to the table's rows"), this);
    optAppend->setObjectName(QStringLiteral("optAppend"));
    // Appending is the starting choice, so replacing rows takes a deliberate click. The two
    // buttons exclude each other because they have the same parent.
    optAppend->setChecked(true);
    placeTwips(optAppend, 120, 5910, 3300, 345);
    optReplace = new QRadioButton(QStringLiteral("&Replace the table's rows"), this);
    optReplace->setObjectName(QStringLiteral("optReplace"));
    placeTwips(optReplace, 3540, 5910, 3300, 345);

    cmdImport = new QPushButton(QStringLiteral("&Import"), this);
    cmdImport->setObjectName(QStringLiteral("cmdImport"));
    placeTwips(cmdImport, 6420, 6420, 1440, 375);
    connect(cmdImport, &QPushButton::clicked, this, &frmimport::cmdImport_Click);
    cmdCancel = new QPushButton(QStringLiteral("Cancel"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    placeTwips(cmdCancel, 8040, 6420, 1440, 375);
    connect(cmdCancel, &QPushButton::clicked, this, &frmimport::unload);
    setDefaultButton(cmdImport);
    setCancelButton(cmdCancel);
}

bool frmimport::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == txtFile && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // Enter reads a changed path instead of importing what the window showed before.
        if ((key == Qt::Key_Return || key == Qt::Key_Enter) && typedPath() != openedPath) {
            // Returning true keeps the key from the Import button, which is the window's default.
            // Once the path has been read it equals openedPath, so the next Enter goes on its
            // usual way.
            openFile(typedPath());
            return true;
        }
    }
    return platform::Form::eventFilter(watched, event);
}

QString frmimport::typedPath() const
{
    // Gives the text the form openedPath has, with forward slashes and no blanks at the ends, so
    // that the two can be compared.
    return QDir::fromNativeSeparators(txtFile->text().trimmed());
}

void frmimport::txtFile_LostFocus()
{
    // Leaving the box without a change must not read the file again, as that would put the
    // automatic mapping in place of the user's. An emptied box counts as a change and closes the
    // source.
    if (typedPath() != openedPath)
        openFile(typedPath());
}

void frmimport::cmdBrowse_Click()
{
    const QString path = fileChooser()(this);
    if (!path.isEmpty())
        openFile(path);
}

void frmimport::openFile(const QString& path)
{
    // All that belongs to the old source goes first, so that a file that cannot be opened leaves
    // nothing behind that could be imported by mistake.
    csvLoaded = false;
    csvPath.clear();
    access.reset();
    accessTable.reset();
    cboSourceTable->clear();
    // What was typed stays in the box whatever becomes of it.
    openedPath = path;
    if (typedPath() != path)
        txtFile->setText(QDir::toNativeSeparators(path));
    // The order of the cases counts. A path that does not exist, or a folder, passes the check for
    // pipes and devices and is left to the reader below, which gives the reason in its own words.
    const QFileInfo file(path);
    if (path.isEmpty()) {
        // Nothing to read.
    } else if (file.exists() && !file.isFile() && !file.isDir()) {
        // A pipe or a device could keep the window waiting for ever; the command line reads them.
        platform::showMessage(QStringLiteral("%1 is not a file but a pipe or a device, which this window "
                                             "does not read; vorn --import reads it.")
                                  .arg(QDir::toNativeSeparators(path)));
    } else if (isAccessFile(path)) {
        QString error;
        access = AccessFile::open(path, error);
        if (!access) {
            platform::showMessage(error);
        } else {
            // Filling the box selects its first table. The loop moves on to the first name that
            // findTable knows and stops there; without such a name the target table stays as it
            // was.
            cboSourceTable->addItems(access->tables());
            // A table of Vorn 1.0 goes to the table of its name.
            for (const QString& name : access->tables()) {
                if (const TableFields* table = findTable(name)) {
                    cboSourceTable->setCurrentText(name);
                    cboTable->setCurrentIndex(tableIndex(*table));
                    break;
                }
            }
        }
    } else {
        // Set before loading, which reads it, and kept when the file is refused: cboFormat_Click
        // needs it to try again.
        csvPath = path;
        loadCsv(std::nullopt);
    }
    // Reached in every case, also after a message, so that the controls match what is open now.
    readSource();
}

// The CSV file read again, its encoding found or the one chosen: a file refused for its bytes may
// read in another encoding.
void frmimport::loadCsv(std::optional<Encoding> encoding)
{
    csvLoaded = csv.load(csvPath, encoding);
    // A refusal leaves the boxes as they are, so the encoding the user has just picked remains
    // visible.
    if (!csvLoaded) {
        platform::showMessage(csv.error());
        return;
    }
    cboDelimiter->setCurrentIndex(
        static_cast<int>(std::find(std::begin(delimiters), std::end(delimiters), csv.detectedDelimiter()) -
                         std::begin(delimiters)));
    // An encoding the user chose is shown as chosen; the one found is shown when none was given.
    cboEncoding->setCurrentIndex(static_cast<int>(
        std::find(std::begin(encodings), std::end(encodings), encoding ? *encoding : csv.detectedEncoding()) -
        std::begin(encodings)));
    // A file whose header names a table's fields goes to that table.
    for (const TableFields& table : vornTables()) {
        // The first table that matches wins. If none does, the table already selected is kept.
        if (mapsCompletely(csv.columns(), table)) {
            cboTable->setCurrentIndex(tableIndex(table));
            break;
        }
    }
}

void frmimport::cboTable_Click()
{
    // The mapping is built anew for the other table's fields, which discards choices made by hand,
    // and the preview must follow it.
    fillMapping();
    fillPreview();
}

void frmimport::cboSourceTable_Click()
{
    readSource();
}

void frmimport::cboFormat_Click()
{
    const Encoding encoding = encodings[cboEncoding->currentIndex()];
    // An accepted file is simply read from its start in the new format. csvLoaded stays true even
    // if that reading is refused, so the boxes remain usable for another try and fillPreview shows
    // the reason.
    if (csvLoaded) {
        csv.setFormat(encoding, delimiters[cboDelimiter->currentIndex()]);
    } else if (!csvPath.isEmpty()) {
        // A refused file has to be loaded and checked as a whole again. readSource fills both
        // grids itself, hence the return.
        loadCsv(encoding);
        readSource();
        return;
    }
    fillMapping();
    fillPreview();
}

// The file is named in the File box above; a message longer than the line is cut there, and read
// whole in its tooltip.
void frmimport::showProblem(const QString& text)
{
    QString shown = text;
    // The start that CsvSource::refuse gives its messages. With a csvPath of a.csv, "Cannot import
    // a.csv: the file is empty." becomes "The file is empty."; a message that starts differently,
    // such as "Cannot read ...", is shown from its beginning.
    const QString naming = QStringLiteral("Cannot import %1: ").arg(csvPath);
    if (!csvPath.isEmpty() && shown.startsWith(naming))
        shown = shown.mid(naming.size());
    // An empty text has no first character to change.
    if (!shown.isEmpty())
        shown[0] = shown[0].toUpper();
    lblDetected->setText(lblDetected->fontMetrics().elidedText(shown, Qt::ElideRight, lblDetected->width()));
    lblDetected->setToolTip(text);
}

void frmimport::readSource()
{
    // Clears the tooltip of an earlier problem, which would otherwise stay on the new text.
    lblDetected->setToolTip(QString());
    const bool isCsv = csvLoaded;
    cboSourceTable->setEnabled(access != nullptr);
    cboDelimiter->setEnabled(isCsv);
    // Also enabled for a refused CSV file, since another encoding may make it readable.
    cboEncoding->setEnabled(isCsv || !csvPath.isEmpty());
    cboAmounts->setEnabled(isCsv);
    if (isCsv) {
        lblDetected->setText(
            QStringLiteral("Found: %1%2, %3 between the fields, %4 columns.")
                .arg(encodingName(csv.detectedEncoding()),
                     csv.hasByteOrderMark() ? QStringLiteral(" with a byte order mark") : QString(),
                     delimiterName(csv.detectedDelimiter()))
                .arg(csv.columns().size()));
    } else if (access) {
        lblDetected->setText(QStringLiteral("Access database: %1 tables.").arg(access->tables().size()));
    } else if (!csvPath.isEmpty()) {
        showProblem(csv.error());
    } else {
        lblDetected->setText(QStringLiteral("Choose a CSV file or an Access database with Browse..."));
    }
    // Both come after the label is set, because a problem they meet replaces its text through
    // showProblem.
    fillMapping();
    fillPreview();
}

exchange::RowSource* frmimport::restartedSource()
{
    if (csvLoaded) {
        // Setting the same format again takes the source back to its first record. The pointer is
        // returned even if that fails; the reason is then in the source's error().
        csv.setFormat(csv.encoding(), csv.delimiter());
        return &csv;
    }
    if (access && cboSourceTable->currentIndex() >= 0) {
        QString error;
        // The table is opened anew, which destroys the one handed out before: a pointer from an
        // earlier call must not be used after this one. Null means that the reason has already
        // been shown.
        accessTable = access->table(cboSourceTable->currentText(), error);
        if (!accessTable)
            showProblem(error);
        return accessTable.get();
    }
    return nullptr;
}

const exchange::TableFields& frmimport::targetTable() const
{
    // With nothing selected the index is -1, which is taken as the first table.
    return vornTables().at(std::max(0, cboTable->currentIndex()));
}

void frmimport::fillMapping()
{
    RowSource* source = restartedSource();
    const QStringList columns = source ? source->columns() : QStringList();
    const TableFields& table = targetTable();
    // Holds for each column the index of its field, or -1 for a column without one.
    const ColumnMapping automatic = automaticMapping(columns, table);
    // The table view deletes the old boxes later; their names go now, so that they are not found.
    for (QComboBox* old : cboField)
        old->setObjectName(QString());
    cboField.clear();
    grdMapping->setRowCount(static_cast<int>(columns.size()));
    for (int row = 0; row < columns.size(); ++row) {
        auto* name = new QTableWidgetItem(columns[row]);
        grdMapping->setItem(row, 0, name);
        auto* field = new QComboBox;
        field->setObjectName(QStringLiteral("cboField(%1)").arg(row));
        field->setAccessibleName(QStringLiteral("Field for the column %1").arg(columns[row]));
        field->addItem(QStringLiteral("(skip)"));
        field->addItems(table.fields);
        // Entry 0 is "(skip)", so the fields start at 1: field 2 is entry 3, and -1 becomes 0.
        // mapping() takes the 1 off again.
        field->setCurrentIndex(automatic[row] + 1);
        connect(field, &QComboBox::activated, this, &frmimport::fillPreview);
        // The grid owns the box from here on and deletes it when its row goes or its cell gets
        // another; cboField just points to it.
        grdMapping->setCellWidget(row, 1, field);
        cboField.append(field);
    }
    grdMapping->resizeColumnToContents(0);
}

exchange::ColumnMapping frmimport::mapping() const
{
    ColumnMapping result;
    // The boxes are in column order, so the position in the result is the source column and the
    // value its field, with -1 for skipped.
    for (const QComboBox* field : cboField)
        result.append(field->currentIndex() - 1);
    return result;
}

exchange::ImportOptions frmimport::options() const
{
    ImportOptions result;
    result.mode = optReplace->isChecked() ? ImportMode::Replace : ImportMode::Append;
    result.amounts = cboAmounts->currentIndex() == 1 ? AmountForm::Regional : AmountForm::Stored;
    return result;
}

void frmimport::fillPreview()
{
    const TableFields& table = targetTable();
    const ColumnMapping map = mapping();
    QList<int> shown; // source column of each preview column
    QStringList captions;
    // Skipped columns get no place in the preview. A mapping of 2, -1, 0 gives two columns, taken
    // from source columns 0 and 2 and headed by fields 2 and 0.
    for (int i = 0; i < map.size(); ++i) {
        if (map[i] >= 0) {
            shown.append(i);
            captions.append(table.fields[map[i]]);
        }
    }
    grdPreview->clear();
    // The columns must exist before their captions are set, since labels do not add columns.
    // Removing the rows here lets the loop below start counting at 0.
    grdPreview->setColumnCount(static_cast<int>(shown.size()));
    grdPreview->setHorizontalHeaderLabels(captions);
    grdPreview->setRowCount(0);
    RowSource* source = restartedSource();
    if (!source)
        return;
    // A source that delivers amounts in the stored form overrides the choice in the Amounts box,
    // which is meant for CSV text.
    const AmountForm amounts = source->amountsInStoredForm() ? AmountForm::Stored : options().amounts;
    SourceRow row;
    QStringList places;
    // The limit is tested first, so no further row is read once the preview is full.
    while (grdPreview->rowCount() < previewRows && source->next(row)) {
        const int at = grdPreview->rowCount();
        grdPreview->insertRow(at);
        // The row's place in the source heads it, for CSV the line number; blank lines passed over
        // therefore show as gaps in the numbers.
        places.append(QString::number(row.place));
        for (int c = 0; c < shown.size(); ++c) {
            const auto from = static_cast<size_t>(shown[c]);
            QString text =
                QString::fromUtf8(row.values[from].data(), static_cast<qsizetype>(row.values[from].size()));
            auto* item = new QTableWidgetItem;
            // A missing value is left blank and not tried as a number. Other decimal fields go
            // through the conversion, so the user sees the amount as it will be stored, not as the
            // file has it.
            if (!row.missing[from] && table.isDecimal(map[shown[c]])) {
                bool ok = false;
                const QString stored = storedAmount(text, amounts, QLocale(), ok);
                if (!ok) {
                    // A bad amount is marked in its cell and the preview goes on, so that several
                    // can be seen at once.
                    item->setForeground(Qt::red);
                    text = QStringLiteral("not a number: %1").arg(text);
                } else {
                    text = table.isTotal(map[shown[c]]) ? totalForm(stored) : stored;
                }
            }
            item->setText(text);
            grdPreview->setItem(at, c, item);
        }
    }
    grdPreview->setVerticalHeaderLabels(places);
    // Each column as wide as its field's name or its values, so that the names read whole; a long
    // text takes at most half of the preview.
    grdPreview->resizeColumnsToContents();
    const int widest = grdPreview->viewport()->width() / 2;
    for (int c = 0; c < grdPreview->columnCount(); ++c)
        grdPreview->setColumnWidth(c, std::min(grdPreview->columnWidth(c), widest));
    // The loop ends in the same way at the end of the source and at an error, so error() has to be
    // asked. The rows read before the error stay visible.
    if (!source->error().isEmpty())
        showProblem(source->error());
}

void frmimport::cmdImport_Click()
{
    HandlerScope running;
    const TableFields& table = targetTable();
    const ColumnMapping map = mapping();
    // The preview has already read the first rows; without a restart the import would miss them.
    RowSource* source = restartedSource();
    if (!source) {
        platform::showMessage(QStringLiteral("Choose a file to import: type its path or use Browse..."));
        return;
    }
    // Also true for an empty mapping, so a source without columns, such as a CSV file refused in
    // the chosen format, stops here.
    if (std::all_of(map.begin(), map.end(), [](int field) { return field < 0; })) {
        platform::showMessage(
            QStringLiteral("Map at least one column to a field of %1.").arg(table.shownName));
        return;
    }
    ImportOptions chosen = options();
    if (chosen.mode == ImportMode::Replace) {
        qint64 count = 0;
        // The count serves the question alone and is read over a connection that closes straight
        // after it. If it fails, the error is shown and nothing is imported.
        if (!attempt([&] { count = tableRowCount(Database(databasePath), table); }, showErrorText))
            return;
        if (platform::showMessage(
                QStringLiteral("Replace the %1 of %2 with the rows of %3?")
                    .arg(rowCount(count), table.shownName, QFileInfo(txtFile->text()).fileName()),
                platform::MessageButtons::YesNo) != platform::MessageAnswer::Yes)
            return;
    }
    // On a worker, with a connection of its own: the window stays painted, Cancel stops it. The run
    // answers its failure in its outcome and the import its refusals in its result.
    ImportResult result;
    // Kept as a lambda because it may run twice. It takes source, chosen and result by reference,
    // so the second run sees what was changed in between.
    const auto runImport = [&] {
        const QString label = QStringLiteral("Importing into %1...").arg(table.shownName);
        return runWithProgress(this, label, databasePath, [&](WorkContext& work) {
            work.phase(label);
            // This callback refers to the current run's work and is valid no longer than that.
            // Each run sets it again before importRows can call it.
            chosen.whileCopyFinishes = [&work] {
                work.phase(QStringLiteral("Finishing the backup copy..."));
            };
            result = importRows(work.connection(), table, *source, map, chosen, [&](qint64 done) {
                work.phase(QStringLiteral("Importing into %1: %2...").arg(table.shownName, rowCount(done)));
                return !work.cancelled();
            });
            // Asked just when the import did not succeed: a Cancel that comes after the rows are
            // in must not lead to the message that nothing was changed.
            if (!result.ok)
                work.stopIfCancelled();
        });
    };
    WorkOutcome outcome = runImport();
    // Where no backup can be made, the user chooses; the refusal read no row of the file.
    if (outcome.succeeded() && result.backupMissing) {
        // Declining ends the import without a further message, and the window stays open.
        if (!askToGoOnWithoutBackup(result.message))
            return;
        chosen.goOnWithoutSnapshot = true;
        // Starts the source over for the second run. For an Access table this also makes a new
        // object, so the old pointer has to be replaced, and null means that showProblem has told
        // the reason.
        source = restartedSource();
        if (!source)
            return;
        outcome = runImport();
    }
    // The outcome is looked at before result: if the second run is cancelled or fails, result may
    // still hold the answer of the first.
    if (outcome.cancelled) {
        platform::showMessage(QStringLiteral("The import was cancelled; nothing was changed."));
        return;
    }
    if (outcome.failure) {
        platform::showMessage(outcome.failure->text);
        return;
    }
    if (!result.ok) {
        platform::showMessage(result.message);
        return;
    }
    QString text = QStringLiteral("%1 %2 imported into %3.")
                       .arg(rowCount(result.rows), wasOrWere(result.rows), table.shownName);
    // After a replacement the removed rows are named first and the imported ones after the
    // semicolon. The number comes from result.replaced, not from the count in the question, which
    // was taken before the import began.
    if (chosen.mode == ImportMode::Replace)
        text = QStringLiteral("The %1 of %2 %3 replaced; ")
                   .arg(rowCount(result.replaced), table.shownName, wasOrWere(result.replaced)) +
               text;
    if (!result.snapshotNote.isEmpty())
        text += QStringLiteral("\nNo snapshot was taken before it: %1").arg(result.snapshotNote);
    platform::showMessage(text);
    // Reached after a successful import. The other ways out return earlier and leave the window
    // open with its file and mapping for another try.
    unload();
}
