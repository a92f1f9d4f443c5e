#pragma once

#include "binding/handlerscope.h"

#include <QFrame>
#include <QHeaderView>
#include <QPointer>
#include <QStyledItemDelegate>
#include <QTableView>
#include <functional>
#include <optional>

enum class SortKind;

class DataControl;
class QLabel;
class RecordSetModel;

// The cell editor of a DataGrid; it knows the editor that is open, so that what is typed there
// counts before any save, whichever way the save is started.
class DataGridDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override;
    void commitOpenEditor();
    // Whether the open editor holds what the user typed (an editor opened on a cell and left as it
    // was holds nothing of theirs).
    bool holdsTypedText() const;

private:
    mutable QPointer<QWidget> openEditor;
};

// The record selectors at the left of a DataGrid: as wide as the new-record row's "*" makes them,
// also when no row can be added and no "*" is shown.
class RecordSelectors : public QHeaderView
{
    Q_OBJECT
public:
    explicit RecordSelectors(QWidget* parent) : QHeaderView(Qt::Vertical, parent) {}
    QSize sizeHint() const override;
};

// The table view inside a DataGrid; it tells the grid when the user moves the current cell, and
// when Down is pressed on the last row (the new-record row).
class DataGridView : public QTableView
{
    Q_OBJECT
public:
    using QTableView::QTableView;
    bool tabStaysInRow = false;
    std::function<void(const QModelIndex& current, const QModelIndex& previous)> onCurrentChanged;
    std::function<void()> onDownFromLastRow;
    std::function<void()> onDeleteRow; // Delete pressed on a whole selected row
    // Before Ctrl+Home or Ctrl+End moves to that row: false keeps the grid where it is.
    std::function<bool(qint64 row)> beforeFarJump;

protected:
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;
    void keyPressEvent(QKeyEvent* event) override;
};

// A grid bound to a data control: one row per record, one column per field, an optional caption
// bar and new-record row. Its current row follows the data control's current record both ways;
// an edited row is stored when the current row changes. When storing fails and no handler of the
// program runs, the grid raises its Error notification and shows its own report unless the
// handler set the response to 0; the row that failed stays current with its edit pending.
class DataGrid : public QFrame
{
    Q_OBJECT
public:
    explicit DataGrid(QWidget* parent = nullptr);

    void setDataControl(DataControl* control);
    void setCaption(const QString& text);
    QString caption() const;
    void setAllowAddNew(bool allow);
    void setReadOnly(bool readOnly);
    void setTabStaysInRow(bool stays) { view->tabStaysInRow = stays; }
    // Delete on a row selected by its record selector runs this (the window's Delete).
    void setDeleteRow(std::function<void()> deleteRow) { view->onDeleteRow = std::move(deleteRow); }
    void setColumnWidthTwips(int column, int twips);
    // Widens each column to show its whole title (in at most titleLines lines) and the whole text of
    // the rows the grid shows, never below its minimum (twips; none: 0). Only the rows in view are
    // read, so a long list costs what a short one does. The stretched column also takes the room
    // left in the grid, the vertical scroll bar's room kept. Gives the width the grid needs to show
    // every column, in pixels.
    int fitColumnsToShownRows(int titleLines, const QList<int>& minimumTwips = {}, int stretchColumn = -1);
    // The height of a header that shows titles of so many lines whole, in pixels.
    int titleHeight(int lines) const;
    // The width a column's title needs to be read whole in at most lines lines, in pixels.
    int titleWidth(int column, int lines) const;
    void setHeightTwips(int twips); // a negative height is refused (DataError)
    int heightTwips() const;

    QTableView* tableView() const { return view; }
    RecordSetModel* model() const;

    qint64 currentRow() const;
    // Makes the row current as a user would: the edited row left is stored first (a failure
    // throws inside a handler), then the data control follows.
    void setCurrentRow(qint64 row);
    int currentColumn() const;
    void setCurrentColumn(int column);
    QString text() const;              // the current cell's text as shown
    void setText(const QString& text); // makes the row's edit pending

    ErrorNotification Error;

    // Sorting by the column headers: a click sorts by that column, a second click the other way,
    // a third goes back to the stored order, with the indicator shown; Ctrl+Shift+S does the same
    // for the current column. The filter of the data control's view is kept.
    void enableSorting(std::function<SortKind(int column)> kindOfColumn);
    void sortBy(int column);
    int sortColumn() const { return sortedColumn; } // -1: the stored order
    bool sortDescending() const { return descending; }
    std::function<void()> onSortChanged;

private:
    void userMovedCell(const QModelIndex& current, const QModelIndex& previous);
    void leaveNewRecordRowDownwards();
    void followDataControl();
    bool storeRowLeft();
    void moveDataControlTo(qint64 row, FailureRoute route = FailureRoute::AsRunning);
    void selectCell(qint64 row, int column, std::optional<int> columnsAt = std::nullopt);

    DataGridView* view;
    DataGridDelegate* delegate;
    QLabel* captionBar;
    DataControl* dataControl = nullptr;
    bool following = false;
    int columnBeforeReset = 0;
    std::optional<int> scrollBeforeReset; // the first column in view, kept across a reset
    std::optional<qint64> topRecord;      // the bookmark of the first row in view, kept across a renumbering
    std::optional<qint64> recordAtTop() const;
    void noteTopRow();
    void keepTopRow();
    std::function<SortKind(int column)> sortKinds;
    int sortedColumn = -1;
    bool descending = false;
};
