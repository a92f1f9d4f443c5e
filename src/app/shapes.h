#pragma once

#include <QFont>
#include <QString>

class QLabel;
class QWidget;

// The product logo's drawing, shared by the start-up screen and the About window: a blue
// rectangle with a grey shadow along its right and bottom edges. The texts are the window's own.
void addLogoShapes(QWidget* logoBox);

// A white text on the logo at left, top, width x height twips, with transparent background; when
// the font runs wider than the box, the box grows to the right rather than cut the text.
QLabel* addLogoText(QWidget* logoBox, const QString& name, const QString& text, const QFont& font, int left,
                    int top, int width, int height);
