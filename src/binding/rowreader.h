#pragma once

#include "data/recordset.h"

#include <QList>
#include <QStringList>
#include <functional>

// What a cell shows, on screen and on paper, when its value cannot be read.
inline const QString unreadableCell = QStringLiteral("(unreadable)");

using ReadFailure = std::function<void(const DataError& error)>;

// The texts of the fields of one row of a record set, for showing or printing. Qt asks for them
// while it paints, where no exception may pass: a row that cannot be read (a table dropped, a file
// damaged by another program) gives unreadableCell in every cell, as its values come in one read,
// and its failure goes to failed.
QStringList readRow(const RecordSet& records, qint64 row, const QList<int>& fields,
                    const ReadFailure& failed);
