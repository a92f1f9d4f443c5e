/*
 * Asks a PostgreSQL server for the sessions on the current database and turns their application
 * names into a list of hosts without duplicates.
 */
#include "data/bookpresence.h"

#include "data/database.h"
#include "data/serverconnection.h"
#include "data/statement.h"

#include <QSysInfo>

QStringList otherComputersIn(const Database& database)
{
    if (!database.onServer())
        return {};
    // Every role sees the application name of every session, whatever else it may not see.
    Statement sessions(
        database.handle(),
        QStringLiteral("SELECT DISTINCT application_name FROM pg_stat_activity WHERE datname = "
                       "current_database() AND application_name LIKE 'vorn %' AND "
                       "application_name <> ?"));
    sessions.bind(1, presenceName());
    const QString here = QSysInfo::machineHostName();
    QStringList computers;
    while (sessions.step()) {
        const QStringList words = sessions.text(0).split(u' ');
        if (words.size() < 3)
            continue;
        // The host is what stands between the first and the last word, so it may hold spaces:
        // "vorn front desk 4120" gives "front desk".
        const QString host = words.mid(1, words.size() - 2).join(u' ');
        const QString shown = host == here ? QStringLiteral("this computer") : host;
        // DISTINCT works on whole names, so two processes on one host still arrive as two rows.
        if (!computers.contains(shown))
            computers << shown;
    }
    computers.sort();
    return computers;
}
