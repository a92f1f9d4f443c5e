#pragma once

#include <QString>

// What Vorn does with its database file when it starts: the day's first start takes the daily
// snapshot. A snapshot that fails is told once, in words, and Vorn opens anyway. A file SQLite
// finds damaged is told, and the latest backup that passes its check is offered in its place.
void checkOnOpening(const QString& databasePath);
