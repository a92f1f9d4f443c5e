#pragma once

#include <QString>
#include <QStringList>

namespace exchange {

// One of the four tables of the database file a user exchanges, with its fields in their stored
// order, as the table description (data/tabledescription.h) gives them.
struct TableFields
{
    QString name;
    QStringList fields;
    QStringList decimalFields; // the fields that keep exact decimal numbers
    QString shownName;         // as the windows name it ("Purchases"); the command line takes name
    // The amounts kept in the form the Purchase window's total box writes: a blank before zero or
    // a positive number (" 7.5", "-6").
    QStringList totalFields = {};
    bool isDecimal(int field) const { return decimalFields.contains(fields.at(field)); }
    bool isTotal(int field) const { return totalFields.contains(fields.at(field)); }
};

// product, infoinventaire, recipes and balance (tables::exchangedTables).
const QList<TableFields>& vornTables();
// The table of that name, blanks around it and case ignored; null when none.
const TableFields* findTable(const QString& name);
// A name as the mapping compares it: case and blanks ignored ("product name" names "Product Name").
QString comparableName(const QString& name);

} // namespace exchange
