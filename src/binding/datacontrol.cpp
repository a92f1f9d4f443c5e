#include "binding/datacontrol.h"

#include "binding/conflictquestion.h"
#include "binding/handlerscope.h"
#include "binding/livechanges.h"
#include "binding/recordsetmodel.h"
#include "binding/workprogress.h"
#include "data/database.h"
#include "data/databasefile.h"
#include "data/recordconflict.h"
#include "data/schemaversion.h"
#include "platform/messagebox.h"
#include "platform/twips.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QShortcut>
#include <QTimer>
#include <QToolButton>
#include <algorithm>
#include <cstdlib>
#include <tuple>

namespace {

bool sameFilter(const QueryDescription& one, const QueryDescription& other)
{
    return one.filter.sql == other.filter.sql && one.filter.values == other.filter.values;
}

bool sameView(const QueryDescription& one, const QueryDescription& other)
{
    const auto order = [](const QueryDescription& view) {
        return view.order
                   ? std::tuple(view.order->field, static_cast<int>(view.order->kind), view.order->descending)
                   : std::tuple(QString(), -1, false);
    };
    return sameFilter(one, other) && order(one) == order(other);
}

// Whether a record source reads the table: a table by its name, a query where it names it (a book
// holds no views, so a query reads only the tables it names).
bool sourceReads(const QString& source, const QString& table)
{
    if (source.compare(table, Qt::CaseInsensitive) == 0)
        return true;
    const QRegularExpression named(QStringLiteral("\\b%1\\b").arg(QRegularExpression::escape(table)),
                                   QRegularExpression::CaseInsensitiveOption);
    return named.match(source).hasMatch();
}

} // namespace

DataControl::DataControl(QWidget* parent)
    : QWidget(parent), databaseName(databaseFile::name()), gridModel(std::make_unique<RecordSetModel>())
{
    setAutoFillBackground(true);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    // The arrows take no focus, as on a navigation bar; the keyboard reaches them through
    // shortcuts, active while the bar is shown in the active window.
    const struct
    {
        Qt::ArrowType arrow;
        bool twice;
        const char* name;
        void (DataControl::*move)();
        QKeySequence keys;
    } buttons[4] = {
        {Qt::LeftArrow, true, "First record", &DataControl::moveFirst,
         QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_PageUp)},
        {Qt::LeftArrow, false, "Previous record", &DataControl::movePrevious,
         QKeySequence(Qt::CTRL | Qt::Key_PageUp)},
        {Qt::RightArrow, false, "Next record", &DataControl::moveNext,
         QKeySequence(Qt::CTRL | Qt::Key_PageDown)},
        {Qt::RightArrow, true, "Last record", &DataControl::moveLast,
         QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_PageDown)},
    };
    gridModel->onReadFailure = [this](const DataError& error) { reportReadFailure(error); };
    // Another computer's change waits while the user types; it is looked at again soon after.
    changesRetry = new QTimer(this);
    changesRetry->setSingleShot(true);
    connect(changesRetry, &QTimer::timeout, this, &DataControl::showChanges);
    captionLabel = new QLabel(this);
    captionLabel->setObjectName(QStringLiteral("caption"));
    captionLabel->setFrameShape(QFrame::StyledPanel);
    captionLabel->setAccessibleDescription(tr("Record position"));
    for (int i = 0; i < 4; ++i) {
        QToolButton* button = arrows[i] = new QToolButton(this);
        button->setText(buttons[i].twice ? (i == 0 ? QStringLiteral("|◀") : QStringLiteral("▶|"))
                                         : (i == 1 ? QStringLiteral("◀") : QStringLiteral("▶")));
        button->setObjectName(QString::fromLatin1(buttons[i].name));
        button->setAccessibleName(tr(buttons[i].name));
        button->setToolTip(tr(buttons[i].name) + QStringLiteral(" (") +
                           buttons[i].keys.toString(QKeySequence::NativeText) + QLatin1Char(')'));
        auto* shortcut = new QShortcut(buttons[i].keys, this);
        shortcut->setContext(Qt::WindowShortcut);
        // An arrow is the user's own move: its failure is this control's to report.
        const auto userMove = [this, move = buttons[i].move] {
            HandlerSuspension user;
            (this->*move)();
        };
        connect(shortcut, &QShortcut::activated, this, userMove);
        button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
        button->setFocusPolicy(Qt::NoFocus);
        connect(button, &QToolButton::clicked, this, userMove);
        if (i == 2)
            layout->addWidget(captionLabel, 1);
        layout->addWidget(button);
    }
}

