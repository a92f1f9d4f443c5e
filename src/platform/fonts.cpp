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
    return makeFont(QStringLiteral("Sans Serif"), QFont::SansSerif, pointSize, bold);
}

QFont serifFont(double pointSize, bool bold)
{
    return makeFont(QStringLiteral("Serif"), QFont::Serif, pointSize, bold);
}

} // namespace platform
