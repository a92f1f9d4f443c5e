#include "data/recordset.h"

#include "data/database.h"
#include "data/dataerror.h"
#include "data/statement.h"

#include <algorithm>

namespace {

constexpr qint64 pageSize = 128;
constexpr qsizetype maxCachedPages = 256;
const QString keyColumn = QStringLiteral("vorn_rowid");

bool isQueryText(const QString& source)
{
    return source.trimmed().startsWith(QStringLiteral("select "), Qt::CaseInsensitive);
}

QString fromClauseOf(const QString& source, bool query)
{
    if (!query)
        return quotedIdentifier(source);
    return QStringLiteral("(SELECT rowid AS %1, %2)").arg(keyColumn, source.trimmed().mid(6).trimmed());
}

} // namespace

RecordSet::RecordSet(const Database& database, const QString& source)
    : database(database), source(source), query(isQueryText(source)),
      keys(database.handle(), fromClauseOf(source, query), query ? keyColumn : QStringLiteral("rowid"))
{
    Statement columns(database.handle(), selectSql() + QStringLiteral(" LIMIT 0"));
    for (int column = 1; column < columns.columnCount(); ++column)
        fields << columns.columnName(column);
    position = keys.count() == 0 ? -1 : 0;
}

// Every row with its key first: the table's rowid, or for a query the rowid of its one table.
QString RecordSet::selectSql() const
{
    if (!query)
        return QStringLiteral("SELECT rowid AS %1, * FROM %2").arg(keyColumn, quotedIdentifier(source));
    const QString trimmed = source.trimmed();
    return QStringLiteral("SELECT rowid AS %1, %2").arg(keyColumn, trimmed.mid(6).trimmed());
}

int RecordSet::fieldIndex(const QString& name) const
{
    return static_cast<int>(fields.indexOf(name));
}

const QStringList& RecordSet::rowValues(qint64 row) const
{
    const qint64 pageNumber = row / pageSize;
    auto cached = pages.constFind(pageNumber);
    if (cached != pages.constEnd() && row - cached->firstRow < static_cast<qint64>(cached->rows.size()))
        return cached->rows[static_cast<size_t>(row - cached->firstRow)];

    if (pages.size() >= maxCachedPages)
        pages.clear();
    const qint64 first = pageNumber * pageSize;
    const qint64 last = std::min(first + pageSize, recordCount()) - 1;
    Page page{first, std::vector<QStringList>(static_cast<size_t>(last - first + 1),
                                              QStringList(fields.size(), QString()))};
    Statement rows(database.handle(),
                   QStringLiteral("SELECT * FROM (%1) WHERE %2 BETWEEN ? AND ? ORDER BY %2")
                       .arg(selectSql(), keyColumn));
    rows.bind(1, keys.at(first));
    rows.bind(2, keys.at(last));
    // A key whose row another program deleted meanwhile keeps empty values.
    qint64 slot = first;
    while (rows.step()) {
        const qint64 key = rows.integer(0);
        while (slot <= last && keys.at(slot) < key)
            ++slot;
        if (slot > last)
            break;
        if (keys.at(slot) != key)
            continue;
        QStringList& values = page.rows[static_cast<size_t>(slot - first)];
        for (int field = 0; field < fields.size(); ++field)
            values[field] = rows.text(field + 1);
    }
    return pages.insert(pageNumber, std::move(page))->rows[static_cast<size_t>(row - first)];
}

QString RecordSet::value(qint64 row, int field) const
{
    if (row < 0 || row >= recordCount() || field < 0 || field >= fields.size())
        return QString();
    return rowValues(row)[field];
}

QString RecordSet::currentValue(int field) const
{
    return value(position, field);
}

void RecordSet::requireCurrent() const
{
    if (position < 0)
        throw dataError(ErrNoCurrentRecord);
}

void RecordSet::requireUpdatable() const
{
    if (query)
        throw dataError(ErrNotUpdatable);
}

void RecordSet::moveTo(qint64 row)
{
    if (row < 0 || row >= recordCount())
        throw dataError(ErrNoCurrentRecord);
    adding = false;
    position = row;
}

void RecordSet::moveFirst()
{
    moveTo(0);
}

