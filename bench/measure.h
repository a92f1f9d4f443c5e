#pragma once

#include <QString>
#include <QStringList>
#include <vector>

// How the benchmark's driver times a side and reads what it printed.
struct Timing
{
    double ms = -1;
    long peakKiB = 0;
    QString output; // what the process printed
    bool exited = false;
};

// Runs a program as a whole process, its standard output into a file; wall time from fork to exit
// and its peak memory from wait4, the same measure for both sides.
Timing timeProcess(const QStringList& command, const QString& outputFile);
// A result in the stored form of its numbers ("7.50" and "7.5" are the same), cells joined by '|'.
QString normalized(const QString& result);
// A result as the table shows it: a long one (the rows of a sort) by its count and its last value.
QString shownResult(const QString& normalizedResult);
// The line "key<TAB>value" of a child's output.
QString outputLine(const QString& output, const QString& key);
double median(std::vector<double> values);
