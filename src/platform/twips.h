#pragma once

#include <QColor>
#include <QRect>

class QWidget;

// Window geometry is given in twips (1/1440 inch). At 96 logical dpi 15 twips make one logical
// pixel; Qt scales logical pixels on high-dpi screens.
namespace platform {

constexpr int twipsPerPixel = 15;

constexpr int twipsToPixels(int twips)
{
    return (twips + (twips >= 0 ? twipsPerPixel / 2 : -twipsPerPixel / 2)) / twipsPerPixel;
}

constexpr int pixelsToTwips(int pixels)
{
    return pixels * twipsPerPixel;
}

QRect twipsRect(int left, int top, int width, int height);

// Places a control at left, top with width x height, all in twips, relative to its container.
void placeTwips(QWidget* widget, int left, int top, int width, int height);

// Colours are written &H00BBGGRR& in the window descriptions.
constexpr QColor colorFromBgr(unsigned bgr)
{
    return QColor(static_cast<int>(bgr & 0xFF), static_cast<int>((bgr >> 8) & 0xFF),
                  static_cast<int>((bgr >> 16) & 0xFF));
}

} // namespace platform
