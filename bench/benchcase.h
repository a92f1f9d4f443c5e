#pragma once

#include <QList>
#include <QString>
#include <functional>

// One timed case of the benchmark: it runs in a process of its own, so that its peak memory is
// its own, and prints "name  milliseconds  peak-RSS-KiB".
struct BenchCase
{
    QString name;
    QString sqliteReference; // the sqlite3 command's SQL it is compared with; {dir}: the file's folder
    std::function<void(const QString& databasePath)> run;
    bool onCopy = false; // the case and its reference change the file: each gets a fresh copy
};

QList<BenchCase> benchCases();
