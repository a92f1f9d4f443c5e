#include "data/recordset.h"

#include "data/database.h"
#include "data/dataerror.h"
#include "data/recordconflict.h"
#include "data/sqlfunctions.h"
#include "data/statement.h"

#include <algorithm>

namespace {

constexpr qint64 pageSize = 128;
// 256 pages of 128 rows hold up to 32,768 rows; pageOf() then empties the whole cache instead of
// choosing a page to drop.
constexpr qsizetype maxCachedPages = 256;
// The key's name inside the selects built here, so that outer queries can ask for it whatever the
// table calls its row number.
const QString keyColumn = QStringLiteral("vorn_rowid");

bool isQueryText(const QString& source)
{
    // Only the word followed by a space counts; any other source is taken as the name of a table
    // or view.
    return source.trimmed().startsWith(QStringLiteral("select "), Qt::CaseInsensitive);
}

// SQLite's three names of a table's row number; a field of the table named like one of them hides
// it behind its own values.
std::optional<QString> unhiddenRowNumberName(Connection connection, const QString& table)
{
    Statement columns(connection, QStringLiteral("SELECT lower(name) FROM pragma_table_info(?)"));
    columns.bind(1, table);
    QStringList taken;
    while (columns.step())
        taken << columns.text(0);
    for (const char* name : {"rowid", "_rowid_", "oid"}) {
        if (!taken.contains(QLatin1String(name)))
            return QString::fromLatin1(name);
    }
    return std::nullopt;
}

// Rows without a row number of their own (a view, a table WITHOUT ROWID) are numbered in the order
// they come; such a set can be read, not changed.
QString numberedSelect(const QString& columnsAndFrom)
{
    return QStringLiteral("SELECT row_number() OVER () AS %1, %2").arg(keyColumn, columnsAndFrom);
}

// The rows of the select keyed by the row number under the given name.
QString keyedSelect(const QString& rowNumber, const QString& columnsAndFrom)
{
    return QStringLiteral("SELECT %1 AS %2, %3").arg(rowNumber, keyColumn, columnsAndFrom);
}

// The fields of the select after its key, and the column each is read from: a server table's hidden
// key is never a field, wherever a '*' of the query puts it.
QStringList fieldsOf(const Database& database, const QString& select, std::vector<int>& columnOfField)
{
    Statement columns(database.handle(), select + QStringLiteral(" LIMIT 0"));
    const QString hidden = database.onServer() ? QString::fromLatin1(database.handle().rowKey()) : QString();
    QStringList names;
    columnOfField.clear();
    for (int column = 1; column < columns.columnCount(); ++column) {
        const QString name = columns.columnName(column);
        if (!hidden.isEmpty() && name == hidden)
            continue;
        names << name;
        columnOfField.push_back(column);
    }
    return names;
}

} // namespace

// How the rows of the source are keyed: by the table's row number under a name that no field
// hides, or numbered in the order they come.
RecordSet::Shape RecordSet::shapeOf(Connection connection, const QString& source, bool query)
{
    if (connection.onServer())
        return serverShapeOf(connection, source, query);
    if (query) {
        const QString columnsAndFrom = source.trimmed().mid(6).trimmed();
        const QString keyed = keyedSelect(QStringLiteral("rowid"), columnsAndFrom);
        QString table;
        try {
            Statement probe(connection, keyed + QStringLiteral(" LIMIT 0"));
            table = probe.columnTable(0);
        } catch (const DataError&) {
            // No row number at all (a table WITHOUT ROWID): numbered, or the query's own error below.
        }
        const std::optional<QString> name =
            table.isEmpty() ? std::nullopt : unhiddenRowNumberName(connection, table);
        if (!name)
            return Shape{numberedSelect(columnsAndFrom), keyColumn, false, {}};
        return Shape{keyedSelect(*name, columnsAndFrom), keyColumn, false, {}};
    }
    const QString quoted = quotedIdentifier(source);
    const QString all = QStringLiteral("* FROM %1").arg(quoted);
    Statement kind(connection, QStringLiteral("SELECT type, wr FROM pragma_table_list(?)"));
    kind.bind(1, source);
    if (kind.step()) {
        if (kind.text(0) == QLatin1String("view"))
            return Shape{numberedSelect(all), keyColumn, false, ErrViewInPlace};
        if (kind.integer(1) != 0)
            return Shape{numberedSelect(all), keyColumn, false, ErrWithoutRowid};
    }
    const std::optional<QString> name = unhiddenRowNumberName(connection, source);
    if (!name)
        return Shape{numberedSelect(all), keyColumn, false, ErrNoRowKey};
    return Shape{keyedSelect(*name, all), *name, true, {}};
}

