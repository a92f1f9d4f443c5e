/*
 * Thins a line of many points to what a given pixel width can show, in one pass that gathers
 * neighbouring points of the same column and keeps up to four of each run.
 */
#include "reports/linereduction.h"

#include <algorithm>
#include <cmath>

namespace reports {

std::vector<LinePoint> reduceLine(const std::vector<LinePoint>& line, double xFrom, double xTo, int columns)
{
    // The test written as !(xTo > xFrom) also catches NaN, and keeps the division below from
    // dividing by zero.
    if (columns <= 0 || line.size() <= static_cast<size_t>(columns) * 4 || !(xTo > xFrom))
        return line;
    const double perColumn = static_cast<double>(columns) / (xTo - xFrom);
    const auto columnOf = [&](double x) {
        // A point at xTo falls one past the end: from 0 to 100 over 10 columns, x = 100 gives 10,
        // clamped to 9.
        return std::clamp(static_cast<long>(std::floor((x - xFrom) * perColumn)), 0L,
                          static_cast<long>(columns) - 1);
    };
    std::vector<LinePoint> reduced;
    reduced.reserve(static_cast<size_t>(columns) * 4);
    size_t begin = 0;
    while (begin < line.size()) {
        const long column = columnOf(line[begin].x);
        size_t end = begin + 1;
        size_t lowest = begin;
        size_t highest = begin;
        for (; end < line.size() && columnOf(line[end].x) == column; ++end) {
            if (line[end].y < line[lowest].y)
                lowest = end;
            if (line[end].y > line[highest].y)
                highest = end;
        }
        // The four in the order they come, each once.
        size_t kept[4] = {begin, std::min(lowest, highest), std::max(lowest, highest), end - 1};
        // The indexes ascend, so equal ones are neighbours.
        for (int i = 0; i < 4; ++i) {
            if (i == 0 || kept[i] != kept[i - 1])
                reduced.push_back(line[kept[i]]);
        }
        begin = end;
    }
    return reduced;
}

} // namespace reports
