#pragma once

#include "binding/rowreader.h"
#include "data/tabledescription.h"
#include "platform/tablereport.h"
#include "platform/textreport.h"

#include <QDateTime>
#include <QStringList>

// The five fields of a recipe, in the order of the table and of the windows' boxes.
inline const QStringList recipeFields = tables::recipes.fieldNames();

struct Recipe
{
    QString name;
    QString date;
    QString time;
    QString ingredients;  // lines separated by "\r\n"
    QString instructions; // lines separated by "\r\n"
};

// One recipe on paper: its name as the title, then date, time, ingredients and instructions, each
// under its label, long texts wrapped to the page with their line breaks kept.
platform::TextReport recipeReport(const Recipe& recipe);

// The list of all recipes as a table, one row per recipe of the record set in its order, with the
// number of recipes after the last row and page numbers. The rows are read from the record set
// while the pages are printed: it must stay open until then. A row that cannot be read prints
// unreadableCell in its cells, and its failure goes to failed.
platform::TableReport recipeListReport(const RecordSet& recipes, ReadFailure failed,
                                       const QDateTime& printedAt);
