#include "platform/fonts.h"

namespace platform {

namespace {

QFont makeFont(const QString& family, QFont::StyleHint hint, double pointSize, bool bold)
{
    QFont font(family);
    font.setStyleHint(hint);
    font.setPointSizeF(pointSize);
    font.setBold(bold);
    return font;
}

} // namespace

QFont sansFont(double pointSize, bool bold)
{
    // Liberation Sans and Serif have the metrics of the fonts the windows were laid out for.
    return makeFont(QStringLiteral("Liberation Sans"), QFont::SansSerif, pointSize, bold);
}

QFont serifFont(double pointSize, bool bold)
{
    return makeFont(QStringLiteral("Liberation Serif"), QFont::Serif, pointSize, bold);
}

} // namespace platform
