#pragma once

#include "data/connection.h"

#include <QString>
#include <functional>

// Whether a copy of a book holds what the book holds: every described table the same rows, under
// the same keys, in the same order, with the same values byte for byte (NULL apart from the empty
// text). Where both books are files, the values' SQLite types must match too.
namespace bookcompare {

// The first difference in words ("the field Debit of the row of key 12 of the table balance
// differs"), or an empty text where there is none. rowCompared is told after every row.
QString firstDifference(Connection book, Connection copy, const std::function<void()>& rowCompared = {});

} // namespace bookcompare
