/*
 * Shows a data control's record set as a table and keeps the table's current cell in step with the
 * control's current record. A cell move by the user reaches userMovedCell, which has the data
 * control move and so store the row being left. In the other direction, the control's repositioned
 * signal and the model's resets reach followDataControl, which selects the record's row. Moves
 * made by code go through selectCell, whose flag following stops them from starting a second
 * round. setDataControl has to come before the methods that set up or address cells, since they
 * work through its model.
 */
#include "binding/datagrid.h"

#include "binding/datacontrol.h"
#include "binding/handlerscope.h"
#include "binding/recordsetmodel.h"
#include "data/querydescription.h"
#include "platform/messagebox.h"
#include "platform/mousepointer.h"
#include "platform/twips.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QShortcut>
#include <QStyleOption>
#include <QVBoxLayout>
#include <algorithm>

QWidget* DataGridDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                                        const QModelIndex& index) const
{
    QWidget* editor = QStyledItemDelegate::createEditor(parent, option, index);
    // Kept for commitOpenEditor, which needs the editor widget to reach text that is still being
    // typed.
    openEditor = editor;
    return editor;
}

// Writes the text of an open editor into the model but leaves the editor open, since closeEditor
// is not emitted. setDataControl hands this to the model, so that storing a row can include what
// was typed last. A hidden editor is passed over.
void DataGridDelegate::commitOpenEditor()
{
    if (openEditor && openEditor->isVisible())
        Q_EMIT commitData(openEditor);
}

// Widens the header's own hint, where needed, to the width the style gives a section holding a
// bold star. The height is left as the base class gives it.
QSize RecordSelectors::sizeHint() const
{
    QSize hint = QHeaderView::sizeHint();
    QStyleOptionHeader marker;
    initStyleOption(&marker);
    marker.section = 0;
    marker.text = QStringLiteral("*");
    QFont current = font(); // the current row's selector shows its text in bold
    current.setBold(true);
    marker.fontMetrics = QFontMetrics(current);
    hint.setWidth(std::max(
        hint.width(), style()->sizeFromContents(QStyle::CT_HeaderSection, &marker, QSize(), this).width()));
    return hint;
}

// Takes over two keys, each only when its callback is set; otherwise the table handles them as
// usual. With 5 rows in the model, Down is taken over in row 4 only. Delete counts only while the
// whole current row is selected, as after a press on its record selector, so with a single cell
// selected it goes to the table.
void DataGridView::keyPressEvent(QKeyEvent* event)
{
    const QModelIndex current = currentIndex();
    if (event->key() == Qt::Key_Down && event->modifiers() == Qt::NoModifier && onDownFromLastRow &&
        current.isValid() && current.row() == model()->rowCount() - 1) {
        onDownFromLastRow();
        return;
    }
    if (event->key() == Qt::Key_Delete && event->modifiers() == Qt::NoModifier && onDeleteRow &&
        current.isValid() && selectionModel()->isRowSelected(current.row(), QModelIndex())) {
        onDeleteRow();
        return;
    }
    QTableView::keyPressEvent(event);
}

void DataGridView::currentChanged(const QModelIndex& current, const QModelIndex& previous)
{
    // The table finishes its own update first, because the callback may move the data control and
    // set the current cell again.
    QTableView::currentChanged(current, previous);
    if (onCurrentChanged)
        onCurrentChanged(current, previous);
}

// With tabStaysInRow set, Tab in the last column and Shift+Tab in the first return the cell they
// started from. The table would otherwise wrap to the neighbouring row, and a change of row moves
// the record. With 4 columns, Tab stops at column 3.
QModelIndex DataGridView::moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers)
{
    const QModelIndex current = currentIndex();
    if (tabStaysInRow && current.isValid()) {
        const int lastColumn = model()->columnCount() - 1;
        if (action == MoveNext && current.column() >= lastColumn)
            return current;
        if (action == MovePrevious && current.column() <= 0)
            return current;
    }
    return QTableView::moveCursor(action, modifiers);
}

