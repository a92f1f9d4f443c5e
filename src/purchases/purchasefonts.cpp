/*
 * The platform font supplies size and weight; only its family list is replaced, with its own
 * family kept last.
 */
#include "purchases/purchasefonts.h"

#include "platform/fonts.h"

#include <QStringList>

QFont msSansSerif(double pointSize, bool bold)
{
    QFont font = platform::sansFont(pointSize, bold);
    const QStringList families = {QStringLiteral("MS Sans Serif"), QStringLiteral("Arial"),
                                  QStringLiteral("Liberation Sans"), font.family()};
    font.setFamilies(families);
    return font;
}
