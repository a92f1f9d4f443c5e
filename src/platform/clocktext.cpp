#include "platform/clocktext.h"

#include <QLocale>
#include <QRegularExpression>

namespace platform {

QString shortDateText(const QDate& date)
{
    return QLocale().toString(date, QLocale::ShortFormat);
}

QString longTimeText(const QTime& time)
{
    // The locale's long format ends with the zone ("t"); a clock on the desktop shows none.
    QString format = QLocale().timeFormat(QLocale::LongFormat);
    format.remove(QRegularExpression(QStringLiteral("\\s*\\bt+\\b\\s*")));
    return QLocale().toString(time, format.trimmed());
}

} // namespace platform