// The same on a server book: the hidden key column vorn_key keys a table's rows and stays out of
// its fields.
RecordSet::Shape RecordSet::serverShapeOf(Connection connection, const QString& source, bool query)
{
    const QString key = QString::fromLatin1(connection.rowKey());
    if (query) {
        const QString columnsAndFrom = source.trimmed().mid(6).trimmed();
        const QString keyed = keyedSelect(key, columnsAndFrom);
        try {
            Statement probe(connection, keyed + QStringLiteral(" LIMIT 0"));
            probe.step();
            return Shape{keyed, keyColumn, false, {}};
        } catch (const DataError&) {
            // No key column in what it reads: numbered, or the query's own error below.
        }
        return Shape{numberedSelect(columnsAndFrom), keyColumn, false, {}};
    }
    // The catalog itself, in one statement: information_schema's views cost milliseconds each at
    // every opening. A table shows as there where information_schema.tables shows it.
    Statement columns(
        connection,
        QStringLiteral(
            "SELECT c.relkind, a.attname FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace "
            "LEFT JOIN pg_attribute a ON a.attrelid = c.oid AND a.attnum > 0 AND NOT a.attisdropped "
            "WHERE n.nspname = current_schema() AND c.relname = ? AND c.relkind IN ('r', 'p', 'v', 'f') "
            "AND (pg_has_role(c.relowner, 'USAGE') OR has_table_privilege(c.oid, 'SELECT, INSERT, UPDATE, "
            "DELETE, TRUNCATE, REFERENCES, TRIGGER') OR has_any_column_privilege(c.oid, 'SELECT, INSERT, "
            "UPDATE, REFERENCES')) ORDER BY a.attnum"));
    columns.bind(1, source);
    if (!columns.step())
        throw dataError(ErrTableMissing, {source});
    const bool view = columns.text(0) == QLatin1String("v");
    QStringList names;
    bool keyed = false;
    do {
        if (columns.isNull(1))
            continue; // a table without columns
        const QString name = columns.text(1);
        if (name == key)
            keyed = true;
        else
            names << quotedIdentifier(name);
    } while (columns.step());
    const QString all = QStringLiteral("%1 FROM %2").arg(names.join(u','), quotedIdentifier(source));
    if (view || !keyed)
        return Shape{numberedSelect(all), keyColumn, false, view ? ErrViewInPlace : ErrNoRowKey};
    return Shape{keyedSelect(key, all), key, true, {}};
}

QString RecordSet::Shape::from(const QString& source) const
{
    // A server wants a name for a subquery in FROM.
    return direct ? quotedIdentifier(source) : QLatin1Char('(') + select + QStringLiteral(") AS vorn_rows");
}

RecordSet::RecordSet(const Database& database, const QString& source) : RecordSet(database, source, RowScan{})
{
}

RecordSet::RecordSet(const Database& database, const QString& source, const RowScan& scan, bool countLater)
    : database(database), source(source), query(isQueryText(source)),
      shape(shapeOf(database.handle(), source, query)), fields(fieldsOf(database, selectSql(), fieldColumns)),
      keys(database.handle(), shape.from(source), shape.key,
           scan.visit && fields.contains(scan.field) ? &scan : nullptr, countLater && shape.direct)
{
    position = keys.count() == 0 ? -1 : 0;
    if (!query)
        readDeclaredTypes();
}

