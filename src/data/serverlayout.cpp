#include "data/serverlayout.h"

#include "data/dataerror.h"
#include "data/serverchanges.h"
#include "data/serverconnection.h"
#include "data/serverfunctions.h"
#include "data/statement.h"
#include "data/tabledescription.h"

namespace serverlayout {

namespace {

const QString versionTable = QStringLiteral("vorn_schema");

// The exact-decimal rule of the file's CHECK, said as one regular expression: an optional sign,
// then digits with at most one period (".5", "5." and "12.50" are numbers), nothing else.
constexpr char decimalPattern[] = R"(^[+-]?([0-9]+(\.[0-9]*)?|\.[0-9]+)$)";

QString serverType(const char* type)
{
    const QString described = QString::fromUtf8(type);
    return described == QLatin1String("INTEGER") ? QStringLiteral("bigint") : described.toLower();
}

QString serverColumn(const tables::Column& column)
{
    QString definition = column.quoted() + u' ' + serverType(column.type);
    if (*column.constraints)
        definition += u' ' + QString::fromUtf8(column.constraints);
    if (column.amount == tables::AmountRule::CheckedInFile)
        definition += QStringLiteral(" CONSTRAINT %1 CHECK (%1 IS NULL OR %1 = '' OR %1 ~ '%2')")
                          .arg(column.quoted(), QString::fromLatin1(decimalPattern));
    return definition;
}

QString serverTable(const tables::Table& table)
{
    QStringList parts;
    for (const tables::Column& column : table.columns)
        parts << serverColumn(column);
    // The hidden key: the table's own primary key where it has one, else this one.
    const QString key = QString::fromLatin1(keyColumn);
    parts << key + QStringLiteral(" bigint GENERATED ALWAYS AS IDENTITY ") +
                 (table.primaryKey.empty() ? QStringLiteral("PRIMARY KEY")
                                           : QStringLiteral("NOT NULL UNIQUE"));
    if (!table.primaryKey.empty()) {
        QStringList columns;
        for (const int column : table.primaryKey)
            columns << table.quoted(column);
        parts << QStringLiteral("PRIMARY KEY (%1)").arg(columns.join(QStringLiteral(", ")));
    }
    return QStringLiteral("CREATE TABLE %1 (%2)").arg(table.quoted(), parts.join(QStringLiteral(", ")));
}

// The file's trigger recipe_cost_choice_forget, in the server's form.
QStringList forgetCostChoices()
{
    const QString function = quotedIdentifier(QStringLiteral("vorn_forget_cost_choices"));
    return {QStringLiteral("CREATE FUNCTION %1() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN DELETE FROM %2 "
                           "WHERE %3 = OLD.%4; RETURN OLD; END $$")
                .arg(function, tables::costChoice.quoted(),
                     tables::costChoice.quoted(tables::CostChoiceRecipe), QString::fromLatin1(keyColumn)),
            QStringLiteral("CREATE TRIGGER %1 AFTER DELETE ON %2 FOR EACH ROW EXECUTE FUNCTION %3()")
                .arg(quotedIdentifier(QStringLiteral("recipe_cost_choice_forget")), tables::recipes.quoted(),
                     function)};
}

// A text[] value for a bound parameter: {"a","b"}, with quotes and backslashes escaped.
QString arrayLiteral(const QStringList& texts)
{
    QStringList elements;
    for (QString text : texts)
        elements << u'"' + text.replace(u'\\', QStringLiteral("\\\\")).replace(u'"', QStringLiteral("\\\"")) +
                        u'"';
    return u'{' + elements.join(u',') + u'}';
}

// Runs the work in one transaction, rolled back when it fails.
template <typename Work> void inTransaction(const ServerConnection& server, Work&& work)
{
    server.run(QStringLiteral("BEGIN"));
    try {
        work();
        server.run(QStringLiteral("COMMIT"));
    } catch (...) {
        try {
            server.run(QStringLiteral("ROLLBACK"));
        } catch (const DataError&) {
            // The connection is gone: the server rolls the transaction back itself.
        }
        throw;
    }
}

} // namespace

QStringList freshLayout()
{
    QStringList statements;
    for (const tables::Table* table : tables::fileTables) {
        statements << serverTable(*table);
        if (table->oneRow)
            statements << QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(table->quoted());
    }
    statements << forgetCostChoices();
    statements << serverchanges::noticeTriggers();
    statements << functionStatements();
    statements << QStringLiteral("CREATE TABLE %1 (version integer NOT NULL)").arg(versionTable);
    statements << QStringLiteral("INSERT INTO %1 VALUES (%2)").arg(versionTable).arg(tables::newestVersion);
    return statements;
}

void createBook(const ServerConnection& server)
{
    QStringList names{versionTable};
    for (const tables::Table* table : tables::fileTables)
        names << table->tableName();
    inTransaction(server, [&] {
        // Any of them, in the schema the connection makes its tables in.
        const ServerRows found =
            server.run(QStringLiteral("SELECT count(*) FROM information_schema.tables WHERE table_schema = "
                                      "current_schema() AND table_name = ANY ($1::text[])"),
                       {arrayLiteral(names)});
        if (found.rows.at(0).at(0) != QLatin1String("0"))
            throw dataError(ErrServerBookExists, {server.book()});
        for (const QString& statement : freshLayout())
            server.run(statement);
    });
}

void prepareSession(const ServerConnection& server, bool slashedMonthFirst)
{
    const ServerRows session = server.run(
        QStringLiteral("SELECT set_config('vorn.slashed_dates', $1, false), to_regprocedure($2) IS NOT NULL"),
        {slashedMonthFirst ? QStringLiteral("month") : QStringLiteral("day"),
         QString::fromLatin1(functionsMarker) + QStringLiteral("()")});
    if (session.rows.at(0).at(1) == QLatin1String("t"))
        return;
    // A book made before these functions, or with an older form of them.
    inTransaction(server, [&] {
        for (const QString& statement : functionStatements())
            server.run(statement);
    });
}

int version(const ServerConnection& server)
{
    const ServerRows found = server.run(QStringLiteral("SELECT to_regclass($1) IS NOT NULL"), {versionTable});
    if (found.rows.at(0).at(0) != QLatin1String("t"))
        return 0;
    const ServerRows rows = server.run(QStringLiteral("SELECT version FROM %1").arg(versionTable));
    return rows.rows.size() == 1 ? rows.rows[0][0].toInt() : 0;
}

} // namespace serverlayout
