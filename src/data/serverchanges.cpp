/*
 * Builds the SQL that makes tables announce their changes, and reads those announcements back on a
 * listening connection. Both halves depend on one payload layout: the table's name, a space, then
 * the writer's application_name.
 */
#include "data/serverchanges.h"

#include "data/dataerror.h"
#include "data/libpq.h"
#include "data/statement.h"
#include "data/tabledescription.h"

namespace serverchanges {

QStringList noticeTriggers()
{
    const QString function = quotedIdentifier(QStringLiteral("vorn_tell_change"));
    // The function comes first because each trigger names it; trigger names are per table, so all
    // can share its name.
    QStringList statements{
        QStringLiteral("CREATE FUNCTION %1() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN PERFORM "
                       "pg_notify('%2', TG_TABLE_NAME || ' ' || current_setting('application_name')); "
                       "RETURN NULL; END $$")
            .arg(function, QLatin1String(channel))};
    for (const tables::Table* table : tables::fileTables)
        statements << QStringLiteral("CREATE TRIGGER %1 AFTER INSERT OR UPDATE OR DELETE OR TRUNCATE ON %2 "
                                     "FOR EACH STATEMENT EXECUTE FUNCTION %1()")
                          .arg(function, table->quoted());
    return statements;
}

} // namespace serverchanges

ChangeListener::ChangeListener(const QString& address) : connection(address)
{
    connection.run(QStringLiteral("LISTEN %1").arg(QLatin1String(serverchanges::channel)));
}

int ChangeListener::socket() const
{
    return pq::PQsocket(connection.handle());
}

QStringList ChangeListener::takeChanged()
{
    // PQnotifies only hands out what has already been read from the socket, so the input is
    // consumed first.
    if (!pq::PQconsumeInput(connection.handle()))
        throw dataError(
            ErrServerUnreachable,
            {connection.book(), QString::fromUtf8(pq::PQerrorMessage(connection.handle())).trimmed()});
    // With " vorn kitchen 41" here, "accounts vorn kitchen 41" is skipped, while "accounts vorn
    // kitchen 52" yields "accounts".
    const QString ours = u' ' + presenceName();
    QStringList changed;
    while (PGnotify* notice = pq::PQnotifies(connection.handle())) {
        const QString payload = QString::fromUtf8(notice->extra);
        // The notice belongs to the caller; its text has been copied by now.
        pq::PQfreemem(notice);
        if (payload.endsWith(ours))
            continue;
        const QString table = payload.section(u' ', 0, 0);
        if (!changed.contains(table))
            changed << table;
    }
    return changed;
}
