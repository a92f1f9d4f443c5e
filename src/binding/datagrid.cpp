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
#include <QLineEdit>
#include <QPointer>
#include <QScrollBar>
#include <QShortcut>
#include <QStyleOption>
#include <QVBoxLayout>
#include <algorithm>
#include <utility>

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

bool DataGridDelegate::holdsTypedText() const
{
    if (!openEditor || !openEditor->isVisible())
        return false;
    const auto* line = qobject_cast<const QLineEdit*>(openEditor.data());
    return !line || line->isModified();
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
    const bool toAnEnd = (event->key() == Qt::Key_Home || event->key() == Qt::Key_End) &&
                         event->modifiers().testFlag(Qt::ControlModifier);
    if (toAnEnd && beforeFarJump &&
        !beforeFarJump(event->key() == Qt::Key_Home ? 0 : model()->rowCount() - 1))
        return;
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
    // A far jump in a large sorted list reads its rows on a worker before the grid shows them: the
    // scroll bar moves the rows once it is let go, the keys before they move the current row.
    view->beforeFarJump = [this](qint64 row) { return dataControl->readRowsFrom(row); };
    QScrollBar* bar = view->verticalScrollBar();
    connect(bar, &QScrollBar::sliderPressed, this,
            [this, bar] { bar->setTracking(!dataControl->farRowsReadOnAWorker()); });
    connect(bar, &QScrollBar::sliderReleased, this, [this, bar] {
        if (bar->hasTracking())
            return;
        const int target = bar->sliderPosition();
        const qint64 topRow = view->verticalScrollMode() == QAbstractItemView::ScrollPerItem
                                  ? target
                                  : target / std::max(1, view->verticalHeader()->defaultSectionSize());
        const bool read = dataControl->readRowsFrom(topRow);
        // The slider then moves the rows to where it was let go, or back where they are.
        bar->setSliderPosition(read ? target : bar->value());
        bar->setTracking(true);
    });
    view->setModel(control->model());
    control->model()->commitOpenEditor = [this] { delegate->commitOpenEditor(); };
    control->model()->openEditorHoldsTyping = [this] { return delegate->holdsTypedText(); };
    // Another computer's changes shown in the list do not scroll it.
    connect(control, &DataControl::aboutToShowChanges, this, &DataGrid::noteTopRow);
    control->setTopRecordInView([grid = QPointer<DataGrid>(this)]() -> std::optional<qint64> {
        return grid ? grid->recordAtTop() : std::nullopt;
    });
    connect(control, &DataControl::changesShown, this, &DataGrid::keepTopRow);
    connect(control, &DataControl::repositioned, this, &DataGrid::followDataControl);
    // A reset (refresh, delete) loses the view's current cell: keep its column.
    // It keeps the columns in view too: a sort or a filter does not move the list sideways.
    // Through the reset the grid follows the data control: the view, losing its current cell (and
    // hiding an open editor, which hands the focus on as a Tab would), would else move the record to
    // the first row.
    connect(control->model(), &QAbstractItemModel::modelAboutToBeReset, this, [this] {
        columnBeforeReset = currentColumn();
        scrollBeforeReset = view->horizontalScrollBar()->value();
        following = true;
    });
    connect(control->model(), &QAbstractItemModel::modelReset, this, [this] {
        following = false;
        followDataControl();
    });
    // The count made exact moves the rows after a missing key up, and another computer's changes
    // shown move them anywhere: the same records stay in view.
    connect(control->model(), &RecordSetModel::aboutToRenumberRows, this, &DataGrid::noteTopRow);
    connect(control->model(), &RecordSetModel::rowsRenumbered, this, &DataGrid::keepTopRow);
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

int DataGrid::titleHeight(int lines) const
{
    const QHeaderView* header = view->horizontalHeader();
    QFont bold = header->font(); // the current column's title is bold
    bold.setBold(true);
    const int margin = header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
    return lines * QFontMetrics(bold).lineSpacing() + 2 * margin + 4;
}

int DataGrid::titleWidth(int column, int lines) const
{
    const QHeaderView* header = view->horizontalHeader();
    // The room the style paints a title in is the section less its margins and the sort
    // indicator, whose width follows the header's height; the text is in the bold of the current
    // column's title.
    QStyleOptionHeader option;
    option.initFrom(header);
    option.section = column;
    option.rect =
        QRect(0, 0, 1000, std::max({header->height(), header->minimumHeight(), header->sizeHint().height()}));
    if (header->isSortIndicatorShown())
        option.sortIndicator = QStyleOptionHeader::SortDown;
    // Some styles paint the label narrower than they report: the room the common style leaves
    // beside an indicator (half the header's height) is kept at the least.
    const int margin = header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
    const int around =
        std::max(option.rect.width() -
                     header->style()->subElementRect(QStyle::SE_HeaderLabel, &option, header).width(),
                 2 * margin + (header->isSortIndicatorShown() ? option.rect.height() / 2 + 2 * margin : 0));
    QFont bold = header->font();
    bold.setBold(true);
    const QFontMetrics metrics(bold);
    const auto lineWidth = [&](const QString& text) { return metrics.horizontalAdvance(text) + around + 1; };
    const QString title = view->model()->headerData(column, Qt::Horizontal).toString();
    const QStringList given = title.split(u'\n');
    int width = 0;
    if (given.size() > 1 || lines < 2) {
        for (const QString& line : given)
            width = std::max(width, lineWidth(line));
        return width;
    }
    // Two lines: the break between words that gives the narrowest title.
    const QStringList words = title.split(u' ');
    width = lineWidth(title);
    for (qsizetype at = 1; at < words.size(); ++at)
        width = std::min(
            width, std::max(lineWidth(words.mid(0, at).join(u' ')), lineWidth(words.mid(at).join(u' '))));
    return width;
}

int DataGrid::fitColumnsToShownRows(int titleLines, const QList<int>& minimumTwips, int stretchColumn)
{
    const QAbstractItemModel* rows = view->model();
    if (!rows)
        return width();
    // The rows in view: from the first one shown, as many as the grid's height can hold.
    const int rowHeight = std::max(1, view->verticalHeader()->defaultSectionSize());
    const int first = std::max(0, view->rowAt(0));
    const int last = std::min(rows->rowCount(), first + height() / rowHeight + 1);
    QList<int> widths;
    int total = 0;
    for (int column = 0; column < rows->columnCount(); ++column) {
        int needed =
            std::max(titleWidth(column, titleLines), platform::twipsToPixels(minimumTwips.value(column, 0)));
        for (int row = first; row < last; ++row)
            needed = std::max(needed, view->sizeHintForIndex(rows->index(row, column)).width() +
                                          (view->showGrid() ? 1 : 0));
        widths << needed;
        total += needed;
    }
    const QHeaderView* selectors = view->verticalHeader();
    const int selectorWidth =
        selectors->isHidden() ? 0
                              : (selectors->maximumWidth() < QWIDGETSIZE_MAX ? selectors->maximumWidth()
                                                                             : selectors->sizeHint().width());
    const int around = 2 * frameWidth() + 2 * view->frameWidth() + selectorWidth +
                       style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, view->verticalScrollBar());
    if (stretchColumn >= 0 && stretchColumn < widths.size() && total + around < width()) {
        widths[stretchColumn] += width() - around - total;
        total = width() - around;
    }
    for (int column = 0; column < widths.size(); ++column)
        view->setColumnWidth(column, widths[column]);
    return total + around;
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

// The view follows the new current cell; with columnsAt, the columns in view stay as they are (the
// horizontal scroll bar's value) and only the row is brought into view.
void DataGrid::selectCell(qint64 row, int column, std::optional<int> columnsAt)
{
    following = true;
    const QModelIndex cell = view->model()->index(static_cast<int>(row), std::max(column, 0));
    view->setCurrentIndex(cell);
    if (columnsAt) {
        QScrollBar* columns = view->horizontalScrollBar();
        columns->setValue(*columnsAt);
        view->scrollTo(view->model()->index(static_cast<int>(row), std::max(0, view->columnAt(0))));
        columns->setValue(*columnsAt);
    } else {
        view->scrollTo(cell);
    }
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

void DataGrid::moveDataControlTo(qint64 row, FailureRoute route)
{
    if (model()->isNewRecordRow(row))
        dataControl->addNew(route);
    else
        dataControl->moveTo(row, ActionBookmark, route);
}

// The user moved the current cell. Leaving a row stores its edit; a failure brings the user back
// to that row with the edit still pending.
void DataGrid::userMovedCell(const QModelIndex& current, const QModelIndex& previous)
{
    if (following || !dataControl || !current.isValid() || current.row() == previous.row())
        return;
    const int column = current.column();
    RecordSetModel* rows = model();
    if (rows->hasPendingEdit()) {
        try {
            const qint64 target = current.row();
            moveDataControlTo(target, FailureRoute::ToCaller);
            // Storing a new row inserts it before the new-record row, which moves down by one.
            selectCell(target, column);
            return;
        } catch (const DataError& error) {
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
    delegate->commitOpenEditor();
    if (!rows || !rows->isNewRecordRow(row) || !rows->hasPendingEdit())
        return;
    try {
        dataControl->storeChangedValues();
        moveDataControlTo(rows->recordCount(), FailureRoute::ToCaller);
        selectCell(rows->recordCount(), column);
    } catch (const DataError& error) {
        selectCell(row, column);
        raiseError(Error, error);
    }
}

void DataGrid::followDataControl()
{
    if (!dataControl || !dataControl->isOpen())
        return;
    const RecordSet& records = dataControl->recordset();
    qint64 row = records.absolutePosition();
    if (records.isAdding() && model()->isNewRecordRow(records.recordCount()))
        row = records.recordCount();
    const std::optional<int> columnsAt = std::exchange(scrollBeforeReset, std::nullopt);
    if (row < 0)
        return;
    if (row != currentRow())
        selectCell(row, view->currentIndex().isValid() ? currentColumn() : columnBeforeReset, columnsAt);
}

// Throws when the key cannot be read.
std::optional<qint64> DataGrid::recordAtTop() const
{
    const int top = view->rowAt(0);
    if (dataControl->isOpen() && top >= 0 && top < dataControl->recordset().recordCount())
        return dataControl->recordset().bookmarkAt(top);
    return std::nullopt;
}

void DataGrid::noteTopRow()
{
    topRecord.reset();
    attempt([&] { topRecord = recordAtTop(); });
}

// A record no longer there leaves the list where it is; so does a failure to read the keys.
void DataGrid::keepTopRow()
{
    const std::optional<qint64> record = std::exchange(topRecord, std::nullopt);
    if (!record || !dataControl->isOpen())
        return;
    std::optional<qint64> row;
    attempt([&] { row = dataControl->recordset().rowOfBookmark(*record); });
    if (row) {
        QScrollBar* sideways = view->horizontalScrollBar();
        const int columnsAt = sideways->value();
        view->scrollTo(model()->index(static_cast<int>(*row), std::max(0, view->columnAt(0))),
                       QAbstractItemView::PositionAtTop);
        sideways->setValue(columnsAt);
    }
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

void DataGrid::sortBy(int column)
{
    if (!dataControl || !dataControl->isOpen() || !sortKinds || column < 0)
        return;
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
    QueryDescription view = dataControl->view();
    if (nextColumn < 0)
        view.order.reset();
    else
        view.order = SortOrder{model()->fieldOfColumn(nextColumn), sortKinds(nextColumn), nextDescending};
    const int keptColumn = currentColumn();
    const int columnsAt = this->view->horizontalScrollBar()->value();
    // A long list is sorted in the file: seconds on a million rows.
    platform::setMousePointer(platform::Hourglass);
    dataControl->setView(view);
    platform::setMousePointer(platform::DefaultPointer);
    if (dataControl->view().order.has_value() != (nextColumn >= 0) ||
        (nextColumn >= 0 && (dataControl->view().order->field != model()->fieldOfColumn(nextColumn) ||
                             dataControl->view().order->descending != nextDescending))) {
        // Cancelled, or it could not change and the data control has said why: the indicator the
        // click moved goes back.
        this->view->horizontalHeader()->setSortIndicator(sortedColumn, descending ? Qt::DescendingOrder
                                                                                  : Qt::AscendingOrder);
        return;
    }
    sortedColumn = nextColumn;
    descending = nextDescending;
    this->view->horizontalHeader()->setSortIndicator(sortedColumn,
                                                     descending ? Qt::DescendingOrder : Qt::AscendingOrder);
    // The list does not move sideways: the column clicked and the current row stay in view.
    if (keptColumn >= 0 && currentRow() >= 0) {
        selectCell(currentRow(), keptColumn, columnsAt);
        this->view->scrollTo(this->view->model()->index(static_cast<int>(currentRow()), column));
    }
    if (onSortChanged)
        onSortChanged();
}
