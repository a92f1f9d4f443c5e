#pragma once

#include <QString>
#include <QStringList>
#include <string>
#include <vector>

namespace exchange {

// One row of a source, as UTF-8 texts; a missing value (NULL) is marked apart from an empty text.
struct SourceRow
{
    std::vector<std::string> values;
    std::vector<bool> missing;
    qint64 place = 0; // the line of a CSV file, the row number of an Access table
};

// Rows to import: a CSV file or a table of an Access database, read forward once.
class RowSource
{
public:
    virtual ~RowSource() = default;
    virtual QStringList columns() const = 0;
    // False at the end, or when the source cannot be read further (then error() says why).
    virtual bool next(SourceRow& row) = 0;
    virtual QString error() const = 0;
    // "line" for a text file, "row" for a table: how a message names a row's place.
    virtual QString placeWord() const = 0;
    // Whether amounts come in the stored form whatever the locale (a database gives numbers so).
    virtual bool amountsInStoredForm() const { return false; }
};

} // namespace exchange
