#pragma once

#include <QString>

// What Vorn does with its database file when it starts: the day's first start takes the daily
// snapshot. A snapshot that fails is told once, in words, and Vorn opens anyway.
void checkOnOpening(const QString& databasePath);
