/*
 * Turns a server address into a local folder path without opening a connection. The address is
 * parsed once into a keyword map; host, port and database are then each looked up in that map, in
 * the environment and in a default, in that order. Each piece is cleaned before the three are
 * joined, and nothing here creates the folder.
 */
#include "data/serverbackupfolder.h"

#include "data/dataerror.h"
#include "data/libpq.h"

#include <QDir>
#include <QHash>
#include <QStandardPaths>

namespace {

// The address's own keywords, as libpq reads a URI or a "key=value" text; empty where it cannot.
QHash<QString, QString> addressParts(const QString& address)
{
    QHash<QString, QString> parts;
    try {
        pq::load();
    } catch (const DataError&) {
        return parts; // no libpq, no server book: the defaults name the folder
    }
    char* error = nullptr;
    PQconninfoOption* options = pq::PQconninfoParse(address.toUtf8().constData(), &error);
    if (error)
        pq::PQfreemem(error);
    // A failed parse returns null, which skips the loop and leaves the map empty; otherwise the
    // array ends at an entry whose keyword is null.
    for (PQconninfoOption* option = options; option && option->keyword; ++option) {
        if (option->val && *option->val)
            parts.insert(QString::fromUtf8(option->keyword), QString::fromUtf8(option->val));
    }
    if (options)
        pq::PQconninfoFree(options);
    return parts;
}

QString part(const QHash<QString, QString>& parts, const char* keyword, const char* variable,
             const QString& fallback)
{
    const QString given = parts.value(QString::fromLatin1(keyword));
    if (!given.isEmpty())
        return given;
    // A variable that is set but empty counts as unset.
    const QString set = qEnvironmentVariable(variable);
    return set.isEmpty() ? fallback : set;
}

QString folderNamePart(QString text)
{
    for (QChar& c : text) {
        const bool plain = (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') ||
                           c == u'.' || c == u'-' || c == u'_';
        if (!plain)
            c = u'_';
    }
    return text;
}

} // namespace

QString serverBackupFolder(const QString& address)
{
    const QHash<QString, QString> parts = addressParts(address);
    // Worked out first because it stands in for a missing database name.
    const QString user = part(parts, "user", "PGUSER", qEnvironmentVariable("USER"));
    // Host "kitchen", database "my books" and no port or PGPORT give "kitchen-5432-my_books".
    const QString name = QStringLiteral("%1-%2-%3")
                             .arg(folderNamePart(part(parts, "host", "PGHOST", QStringLiteral("localhost"))),
                                  folderNamePart(part(parts, "port", "PGPORT", QStringLiteral("5432"))),
                                  folderNamePart(part(parts, "dbname", "PGDATABASE", user)));
    const QString data = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    return QDir::cleanPath(data + QStringLiteral("/server-backups/") + name);
}
