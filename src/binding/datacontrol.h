#pragma once

#include "binding/handlerscope.h"
#include "binding/rowreader.h"
#include "binding/textbinding.h"
#include "data/longwork.h"
#include "data/recordset.h"

#include <QElapsedTimer>
#include <QWidget>
#include <functional>
#include <memory>

class Database;
class LiveChanges;
class QLabel;
class QTimer;
class QToolButton;
class RecordSetModel;
struct RecordConflict;

// The Validate notification's action codes.
enum DataAction {
    ActionMoveFirst = 1,
    ActionMovePrevious = 2,
    ActionMoveNext = 3,
    ActionMoveLast = 4,
    ActionAddNew = 5,
    ActionUpdate = 6,
    ActionDelete = 7,
    ActionFind = 8,
    ActionBookmark = 9,
    ActionClose = 10,
};

// The data control of a bound window: it opens its record source in the database file, owns the
// record set, feeds the bound text boxes or grid, and is the navigation bar (four arrows around a
// caption). Before every move it raises Validate and stores the changed bound values; after it,
// Reposition. A failing operation throws its DataError when a handler of the program is running;
// otherwise it raises Error, and shows the failure itself unless the handler set the response to 0.
class DataControl : public QWidget
{
    Q_OBJECT
public:
    explicit DataControl(QWidget* parent = nullptr);
    ~DataControl() override;

    void setDatabaseName(const QString& fileName) { databaseName = fileName; }
    void setRecordSource(const QString& source) { recordSource = source; }
    // Tables besides the source whose changes on another computer the control shows too: what a
    // computed column of its grid reads.
    void showChangesOf(const QStringList& tables) { tablesShownBeside = tables; }
    void setCaption(const QString& text);
    QString caption() const;
    int heightTwips() const;

    void bind(TextBinding binding);
    // A field the record set reads from every row while it counts them on opening (see RowScan).
    void setOpeningScan(RowScan scan) { openingScan = std::move(scan); }
    // The record set may open a large table without counting its rows (RecordSet's countLater): the
    // window gives the count when it has counted them apart (settleRecordCount).
    void setCountGivenLater(bool later) { countGivenLater = later; }
    // The number of rows of the table up to upToKey, counted apart: the record set's exact count
    // when upToKey is its largest key. The current record and the records in view stay.
    void settleRecordCount(qint64 count, qint64 upToKey);
    // The record set's count made exact here, when it is not yet, for what relies on it.
    void requireRecordCount();
    // The model over the record set, for a grid; it exists once the control is open.
    RecordSetModel* model() const { return gridModel.get(); }

    bool isOpen() const { return recordSet != nullptr; }
    // The record set; throws the opening failure when the control could not open.
    RecordSet& recordset() const;
    // The connection the record set works on, for the window's computations; throws as recordset().
    const Database& connection() const;

    // On a server book the open control shows what other computers change in its source as it
    // arrives, once nothing typed waits to be stored (see showChanges).
    void open();
    void refresh(); // stores the pending edits first, so nothing typed is lost
    // Stores the bound values; over an empty table what was typed becomes its first record.
    void updateRecord();
    // Stores the changed values and closes. Never throws: the failure of that store, which keeps
    // the control open, is returned; "No current record." only means there was nothing to store.
    std::optional<DataError> close();
    // Closes without storing: what was typed and not stored is dropped.
    void discardAndClose();
    void moveFirst();
    void movePrevious();
    void moveNext();
    void moveLast();
    void moveTo(qint64 row, int action = ActionBookmark, FailureRoute route = FailureRoute::AsRunning);
    void setBookmark(RecordSet::Bookmark bookmark);
    void moveToLastModified();
    void addNew(FailureRoute route = FailureRoute::AsRunning);
    void deleteCurrent();

    // Finds the next (previous) match in the record set's order and makes it current, as a move
    // (Validate with the find action, the normal saving, Reposition). ran is false when a failure
    // stopped it; the Error notification has reported it then, outside a handler.
    struct FindResult
    {
        bool ran = false;
        std::optional<RecordSet::Found> found;
    };
    FindResult find(const QStringList& fields, const TextMatch& match, bool backwards);
    // Shows the rows the view selects in its order (the changed values are stored first); the
    // current record stays current when it is shown. Reposition follows.
    void setView(const QueryDescription& view);
    // The view shown; the default before the control is open.
    QueryDescription view() const;
    // Makes the rows from row on readable at once, before the grid shows them: in a large sorted
    // list a row far from those read takes a pass over every row (the first or the last rows) or a
    // sort of them all (one in the middle), which runs on a worker with the progress dialog. False
    // when the user cancelled it: the list is as it was, and the jump is not made.
    bool readRowsFrom(qint64 row);
    // Whether readRowsFrom may read on a worker: a large sorted list.
    bool farRowsReadOnAWorker() const;

    // The failure the Error notification is raised for; its handler reads the text here.
    const DataError& lastError() const { return lastFailure; }

    // True when a bound box or the grid holds a value that differs from the stored one.
    bool hasChangedValues() const;
    // True when no record is current and none is being added, yet something was typed: the table
    // is empty, and updateRecord() or addNew() make that its first record.
    bool holdsTypedOverEmptySet() const;
    // Stores those values into the current record (or the add-new buffer); throws on failure.
    void storeChangedValues();