DataControl::~DataControl() = default;

void DataControl::setCaption(const QString& text)
{
    captionLabel->setText(text); // a screen reader reads the caption itself
}

QString DataControl::caption() const
{
    return captionLabel->text();
}

int DataControl::heightTwips() const
{
    return platform::pixelsToTwips(height());
}

void DataControl::bind(TextBinding binding)
{
    bindings << std::move(binding);
    shownValues << QString();
    readValues << QString();
}

RecordSet& DataControl::recordset() const
{
    if (!recordSet)
        throw openFailure.value_or(dataError(ErrNoCurrentRecord));
    return *recordSet;
}

const Database& DataControl::connection() const
{
    recordset(); // the connection is open exactly while the record set is
    return *database;
}

// Runs an operation; a failure goes where the route says (see FailureRoute).
template <typename Operation> void DataControl::guarded(FailureRoute route, Operation&& operation)
{
    ++operationsRunning;
    const auto done = qScopeGuard([this] { --operationsRunning; });
    try {
        operation();
    } catch (const DataError& error) {
        if (route == FailureRoute::ToCaller || HandlerScope::running())
            throw;
        raiseError(error);
    }
}

template <typename Operation> void DataControl::guarded(Operation&& operation)
{
    guarded(FailureRoute::AsRunning, std::forward<Operation>(operation));
}

void DataControl::raiseError(const DataError& error)
{
    lastFailure = error;
    ::raiseError(Error, error);
}

// Qt asks for cells while it paints, where no message can be shown and no exception may pass: the
// failure waits for the event loop, and for the handler that runs to finish (a print reports
// after the print), and is raised once until the rows are read afresh.
void DataControl::reportReadFailure(const DataError& error)
{
    if (readFailure)
        return;
    readFailure = error;
    QTimer::singleShot(0, this, &DataControl::raiseReadFailure);
}

void DataControl::raiseReadFailure()
{
    if (HandlerScope::running()) {
        QTimer::singleShot(readFailureRetryMs, this, &DataControl::raiseReadFailure);
        return;
    }
    if (readFailure && !readFailureRaised) {
        readFailureRaised = true;
        raiseError(*readFailure);
    }
}

// The rows are read afresh: a failure to read them is reported again.
void DataControl::rowsReloaded()
{
    if (readFailureRaised) {
        readFailure.reset();
        readFailureRaised = false;
    }
    gridModel->setRecordSet(recordSet.get());
}

void DataControl::validate(int action)
{
    if (!Validate)
        return;
    HandlerScope running;
    int save = 1;
    Validate(action, save);
}

bool DataControl::hasChangedValues() const
{
    if (gridModel->hasPendingEdit())
        return true;
    for (int i = 0; i < bindings.size(); ++i) {
        if (bindings[i].read() != shownValues[i])
            return true;
    }
    return false;
}

// Whether a bound value may be written into the current record: not into a field that cannot keep
// text exactly, nor over a stored value that is not text.
bool DataControl::isWritable(int field) const
{
    return recordSet->keepsExactText(field) &&
           (recordSet->isAdding() || !recordSet->isNotText(recordSet->absolutePosition(), field));
}

