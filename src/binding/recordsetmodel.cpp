#include "binding/recordsetmodel.h"

#include "binding/amounttext.h"
#include "binding/rowreader.h"
#include "binding/textbinding.h"
#include "data/regionalamount.h"

#include <QLocale>
#include <algorithm>

namespace {
// Qt's views take row numbers as int; a larger table shows its first rows only.
constexpr qint64 maxViewRows = 2147483646;
} // namespace

void RecordSetModel::setRecordSet(RecordSet* recordSet)
{
    beginResetModel();
    records = recordSet;
    columns = chosenColumns;
    if (columns.isEmpty() && records) {
        for (const QString& field : records->fieldNames())
            columns << Column{field, field};
    }
    rows = records ? records->recordCount() : 0;
    pendingRow = -1;
    pendingCells.clear();
    pendingRead.clear();
    unreadableRows.clear();
    unreadableCells.clear();
    endResetModel();
}

void RecordSetModel::setColumns(const QList<Column>& chosen)
{
    chosenColumns = chosen;
    setRecordSet(records);
}

QStringList RecordSetModel::chosenFields() const
{
    QStringList fields;
    for (const Column& column : chosenColumns)
        fields << column.field;
    return fields;
}

void RecordSetModel::setComputedColumns(const QList<ComputedColumn>& computed)
{
    beginResetModel();
    computedColumns = computed;
    endResetModel();
}

void RecordSetModel::setAllowAddNew(bool allow)
{
    beginResetModel();
    allowAddNew = allow;
    endResetModel();
}

int RecordSetModel::fieldOf(int column) const
{
    return records ? records->fieldIndex(columns.value(column).field) : -1;
}

RecordSet::Values RecordSetModel::pendingValues() const
{
    RecordSet::Values values;
    for (auto cell = pendingCells.cbegin(); cell != pendingCells.cend(); ++cell)
        values.insert(fieldOf(cell.key()), cell.value());
    return values;
}

RecordSet::Values RecordSetModel::pendingReadValues() const
{
    RecordSet::Values values;
    for (auto cell = pendingRead.cbegin(); cell != pendingRead.cend(); ++cell)
        values.insert(fieldOf(cell.key()), cell.value());
    return values;
}

void RecordSetModel::requireReadableNumbers() const
{
    QList<int> refused = unreadableCells.values();
    std::sort(refused.begin(), refused.end());
    for (const int column : refused) {
        const QString field = columns.value(column).field;
        const QString typed = pendingCells.value(column);
        DataError error =
            dataError(isRegionalAmountOutOfRange(typed) ? ErrValueTooLarge : ErrValueRefused, {field, typed});
        error.field = field;
        throw error;
    }
}

void RecordSetModel::clearPendingEdit()
{
    const qint64 row = pendingRow;
    pendingRow = -1;
    pendingCells.clear();
    pendingRead.clear();
    unreadableCells.clear();
    if (row >= 0 && row < rowCount())
        Q_EMIT dataChanged(index(static_cast<int>(row), 0), index(static_cast<int>(row), columnCount() - 1));
}

void RecordSetModel::rowStored(qint64 row)
{
    unreadableRows.remove(row);
    if (row >= 0 && row < rowCount())
        Q_EMIT dataChanged(index(static_cast<int>(row), 0), index(static_cast<int>(row), columnCount() - 1));
}

// The record set has removed the row already, so the rows below cannot be shown as they were
// before the removal: views start afresh.
void RecordSetModel::rowRemoved(qint64 row)
{
    if (row < 0 || row >= rows)
        return;
    beginResetModel();
    rows = records ? records->recordCount() : 0;
    unreadableRows.clear();
    endResetModel();
}

void RecordSetModel::settleRowCount(const std::function<bool()>& settle)
{
    if (!records || records->isCountKnown())
        return;
    const qint64 count = records->recordCount();
    // A plain value and a flag, not an optional: GCC's -fsanitize=thread build takes the optional
    // for uninitialized here and stops on the warning.
    const bool keepsEdit = pendingRow >= 0 && pendingRow < count;
    const RecordSet::Bookmark edited = keepsEdit ? records->bookmarkAt(pendingRow) : RecordSet::Bookmark{};
    Q_EMIT aboutToRenumberRows();
    const bool changed = settle() && records->recordCount() != count;
    if (changed) {
        beginResetModel();
        rows = records->recordCount();
        if (keepsEdit)
            pendingRow = records->rowOfBookmark(edited).value_or(-1);
        if (pendingRow < 0) {
            pendingCells.clear();
            pendingRead.clear();
            unreadableCells.clear();
        }
        unreadableRows.clear();
        endResetModel();
    }
    Q_EMIT rowsRenumbered();
}

void RecordSetModel::syncRowCount()
{
    const qint64 count = records ? records->recordCount() : 0;
    if (count > rows) {
        beginInsertRows(QModelIndex(), static_cast<int>(rows), static_cast<int>(count - 1));
        rows = count;
        endInsertRows();
    } else if (count < rows) {
        beginRemoveRows(QModelIndex(), static_cast<int>(count), static_cast<int>(rows - 1));
        rows = count;
        endRemoveRows();
    }
}

int RecordSetModel::rowCount(const QModelIndex& parent) const
{
    if (parent.isValid())
        return 0;
    return static_cast<int>(std::min(rows + (showsNewRecordRow() ? 1 : 0), maxViewRows));
}

int RecordSetModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(columns.size() + computedColumns.size());
}

// Stored rows only: the new-record row has nothing to work out yet.
QVariant RecordSetModel::computedData(int column, qint64 row, int role) const
{
    const ComputedColumn& computed = computedColumns[column - columns.size()];
    if (!records || row >= rows || !computed.data)
        return QVariant();
    return computed.data(*records, row, role);
}

