#pragma once

#include <QDateTime>
#include <QString>

namespace platform {

// The system's short date and long time, as the regional settings (QLocale()) write them.
// The long time carries no time zone.
QString shortDateText(const QDate& date);
QString longTimeText(const QTime& time);

} // namespace platform