DataGrid::DataGrid(QWidget* parent) : QFrame(parent)
{
    setFrameShape(QFrame::StyledPanel);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    captionBar = new QLabel(this);
    captionBar->setAlignment(Qt::AlignCenter);
    captionBar->setAutoFillBackground(true);
    captionBar->setBackgroundRole(QPalette::Button);
    captionBar->hide();
    view = new DataGridView(this);
    view->setObjectName(QStringLiteral("table"));
    auto* selectors = new RecordSelectors(view);
    selectors->setSectionsClickable(true);
    selectors->setHighlightSections(true);
    view->setVerticalHeader(selectors);
    // Fixed row heights let the view size a million rows without asking each one.
    view->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    view->verticalHeader()->setDefaultSectionSize(view->fontMetrics().height() + 6);
    view->setSelectionMode(QAbstractItemView::SingleSelection);
    view->setSelectionBehavior(QAbstractItemView::SelectItems);
    view->setWordWrap(false);
    // A column can then be set as narrow as one pixel; the style's larger minimum would widen it
    // again.
    view->horizontalHeader()->setMinimumSectionSize(1);
    delegate = new DataGridDelegate(view);
    view->setItemDelegate(delegate);
    view->onDownFromLastRow = [this] { leaveNewRecordRowDownwards(); };
    layout->addWidget(captionBar);
    layout->addWidget(view, 1);
    setFocusProxy(view);
    view->onCurrentChanged = [this](const QModelIndex& current, const QModelIndex& previous) {
        userMovedCell(current, previous);
    };
    // A record selector selects its whole row (the view alone selects one cell of it).
    connect(view->verticalHeader(), &QHeaderView::sectionPressed, this, [this](int row) {
        if (!view->model())
            return;
        // This calls userMovedCell before it returns. If storing fails there, the current cell is
        // back in the old row, so the row test is made again before the pressed row is selected.
        if (row != currentRow())
            view->setCurrentIndex(view->model()->index(row, currentColumn())); // stores the row left
        if (row == currentRow())
            view->selectionModel()->select(view->model()->index(row, 0),
                                           QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    });
}

void DataGrid::setDataControl(DataControl* control)
{
    dataControl = control;
    view->setModel(control->model());
    control->model()->commitOpenEditor = [this] { delegate->commitOpenEditor(); };
    connect(control, &DataControl::repositioned, this, &DataGrid::followDataControl);
    // A reset (refresh, delete) loses the view's current cell: keep its column.
    connect(control->model(), &QAbstractItemModel::modelAboutToBeReset, this,
            [this] { columnBeforeReset = currentColumn(); });
    // Connected after setModel, so the view has finished its own reset before the row is selected
    // again.
    connect(control->model(), &QAbstractItemModel::modelReset, this, &DataGrid::followDataControl);
}

RecordSetModel* DataGrid::model() const
{
    return dataControl ? dataControl->model() : nullptr;
}

void DataGrid::setCaption(const QString& text)
{
    captionBar->setText(text);
    captionBar->setVisible(!text.isEmpty());
    // The table gets the name because it takes the keyboard focus for the whole frame.
    view->setAccessibleName(text);
}

QString DataGrid::caption() const
{
    return captionBar->text();
}

void DataGrid::setAllowAddNew(bool allow)
{
    model()->setAllowAddNew(allow);
}

// The model is told as well as the view: edit triggers only govern opening an editor, while
// setText writes to the model without one.
void DataGrid::setReadOnly(bool readOnly)
{
    model()->setReadOnly(readOnly);
    view->setEditTriggers(readOnly ? QAbstractItemView::NoEditTriggers : QAbstractItemView::AllEditTriggers);
}

void DataGrid::setColumnWidthTwips(int column, int twips)
{
    view->setColumnWidth(column, platform::twipsToPixels(twips));
}

void DataGrid::setHeightTwips(int twips)
{
    if (twips < 0)
        throw dataError(ErrEngine, {tr("A grid cannot have a negative height.")});
    resize(width(), platform::twipsToPixels(twips));
}

int DataGrid::heightTwips() const
{
    return platform::pixelsToTwips(height());
}

// Gives -1 when there is no current cell, which differs from every real row.
qint64 DataGrid::currentRow() const
{
    return view->currentIndex().isValid() ? view->currentIndex().row() : -1;
}

// Gives 0 when there is no current cell, so callers can build an index from it without a test.
int DataGrid::currentColumn() const
{
    return view->currentIndex().isValid() ? view->currentIndex().column() : 0;
}

void DataGrid::selectCell(qint64 row, int column)
{
    // setCurrentIndex calls userMovedCell before it returns; while the flag is up that call does
    // nothing, so the data control is not asked to move again.
    following = true;
    const QModelIndex cell = view->model()->index(static_cast<int>(row), std::max(column, 0));
    view->setCurrentIndex(cell);
    view->scrollTo(cell);
    following = false;
}

void DataGrid::setCurrentColumn(int column)
{
    const qint64 row = currentRow() >= 0 ? currentRow() : 0;
    if (column < 0 || column >= view->model()->columnCount())
        throw dataError(ErrEngine, {tr("The grid has no column %1.").arg(column)});
    selectCell(row, column);
}

// The new-record row counts as a row here. Only the data control is moved; the cell follows when
// it emits repositioned. Asking for the row that is already current neither moves nor stores
// anything.
void DataGrid::setCurrentRow(qint64 row)
{
    if (row < 0 || row >= view->model()->rowCount())
        throw dataError(ErrNoCurrentRecord);
    if (row == currentRow())
        return;
    moveDataControlTo(row);
}

QString DataGrid::text() const
{
    return view->currentIndex().data(Qt::EditRole).toString();
}

void DataGrid::setText(const QString& text)
{
    if (!view->currentIndex().isValid())
        throw dataError(ErrNoCurrentRecord);
    if (!view->model()->setData(view->currentIndex(), text))
        throw dataError(ErrNotUpdatable);
}

// The new-record row has no record to move to, so going there means starting a new one. Both calls
// store the changed values of the row being left first.
void DataGrid::moveDataControlTo(qint64 row)
{
    if (model()->isNewRecordRow(row))
        dataControl->addNew();
    else
        dataControl->moveTo(row);
}

// The user moved the current cell. Leaving a row stores its edit; a failure brings the user back
// to that row with the edit still pending.
void DataGrid::userMovedCell(const QModelIndex& current, const QModelIndex& previous)
{
    // A sideways move keeps the record, and an invalid cell gives no row to move to.
    if (following || !dataControl || !current.isValid() || current.row() == previous.row())
        return;
    const int column = current.column();
    RecordSetModel* rows = model();
    if (rows->hasPendingEdit()) {
        try {
            // While this scope lives, the data control throws its failures instead of reporting
            // them, which lets the catch below put the cell back first.
            HandlerScope storing;
            // Read before the move, because storing may insert a row and a model index should not
            // be relied on across such a change.
            const qint64 target = current.row();
            moveDataControlTo(target);
            // Storing a new row inserts it before the new-record row, which moves down by one.
            selectCell(target, column);
            return;
        } catch (const DataError& error) {
            // The data control clears the pending edit only after a successful update, so when the
            // update fails this still names the edited row. The cell returns before the error is
            // raised, as that may show a message.
            selectCell(rows->pendingEditRow(), previous.column());
            raiseError(Error, error);
            return;
        }
    }
    // The user's own move: the data control reports a failure itself, whatever handler waits.
    HandlerSuspension user;
    moveDataControlTo(current.row());
}

// Down on a typed new-record row stores it as a new record and goes on to the next new-record row,
// as one types row after row; on an untouched new-record row it does nothing.
void DataGrid::leaveNewRecordRowDownwards()
{
    RecordSetModel* rows = model();
    const qint64 row = currentRow();
    const int column = currentColumn();
    // Text still in the editor is not yet a pending edit, so it must be committed before the test
    // below.
    delegate->commitOpenEditor();
    if (!rows || !rows->isNewRecordRow(row) || !rows->hasPendingEdit())
        return;
    try {
        HandlerScope storing;
        dataControl->storeChangedValues();
        // The count is read after storing. With 5 records the typed row is row 5; once it is
        // stored the count is 6, and row 6 is the next new-record row.
        moveDataControlTo(rows->recordCount());
        selectCell(rows->recordCount(), column);
    } catch (const DataError& error) {
        selectCell(row, column);
        raiseError(Error, error);
    }
}

// A record being added has no stored position, so the row after the last record stands for it when
// the grid shows one. With no current record the cell stays where it is. If the row is already
// current nothing is selected again, which keeps the user's column; after a reset the column saved
// beforehand is used.
void DataGrid::followDataControl()
{
    if (!dataControl || !dataControl->isOpen())
        return;
    const RecordSet& records = dataControl->recordset();
    qint64 row = records.absolutePosition();
    if (records.isAdding() && model()->isNewRecordRow(records.recordCount()))
        row = records.recordCount();
    if (row < 0)
        return;
    if (row != currentRow())
        selectCell(row, view->currentIndex().isValid() ? currentColumn() : columnBeforeReset);
}

void DataGrid::enableSorting(std::function<SortKind(int column)> kindOfColumn)
{
    sortKinds = std::move(kindOfColumn);
    QHeaderView* header = view->horizontalHeader();
    header->setSectionsClickable(true);
    // A click on a title sorts; it no longer selects the column, which would move the current row.
    QObject::disconnect(header, &QHeaderView::sectionPressed, view, nullptr);
    QObject::disconnect(header, &QHeaderView::sectionEntered, view, nullptr);
    header->setSortIndicatorShown(true);
    header->setSortIndicator(-1, Qt::AscendingOrder);
    header->setToolTip(tr("Click a column's title to sort by it, again for the other direction, a third time "
                          "for the stored order (Ctrl+Shift+S: the current column)"));
    connect(header, &QHeaderView::sectionClicked, this, &DataGrid::sortBy);
    auto* shortcut = new QShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S), this);
    // Works only while the focus is inside this grid.
    shortcut->setContext(Qt::WidgetWithChildrenShortcut);
    connect(shortcut, &QShortcut::activated, this, [this] { sortBy(currentColumn()); });
}

