/*
 * Builds SQL text from the table descriptions in the header: quoted names and field lists, column
 * and table definitions, the exact-decimal rule, the trigger and the whole script of a fresh file.
 * Nothing is executed here. createTable puts each column through columnDefinition, and freshLayout
 * joins the tables, the triggers and the version, so a change to a description reaches them all.
 */
#include "data/tabledescription.h"

#include "data/statement.h"

#include <algorithm>

namespace tables {

namespace {

// An optional sign, digits and at most one period, said with GLOB patterns; %1 is the quoted name.
constexpr char decimalPatterns[] =
    "(trim(%1) = %1 AND %1 GLOB '*[0-9]*' AND NOT %1 GLOB '*[^0-9.+-]*' AND %1 NOT GLOB '*.*.*' AND "
    "substr(%1, 2) NOT GLOB '*[+-]*' AND %1 NOT GLOB '*[+-]')";

// Version 2's form: a text that is SQLite's own plain rendering of a number between 0.0001 and 10^15
// in size (exponent forms fall outside that range) satisfies the rule, which SQLite finds without a
// function call. Every other text ("12.50", 28 digits, "+5") goes on to the patterns.
constexpr char castsFirst[] =
    "%1 = '' OR %1 IS NULL OR (CAST(CAST(%1 AS NUMERIC) AS TEXT) = %1 AND CAST(%1 AS NUMERIC) BETWEEN -1e15 "
    "AND 1e15 AND (CAST(%1 AS NUMERIC) = 0 OR CAST(%1 AS NUMERIC) NOT BETWEEN -0.0001 AND 0.0001)) OR ";

// A table marked since 6 while newestVersion is 5 stops the build, so the two must be raised
// together.
static_assert(std::ranges::all_of(fileTables,
                                  [](const Table* table) { return table->since <= newestVersion; }),
              "a table of a version this program does not know yet");

} // namespace

QString Column::quoted() const
{
    return quotedIdentifier(fieldName());
}

QString Table::quoted() const
{
    return quotedIdentifier(tableName());
}

QStringList Table::fieldNames() const
{
    QStringList names;
    for (const Column& column : columns)
        names << column.fieldName();
    return names;
}

// copyRows binds values by position against this list, so it must keep the stored order of the
// columns.
QString Table::quotedFieldList() const
{
    QStringList names;
    for (const Column& column : columns)
        names << column.quoted();
    return names.join(QStringLiteral(", "));
}

QString columnDefinition(const Column& column, CheckForm checks)
{
    QString definition = column.quoted() + u' ' + QString::fromUtf8(column.type);
    if (*column.constraints)
        definition += u' ' + QString::fromUtf8(column.constraints);
    if (column.amount == AmountRule::CheckedInFile) {
        const QString name = column.quoted();
        // Both beginnings end in OR and lead into the same patterns. With castsFirst, "12.5" casts
        // to a number and back unchanged and passes at once; "12.50" comes back as "12.5",
        // differs, and is left to the patterns.
        const char* rule = checks == CheckForm::Patterns ? "%1 IS NULL OR %1 = '' OR " : castsFirst;
        // The constraint bears the field's name because throwEngineError reads the field from
        // SQLite's failure message.
        definition += QStringLiteral(" CONSTRAINT %1 CHECK (").arg(name) +
                      QString::fromLatin1(rule).arg(name) + QString::fromLatin1(decimalPatterns).arg(name) +
                      u')';
    }
    return definition;
}

QString createTable(const Table& table, const CreateOptions& options)
{
    QStringList parts;
    for (const Column& column : table.columns)
        parts << columnDefinition(column, options.checks);
    if (!table.primaryKey.empty()) {
        QStringList key;
        for (const int column : table.primaryKey)
            key << table.quoted(column);
        parts << QStringLiteral("PRIMARY KEY (%1)").arg(key.join(QStringLiteral(", ")));
    }
    return QStringLiteral("CREATE TABLE %1%2 (%3)")
        .arg(options.ifNotExists ? QStringLiteral("IF NOT EXISTS ") : QString(),
             options.asName.isEmpty() ? table.quoted() : quotedIdentifier(options.asName),
             parts.join(QStringLiteral(", ")));
}

// " 7.5" breaks the rule because trim changes it, and "1.2.3" because it has two periods. Empty
// text does not, and for NULL the condition is NULL, so a WHERE passes over it.
QString breaksDecimalRule(const Column& column)
{
    return QStringLiteral("%1 <> '' AND NOT ").arg(column.quoted()) +
           QString::fromLatin1(decimalPatterns).arg(column.quoted());
}

// Choices are tied to the recipe by rowid, and SQLite can give a deleted row's rowid to a new one;
// without the trigger a new recipe could inherit old choices.
QString forgetCostChoicesTrigger()
{
    return QStringLiteral(
               "CREATE TRIGGER IF NOT EXISTS %1 AFTER DELETE ON %2 BEGIN DELETE FROM %3 WHERE %4 = "
               "old.rowid; END")
        .arg(quotedIdentifier(QStringLiteral("recipe_cost_choice_forget")), recipes.quoted(),
             costChoice.quoted(), costChoice.quoted(CostChoiceRecipe));
}

QStringList triggers()
{
    return {forgetCostChoicesTrigger()};
}

// The order matters: a one-row table gets its row after it is made, and the trigger needs its
// table to exist. The result holds many statements, of which a single Statement would prepare only
// the first.
QString freshLayout()
{
    QStringList statements;
    for (const Table* table : fileTables) {
        statements << createTable(*table);
        if (table->oneRow)
            statements << QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(table->quoted());
    }
    statements << triggers();
    statements << QStringLiteral("PRAGMA user_version = %1").arg(newestVersion);
    return statements.join(QStringLiteral(";\n")) + QStringLiteral(";\n");
}

} // namespace tables