// The values to store: the grid's pending edit and the boxes the user changed; a new record takes
// every box. A field nobody touched is left as it is stored.
RecordSet::Values DataControl::boundValues() const
{
    RecordSet::Values values = gridModel->pendingValues();
    for (int i = 0; i < bindings.size(); ++i) {
        const int field = recordSet->fieldIndex(bindings[i].field);
        const QString text = bindings[i].read();
        if (isWritable(field) && (recordSet->isAdding() || text != shownValues[i]))
            values.insert(field, text);
    }
    return values;
}

// What the file held of the fields the user changed when the window showed them.
RecordSet::Values DataControl::valuesRead() const
{
    RecordSet::Values read = gridModel->pendingReadValues();
    for (int i = 0; i < bindings.size(); ++i) {
        const int field = recordSet->fieldIndex(bindings[i].field);
        if (field >= 0)
            read.insert(field, readValues[i]);
    }
    return read;
}

// Another program changed fields this save changes: the user chooses. Keep theirs drops the typed
// values of those fields, Write over checks the save against the values now read; both save the
// rest again. Cancel stops the save, what was typed kept. True when the kept values were dropped.
bool DataControl::resolveConflict(const RecordConflict& conflict, RecordSet::Values& values,
                                  RecordSet::Values& read)
{
    const RecordSet::Bookmark record = recordSet->bookmark();
    const ConflictChoice choice =
        declinedRecord == record ? ConflictChoice::Cancel : askAboutConflict(conflict);
    if (choice == ConflictChoice::Cancel) {
        if (!declinedRecord)
            QTimer::singleShot(0, this, [this] { declinedRecord.reset(); });
        declinedRecord = record;
        throw dataError(ErrSaveLeftToUser);
    }
    for (const FieldConflict& field : conflict.fields) {
        if (choice == ConflictChoice::WriteOver)
            read.insert(field.field, field.theirs);
        else
            values.remove(field.field);
    }
    return choice == ConflictChoice::KeepTheirs;
}

void DataControl::store(RecordSet::Values values)
{
    const bool inserting = recordSet->isAdding();
    gridModel->requireReadableNumbers();
    RecordSet::Values read = valuesRead();
    bool keptTheirs = false;
    for (;;) {
        try {
            recordSet->update(values, read);
            break;
        } catch (const RecordConflict& conflict) {
            keptTheirs = resolveConflict(conflict, values, read) || keptTheirs;
        }
    }
    gridModel->clearPendingEdit();
    if (inserting)
        gridModel->syncRowCount();
    else
        gridModel->rowStored(recordSet->absolutePosition());
    for (int i = 0; i < bindings.size(); ++i) {
        const int field = recordSet->fieldIndex(bindings[i].field);
        if (values.contains(field))
            readValues[i] = values.value(field);
        shownValues[i] = bindings[i].read();
    }
    if (keptTheirs)
        showCurrent(); // the record as it is stored now
}

// The data control's normal saving before a move: the changed values of the current record, or
// the add-new buffer if anything was typed into it (an untouched buffer is dropped).
void DataControl::storeChangedValues()
{
    if (!recordSet)
        return;
    gridModel->commitEditor();
    if (!hasChangedValues()) {
        recordSet->cancelAdd();
        return;
    }
    store(boundValues());
}

void DataControl::showCurrent()
{
    for (int i = 0; i < bindings.size(); ++i) {
        const int field = recordSet ? recordSet->fieldIndex(bindings[i].field) : -1;
        readValues[i] = recordSet ? recordSet->currentValue(field) : QString();
        bindings[i].write(readValues[i]);
        shownValues[i] = bindings[i].read();
        if (bindings[i].lock)
            bindings[i].lock(recordSet && field >= 0 && !isWritable(field));
    }
}

void DataControl::afterMove()
{
    showCurrent();
    Q_EMIT repositioned();
    if (Reposition) {
        HandlerScope running;
        Reposition();
    }
}

