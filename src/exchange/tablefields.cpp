/*
 * Builds the list of exchangeable tables from the table descriptions and finds one by name,
 * comparing names without case or blanks.
 */
#include "exchange/tablefields.h"

#include "data/tabledescription.h"

namespace exchange {

const QList<TableFields>& vornTables()
{
    // Filled on the first call and kept until the program ends, so the pointers findTable() gives
    // out stay valid.
    static const QList<TableFields> exchanged = [] {
        QList<TableFields> made;
        for (const tables::Table* table : tables::exchangedTables) {
            TableFields fields{
                table->tableName(), table->fieldNames(), {}, QString::fromUtf8(table->shownName)};
            for (const tables::Column& column : table->columns) {
                if (column.isAmount())
                    fields.decimalFields << column.fieldName();
                // Tested apart from isAmount(): one column can stand in both lists.
                if (column.blankBeforePositive)
                    fields.totalFields << column.fieldName();
            }
            made << fields;
        }
        return made;
    }();
    return exchanged;
}

QString comparableName(const QString& name)
{
    QString result;
    result.reserve(name.size());
    for (const QChar c : name) {
        // Inner blanks go too: " Product Name" and "productname" both become "productname".
        if (!c.isSpace())
            result.append(c.toCaseFolded());
    }
    return result;
}

const TableFields* findTable(const QString& name)
{
    const QString wanted = comparableName(name);
    for (const TableFields& table : vornTables()) {
        if (comparableName(table.name) == wanted)
            return &table;
    }
    return nullptr;
}

} // namespace exchange
