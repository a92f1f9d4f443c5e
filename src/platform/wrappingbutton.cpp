/*
 * Paints the button in two steps, the style's own drawing without a caption and then the wrapped
 * caption over it.
 */
#include "platform/wrappingbutton.h"

#include <QStyleOptionButton>
#include <QStylePainter>

namespace platform {

void WrappingButton::paintEvent(QPaintEvent*)
{
    QStylePainter painter(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    const QString caption = option.text;
    // Cleared before drawControl, which would otherwise draw the caption too, on one line beneath
    // the wrapped one.
    option.text.clear();
    painter.drawControl(QStyle::CE_PushButton, option);
    const QRect area = style()->subElementRect(QStyle::SE_PushButtonContents, &option, this);
    const int flags = Qt::AlignCenter | Qt::TextWordWrap | Qt::TextShowMnemonic;
    painter.drawItemText(area, flags, option.palette, isEnabled(), caption, QPalette::ButtonText);
}

} // namespace platform