// A window opening its record source: its failure is this control's to report, even when a handler
// of another window builds the window.
void DataControl::open()
{
    HandlerSuspension load;
    guarded([&] {
        changesWork.reset();
        recordSet.reset();
        gridModel->setRecordSet(nullptr);
        database.reset();
        openFailure.reset();
        liveChanges.reset();
        changesToShow = false;
        try {
            database = std::make_unique<Database>(databaseName);
            recordSet = std::make_unique<RecordSet>(*database, recordSource, openingScan, countGivenLater);
            QStringList boundFields = gridModel->chosenFields();
            for (const TextBinding& binding : bindings)
                boundFields << binding.field;
            for (const QString& field : boundFields) {
                if (recordSet->fieldIndex(field) < 0)
                    throw dataError(ErrFieldMissing, {recordSource, field});
            }
        } catch (const DataError& error) {
            recordSet.reset();
            database.reset();
            openFailure = error;
            showCurrent();
            throw;
        }
        rowsReloaded();
        listenToBook();
        afterMove();
        // A file that opening could not upgrade is said once per run, by the first window to open.
        if (const std::optional<QString> notice = schemaversion::takeNotice())
            platform::showMessage(*notice);
    });
    reportInexactFields();
}

// A field declared by another program with a type that turns texts into numbers is named once,
// when the window opens; the window shows it and never writes into it. So is a source that cannot be
// changed at all (a view in place of the table).
void DataControl::reportInexactFields()
{
    if (!recordSet)
        return;
    if (const std::optional<DataError> unchangeable = recordSet->whyUnchangeable()) {
        raiseError(*unchangeable);
        return;
    }
    QStringList used = gridModel->chosenFields();
    if (used.isEmpty() && gridModel->columnCount() > 0)
        used = recordSet->fieldNames();
    for (const TextBinding& binding : bindings)
        used << binding.field;
    used.removeDuplicates();
    const QStringList inexact = recordSet->inexactDeclarations(used);
    if (!inexact.isEmpty())
        raiseError(dataError(ErrInexactField, {recordSource, inexact.join(QStringLiteral(", "))}));
}

void DataControl::refresh()
{
    guarded([&] {
        RecordSet& records = recordset();
        storeChangedValues();
        changesToShow = false;
        records.refresh();
        if (liveChanges)
            liveChanges->listen(); // the server answers again: so may its listener
        rowsReloaded();
        afterMove();
    });
}

void DataControl::settleRecordCount(qint64 count, qint64 upToKey)
{
    settleCount([&](RecordSet& records) { return records.settleCount(count, upToKey); });
}

void DataControl::requireRecordCount()
{
    settleCount([](RecordSet& records) {
        records.requireCount();
        return true;
    });
}

// The grid follows the count as it is made exact; the record's number, which may move up, is
// written again (Reposition) without a move.
void DataControl::settleCount(const std::function<bool(RecordSet& records)>& settle)
{
    if (!recordSet || recordSet->isCountKnown())
        return;
    guarded([&] {
        const qint64 position = recordSet->absolutePosition();
        gridModel->settleRowCount([&] { return settle(*recordSet); });
        if (recordSet->absolutePosition() != position && Reposition) {
            HandlerScope running;
            Reposition();
        }
    });
}

// One listener per book serves every window of the process (see LiveChanges); a file has none.
void DataControl::listenToBook()
{
    if (!database->onServer())
        return;
    liveChanges = LiveChanges::of(databaseName);
    connect(liveChanges.get(), &LiveChanges::tablesChanged, this, &DataControl::tablesChanged,
            Qt::UniqueConnection);
}

void DataControl::tablesChanged(const QStringList& tables)
{
    if (!recordSet || sender() != liveChanges.get())
        return;
    if (std::none_of(tables.begin(), tables.end(), [this](const QString& table) {
            return sourceReads(recordSource, table) || tablesShownBeside.contains(table, Qt::CaseInsensitive);
        }))
        return;
    changesToShow = true;
    showChanges();
}

// Not under the user's typing (a changed box, an edited row, an open cell editor), nor inside an
// operation of the control or a handler of the program, which may be reading the rows, nor under a
// dialog of another window, which may be about them.
bool DataControl::userIsBusy() const
{
    if (operationsRunning > 0 || HandlerScope::running() || gridModel->editorHoldsTyping() ||
        hasChangedValues())
        return true;
    const QWidget* modal = QApplication::activeModalWidget();
    return modal && modal != window();
}