QString RecordSetModel::storedText(qint64 row, int column) const
{
    if (row == pendingRow && pendingCells.contains(column))
        return pendingCells.value(column);
    if (!records || row >= rows)
        return QString();
    if (unreadableRows.contains(row))
        return unreadableCell; // read again only when the rows are read afresh
    const QStringList cell = readRow(*records, row, {fieldOf(column)}, [&](const DataError& error) {
        unreadableRows.insert(row);
        if (onReadFailure)
            onReadFailure(error);
    });
    return cell.value(0);
}

// A stored value that is not text. A row that cannot be read is reported by its cells' text.
bool RecordSetModel::holdsNotText(qint64 row, int column) const
{
    if (!records || row >= rows || unreadableRows.contains(row))
        return false;
    try {
        return records->isNotText(row, fieldOf(column));
    } catch (const DataError&) {
        return false;
    }
}

// Numbers are kept with a period; the user reads and types them in the regional form.
QString RecordSetModel::shownText(int column, const QString& stored) const
{
    return numericColumns.contains(column) ? amounttext::shown(stored) : stored;
}

QString RecordSetModel::storedForm(int column, const QString& typed) const
{
    return numericColumns.contains(column) ? amounttext::stored(typed) : typed;
}

// What a cell shows in its editor: a typed text that is no number is shown as typed, to be corrected.
QString RecordSetModel::editText(qint64 row, int column) const
{
    const QString text = storedText(row, column);
    const bool typedAsIs = row == pendingRow && unreadableCells.contains(column);
    return typedAsIs ? text : shownText(column, text);
}

QVariant RecordSetModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return QVariant();
    const qint64 row = index.row();
    const int column = index.column();
    if (isComputedColumn(column))
        return computedData(column, row, role);
    if (role == Qt::TextAlignmentRole && numericColumns.contains(column))
        return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter); // amounts line up
    if (role == Qt::ToolTipRole) {
        if (holdsNotText(row, column))
            return tr("Kept as it is stored: it cannot be changed here.");
        const qsizetype length = storedText(row, column).size();
        if (length > longtext::lineBoxLength)
            return longtext::partNote(longtext::cellLength, length) + u' ' +
                   tr("It is kept whole and cannot be changed here.");
        if (length > longtext::cellLength)
            return longtext::partNote(longtext::cellLength, length);
        return QVariant();
    }
    if (role != Qt::DisplayRole && role != Qt::EditRole)
        return QVariant();
    QString text = editText(row, column);
    if (role == Qt::DisplayRole) {
        // A view lays out what it is given whole: a very long text shows its beginning.
        if (text.size() > longtext::cellLength)
            text = longtext::beginning(text, longtext::cellLength) + QChar(0x2026);
        text.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    }
    return text;
}

bool RecordSetModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!index.isValid() || role != Qt::EditRole || !(flags(index) & Qt::ItemIsEditable))
        return false;
    const qint64 row = index.row();
    if (pendingRow >= 0 && pendingRow != row)
        return false; // the data control stores a row before another one is edited
    const QString typed = value.toString();
    // A cell left as it was shown keeps what is stored (or pending) exactly: "2500.00", shown as
    // "2500,00" in German, is not rewritten as "2500" because its editor was opened and closed.
    if (typed == editText(row, index.column()))
        return true;
    const QString stored = storedForm(index.column(), typed);
    const bool unreadable =
        numericColumns.contains(index.column()) && !typed.trimmed().isEmpty() && !readRegionalAmount(typed);
    if (pendingRow < 0 && !unreadable && stored == storedText(row, index.column()))
        return true;
    if (row < rows && !pendingCells.contains(index.column()))
        pendingRead.insert(index.column(), storedText(row, index.column()));
    pendingRow = row;
    pendingCells.insert(index.column(), stored);
    if (unreadable)
        unreadableCells.insert(index.column());
    else
        unreadableCells.remove(index.column());
    Q_EMIT dataChanged(index, index);
    return true;
}

QVariant RecordSetModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role == Qt::ToolTipRole && orientation == Qt::Horizontal) {
        const QString tip = isComputedColumn(section)
                                ? computedColumns.value(section - columns.size()).toolTip
                                : columns.value(section).toolTip;
        return tip.isEmpty() ? QVariant() : QVariant(tip);
    }
    if (role != Qt::DisplayRole)
        return QVariant();
    if (orientation == Qt::Horizontal && isComputedColumn(section))
        return captionOverrides.value(section, computedColumns.value(section - columns.size()).caption);
    if (orientation == Qt::Horizontal)
        return captionOverrides.value(section, columns.value(section).caption);
    return isNewRecordRow(section) ? QStringLiteral("*") : QString();
}

Qt::ItemFlags RecordSetModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (isComputedColumn(index.column()))
        return flags;
    const int field = fieldOf(index.column());
    // A field that cannot keep text exactly, a stored value that is not text, or a source another
    // program made unchangeable (a view in place of the table) is never written. Nor is a text
    // longer than a one-line editor holds whole: it would come back cut.
    const bool kept = records && (!records->keepsExactText(field) ||
                                  holdsNotText(index.row(), index.column()) || !records->isUpdatable() ||
                                  storedText(index.row(), index.column()).size() > longtext::lineBoxLength);
    if (!readOnlyRows && !kept)
        flags |= Qt::ItemIsEditable;
    return flags;
}

void RecordSetModel::setCaptionOverride(int column, const QString& caption)
{
    if (caption.isEmpty())
        captionOverrides.remove(column);
    else
        captionOverrides.insert(column, caption);
    Q_EMIT headerDataChanged(Qt::Horizontal, column, column);
}