// Steps through three states for a column. Starting unsorted, calls for column 2 give ascending,
// then descending, then nextColumn -1, which drops the order. Another column starts at ascending
// again.
void DataGrid::sortBy(int column)
{
    if (!dataControl || !dataControl->isOpen() || !sortKinds || column < 0)
        return;
    // On a click the header has already changed its indicator by itself, so it is put back to the
    // sort in force.
    if (model()->isComputedColumn(column)) {
        // Worked out when shown: the file has nothing to sort it by. The indicator stays.
        view->horizontalHeader()->setSortIndicator(sortedColumn,
                                                   descending ? Qt::DescendingOrder : Qt::AscendingOrder);
        return;
    }
    int nextColumn = column;
    bool nextDescending = false;
    if (column == sortedColumn && !descending)
        nextDescending = true;
    else if (column == sortedColumn)
        nextColumn = -1;
    // Starts from the view now shown, so that only its order is replaced. The local name hides the
    // table, hence this->view below.
    QueryDescription view = dataControl->view();
    if (nextColumn < 0)
        view.order.reset();
    else
        view.order = SortOrder{model()->fieldOfColumn(nextColumn), sortKinds(nextColumn), nextDescending};
    const int keptColumn = currentColumn();
    // A long list is sorted in the file: seconds on a million rows.
    platform::setMousePointer(platform::Hourglass);
    dataControl->setView(view);
    platform::setMousePointer(platform::DefaultPointer);
    // setView returns no result, so the view is read back: a sort must have left an order in it,
    // and dropping the sort must have left none.
    if (dataControl->view().order.has_value() != (nextColumn >= 0))
        return; // the view could not change; the data control has reported why
    sortedColumn = nextColumn;
    descending = nextDescending;
    this->view->horizontalHeader()->setSortIndicator(sortedColumn,
                                                     descending ? Qt::DescendingOrder : Qt::AscendingOrder);
    // The row is read after sorting, since the same record may now stand elsewhere; selectCell
    // also scrolls to it.
    if (keptColumn >= 0 && currentRow() >= 0)
        selectCell(currentRow(), keptColumn);
    if (onSortChanged)
        onSortChanged();
}
