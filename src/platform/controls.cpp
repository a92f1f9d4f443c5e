/*
 * Builds the simple controls that windows are made of: wrapped labels, read-only boxes and drawn
 * rectangles, and sets widget colours. Labels and shapes are placed in twips through placeTwips,
 * while a locked box is left for the caller to place. Whatever is given a container becomes its
 * child, and Qt deletes it with that container.
 */
#include "platform/controls.h"

#include "platform/twips.h"

#include <QLabel>
#include <QLineEdit>
#include <QPainter>

namespace platform {

QLabel* addLabel(QWidget* container, const QString& name, const QString& text, int left, int top, int width,
                 int height)
{
    auto* label = new QLabel(text, container);
    label->setObjectName(name);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    placeTwips(label, left, top, width, height);
    return label;
}

QLineEdit* lockedBox(const QString& name, QLabel* label, QWidget* container, const QString& text)
{
    // Without a container the box has no parent, and belongs to the caller until it is given one.
    auto* box = new QLineEdit(text, container);
    box->setObjectName(name);
    // Read-only and not disabled, so its text can still be selected and copied.
    box->setReadOnly(true);
    label->setBuddy(box);
    return box;
}

void setBackground(QWidget* widget, unsigned bgr)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, colorFromBgr(bgr));
    widget->setPalette(palette);
    // A child widget does not fill its own background by default, so the palette colour alone
    // would not show.
    widget->setAutoFillBackground(true);
}

void setTextColor(QWidget* widget, unsigned bgr)
{
    QPalette palette = widget->palette();
    // WindowText is the role labels draw with; a line edit takes its text colour from another
    // role.
    palette.setColor(QPalette::WindowText, colorFromBgr(bgr));
    widget->setPalette(palette);
}

Shape::Shape(QWidget* container, const QColor& fill, const QColor& outline)
    : QWidget(container), fill(fill), outline(outline)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
}

void Shape::paintEvent(QPaintEvent* event)
{
    Q_UNUSED(event);
    QPainter painter(this);
    painter.fillRect(rect(), fill);
    painter.setPen(outline);
    // A one-pixel outline reaches one pixel past the rectangle's width and height. For a widget 10
    // pixels wide the shrunk rectangle puts the right edge at pixel 9, the last one inside.
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

Shape* addShape(QWidget* container, int left, int top, int width, int height, const QColor& fill,
                const QColor& outline)
{
    // The default outline is an invalid colour, which stands for "same as the fill".
    auto* shape = new Shape(container, fill, outline.isValid() ? outline : fill);
    placeTwips(shape, left, top, width, height);
    return shape;
}

} // namespace platform
