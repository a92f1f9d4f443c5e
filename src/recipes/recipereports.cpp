/*
 * Turns recipes into printable documents. A single recipe becomes a text of label and value pairs
 * at once, while the list becomes a table description whose rows are fetched through a callback as
 * they are needed, so the record set has to outlive the report.
 */
#include "recipes/recipereports.h"

#include "data/recordset.h"
#include "platform/clocktext.h"

platform::TextReport recipeReport(const Recipe& recipe)
{
    // A name of blanks alone counts as missing, but the check trims a copy only: a real name is
    // printed with its blanks as stored.
    const QString title = recipe.name.trimmed().isEmpty() ? QStringLiteral("Recipe") : recipe.name;
    return platform::TextReport(title, {
                                           {QStringLiteral("Date:"), recipe.date},
                                           {QStringLiteral("Time:"), recipe.time},
                                           {QStringLiteral("Ingredients:"), recipe.ingredients},
                                           {QStringLiteral("Instructions:"), recipe.instructions},
                                       });
}

platform::TableReport recipeListReport(const RecordSet& recipes, ReadFailure failed,
                                       const QDateTime& printedAt)
{
    QList<int> fields;
    for (const QString& name : recipeFields)
        fields << recipes.fieldIndex(name);

    platform::TableContent content;
    content.title = QStringLiteral("List of all recipes");
    content.dateText =
        QStringLiteral("Printed %1 %2")
            .arg(platform::shortDateText(printedAt.date()), platform::longTimeText(printedAt.time()));
    content.headers = recipeFields;
    content.columnWidths = {3, 1.9, 1.6, 4, 4};
    content.wrappedColumns = {0, 1, 2, 3, 4}; // nothing of a recipe is cut on paper
    content.rowCount = recipes.recordCount();
    // The closure holds its own copies of fields and failed, since it runs after this function has
    // returned; only the record set is held by reference.
    content.row = [&recipes, fields, failed = std::move(failed)](qint64 row) {
        return readRow(recipes, row, fields, failed);
    };
    content.footerLines = {QStringLiteral("Number of recipes: %1").arg(recipes.recordCount())};
    return platform::TableReport(std::move(content));
}
