/*
 * Draws the logo shared by the start-up and About windows; callers add the shapes first and the
 * texts after, so that the texts lie on top.
 */
#include "app/shapes.h"

#include "platform/controls.h"
#include "platform/twips.h"

#include <QLabel>

void addLogoShapes(QWidget* logoBox)
{
    const QColor grey = platform::colorFromBgr(0x00808080);
    // The shadow first, so that the rectangle covers the pixel where they meet.
    platform::addShape(logoBox, 1440, 360, 135, 1575, grey);
    platform::addShape(logoBox, 120, 1920, 1455, 135, grey);
    // Blue in blue-green-red order. It spans 120 to 1455 twips, overlapping the right shadow,
    // which starts at 1440.
    platform::addShape(logoBox, 120, 240, 1335, 1695, platform::colorFromBgr(0x00C00000));
}

QLabel* addLogoText(QWidget* logoBox, const QString& name, const QString& text, const QFont& font, int left,
                    int top, int width, int height)
{
    auto* label = new QLabel(text, logoBox);
    label->setObjectName(name);
    label->setFont(font);
    platform::setTextColor(label, 0x00FFFFFF);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    platform::placeTwips(label, left, top, width, height);
    // The size hint depends on the font set above. A text wider than its box widens the label, so
    // it is not cut off; the height stays.
    if (label->sizeHint().width() > label->width())
        label->resize(label->sizeHint().width(), label->height());
    return label;
}
