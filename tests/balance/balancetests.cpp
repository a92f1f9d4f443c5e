#include "balancetests.h"

#include <sqlite3.h>

void insertBalanceRows(const WorkFolder& work, const QStringList& rows)
{
    for (const QString& row : rows) {
        QStringList cells = row.split(u'|');
        while (cells.size() < 6)
            cells << QString();
        work.sql(QStringLiteral(R"(INSERT INTO balance (Date, Descriptions, "F*", Debit, Credit, Balance)
                                   VALUES (?, ?, ?, ?, ?, ?))"),
                 cells);
    }
}

QStringList balanceField(const WorkFolder& work, const QString& field)
{
    return work.sql(QStringLiteral("SELECT coalesce(\"%1\", '') FROM balance ORDER BY rowid").arg(field));
}

void writeUnchecked(const WorkFolder& work, const QString& statement)
{
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(work.databasePath().toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr) !=
        SQLITE_OK)
        qFatal("cannot open the test database");
    const QByteArray sql = QByteArrayLiteral("PRAGMA ignore_check_constraints = ON; ") + statement.toUtf8();
    if (sqlite3_exec(db, sql.constData(), nullptr, nullptr, nullptr) != SQLITE_OK)
        qFatal("cannot write around the checks: %s", sqlite3_errmsg(db));
    sqlite3_close(db);
}
