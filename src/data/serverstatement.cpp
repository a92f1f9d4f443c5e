/*
 * Holds one SQL statement for the server together with its values, and reads the rows that come
 * back. The constructor rewrites the '?' marks once; bind() and bindNull() fill the values by
 * position, and the first step() or question about the columns sends both. After that the result
 * stays in memory and step() only moves a row index over it, so values have to be bound before
 * that point. A new run needs reset() first.
 */
#include "data/serverstatement.h"

#include "data/dataerror.h"
#include "data/libpq.h"
#include "data/serverconnection.h"

#include <charconv>

void ServerStatement::ClearResult::operator()(pg_result* done) const
{
    pq::PQclear(done);
}

ServerStatement::ServerStatement(const ServerConnection& server, const QString& sql)
    : server(server), sql(numberedMarks(sql))
{
}

ServerStatement::~ServerStatement() = default;

// Scans bytes, not characters: the signs it looks for are ASCII, and no byte of a longer UTF-8
// character equals one of them.
QByteArray ServerStatement::numberedMarks(const QString& text)
{
    const QByteArray utf8 = text.toUtf8();
    QByteArray numbered;
    numbered.reserve(utf8.size() + 16);
    int largest = 0;
    char quote = 0; // inside '...' or "...": a '?' there is part of a text or a name
    for (qsizetype i = 0; i < utf8.size(); ++i) {
        const char c = utf8[i];
        if (quote) {
            numbered += c;
            if (c == quote)
                quote = 0; // a doubled quote closes and opens again, which reads the same
            continue;
        }
        if (c == '\'' || c == '"') {
            quote = c;
            numbered += c;
            continue;
        }
        if (c != '?') {
            numbered += c;
            continue;
        }
        qsizetype end = i + 1;
        while (end < utf8.size() && utf8[end] >= '0' && utf8[end] <= '9')
            ++end;
        // A bare mark takes one more than the largest number so far, as in SQLite: "?, ?3, ?"
        // becomes "$1, $3, $4".
        int number = largest + 1;
        if (end > i + 1)
            number = utf8.mid(i + 1, end - i - 1).toInt();
        largest = std::max(largest, number);
        numbered += '$' + QByteArray::number(number);
        // The loop's own ++i then lands on the first byte after the digits.
        i = end - 1;
    }
    return numbered;
}

void ServerStatement::bind(int index, QByteArray utf8)
{
    if (index < 1)
        throw dataError(ErrEngine, {QStringLiteral("parameter %1 out of range").arg(index)});
    // A value goes to the server as a C string, which would end it at a NUL and store the rest of the
    // text lost; the server's texts cannot hold the character anyway, so the work is refused whole.
    if (utf8.contains('\0'))
        throw dataError(ErrServerRefused,
                        {server.book(), QStringLiteral("a text holds the character NUL, which a book on a "
                                                       "server cannot store. Nothing was saved.")});
    // Grows on demand, so values may be bound in any order; a position skipped on the way stays
    // empty and goes out as NULL.
    if (values.size() < size_t(index))
        values.resize(size_t(index));
    values[size_t(index - 1)] = std::move(utf8);
}

void ServerStatement::bindNull(int index)
{
    if (values.size() < size_t(index))
        values.resize(size_t(index));
    values[size_t(index - 1)].reset();
}

void ServerStatement::execute()
{
    // The pointers borrow the bytes held in values, which must stay unchanged until the call
    // returns. An empty text still gives a valid pointer, so it remains distinct from NULL.
    std::vector<const char*> pointers;
    pointers.reserve(values.size());
    for (const std::optional<QByteArray>& value : values)
        pointers.push_back(value ? value->constData() : nullptr);
    result.reset(server.execute(sql, pointers));
    rowCount = pq::PQntuples(result.get());
    row = -1;
}

bool ServerStatement::step()
{
    if (!result)
        execute();
    // The index stops at rowCount, so steps past the end keep returning false and don't run the
    // statement again. With two rows it goes -1, 0, 1, 2.
    if (row < rowCount)
        ++row;
    return row < rowCount;
}

void ServerStatement::reset()
{
    // Drops the bound values too, unlike sqlite3_reset, so each run has to bind all of its values
    // again.
    result.reset();
    values.clear();
    row = -1;
    rowCount = 0;
}

int ServerStatement::columnCount()
{
    if (!result)
        execute();
    return pq::PQnfields(result.get());
}

QString ServerStatement::columnName(int column)
{
    if (!result)
        execute();
    return QString::fromUtf8(pq::PQfname(result.get(), column));
}

bool ServerStatement::isNull(int column) const
{
    // Before the first row and after the last, everything reads as NULL, which keeps utf8() from
    // asking libpq for a row that isn't there.
    return !result || row < 0 || row >= rowCount || pq::PQgetisnull(result.get(), row, column);
}

std::string_view ServerStatement::utf8(int column) const
{
    if (isNull(column))
        return {};
    // The view points into the result's own memory and ends with it, at reset() or destruction.
    return {pq::PQgetvalue(result.get(), row, column), size_t(pq::PQgetlength(result.get(), row, column))};
}

qint64 ServerStatement::integer(int column) const
{
    const std::string_view text = utf8(column);
    qint64 number = 0;
    std::from_chars(text.data(), text.data() + text.size(), number);
    return number;
}