bool RecordSet::settleCount(qint64 count, qint64 upToKey)
{
    const std::optional<qint64> current =
        hasCurrent() && !viewKeys ? std::optional(keys.at(position)) : std::nullopt;
    if (!keys.settleCount(count, upToKey))
        return false;
    if (viewKeys)
        return true; // the view counted its own rows
    pages.clear();   // pages are by row, and rows after a missing key move up
    if (current) {
        // The set has changed already: a record that cannot be found leaves the position as near
        // as the count allows.
        std::optional<qint64> row;
        try {
            row = keys.rowOf(*current);
        } catch (const DataError&) {
        }
        position = row ? *row : std::min(position, recordCount() - 1);
    }
    return true;
}

std::optional<DataError> RecordSet::whyUnchangeable() const
{
    // A query also comes out here without a reason, so nullopt alone does not mean that the set
    // can be changed.
    if (!shape.unchangeable)
        return std::nullopt;
    return dataError(*shape.unchangeable, {source});
}

// SQLite's rules for the affinity of a declared type: only TEXT and BLOB (none) keep every text
// exactly; INTEGER, REAL and NUMERIC turn what looks like a number into one.
bool keepsTextExactly(const QString& declared)
{
    // The order of the tests matters, as INT wins over the rest: "VARCHAR(20)" keeps text,
    // "DECIMAL(10,2)" does not, and "CHARINT" counts as an integer. In a numeric column the text
    // "007" would be stored as 7.
    const QString type = declared.toUpper();
    if (type.contains(QLatin1String("INT")))
        return false;
    if (type.contains(QLatin1String("CHAR")) || type.contains(QLatin1String("CLOB")) ||
        type.contains(QLatin1String("TEXT")))
        return true;
    return type.isEmpty() || type.contains(QLatin1String("BLOB"));
}

void RecordSet::readDeclaredTypes()
{
    Statement columns(
        database.handle(),
        database.onServer()
            ? QStringLiteral("SELECT a.attname, format_type(a.atttypid, NULL) FROM pg_attribute a JOIN "
                             "pg_class c ON c.oid = a.attrelid JOIN pg_namespace n ON n.oid = c.relnamespace "
                             "WHERE n.nspname = current_schema() AND c.relname = ? AND a.attnum > 0 AND "
                             "NOT a.attisdropped")
            : QStringLiteral("SELECT name, type FROM pragma_table_info(?)"));
    columns.bind(1, source);
    while (columns.step()) {
        const int field = fieldIndex(columns.text(0));
        const QString type = columns.text(1);
        if (field >= 0 && !keepsTextExactly(type))
            inexactTypes.insert(field, type);
    }
}

QStringList RecordSet::inexactDeclarations(const QStringList& names) const
{
    QStringList declarations;
    for (const QString& name : names) {
        const int field = fieldIndex(name);
        // A REAL field named price gives "'price' as REAL".
        if (!keepsExactText(field))
            declarations << QStringLiteral("'%1' as %2").arg(name, inexactTypes.value(field));
    }
    return declarations;
}

QString RecordSet::fromClause() const
{
    return shape.from(source);
}

QString RecordSet::keyName() const
{
    return shape.key;
}

qint64 RecordSet::keyAt(qint64 row) const
{
    // The same row number can mean different records with and without a view, so a row number must
    // not be kept across setView(); a key can.
    return viewKeys ? viewKeys->at(row) : keys.at(row);
}

std::optional<qint64> RecordSet::rowOfKey(qint64 key) const
{
    // Gives nullopt for a key outside the rows now shown, even if the table still has it.
    return viewKeys ? viewKeys->rowOf(key) : keys.rowOf(key);
}

// Every row with its key first: the table's rowid, or for a query the rowid of its one table.
QString RecordSet::selectSql() const
{
    return shape.select;
}

int RecordSet::fieldIndex(const QString& name) const
{
    return static_cast<int>(fields.indexOf(name));
}

