#pragma once

#include "data/connection.h"

#include <functional>

class TableRows;
namespace tables {
struct Table;
}

// Writes the rows of one described table into another book, each under the key it has (rowid in a
// file, vorn_key on a server), in stored order, so that every reference by key (the hand choices,
// the menu) stays right. Values go as they are read: text as its bytes, NULL as NULL, a file's
// values of other types unchanged into another file; never through a number. The target's
// table must be empty and its transaction open.
namespace tablecopy {

// Copies every row the reader gives into the target; rowCopied is told after each row. On a server
// the key column's identity moves past the largest key copied, so that new rows get new keys.
// Throws DataError: a value the target refuses, or one that a server cannot keep (bytes that are
// not text) with its table, row and field named.
void copyRows(TableRows& rows, Connection target, const std::function<void()>& rowCopied = {});

} // namespace tablecopy