// Shows the changes once it is safe to: until then they wait, and nothing typed is touched.
void DataControl::showChanges()
{
    if (!changesToShow || !recordSet || changesWork)
        return; // a reading under way: shown after it
    if (userIsBusy()) {
        changesRetry->start(changesRetryMs);
        return;
    }
    // Changes that keep coming are shown at most every other moment: the window is the user's at
    // least as long as reading a large list takes it.
    if (lastShown.isValid() && lastShown.elapsed() < lastShowingMs) {
        changesRetry->start(static_cast<int>(lastShowingMs - lastShown.elapsed()));
        return;
    }
    changesToShow = false;
    showing.start();
    // In a large list the current record or the first one in view may lie far from the first rows,
    // and placing it again reads every key (gaps in the keys) or sorts the list: a worker does that,
    // with no dialog, as the user did not ask for it, and the window stays the user's meanwhile.
    if (database->onServer() && recordSet->recordCount() >= viewOnAWorkerFrom) {
        readChangedRowsOnAWorker();
        return;
    }
    readChangedRows();
    lastShowingMs = showing.elapsed();
    lastShown.start();
}

void DataControl::readChangedRowsOnAWorker()
{
    const RecordSet* records = recordSet.get();
    const std::optional<RecordSet::Bookmark> current =
        records->hasCurrent() ? std::optional(records->bookmark()) : std::nullopt;
    std::vector<RecordSet::Bookmark> placed;
    if (current)
        placed.push_back(*current);
    std::optional<RecordSet::Bookmark> top;
    if (topRecordInView) {
        try {
            top = topRecordInView();
        } catch (const DataError&) {
            // a key that cannot be read now: the first row in view is not placed ahead
        }
    }
    if (top && (placed.empty() || placed.front() != *top))
        placed.push_back(*top);
    const RecordSet::RefreshRequest request = records->refreshRequest(placed);
    auto read = std::make_shared<RecordSet::Refreshed>();
    changesWork = std::make_unique<LongWork>(connection().filePath(), Database::Access::ReadOnly);
    connect(changesWork.get(), &LongWork::finished, this,
            [this, records, version = records->keysVersion(), current, read] {
                changedRowsRead(records, version, current, *read);
            });
    changesWork->start([request, read](WorkContext& work) {
        work.phase(tr("Reading the list again..."));
        *read = RecordSet::readRefreshed(work.connection().handle(), request);
    });
}

// The keys read on the worker are shown when nothing changed meanwhile that they would undo: the
// same set with the same keys, the same records to keep, and the user not busy. Otherwise they are
// dropped and the change waits to be read again.
void DataControl::changedRowsRead(const RecordSet* records, qint64 version,
                                  std::optional<RecordSet::Bookmark> current, RecordSet::Refreshed& read)
{
    const WorkOutcome outcome = changesWork->outcome();
    changesWork.release()->deleteLater(); // its signal is being sent
    if (!recordSet || recordSet.get() != records || outcome.cancelled)
        return;
    if (outcome.failure) {
        reportReadFailure(*outcome.failure); // the rows stay as they were
        return;
    }
    const std::optional<RecordSet::Bookmark> now =
        recordSet->hasCurrent() ? std::optional(recordSet->bookmark()) : std::nullopt;
    if (recordSet->keysVersion() != version || now != current || userIsBusy()) {
        changesToShow = true;
        changesRetry->start(changesRetryMs);
        return;
    }
    readChangedRows(std::move(read));
    lastShowingMs = showing.elapsed();
    lastShown.start();
    if (changesToShow) // more came while reading
        showChanges();
}

