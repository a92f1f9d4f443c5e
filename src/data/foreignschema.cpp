/*
 * Lists the triggers and views of a database that differ from the program's own. The program's
 * layout is built once in a scratch database in memory, and each object of the examined file is
 * then looked up there by name and compared by its SQL text.
 */
#include "data/foreignschema.h"

#include "data/tabledescription.h"

#include <QHash>
#include <sqlite3.h>

namespace foreignschema {

namespace {

QString column(sqlite3_stmt* statement, int index)
{
    return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement, index)));
}

// The text SQLite keeps of each trigger and view this program makes, by name: made once in a
// database in memory from the same statements, so that it is the text SQLite itself wrote.
const QHash<QString, QString>& ownObjects()
{
    // Built on first use and kept for the life of the process. If the scratch database cannot be
    // filled, the list stays short and the program's own objects are reported as foreign too.
    static const QHash<QString, QString> own = [] {
        QHash<QString, QString> made;
        sqlite3* scratch = nullptr;
        if (sqlite3_open_v2(":memory:", &scratch, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK) {
            const std::string statements = tables::freshLayout().toStdString();
            sqlite3_exec(scratch, statements.c_str(), nullptr, nullptr, nullptr);
            sqlite3_stmt* listed = nullptr;
            sqlite3_prepare_v2(scratch,
                               "SELECT name, sql FROM sqlite_master WHERE type IN ('trigger', 'view')", -1,
                               &listed, nullptr);
            while (listed && sqlite3_step(listed) == SQLITE_ROW)
                made.insert(column(listed, 0), column(listed, 1));
            // The statement has to be finalized first, or sqlite3_close would refuse to close the
            // database.
            sqlite3_finalize(listed);
        }
        sqlite3_close(scratch);
        return made;
    }();
    return own;
}

} // namespace

QStringList foreignObjects(sqlite3* connection)
{
    QStringList found;
    sqlite3_stmt* listed = nullptr;
    if (sqlite3_prepare_v2(connection,
                           "SELECT type, name, tbl_name, sql FROM main.sqlite_master WHERE type IN "
                           "('trigger', 'view') ORDER BY rowid",
                           -1, &listed, nullptr) != SQLITE_OK)
        return found;
    while (sqlite3_step(listed) == SQLITE_ROW) {
        const QString type = column(listed, 0);
        const QString name = column(listed, 1);
        const auto own = ownObjects().constFind(name);
        // A known name is not enough: an object with the same name but another body is reported.
        // The texts must match exactly, so editing a trigger in the layout makes files that still
        // hold its former text show up here.
        if (own != ownObjects().constEnd() && *own == column(listed, 3))
            continue;
        found.append(type == QLatin1String("trigger")
                         ? QStringLiteral("trigger \"%1\" on %2").arg(name, column(listed, 2))
                         : QStringLiteral("view \"%1\"").arg(name));
    }
    sqlite3_finalize(listed);
    return found;
}

} // namespace foreignschema