// The row must be in range; value() checks that first. The reference points into the page cache
// and holds only until the cache changes.
const QStringList& RecordSet::rowValues(qint64 row) const
{
    const Page& page = pageOf(row);
    return page.rows[static_cast<size_t>(row - page.firstRow)];
}

bool RecordSet::isNotText(qint64 row, int field) const
{
    if (row < 0 || row >= recordCount() || field < 0 || field >= fields.size())
        return false;
    const Page& page = pageOf(row);
    return page.notText[static_cast<size_t>(row - page.firstRow)].contains(field);
}

const RecordSet::Page& RecordSet::pageOf(qint64 row) const
{
    const qint64 pageNumber = row / pageSize;
    auto cached = pages.constFind(pageNumber);
    if (cached != pages.constEnd() && row - cached->firstRow < static_cast<qint64>(cached->rows.size()))
        return *cached;

    if (pages.size() >= maxCachedPages)
        pages.clear();
    const qint64 first = pageNumber * pageSize;
    const qint64 last = std::min(first + pageSize, recordCount()) - 1;
    Page page{first,
              std::vector<QStringList>(static_cast<size_t>(last - first + 1),
                                       QStringList(fields.size(), QString())),
              std::vector<QList<int>>(static_cast<size_t>(last - first + 1))};
    // A value that is not text is marked, and its field noted, so that it is never written over.
    const auto readRow = [&](const Statement& rows, qint64 slot) {
        QStringList& values = page.rows[static_cast<size_t>(slot - first)];
        for (int field = 0; field < fields.size(); ++field) {
            const int column = fieldColumns[static_cast<size_t>(field)];
            bool isText = true;
            values[field] = rows.text(column, isText);
            if (isText)
                continue;
            page.notText[static_cast<size_t>(slot - first)] << field;
            if (values[field].isEmpty())
                values[field] =
                    QStringLiteral("[%1 bytes of binary data, kept as they are]").arg(rows.byteCount(column));
        }
    };
    if (viewKeys) {
        // The keys of a view's page are in no key order: they are asked for by name.
        QHash<qint64, qint64> places;
        for (qint64 row = first; row <= last; ++row)
            places.insert(keyAt(row), row);
        QStringList marks(places.size(), QStringLiteral("?"));
        Statement rows(database.handle(), QStringLiteral("SELECT * FROM (%1) AS vorn_page WHERE %2 IN (%3)")
                                              .arg(selectSql(), keyColumn, marks.join(u',')));
        int index = 1;
        for (auto slot = places.cbegin(); slot != places.cend(); ++slot)
            rows.bind(index++, slot.key());
        while (rows.step())
            readRow(rows, places.value(rows.integer(0)));
        return *pages.insert(pageNumber, std::move(page));
    }
    Statement rows(database.handle(),
                   QStringLiteral("SELECT * FROM (%1) AS vorn_page WHERE %2 BETWEEN ? AND ? ORDER BY %2")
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
        readRow(rows, slot);
    }
    return *pages.insert(pageNumber, std::move(page));
}

QString RecordSet::value(qint64 row, int field) const
{
    // Outside the set the answer is an empty text, so currentValue() needs no current row.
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
    // Also throws while a row is being added, which is why update() asks only when it is not
    // adding.
    if (position < 0)
        throw dataError(ErrNoCurrentRecord);
}

void RecordSet::requireUpdatable() const
{
    // The specific reason for a view or a table without a usable key goes before the general
    // refusal of a query.
    if (const std::optional<DataError> reason = whyUnchangeable())
        throw *reason;
    if (query)
        throw dataError(ErrNotUpdatable);
}

void RecordSet::moveTo(qint64 row)
{
    // Checked before anything is changed, so a failed move leaves the position and a row being
    // added as they were. In an empty set every move ends here.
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
    // Stays on the last row once there. Without a current row, as during an add, it goes to the
    // last row, and so does movePrevious().
    moveTo(position < 0 ? recordCount() - 1 : std::min(position + 1, recordCount() - 1));
}

