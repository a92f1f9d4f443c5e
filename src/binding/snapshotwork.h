#pragma once

#include "data/snapshot.h"

#include <QString>

class QWidget;

// A snapshot the user asked for (Back up now), made on a worker with the progress dialog over the
// window (see workprogress.h): the windows stay painted while the file is copied, and Cancel stops
// the copy, of which nothing is left; the result then says so.
SnapshotResult takeSnapshotWithProgress(QWidget* window, const QString& databasePath, SnapshotKind kind);
