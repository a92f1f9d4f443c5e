#include "app/shapes.h"

#include "platform/twips.h"

#include <QLabel>
#include <QPainter>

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
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

Shape* addShape(QWidget* container, int left, int top, int width, int height, const QColor& fill,
                const QColor& outline)
{
    auto* shape = new Shape(container, fill, outline.isValid() ? outline : fill);
    platform::placeTwips(shape, left, top, width, height);
    return shape;
}

void addLogoShapes(QWidget* logoBox)
{
    const QColor grey = platform::colorFromBgr(0x00808080);
    // The shadow first, so that the rectangle covers the pixel where they meet.
    addShape(logoBox, 1440, 360, 135, 1575, grey);
    addShape(logoBox, 120, 1920, 1455, 135, grey);
    addShape(logoBox, 120, 240, 1335, 1695, platform::colorFromBgr(0x00C00000));
}

QLabel* addLogoText(QWidget* logoBox, const QString& name, const QString& text, const QFont& font, int left,
                    int top, int width, int height)
{
    auto* label = new QLabel(text, logoBox);
    label->setObjectName(name);
    label->setFont(font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, Qt::white);
    label->setPalette(palette);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    platform::placeTwips(label, left, top, width, height);
    if (label->sizeHint().width() > label->width())
        label->resize(label->sizeHint().width(), label->height());
    return label;
}