void RecordSet::movePrevious()
{
    moveTo(position < 0 ? recordCount() - 1 : std::max<qint64>(position - 1, 0));
}

RecordSet::Bookmark RecordSet::bookmark() const
{
    requireCurrent();
    // The bookmark is the key, so it still finds its record after rows have moved.
    return keyAt(position);
}

void RecordSet::setBookmark(Bookmark bookmark)
{
    const std::optional<qint64> row = rowOfKey(bookmark);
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
    // No row is current until update() has stored the new one, cancelAdd() gives it up or a move
    // leaves it.
    position = -1;
}

void RecordSet::cancelAdd()
{
    if (!adding)
        return;
    adding = false;
    // Goes to the last row, not back to the one that was current before addNew().
    position = recordCount() == 0 ? -1 : recordCount() - 1;
}

// Throws on every path, so update() goes on past its catch only after a commit. A refused value is
// reported anew with the value itself, which only the caller's map holds; other errors pass
// unchanged.
void RecordSet::throwRefusal(const DataError& error, const Values& values) const
{
    const int field = fieldIndex(error.field);
    if (error.number != ErrValueRefused || field < 0)
        throw error;
    DataError refusal = dataError(ErrValueRefused, {error.field, values.value(field)});
    refusal.field = error.field;
    throw refusal;
}

// Writing over a value that is not text, or into a field that cannot keep text exactly, would
// change what nobody asked to change.
void RecordSet::requireWritable(const Values& values) const
{
    for (auto value = values.cbegin(); value != values.cend(); ++value) {
        const QString name = fields.value(value.key());
        if (!keepsExactText(value.key()))
            throw dataError(ErrInexactField, {source, inexactDeclarations({name}).join(QString())});
        // A new row has no old value to lose, so this test is only for changes to an existing one.
        if (!adding && isNotText(position, value.key()))
            throw dataError(ErrValueNotText, {name});
    }
}

// Inside the write transaction: the fields being changed still hold what was read of them, or the
// value this save gives (another program typed the same). A row gone throws ErrRecordDeleted.
void RecordSet::requireUnchanged(qint64 key, const QList<int>& order, const Values& values,
                                 const Values& read) const
{
    QStringList names;
    for (int field : order)
        names << quotedIdentifier(fields.value(field));
    // A file's write transaction holds the whole file from its start; a server's holds only the rows
    // it locks, so the row is locked as it is read: a change another client commits meanwhile is
    // then the value read here, never one the save writes over unseen.
    const QString locked = database.onServer() ? QStringLiteral(" FOR UPDATE") : QString();
    Statement stored(database.handle(),
                     QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?%4")
                         .arg(names.join(u','), quotedIdentifier(source), keyName(), locked));
    stored.bind(1, key);
    if (!stored.step())
        throw dataError(ErrRecordDeleted);
    QList<FieldConflict> conflicts;
    for (int i = 0; i < order.size(); ++i) {
        const int field = order[i];
        const QString theirs = stored.text(i);
        const QString wasRead = read.contains(field) ? read.value(field) : value(position, field);
        const QString typed = values.value(field);
        if (theirs != wasRead && theirs != typed)
            conflicts << FieldConflict{field, fields.value(field), wasRead, theirs, typed};
    }
    if (!conflicts.isEmpty())
        throw RecordConflict(conflicts);
}

