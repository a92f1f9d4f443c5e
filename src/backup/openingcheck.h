#pragma once

#include <QString>

// What Vorn does with its book when it starts: the day's first start takes the daily snapshot, of a
// file or of a server book, on a worker with its progress shown and Cancel (snapshotwork.h). A
// snapshot that fails or is cancelled is told once, in words, and Vorn opens anyway. A file SQLite
// finds damaged is told, and the latest backup that passes its check is offered in its place.
void checkOnOpening(const QString& databasePath);
