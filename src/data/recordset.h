#pragma once

#include "data/dataerror.h"
#include "data/querydescription.h"
#include "data/rowkeys.h"
#include "data/viewkeys.h"

#include <QHash>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

class Database;

// Whether a column declared with this type keeps every text exactly as written (TEXT or no type),
// rather than turning what looks like a number into one (REAL, NUMERIC, INTEGER...).
bool keepsTextExactly(const QString& declaredType);

// An updatable, ordered set of the rows of one record source: a table name, or a query text run
// as given (then the set can be read, not changed). Rows come in the table's rowid order, the
// order in which they were added, unless a view filters or sorts them (setView). The set holds the row keys
// (rowids) only; values are fetched on demand, a page at a time, so that a million rows open quickly and in
// little memory (the keys too are read a chunk at a time, see RowKeys).
//
// The current position is 0-based, or -1 when no row is current (an empty set, or the add-new
// buffer). A bookmark is a rowid. Every failing operation throws a DataError.
class RecordSet
{
public:
    using Bookmark = qint64;
    // A row's values as the bound controls give them: field index -> text.
    using Values = QHash<int, QString>;

    RecordSet(const Database& database, const QString& source);
    // The same, reading the scan's field of every row in the pass that counts the rows (a field
    // the source lacks is not scanned: the set then counts its rows as usual). countLater: a large
    // table in a file may open without counting its rows (see RowKeys), its count given later by
    // settleCount.
    RecordSet(const Database& database, const QString& source, const RowScan& scan, bool countLater = false);

    const QStringList& fieldNames() const { return fields; }
    int fieldIndex(const QString& name) const; // -1 when the set has no such field
    bool isUpdatable() const { return !query && !shape.unchangeable; }
    // Why a table source cannot be changed through this set, when another program made it so: a
    // view in its place, a table WITHOUT ROWID, fields that hide the row number. Its rows are then
    // numbered in the order they come and shown.
    std::optional<DataError> whyUnchangeable() const;

    // Until isCountKnown, an upper bound: the rows in the gaps of the keys read as rows deleted
    // elsewhere, with empty values. What relies on the count makes it exact first (requireCount).
    qint64 recordCount() const { return viewKeys ? viewKeys->count() : keys.count(); }
    bool isCountKnown() const { return viewKeys || keys.countKnown(); }
    void requireCount() { keys.countNow(); } // counts here when the count is not known yet
    // The number of the table's rows up to upToKey, counted apart: the set's count when upToKey is
    // its largest key on opening. The current record stays current (its position may move up).
    // False when nothing changed.
    bool settleCount(qint64 count, qint64 upToKey);
    qint64 absolutePosition() const { return position; }
    bool isAdding() const { return adding; }
    bool hasCurrent() const { return position >= 0; }

    // The stored value of a row (0-based position) or of the current row; the add-new buffer
    // and no current row read as empty texts.
    QString value(qint64 row, int field) const;
    QString currentValue(int field) const;
    // True when a stored value is not text (a BLOB, or bytes that are not UTF-8): value() then
    // gives a marked stand-in, and update() refuses to write over it.
    bool isNotText(qint64 row, int field) const;

    // False for a field whose declared type gives it a numeric affinity (REAL, NUMERIC,
    // INTEGER...): SQLite would turn "007" into 7 and keep only 15 digits. Such a field is never
    // written through this set.
    bool keepsExactText(int field) const { return !inexactTypes.contains(field); }
    // "'Price -kg or by unit-' as REAL" for each such field among these, in their order.
    QStringList inexactDeclarations(const QStringList& names) const;

    void moveFirst();
    void moveLast();
    void moveNext();     // stays on the last row at the end
    void movePrevious(); // stays on the first row at the beginning
    void moveTo(qint64 row);

    Bookmark bookmark() const;
    Bookmark bookmarkAt(qint64 row) const { return keyAt(row); } // of any row, current or not
    std::optional<qint64> rowOfBookmark(Bookmark bookmark) const { return rowOfKey(bookmark); }
    void setBookmark(Bookmark bookmark);
    Bookmark lastModified() const;

    // Starts the add-new buffer: no row is current until update() stores it or cancelAdd() drops it.
    void addNew();
    void cancelAdd();
    // Stores the values into the current row, or inserts the add-new buffer as a new last row
    // (which becomes current). One transaction; the row is the last modified one afterwards.
    // A stored row is first checked, inside that transaction, to hold still the values read of the
    // fields being changed: read gives them as the window read them (a field missing there: the
    // value this set read last). Where another program changed one of them to something other than
    // the value given, nothing is written and a RecordConflict names each such field; a row deleted
    // meanwhile throws ErrRecordDeleted. After a conflict the row is read afresh.
    void update(const Values& values, const Values& read = {});
    // Removes the current row; the next row becomes current, or the new last row, or none.
    void deleteCurrent();
    // Reads the row keys again from the file; the first row becomes current.
    void refresh();
    // The same in steps, so that the long part, placing far records of a large set (a sorted view,
    // keys with gaps: a pass over the rows), can run apart on another connection to the same book (a
    // worker's): what the set needs, the keys read there with those records placed, and the keys
    // handed back here. keysVersion tells whether the set's keys changed meanwhile.
    struct RefreshRequest
    {
        QString from;
        QString key;
        QueryDescription view;
        std::vector<Bookmark> placed; // the first one is the current record's, when there is one
    };
    struct Refreshed
    {
        std::optional<RowKeys> keys;
        std::unique_ptr<ViewKeys> view;
    };
    RefreshRequest refreshRequest(std::vector<Bookmark> placed) const;
    static Refreshed readRefreshed(Connection connection, const RefreshRequest& request);
    void refresh(Refreshed read);
    qint64 keysVersion() const { return keysChanges; }