void RecordSet::update(const Values& values, const Values& read)
{
    requireUpdatable();
    if (!adding)
        requireCurrent();
    requireWritable(values);

    QStringList names;
    QList<int> order = values.keys();
    std::sort(order.begin(), order.end());
    for (int field : order)
        names << quotedIdentifier(fields.value(field));

    const Connection connection = database.handle();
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
            // A server gives the new row's key with the insert, without a second round trip.
            const bool keyReturned = connection.onServer();
            if (keyReturned)
                sql += QStringLiteral(" RETURNING %1").arg(keyName());
            Statement insert(connection, sql);
            for (int i = 0; i < order.size(); ++i)
                insert.bind(i + 1, values.value(order[i]));
            if (keyReturned) {
                insert.step();
                key = insert.integer(0);
            } else {
                insert.run();
                key = database.lastInsertedKey();
            }
            if (database.changedRows() != 1)
                throw dataError(ErrChangeIgnored);
        } else {
            key = keyAt(position);
            if (!names.isEmpty()) {
                requireUnchanged(key, order, values, read);
                Statement change(connection, QStringLiteral("UPDATE %1 SET %2 = ? WHERE %3 = ?")
                                                 .arg(quotedIdentifier(source),
                                                      names.join(QStringLiteral(" = ?, ")), keyName()));
                for (int i = 0; i < order.size(); ++i)
                    change.bind(i + 1, values.value(order[i]));
                change.bind(static_cast<int>(order.size()) + 1, key);
                change.run();
                if (database.changedRows() != 1)
                    throw dataError(rowExists(key) ? ErrChangeIgnored : ErrRecordDeleted);
            }
        }
        transaction.commit();
    } catch (const RecordConflict&) {
        pages.remove(position / pageSize); // what the other program stored is read from now on
        throw;
    } catch (const DataError& error) {
        throwRefusal(error, values);
    }

    lastModifiedKey = key;
    if (adding) {
        adding = false;
        ++keysChanges;
        if (viewKeys) {
            viewKeys->append(key); // at the end of the view until the next reload
        } else if (recordCount() == 0 || key > keys.largest()) {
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

bool RecordSet::rowExists(qint64 key) const
{
    // Asks the table itself, so a row that the view leaves out still counts as existing.
    Statement row(
        database.handle(),
        QStringLiteral("SELECT count(*) FROM %1 WHERE %2 = ?").arg(quotedIdentifier(source), keyName()));
    row.bind(1, key);
    return row.step() && row.integer(0) > 0;
}

void RecordSet::deleteCurrent()
{
    requireUpdatable();
    requireCurrent();
    keys.countNow(); // the deleted row leaves the count, which must be the set's own
    WriteTransaction transaction(database);
    Statement remove(database.handle(),
                     QStringLiteral("DELETE FROM %1 WHERE %2 = ?").arg(quotedIdentifier(source), keyName()));
    remove.bind(1, keyAt(position));
    remove.run();
    if (database.changedRows() != 1 && rowExists(keyAt(position)))
        throw dataError(ErrChangeIgnored);
    transaction.commit();

    ++keysChanges;
    if (viewKeys)
        viewKeys->remove(position);
    else
        keys.remove(position);
    pages.clear();
    if (recordCount() == 0)
        position = -1;
    else if (position >= recordCount())
        position = recordCount() - 1;
}

void RecordSet::refresh()
{
    ++keysChanges;
    keys.reload();
    if (viewKeys)
        viewKeys->reload(ViewKeys::Unfiltered{keys.count(), keys.largest()});
    pages.clear();
    adding = false;
    position = recordCount() == 0 ? -1 : 0;
}

RecordSet::RefreshRequest RecordSet::refreshRequest(std::vector<Bookmark> placed) const
{
    return RefreshRequest{fromClause(), keyName(), currentView, std::move(placed)};
}

RecordSet::Refreshed RecordSet::readRefreshed(Connection connection, const RefreshRequest& request)
{
    registerSqlFunctions(connection); // the collations of the locale now in force
    Refreshed read;
    RowKeys& keys = read.keys.emplace(connection, request.from, request.key);
    if (!request.view.isDefault()) {
        const std::optional<qint64> current =
            request.placed.empty() ? std::nullopt : std::optional(request.placed.front());
        read.view = std::make_unique<ViewKeys>(connection, request.from, request.key, request.view,
                                               ViewKeys::Unfiltered{keys.count(), keys.largest()}, current);
    }
    // Each record's place, and the row before it, which the grid shows above it, and the first rows,
    // which a grid asks for as it is reset: nothing left for the windows' thread to read but the
    // values of a screen of rows.
    if (read.view && read.view->count() > 0)
        read.view->at(0);
    for (const Bookmark placed : request.placed) {
        const std::optional<qint64> row = read.view ? read.view->rowOf(placed) : keys.rowOf(placed);
        if (row && *row > 0 && read.view)
            read.view->at(*row - 1);
        else if (row && *row > 0)
            keys.at(*row - 1);
    }
    return read;
}

void RecordSet::refresh(Refreshed read)
{
    if (!read.keys) {
        refresh(); // nothing was read
        return;
    }
    ++keysChanges;
    registerSqlFunctions(database.handle());
    read.keys->useConnection(database.handle());
    keys = std::move(*read.keys);
    if (read.view)
        read.view->useConnection(database.handle());
    viewKeys = std::move(read.view);
    pages.clear();
    adding = false;
    position = recordCount() == 0 ? -1 : 0;
}

RecordSet::ViewRequest RecordSet::viewRequest(const QueryDescription& view) const
{
    return ViewRequest{fromClause(),
                       keyName(),
                       view,
                       ViewKeys::Unfiltered{keys.count(), keys.largest()},
                       hasCurrent() ? std::optional(keyAt(position)) : std::nullopt,
                       keys.countKnown()};
}

std::unique_ptr<ViewKeys> RecordSet::readViewKeys(Connection connection, const ViewRequest& request)
{
    if (request.view.isDefault())
        return nullptr;
    registerSqlFunctions(connection); // the collations of the locale now in force
    ViewKeys::Unfiltered rows = request.rows;
    if (!request.counted && request.view.filter.isEmpty()) {
        // A sort takes over the set's count, which a set opened without it (RowKeys' countLater)
        // makes here, where the view is read.
        rows.count = RowKeys::countUpTo(connection, request.from, request.key, rows.largestKey);
    }
    return std::make_unique<ViewKeys>(connection, request.from, request.key, request.view, rows,
                                      request.kept);
}

void RecordSet::setView(const QueryDescription& view)
{
    setView(view, readViewKeys(database.handle(), viewRequest(view)));
}

void RecordSet::setView(const QueryDescription& view, std::unique_ptr<ViewKeys> opened)
{
    const std::optional<qint64> current = hasCurrent() ? std::optional(keyAt(position)) : std::nullopt;
    registerSqlFunctions(database.handle());
    if (opened)
        opened->useConnection(database.handle()); // read on from here on the set's own connection
    ++keysChanges;
    viewKeys = std::move(opened);
    currentView = view;
    pages.clear();
    adding = false;
    const std::optional<qint64> kept = current ? rowOfKey(*current) : std::nullopt;
    position = kept ? *kept : (recordCount() == 0 ? -1 : 0);
}

std::unique_ptr<ViewKeys> RecordSet::viewKeysAsRead() const
{
    return viewKeys ? std::make_unique<ViewKeys>(*viewKeys) : nullptr;
}

void RecordSet::readViewRow(Connection connection, ViewKeys& keys, qint64 row)
{
    registerSqlFunctions(connection);
    keys.useConnection(connection);
    if (row >= 0 && row < keys.count())
        keys.at(row);
}

std::vector<std::pair<qint64, qint64>> RecordSet::viewRowsRead() const
{
    return viewKeys ? viewKeys->rowsRead() : std::vector<std::pair<qint64, qint64>>{};
}

// The first key in the set's order (backwards: the last) that matches, after the row of key after
// (before it) when given.
std::optional<qint64> RecordSet::findKey(Connection connection, const FindSearch& search,
                                         std::optional<qint64> after)
{
    const QString& key = search.key;
    const QueryDescription& view = search.view;
    SqlCondition condition = search.match && view.filter;
    const bool descending = view.order && view.order->descending;
    const QString comparison = descending != search.backwards ? QStringLiteral("<") : QStringLiteral(">");
    if (after) {
        SqlCondition beyond;
        if (view.order) {
            const QString expression = view.order->expression(connection);
            beyond.sql = QStringLiteral("(%1, %2) %3 (SELECT %1, %2 FROM %4 WHERE %2 = ?)")
                             .arg(expression, key, comparison, search.from);
        } else {
            beyond.sql = QStringLiteral("%1 %2 ?").arg(key, comparison);
        }
        condition = condition && beyond;
    }
    Statement finding(connection, QStringLiteral("SELECT %1 FROM %2 WHERE %3%4 LIMIT 1")
                                      .arg(key, search.from, condition.on(connection),
                                           view.orderByClause(connection, key, search.backwards)));
    int index = 1;
    for (const QString& value : condition.values)
        finding.bind(index++, value);
    if (after)
        finding.bind(index, *after);
    if (!finding.step())
        return std::nullopt;
    return finding.integer(0);
}

std::optional<RecordSet::FindSearch> RecordSet::findSearch(const QStringList& fieldsToSearch,
                                                           const TextMatch& match, bool backwards) const
{
    if (match.text.isEmpty() || fieldsToSearch.isEmpty())
        return std::nullopt;
    return FindSearch{fromClause(),
                      keyName(),
                      currentView,
                      matchCondition(fieldsToSearch, match),
                      hasCurrent() ? std::optional(keyAt(position)) : std::nullopt,
                      backwards};
}

std::optional<RecordSet::FoundKey> RecordSet::searchKey(Connection connection, const FindSearch& search)
{
    registerSqlFunctions(connection);
    if (const std::optional<qint64> key = findKey(connection, search, search.after))
        return FoundKey{*key, false};
    if (!search.after)
        return std::nullopt;
    if (const std::optional<qint64> key = findKey(connection, search, std::nullopt))
        return FoundKey{*key, true};
    return std::nullopt;
}

std::optional<RecordSet::Found> RecordSet::foundRow(const FoundKey& found) const
{
    const std::optional<qint64> row = rowOfKey(found.key);
    return row ? std::optional(Found{*row, found.wrapped}) : std::nullopt;
}

std::optional<RecordSet::Found> RecordSet::find(const QStringList& fieldsToSearch, const TextMatch& match,
                                                bool backwards) const
{
    const std::optional<FindSearch> search = findSearch(fieldsToSearch, match, backwards);
    if (!search)
        return std::nullopt;
    registerSqlFunctions(database.handle());
    std::optional<qint64> after = search->after;
    bool wrapped = false;
    // A found row that is not part of this set (another program added it since the set was read) is
    // stepped over.
    for (int tries = 0; tries < 1000; ++tries) {
        const std::optional<qint64> key = findKey(database.handle(), *search, after);
        if (!key) {
            if (wrapped || !search->after)
                return std::nullopt;
            wrapped = true;
            after.reset();
            continue;
        }
        if (const std::optional<qint64> row = rowOfKey(*key))
            return Found{*row, wrapped};
        after = key;
    }
    return std::nullopt;
}

void RecordSet::forEachFilteredValue(int field, const std::function<void(std::string_view text)>& use) const
{
    if (field < 0 || field >= fields.size())
        return;
    // Keeps the number of '?' marks per statement bounded: 1,200 rows are read as 500, 500 and
    // 200.
    constexpr qint64 batch = 500;
    const qint64 count = recordCount();
    const QString column = quotedIdentifier(fields[field]);
    for (qint64 first = 0; first < count; first += batch) {
        const qint64 length = std::min(batch, count - first);
        QStringList marks(length, QStringLiteral("?"));
        Statement rows(database.handle(), QStringLiteral("SELECT %1 FROM %2 WHERE %3 IN (%4)")
                                              .arg(column, fromClause(), keyName(), marks.join(u',')));
        for (qint64 row = 0; row < length; ++row)
            rows.bind(static_cast<int>(row) + 1, keyAt(first + row));
        // Within a batch the values come in no promised order, and a row deleted meanwhile is left
        // out, so this suits sums but not work tied to row numbers. The view passed on does not
        // own its bytes; what is to be kept must be copied.
        while (rows.step())
            use(rows.utf8(0));
    }
}