    // A value that could not be read for showing or printing: raises Error once, queued, when no
    // handler runs (see reportReadFailure).
    void reportReadFailure(const DataError& error);
    // That report, for the readers of a printed list.
    ReadFailure readFailures()
    {
        return [this](const DataError& error) { reportReadFailure(error); };
    }

    // The notifications; the window connects its handlers.
    ErrorNotification Error;
    std::function<void()> Reposition;
    std::function<void(int action, int& save)> Validate;

    // Whether another computer's change of the source waits to be shown.
    bool changesWaiting() const { return changesToShow; }
    // Whether the rows of a large list are being read again on a worker to show such a change.
    bool changesBeingRead() const { return changesWork != nullptr; }
    // The record at the top of a grid over the control, which showing a change keeps in view: a
    // large list places it on the worker too.
    void setTopRecordInView(std::function<std::optional<RecordSet::Bookmark>()> record)
    {
        topRecordInView = std::move(record);
    }

Q_SIGNALS:
    // After every change of the current record (the grid follows it).
    void repositioned();
    // Around showing another computer's changes (the rows read afresh, the current record kept):
    // the grid keeps the first row in view.
    void aboutToShowChanges();
    void changesShown();

private:
    template <typename Operation> void guarded(FailureRoute route, Operation&& operation);
    template <typename Operation> void guarded(Operation&& operation);
    template <typename Move> void move(int action, FailureRoute route, Move&& moveRecordSet);
    template <typename Move> void move(int action, Move&& moveRecordSet);
    void raiseError(const DataError& error);
    void raiseReadFailure();
    void listenToBook();
    void tablesChanged(const QStringList& tables);
    bool userIsBusy() const;
    void showChanges();
    void readChangedRows(std::optional<RecordSet::Refreshed> readAlready = std::nullopt);
    void readChangedRowsOnAWorker();
    void changedRowsRead(const RecordSet* records, qint64 version, std::optional<RecordSet::Bookmark> current,
                         RecordSet::Refreshed& read);
    void rowsReloaded();
    void settleCount(const std::function<bool(RecordSet& records)>& settle);
    void validate(int action);
    bool isWritable(int field) const;
    RecordSet::Values boundValues() const;
    void reportInexactFields();
    RecordSet::Values valuesRead() const;
    void store(RecordSet::Values values);
    bool resolveConflict(const RecordConflict& conflict, RecordSet::Values& values, RecordSet::Values& read);
    void keepTypedOverEmptySet();
    void showCurrent();
    void afterMove();
    bool setViewOnAWorker(RecordSet& records, const QueryDescription& view, const QString& label);
    bool readRowOnAWorker(RecordSet& records, qint64 row);
    std::optional<std::optional<RecordSet::Found>> findOnAWorker(const RecordSet& records,
                                                                 const QStringList& fields,
                                                                 const TextMatch& match, bool backwards);

    // From this many rows on, a find and a new filter or sort run on a worker (setViewOnAWorker).
    static constexpr qint64 viewOnAWorkerFrom = 50000;
    static constexpr int changesRetryMs = 200;
    QString databaseName;
    QString recordSource;
    QStringList tablesShownBeside;
    RowScan openingScan;
    bool countGivenLater = false;
    std::unique_ptr<Database> database;
    std::unique_ptr<RecordSet> recordSet;
    std::unique_ptr<RecordSetModel> gridModel;
    std::shared_ptr<LiveChanges> liveChanges; // of a server book
    bool changesToShow = false;
    QTimer* changesRetry;
    QElapsedTimer lastShown;   // since the last changes were shown
    QElapsedTimer showing;     // since the showing of the last changes began
    qint64 lastShowingMs = 0;  // how long showing them took
    int operationsRunning = 0; // the control's own operations, nested (a dialog may run in one)
    // The rows of the view the last worker read (ViewKeys::rowsRead), with the view and the count
    // they are of: rows the set read since on its own connection are not in it.
    struct RowsRead
    {
        QueryDescription view;
        qint64 count = 0;
        std::vector<std::pair<qint64, qint64>> runs;
    };
    std::optional<RowsRead> rowsReadOnAWorker;
    std::optional<DataError> openFailure;
    DataError lastFailure{0, QString()};
    std::optional<DataError> readFailure;
    bool readFailureRaised = false;
    static constexpr int readFailureRetryMs = 50;
    QList<TextBinding> bindings;
    QStringList shownValues; // what each bound box was given, to tell what the user changed
    QStringList readValues;  // what the file held of each bound field when the box was given it
    // The record whose conflict the user left unsaved, until the event loop runs again: the rest of
    // the same handler (Update's move to the record saved) does not ask again.
    std::optional<RecordSet::Bookmark> declinedRecord;
    QLabel* captionLabel;
    QToolButton* arrows[4];
    std::function<std::optional<RecordSet::Bookmark>()> topRecordInView;
    // Reading a large list again for another computer's change, in the background (no dialog).
    std::unique_ptr<LongWork> changesWork;
};