    // Shows the rows the view selects, in its order; the default view is every row in stored
    // order. The current row stays current when the view holds it, else the first row is.
    void setView(const QueryDescription& view);
    const QueryDescription& view() const { return currentView; }
    // The same in two steps, so that the long part can run apart, on another connection to the same
    // file (a worker's): what the view needs of the set, the view's keys read on that connection
    // (a filter or sort over every row), and the view set from them here.
    struct ViewRequest
    {
        QString from;
        QString key;
        QueryDescription view;
        ViewKeys::Unfiltered rows;
        std::optional<qint64> kept; // the current row, kept current where the view shows it
        bool counted = true;        // false: rows.count is an upper bound, counted with the view
    };
    ViewRequest viewRequest(const QueryDescription& view) const;
    static std::unique_ptr<ViewKeys> readViewKeys(Connection connection, const ViewRequest& request);
    void setView(const QueryDescription& view, std::unique_ptr<ViewKeys> keys);
    // A far row of the view read apart in the same way: a copy of the view's keys as read so far
    // (none without a view), the row read into it on that connection, and the copy handed back by
    // setView. Nothing read is read again: the places known stay known.
    std::unique_ptr<ViewKeys> viewKeysAsRead() const;
    static void readViewRow(Connection connection, ViewKeys& keys, qint64 row);
    // The runs of rows [first, end) of the view whose keys are read (none without a view).
    std::vector<std::pair<qint64, qint64>> viewRowsRead() const;

    // The next row after the current one (backwards: before it) in the set's order whose field,
    // or one of the fields, matches; from the first (last) row when none is current. Past the
    // end the search goes on from the other end: wrapped says so. Runs as one SQL query.
    struct Found
    {
        qint64 row;
        bool wrapped;
    };
    std::optional<Found> find(const QStringList& fields, const TextMatch& match,
                              bool backwards = false) const;
    // The same in steps, so that the search, a pass over the rows, can run on another connection to
    // the same file (a worker's): what the set asks for (none: nothing to find), the first matching
    // key, going on from the other end once, and that key's row here (none: not one of the set's
    // rows, added elsewhere since; find() then steps over it).
    struct FindSearch
    {
        QString from;
        QString key;
        QueryDescription view;
        SqlCondition match;
        std::optional<qint64> after; // the current row's key
        bool backwards = false;
    };
    std::optional<FindSearch> findSearch(const QStringList& fields, const TextMatch& match,
                                         bool backwards = false) const;
    struct FoundKey
    {
        qint64 key;
        bool wrapped;
    };
    static std::optional<FoundKey> searchKey(Connection connection, const FindSearch& search);
    std::optional<Found> foundRow(const FoundKey& found) const;

    // The stored text of the field in every row of the set, in no particular order, as UTF-8
    // bytes valid during the call. The rows are looked up by their keys, so that the filter of a
    // view is not evaluated a second time (the totals of what a list shows).
    void forEachFilteredValue(int field, const std::function<void(std::string_view text)>& use) const;

private:
    struct Shape
    {
        QString select; // every row, its key first as vorn_rowid
        QString key;    // the key's name in from()
        bool direct;    // from() is the table itself, keyed by its row number
        std::optional<DataErrorNumber> unchangeable;
        QString from(const QString& source) const;
    };
    static Shape shapeOf(Connection connection, const QString& source, bool query);
    static Shape serverShapeOf(Connection connection, const QString& source, bool query);

    struct Page
    {
        qint64 firstRow;
        std::vector<QStringList> rows;
        std::vector<QList<int>> notText; // per row, the fields whose value is not text
    };

    void requireCurrent() const;
    void requireUpdatable() const;
    const Page& pageOf(qint64 row) const;
    const QStringList& rowValues(qint64 row) const;
    qint64 keyAt(qint64 row) const;
    std::optional<qint64> rowOfKey(qint64 key) const;
    QString fromClause() const;
    QString keyName() const;
    static std::optional<qint64> findKey(Connection connection, const FindSearch& search,
                                         std::optional<qint64> after);
    void readDeclaredTypes();
    bool rowExists(qint64 key) const;
    void requireUnchanged(qint64 key, const QList<int>& order, const Values& values,
                          const Values& read) const;
    void requireWritable(const Values& values) const;
    QString selectSql() const;
    [[noreturn]] void throwRefusal(const DataError& error, const Values& values) const;

    const Database& database;
    QString source;
    bool query = false;
    Shape shape;                   // before the fields, which are read through it
    std::vector<int> fieldColumns; // each field's column in selectSql(), before the fields
    QStringList fields;
    QHash<int, QString> inexactTypes; // field index -> declared type
    RowKeys keys;
    QueryDescription currentView;
    std::unique_ptr<ViewKeys> viewKeys; // when the view filters or sorts
    qint64 keysChanges = 0;             // every change of keys or viewKeys counts one
    qint64 position = -1;
    bool adding = false;
    std::optional<Bookmark> lastModifiedKey;
    mutable QHash<qint64, Page> pages; // page number -> fetched values
};
