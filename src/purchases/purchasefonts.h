#pragma once

#include <QFont>

// "MS Sans Serif" for the purchase windows: the system's font with that font's metrics (Arial,
// Liberation Sans) where there is one, so that the labels fit the widths they were laid out for;
// otherwise the platform's sans font.
QFont msSansSerif(double pointSize, bool bold = false);
