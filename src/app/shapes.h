#pragma once

#include <QColor>
#include <QWidget>

// A filled rectangle with a one-pixel outline, placed in twips like any control. It only draws:
// clicks and keys pass through it to what lies beneath (the windows' shapes and lines).
class Shape : public QWidget
{
public:
    Shape(QWidget* container, const QColor& fill, const QColor& outline);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor fill;
    QColor outline;
};

// A shape at left, top, width x height twips in the container; the outline defaults to the fill.
Shape* addShape(QWidget* container, int left, int top, int width, int height, const QColor& fill,
                const QColor& outline = QColor());

// The product logo's drawing, shared by the start-up screen and the About window: a blue
// rectangle with a grey shadow along its right and bottom edges. The texts are the window's own.
void addLogoShapes(QWidget* logoBox);

class QLabel;

// A white text on the logo at left, top, width x height twips, with transparent background; when
// the font runs wider than the box, the box grows to the right rather than cut the text.
QLabel* addLogoText(QWidget* logoBox, const QString& name, const QString& text, const QFont& font, int left,
                    int top, int width, int height);