// The rows read afresh, as opening reads them, the current record kept by its key: where another
// computer deleted it, the record now at its place is current. An untouched new-record row stays.
void DataControl::readChangedRows(std::optional<RecordSet::Refreshed> readAlready)
{
    ++operationsRunning;
    const auto done = qScopeGuard([this] { --operationsRunning; });
    RecordSet& records = *recordSet;
    const bool adding = records.isAdding();
    const qint64 row = records.absolutePosition();
    const std::optional<RecordSet::Bookmark> current =
        records.hasCurrent() ? std::optional(records.bookmark()) : std::nullopt;
    Q_EMIT aboutToShowChanges();
    rowsReadOnAWorker.reset(); // of the rows as they were
    std::optional<DataError> failure;
    try {
        if (readAlready)
            records.refresh(std::move(*readAlready));
        else
            records.refresh();
        if (current && !(row < records.recordCount() && records.bookmarkAt(row) == *current)) {
            if (const std::optional<qint64> now = records.rowOfBookmark(*current))
                records.moveTo(*now);
            else if (records.recordCount() > 0)
                records.moveTo(std::min(row, records.recordCount() - 1));
        } else if (current) {
            records.moveTo(row);
        }
        if (adding)
            records.addNew();
    } catch (const DataError& error) {
        failure = error;
    }
    rowsReloaded();
    if (failure)
        reportReadFailure(*failure); // as a row that cannot be read is, once
    afterMove();
    Q_EMIT changesShown();
}

// What was typed into a window over an empty table is no edit of a record: it becomes the table's
// first record, as it would be a new record's on a table that has some.
bool DataControl::holdsTypedOverEmptySet() const
{
    return recordSet && recordSet->isUpdatable() && !recordSet->hasCurrent() && !recordSet->isAdding() &&
           hasChangedValues();
}

void DataControl::keepTypedOverEmptySet()
{
    gridModel->commitEditor();
    if (holdsTypedOverEmptySet())
        recordSet->addNew();
}

// Stores the bound values whether or not they changed, without Validate.
void DataControl::updateRecord()
{
    guarded([&] {
        recordset(); // throws the opening failure when there is no record set
        keepTypedOverEmptySet();
        store(boundValues());
    });
}

std::optional<DataError> DataControl::close()
{
    try {
        validate(ActionClose);
        try {
            keepTypedOverEmptySet(); // not dropped on the way out
            storeChangedValues();
        } catch (const DataError& error) {
            // With no record to store into there is nothing to keep the window open for.
            if (error.number != ErrNoCurrentRecord)
                throw;
        }
    } catch (const DataError& error) {
        return error;
    }
    discardAndClose();
    return std::nullopt;
}

void DataControl::discardAndClose()
{
    liveChanges.reset();
    changesToShow = false;
    changesWork.reset();
    gridModel->clearPendingEdit();
    gridModel->setRecordSet(nullptr);
    recordSet.reset();
    database.reset();
}

// Every change of the current record: Validate, the normal saving, the move, Reposition.
template <typename Move> void DataControl::move(int action, FailureRoute route, Move&& moveRecordSet)
{
    guarded(route, [&] {
        RecordSet& records = recordset();
        validate(action);
        const bool wasAdding = records.isAdding();
        const qint64 countBefore = records.recordCount();
        storeChangedValues();
        try {
            moveRecordSet(records);
        } catch (const DataError&) {
            // A move that cannot be made (any move on an empty set) leaves the set as it was: an
            // untouched new-record row stays the place where the user types the next record.
            if (wasAdding && !records.isAdding() && records.recordCount() == countBefore)
                records.addNew();
            throw;
        }
        afterMove();
    });
}

template <typename Move> void DataControl::move(int action, Move&& moveRecordSet)
{
    move(action, FailureRoute::AsRunning, std::forward<Move>(moveRecordSet));
}

void DataControl::moveTo(qint64 row, int action, FailureRoute route)
{
    move(action, route, [row](RecordSet& records) { records.moveTo(row); });
}

void DataControl::moveFirst()
{
    move(ActionMoveFirst, [](RecordSet& records) { records.moveFirst(); });
}

void DataControl::movePrevious()
{
    move(ActionMovePrevious, [](RecordSet& records) { records.movePrevious(); });
}

