#pragma once

#include "data/snapshot.h"

#include <QString>
#include <functional>

class QWidget;

// A snapshot the user asked for (Back up now), made on a worker with the progress dialog over the
// window (see workprogress.h): the windows stay painted while the book is copied, and Cancel stops
// the copy, of which nothing is left; the result then says so. A server book is copied through
// connections of the worker's own, row counts shown as they go.
// thenOnTheWorker runs there after a copy was taken (the Backups window reads what it lists).
SnapshotResult takeSnapshotWithProgress(QWidget* window, const QString& databasePath, SnapshotKind kind,
                                        const std::function<void()>& thenOnTheWorker = {});

// The day's first copy of a file or a server book, when the folder holds none of today, made as
// Back up now makes one; window may be null (before the first window). Cancelled, it leaves nothing
// and says that the day's copy was not made (the next start tries again). NotDue when there is one.
SnapshotResult takeDailySnapshotWithProgress(QWidget* window, const QString& databasePath);
