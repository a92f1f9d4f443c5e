#pragma once

#include <QFont>

namespace platform {

// "MS Sans Serif" maps to the system's sans font, "Times New Roman" to a serif font.
QFont sansFont(double pointSize, bool bold = false);
QFont serifFont(double pointSize, bool bold = false);

} // namespace platform