void DataControl::moveNext()
{
    move(ActionMoveNext, [](RecordSet& records) { records.moveNext(); });
}

void DataControl::moveLast()
{
    move(ActionMoveLast, [](RecordSet& records) { records.moveLast(); });
}

void DataControl::setBookmark(RecordSet::Bookmark bookmark)
{
    move(ActionBookmark, [bookmark](RecordSet& records) { records.setBookmark(bookmark); });
}

void DataControl::moveToLastModified()
{
    guarded([&] { setBookmark(recordset().lastModified()); });
}

// The record typed before is stored first, also the first one of an empty table.
void DataControl::addNew(FailureRoute route)
{
    guarded(route, [&] {
        keepTypedOverEmptySet();
        move(ActionAddNew, route, [](RecordSet& records) { records.addNew(); });
    });
}

void DataControl::deleteCurrent()
{
    guarded([&] {
        RecordSet& records = recordset();
        validate(ActionDelete);
        const qint64 row = records.absolutePosition();
        gridModel->clearPendingEdit();
        records.deleteCurrent();
        gridModel->rowRemoved(row);
        afterMove();
    });
}

DataControl::FindResult DataControl::find(const QStringList& fields, const TextMatch& match, bool backwards)
{
    FindResult result;
    move(ActionFind, [&](RecordSet& records) {
        if (records.recordCount() < viewOnAWorkerFrom) {
            result.found = records.find(fields, match, backwards);
        } else if (const auto found = findOnAWorker(records, fields, match, backwards)) {
            result.found = *found;
        } else {
            return; // cancelled: the current record stays
        }
        if (result.found)
            records.moveTo(result.found->row);
        result.ran = true;
    });
    return result;
}

// Finding in a large set passes over its rows: on a worker, as a filter or sort does. None when
// the user cancelled.
std::optional<std::optional<RecordSet::Found>> DataControl::findOnAWorker(const RecordSet& records,
                                                                          const QStringList& fields,
                                                                          const TextMatch& match,
                                                                          bool backwards)
{
    const std::optional<RecordSet::FindSearch> search = records.findSearch(fields, match, backwards);
    if (!search)
        return std::optional<RecordSet::Found>();
    const Database& file = connection();
    file.requireSameFile(); // the worker opens the file at the path: it must be this one
    const QString label = tr("Finding...");
    std::optional<RecordSet::FoundKey> key;
    const WorkOutcome outcome = runWithProgress(
        window(), label, file.filePath(),
        [&](WorkContext& work) {
            work.phase(label);
            key = RecordSet::searchKey(work.connection().handle(), *search);
        },
        Database::Access::ReadOnly);
    if (outcome.cancelled)
        return std::nullopt;
    if (outcome.failure)
        throw *outcome.failure;
    if (!key)
        return std::optional<RecordSet::Found>();
    if (const std::optional<RecordSet::Found> found = records.foundRow(*key))
        return found;
    return records.find(fields, match, backwards); // a row added elsewhere since: stepped over here
}

void DataControl::setView(const QueryDescription& view)
{
    guarded([&] {
        RecordSet& records = recordset();
        storeChangedValues();
        rowsReadOnAWorker.reset();
        const bool filterChanged = !sameFilter(view, records.view());
        if (view.isDefault() || records.recordCount() < viewOnAWorkerFrom) {
            records.setView(view);
        } else if (!setViewOnAWorker(records, view,
                                     filterChanged ? tr("Filtering the list...")
                                                   : tr("Sorting the list..."))) {
            return; // cancelled: the list stays as it was
        }
        gridModel->setRecordSet(&records);
        afterMove();
    });
}

bool DataControl::farRowsReadOnAWorker() const
{
    // Unsorted, the keys are the table's or were all read with the filter.
    return recordSet && recordSet->view().order && recordSet->recordCount() >= viewOnAWorkerFrom;
}

