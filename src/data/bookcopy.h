#pragma once

#include "data/connection.h"

#include <QString>
#include <atomic>
#include <functional>

// Copies a whole book into a new one, from a file to a server, from a server to a file, or between
// two files (or two servers), exactly and all or nothing: every described table in stored order
// with its row keys kept, every value as its exact text. The source is read through a read-only
// connection of its own, in one snapshot; a file of an older layout version is first upgraded as
// any opening upgrades it (with its copy beside it). The target must be new (see copytarget.h).
// At the end the copy is read back and compared with the source, table by table, value by value;
// a difference gives the copy up, and nothing is left of it.
namespace bookcopy {

// How far a copy is, told every progressStep rows of each stage and at its end: a book smaller
// than that is copied without a word.
struct Progress
{
    enum class Stage { Copying, Comparing };
    Stage stage = Stage::Copying;
    qint64 done = 0;
    qint64 total = 0;
};
inline constexpr qint64 progressStep = 100000;

struct Outcome
{
    bool ok = false;
    QString message; // what was copied, or why nothing was, in words
    qint64 rows = 0;
};

// from and to: a file's name or a server book's address (postgresql://...). A password the
// server asks for comes as serverconnection.h says. stop: once set (from any thread), the copy is
// given up at its next row, and nothing is left of it.
Outcome copyBook(const QString& from, const QString& to,
                 const std::function<void(const Progress&)>& progress = {},
                 const std::atomic<bool>* stop = nullptr);

// Writes every described table of source into target as copyBook does (keys kept, stored order),
// inside target's open transaction; target's tables must be empty. rowCopied is told after every
// row. Throws DataError, its text naming the table.
void copyTables(Connection source, Connection target, const std::function<void()>& rowCopied = {});

} // namespace bookcopy
