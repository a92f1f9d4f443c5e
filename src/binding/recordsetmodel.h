#pragma once

#include "data/recordset.h"

#include <QAbstractTableModel>
#include <QSet>
#include <functional>

// The rows of a record set as a table: one row per record, one column per field (or the columns
// the window chooses), plus the empty new-record row where adding is allowed. An edited cell
// stays a pending edit of its row until the data control stores the row.
class RecordSetModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    struct Column
    {
        QString field;
        QString caption;
        QString toolTip = {}; // of its title
    };
    // A column the window works out from a row instead of reading a field. It comes after the
    // field columns and is never edited; having no field, it is left out of finding, sorting and
    // filtering. data answers every role Qt asks for while it paints (only for the rows shown),
    // so it never throws.
    struct ComputedColumn
    {
        QString caption;
        std::function<QVariant(const RecordSet& records, qint64 row, int role)> data;
        QString toolTip; // of its title
    };

    void setRecordSet(RecordSet* records);
    // By default every field is a column captioned with its name.
    void setColumns(const QList<Column>& columns);
    // The fields of the chosen columns (none when every field is shown).
    QStringList chosenFields() const;
    QString fieldOfColumn(int column) const { return columns.value(column).field; } // empty if computed
    void setComputedColumns(const QList<ComputedColumn>& computed);
    bool isComputedColumn(int column) const { return column >= columns.size(); }
    // A caption shown instead of the column's own (empty: its own again); kept across resets.
    void setCaptionOverride(int column, const QString& caption);
    void setAllowAddNew(bool allow);
    void setReadOnly(bool readOnly) { readOnlyRows = readOnly; }
    // Columns whose numbers are shown and typed in the regional form and stored in the period form.
    void setNumericColumns(const QSet<int>& columns) { numericColumns = columns; }

    qint64 recordCount() const { return rows; }
    // The empty row after the last record, shown where the window allows adding and the source can
    // take new rows (not a view, a table WITHOUT ROWID or one whose row number is hidden).
    bool showsNewRecordRow() const { return allowAddNew && records && records->isUpdatable(); }
    bool isNewRecordRow(qint64 row) const { return showsNewRecordRow() && row == rows; }

    // Set by the data control: a value could not be read. The cell shows unreadableCell; data()
    // and the other functions Qt calls never throw.
    std::function<void(const DataError& error)> onReadFailure;

    // Set by the grid: moves what is typed in an open cell editor into the pending edit.
    std::function<void()> commitOpenEditor;
    void commitEditor() const
    {
        if (commitOpenEditor)
            commitOpenEditor();
    }
    // Set by the grid: whether an open cell editor holds typed text, not yet a pending edit.
    std::function<bool()> openEditorHoldsTyping;
    bool editorHoldsTyping() const { return openEditorHoldsTyping && openEditorHoldsTyping(); }

    bool hasPendingEdit() const { return pendingRow >= 0; }
    qint64 pendingEditRow() const { return pendingRow; }
    RecordSet::Values pendingValues() const; // by field index of the record set
    // What the edited cells held when the user began to change them, by field index: the values a
    // save checks are still stored.
    RecordSet::Values pendingReadValues() const;
    // Throws the refusal of a number typed into the pending row that cannot be read in the regional
    // form, before it could be stored as some other number or as text.
    void requireReadableNumbers() const;
    void clearPendingEdit();

    // Called by the data control after it changed the record set.
    void rowStored(qint64 row);
    void rowRemoved(qint64 row);
    void syncRowCount();
    // Runs settle, which makes the record set's count exact (RecordSet::settleCount): a count that
    // changes takes the rows after a missing key up, so views start afresh, told before and after
    // (the grid keeps the same records in view). settle gives false when nothing changed.
    void settleRowCount(const std::function<bool()>& settle);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

Q_SIGNALS:
    // Around settleRowCount's reset, the record set as it was before and as it is after.
    void aboutToRenumberRows();
    void rowsRenumbered();

private:
    int fieldOf(int column) const;
    QVariant computedData(int column, qint64 row, int role) const;
    QString storedText(qint64 row, int column) const;
    bool holdsNotText(qint64 row, int column) const;
    QString shownText(int column, const QString& stored) const;
    QString storedForm(int column, const QString& typed) const;
    QString editText(qint64 row, int column) const;

    RecordSet* records = nullptr;
    QList<Column> chosenColumns;
    QList<Column> columns;
    QList<ComputedColumn> computedColumns;
    qint64 rows = 0;
    bool allowAddNew = false;
    bool readOnlyRows = false;
    QSet<int> numericColumns;
    qint64 pendingRow = -1;
    QHash<int, QString> pendingCells; // column -> stored form of the typed text
    QHash<int, QString> pendingRead;  // column -> the stored text it replaces, as read
    mutable QSet<qint64> unreadableRows;
    QSet<int> unreadableCells; // pending numeric cells whose text is no regional number
    QHash<int, QString> captionOverrides;
};
