#include "platform/twips.h"

#include <QWidget>

namespace platform {

// Rounds each value to pixels separately: left 8 and width 8 give 1 and 1, though 16 twips round
// to 1.
QRect twipsRect(int left, int top, int width, int height)
{
    return QRect(twipsToPixels(left), twipsToPixels(top), twipsToPixels(width), twipsToPixels(height));
}

void placeTwips(QWidget* widget, int left, int top, int width, int height)
{
    widget->setGeometry(twipsRect(left, top, width, height));
}

} // namespace platform