bool DataControl::readRowsFrom(qint64 row)
{
    if (!farRowsReadOnAWorker())
        return true;
    RecordSet& records = *recordSet;
    const QueryDescription view = records.view();
    row = std::min(row, records.recordCount() - 1); // the new-record row: the last record
    if (row < 0)
        return true;
    // Rows read already, a screen's worth from row on; and what the set reads by itself at once:
    // the rows near the current one, and those near the rows a worker read. The rest, the first and
    // the last rows too (a pass over every row, a quarter of a second at 4M rows), is read on a
    // worker into the keys read so far, so nothing is read twice.
    constexpr qint64 nearRows = 1024;
    constexpr qint64 screenRows = 200;
    for (const auto& [first, end] : records.viewRowsRead()) {
        if (row >= first && std::min(row + screenRows, records.recordCount()) <= end)
            return true;
    }
    const qint64 current = records.absolutePosition();
    if (current >= 0 && std::abs(row - current) <= nearRows)
        return true;
    if (rowsReadOnAWorker && sameView(rowsReadOnAWorker->view, view) &&
        rowsReadOnAWorker->count == records.recordCount()) {
        for (const auto& [first, end] : rowsReadOnAWorker->runs) {
            if (row >= first - nearRows && row < end + nearRows)
                return true;
        }
    }
    bool read = false;
    guarded([&] {
        storeChangedValues();
        if (!readRowOnAWorker(records, row))
            return; // cancelled: the list stays as it was
        gridModel->setRecordSet(&records);
        afterMove();
        read = true;
    });
    return read;
}

// The rows of a far row of a large sorted list, read on a worker into a copy of the keys read so
// far, handed back to the set; as a sort, with the progress dialog and Cancel.
bool DataControl::readRowOnAWorker(RecordSet& records, qint64 row)
{
    const Database& file = connection();
    file.requireSameFile(); // the worker opens the file at the path: it must be this one
    const QString label = tr("Reading the list...");
    std::unique_ptr<ViewKeys> keys = records.viewKeysAsRead();
    const WorkOutcome outcome = runWithProgress(
        window(), label, file.filePath(),
        [&](WorkContext& work) {
            work.phase(label);
            RecordSet::readViewRow(work.connection().handle(), *keys, row);
        },
        Database::Access::ReadOnly);
    if (outcome.cancelled)
        return false;
    if (outcome.failure)
        throw *outcome.failure;
    const QueryDescription view = records.view();
    rowsReadOnAWorker = RowsRead{view, keys->count(), keys->rowsRead()};
    records.setView(view, std::move(keys));
    return true;
}

// A filter or sort of a large set reads every row: on a worker, with its own connection, while the
// windows stay painted and the progress dialog offers Cancel. Cancelled, nothing changes.
bool DataControl::setViewOnAWorker(RecordSet& records, const QueryDescription& view, const QString& label)
{
    const Database& file = connection();
    file.requireSameFile(); // the worker opens the file at the path: it must be this one
    const RecordSet::ViewRequest request = records.viewRequest(view);
    std::unique_ptr<ViewKeys> keys;
    const WorkOutcome outcome = runWithProgress(
        window(), label, file.filePath(),
        [&](WorkContext& work) {
            work.phase(label);
            keys = RecordSet::readViewKeys(work.connection().handle(), request);
            if (!keys)
                return;
            // The grid shows the current row among the rows before it: read here too, or the
            // first paint reads them on the windows' thread, another pass over every row.
            if (request.kept) {
                if (const std::optional<qint64> place = keys->rowOf(*request.kept); place && *place > 0)
                    keys->at(*place - 1);
            }
        },
        Database::Access::ReadOnly);
    if (outcome.cancelled)
        return false;
    if (outcome.failure)
        throw *outcome.failure;
    if (keys)
        rowsReadOnAWorker = RowsRead{view, keys->count(), keys->rowsRead()};
    records.setView(view, std::move(keys));
    return true;
}

QueryDescription DataControl::view() const
{
    return recordSet ? recordSet->view() : QueryDescription();
}
