#pragma once

#include "data/snapshot.h"

#include <QString>
#include <functional>

class QWidget;

// A snapshot the user asked for (Back up now), made on a worker with the progress dialog over the
// window (see workprogress.h): the windows stay painted while the file is copied, and Cancel stops
// the copy, of which nothing is left; the result then says so.
// thenOnTheWorker runs there after a copy was taken (the Backups window reads what it lists).
SnapshotResult takeSnapshotWithProgress(QWidget* window, const QString& databasePath, SnapshotKind kind,
                                        const std::function<void()>& thenOnTheWorker = {});