void RecordSet::moveLast()
{
    moveTo(recordCount() - 1);
}

void RecordSet::moveNext()
{
    moveTo(position < 0 ? recordCount() - 1 : std::min(position + 1, recordCount() - 1));
}

void RecordSet::movePrevious()
{
    moveTo(position < 0 ? recordCount() - 1 : std::max<qint64>(position - 1, 0));
}

RecordSet::Bookmark RecordSet::bookmark() const
{
    requireCurrent();
    return keys.at(position);
}

void RecordSet::setBookmark(Bookmark bookmark)
{
    const std::optional<qint64> row = keys.rowOf(bookmark);
    if (!row)
        throw dataError(ErrNoCurrentRecord);
    moveTo(*row);
}

RecordSet::Bookmark RecordSet::lastModified() const
{
    if (!lastModifiedKey)
        throw dataError(ErrNoLastModified);
    return *lastModifiedKey;
}

void RecordSet::addNew()
{
    requireUpdatable();
    adding = true;
    position = -1;
}

void RecordSet::cancelAdd()
{
    if (!adding)
        return;
    adding = false;
    position = recordCount() == 0 ? -1 : recordCount() - 1;
}

void RecordSet::throwRefusal(const DataError& error, const Values& values) const
{
    const int field = fieldIndex(error.field);
    if (error.number != ErrValueRefused || field < 0)
        throw error;
    DataError refusal = dataError(ErrValueRefused, {error.field, values.value(field)});
    refusal.field = error.field;
    throw refusal;
}

void RecordSet::update(const Values& values)
{
    requireUpdatable();
    if (!adding)
        requireCurrent();

    QStringList names;
    QList<int> order = values.keys();
    std::sort(order.begin(), order.end());
    for (int field : order)
        names << quotedIdentifier(fields.value(field));

    sqlite3* connection = database.handle();
    qint64 key = 0;
    try {
        WriteTransaction transaction(database);
        if (adding) {
            QString sql = QStringLiteral("INSERT INTO %1 ").arg(quotedIdentifier(source));
            if (names.isEmpty()) {
                sql += QStringLiteral("DEFAULT VALUES");
            } else {
                QStringList marks(names.size(), QStringLiteral("?"));
                sql += QStringLiteral("(%1) VALUES (%2)").arg(names.join(u','), marks.join(u','));
            }
            Statement insert(connection, sql);
            for (int i = 0; i < order.size(); ++i)
                insert.bind(i + 1, values.value(order[i]));
            insert.run();
            key = database.lastInsertedKey();
        } else {
            key = keys.at(position);
            if (!names.isEmpty()) {
                Statement change(connection,
                                 QStringLiteral("UPDATE %1 SET %2 = ? WHERE rowid = ?")
                                     .arg(quotedIdentifier(source), names.join(QStringLiteral(" = ?, "))));
                for (int i = 0; i < order.size(); ++i)
                    change.bind(i + 1, values.value(order[i]));
                change.bind(static_cast<int>(order.size()) + 1, key);
                change.run();
                if (database.changedRows() != 1)
                    throw dataError(ErrRecordDeleted);
            }
        }
        transaction.commit();
    } catch (const DataError& error) {
        throwRefusal(error, values);
    }

    lastModifiedKey = key;
    if (adding) {
        adding = false;
        if (recordCount() == 0 || key > keys.largest()) {
            keys.append(key);
        } else {
            // Another program removed our last rows and the file gave their rowid again.
            keys.reload();
            pages.clear();
        }
        setBookmark(key);
    }
    pages.remove(position / pageSize);
}

void RecordSet::deleteCurrent()
{
    requireUpdatable();
    requireCurrent();
    WriteTransaction transaction(database);
    Statement remove(database.handle(),
                     QStringLiteral("DELETE FROM %1 WHERE rowid = ?").arg(quotedIdentifier(source)));
    remove.bind(1, keys.at(position));
    remove.run();
    transaction.commit();

    keys.remove(position);
    pages.clear();
    if (recordCount() == 0)
        position = -1;
    else if (position >= recordCount())
        position = recordCount() - 1;
}

void RecordSet::refresh()
{
    keys.reload();
    pages.clear();
    adding = false;
    position = recordCount() == 0 ? -1 : 0;
}
