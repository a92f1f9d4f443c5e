#pragma once

#include <QFont>

namespace platform {

// The fonts every window was laid out in: "MS Sans Serif" maps to Liberation Sans, "Times New
// Roman" to Liberation Serif, which have those fonts' metrics (fontconfig gives Arial or another
// of the same metrics where Liberation is missing), so that labels fit the widths they were given.
QFont sansFont(double pointSize, bool bold = false);
QFont serifFont(double pointSize, bool bold = false);

} // namespace platform
