#pragma once

#include <QtGlobal>
#include <vector>

namespace reports {

struct LinePoint
{
    double x = 0;
    double y = 0;
    qint64 row = 0; // what the point stands for (the row of the table it was read from)
    bool operator==(const LinePoint&) const = default;
};

// What a line of many points looks like drawn over `columns` pixel columns from xFrom to xTo:
// of each run of consecutive points falling in one column, its first, lowest, highest and last
// point, in the line's order, so that no peak and no trough is lost and the line still joins
// where it did. A line that has no more points than four a column is given back as it is.
std::vector<LinePoint> reduceLine(const std::vector<LinePoint>& line, double xFrom, double xTo, int columns);

} // namespace reports
