#include "recipes/recipereports.h"

#include "data/recordset.h"
#include "platform/clocktext.h"

platform::TextReport recipeReport(const Recipe& recipe)
{
    const QString title = recipe.name.trimmed().isEmpty() ? QStringLiteral("Recipe") : recipe.name;
    return platform::TextReport(title, {
                                           {QStringLiteral("Date:"), recipe.date},
                                           {QStringLiteral("Time:"), recipe.time},
                                           {QStringLiteral("Ingredients:"), recipe.ingredients},
                                           {QStringLiteral("Instructions:"), recipe.instructions},
                                       });
}

platform::TableReport recipeListReport(const RecordSet& recipes, const QDateTime& printedAt)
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
    content.rowCount = recipes.recordCount();
    content.row = [&recipes, fields](qint64 row) {
        QStringList cells;
        try {
            for (int field : fields)
                cells << recipes.value(row, field);
        } catch (const DataError& error) {
            // The page is painted all the same: the row says why it is missing.
            cells = QStringList(fields.size(), QString());
            cells[0] = error.text;
        }
        return cells;
    };
    content.footerLines = {QStringLiteral("Number of recipes: %1").arg(recipes.recordCount())};
    return platform::TableReport(std::move(content));
}
