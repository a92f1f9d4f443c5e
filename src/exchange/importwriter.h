#pragma once

#include "data/statement.h"

#include <QList>
#include <QString>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class Database;

namespace exchange {

// Stores an import's rows in one table, inside the import's transaction. A file takes them one by
// one through one prepared INSERT, its values bound where they lie. A server takes a thousand rows
// in one INSERT, the values of each field bound as one array parameter (unnest): each statement is
// a round trip there, and one of thousands of parameters is slow to read. A batch the server refuses is sent
// again row by row inside a savepoint, so that the refusal names its row as on a file. Either way the first
// refused row stops the import.
class ImportWriter
{
public:
    // fields: the quoted names of the fields bound, in parameter order; none: the table's defaults.
    ImportWriter(const Database& database, const QString& quotedTable, const QStringList& quotedFields);
    ~ImportWriter();
    ImportWriter(const ImportWriter&) = delete;
    ImportWriter& operator=(const ImportWriter&) = delete;

    // The value of the row's parameter at (0-based). On a file the bytes must stay until store().
    void bind(int at, std::string_view utf8);
    void bindNull(int at);
    // Stores the row bound, or keeps it for the next batch. Throws the refusal of the database;
    // place is then that of the refused row (which may be a row kept before).
    void store(qint64& place);
    // Sends the rows kept; throws as store().
    void flush(qint64& place);
    // After a refusal: the text the refused row gave the parameter at (empty for NULL).
    QString refusedValue(int at) const;

private:
    void sendBatch(qint64& place);
    void sendRowByRow(qint64& place);
    void bindHeld(Statement& insert, int firstRow, int rowCount);

    const Database& database;
    QString table;
    QStringList fields;
    Statement single;
    std::vector<std::string_view> bound; // a file's row, as bound to single
    // A server's batch: the rows kept, their values copied (a NULL is a missing one), and places.
    int batchRows = 1;
    std::unique_ptr<Statement> arrays;
    std::vector<std::string> values;
    std::vector<bool> nulls;
    std::vector<qint64> places;
    int held = 0;
    int refusedRow = -1;
};

} // namespace exchange
