#pragma once

#include <QColor>
#include <QString>
#include <QWidget>

class QLabel;
class QLineEdit;

namespace platform {

// A label of a window at left, top, width x height twips: its text starts at the top left and
// wraps within the label.
QLabel* addLabel(QWidget* container, const QString& name, const QString& text, int left, int top, int width,
                 int height);

// A box that shows a figure and takes no typing; its label is its buddy, so that a screen reader
// names it. Without a container it is placed later.
QLineEdit* lockedBox(const QString& name, QLabel* label, QWidget* container = nullptr,
                     const QString& text = QString());

// The colours &H00BBGGRR& of the window descriptions: the background fills the whole widget.
void setBackground(QWidget* widget, unsigned bgr);
void setTextColor(QWidget* widget, unsigned bgr);

// A filled rectangle with a one-pixel outline: the windows' shapes and lines. It only draws:
// clicks and keys pass through it to what lies beneath.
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

} // namespace platform
