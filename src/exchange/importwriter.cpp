#include "exchange/importwriter.h"

#include "data/database.h"
#include "data/dataerror.h"

#include <algorithm>

namespace exchange {

namespace {

// Rows a server takes in one INSERT: a round trip for each thousand rows, the values of each field
// one array, a parameter.
constexpr int serverBatchRows = 1000;

QString insertText(const QString& table, const QStringList& fields)
{
    if (fields.isEmpty())
        return QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(table);
    return QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
        .arg(table, fields.join(u','), QStringList(fields.size(), QStringLiteral("?")).join(u','));
}

// The exchanged tables hold text only; a column of another type would refuse the batch, which then
// goes in row by row.
QString insertArraysText(const QString& table, const QStringList& fields)
{
    return QStringLiteral("INSERT INTO %1 (%2) SELECT * FROM unnest(%3)")
        .arg(table, fields.join(u','), QStringList(fields.size(), QStringLiteral("?::text[]")).join(u','));
}

// One element of a server's array literal: NULL, or the text quoted, its quotes and backslashes
// escaped.
void appendElement(QByteArray& array, const std::string& value, bool null)
{
    array += array.isEmpty() ? '{' : ',';
    if (null) {
        array += "NULL";
        return;
    }
    array += '"';
    for (const char c : value) {
        if (c == '"' || c == '\\')
            array += '\\';
        array += c;
    }
    array += '"';
}

void runSql(const Database& database, const char* sql)
{
    Statement(database.handle(), QString::fromLatin1(sql)).run();
}

} // namespace

ImportWriter::ImportWriter(const Database& database, const QString& quotedTable,
                           const QStringList& quotedFields)
    : database(database), table(quotedTable), fields(quotedFields),
      single(database.handle(), insertText(quotedTable, quotedFields))
{
    if (!database.onServer() || fields.isEmpty()) {
        bound.resize(size_t(fields.size()));
        return;
    }
    batchRows = serverBatchRows;
    values.resize(size_t(batchRows) * size_t(fields.size()));
    nulls.resize(values.size());
    places.resize(size_t(batchRows));
}

ImportWriter::~ImportWriter() = default;

void ImportWriter::bind(int at, std::string_view utf8)
{
    if (batchRows == 1) {
        single.bindStatic(at + 1, utf8);
        bound[size_t(at)] = utf8;
        return;
    }
    const size_t cell = size_t(held) * size_t(fields.size()) + size_t(at);
    values[cell].assign(utf8);
    nulls[cell] = false;
}

void ImportWriter::bindNull(int at)
{
    if (batchRows == 1) {
        single.bindNull(at + 1);
        bound[size_t(at)] = {};
        return;
    }
    nulls[size_t(held) * size_t(fields.size()) + size_t(at)] = true;
}

void ImportWriter::store(qint64& place)
{
    if (batchRows == 1) {
        single.run();
        single.reset();
        return;
    }
    places[size_t(held)] = place;
    if (++held == batchRows)
        sendBatch(place);
}

void ImportWriter::flush(qint64& place)
{
    if (held > 0)
        sendBatch(place);
}

void ImportWriter::bindHeld(Statement& insert, int firstRow, int rowCount)
{
    const auto width = size_t(fields.size());
    for (size_t i = 0; i < size_t(rowCount) * width; ++i) {
        const size_t cell = size_t(firstRow) * width + i;
        if (nulls[cell])
            insert.bindNull(int(i) + 1);
        else
            insert.bindStatic(int(i) + 1, values[cell]);
    }
}

void ImportWriter::sendBatch(qint64& place)
{
    // A refused statement spoils the whole transaction on a server: the savepoint lets it go on.
    runSql(database, "SAVEPOINT vorn_import_batch");
    try {
        if (!arrays)
            arrays = std::make_unique<Statement>(database.handle(), insertArraysText(table, fields));
        const auto width = size_t(fields.size());
        for (size_t field = 0; field < width; ++field) {
            QByteArray array;
            for (size_t row = 0; row < size_t(held); ++row)
                appendElement(array, values[row * width + field], nulls[row * width + field]);
            array += '}';
            arrays->bind(int(field) + 1, std::string_view(array.constData(), size_t(array.size())));
        }
        arrays->run();
        arrays->reset();
    } catch (const DataError& error) {
        if (error.number == ErrCancelled)
            throw;
        try {
            runSql(database, "ROLLBACK TO SAVEPOINT vorn_import_batch");
        } catch (const DataError&) {
            throw error; // the connection is gone: its own words say so
        }
        sendRowByRow(place);
    }
    runSql(database, "RELEASE SAVEPOINT vorn_import_batch");
    held = 0;
}

// The batch again, a row a statement: the first row refused throws with its place.
void ImportWriter::sendRowByRow(qint64& place)
{
    for (int row = 0; row < held; ++row) {
        bindHeld(single, row, 1);
        try {
            single.run();
        } catch (const DataError&) {
            place = places[size_t(row)];
            refusedRow = row;
            throw;
        }
        single.reset();
    }
}

QString ImportWriter::refusedValue(int at) const
{
    std::string_view value;
    if (batchRows == 1) {
        value = bound[size_t(at)];
    } else if (refusedRow >= 0) {
        const size_t cell = size_t(refusedRow) * size_t(fields.size()) + size_t(at);
        value = nulls[cell] ? std::string_view() : std::string_view(values[cell]);
    }
    return QString::fromUtf8(value.data(), qsizetype(value.size()));
}

} // namespace exchange
