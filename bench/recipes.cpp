// Benchmark case of the recipes: opening the recipe list on a large recipes table.
#include "benchcase.h"
#include "recipes/frmlist2.h"

#include "data/databasefile.h"
#include <QFileInfo>
#include <QLabel>

// Opens the recipe list window until it shows the number of recipes: loading (its record set opens
// on the query), showing and the Activate that counts. A window-opening time: the sqlite3 command
// has no window to compare it with.
QString benchRecipes(const QString& databasePath)
{
    databaseFile::choose(QFileInfo(databasePath).absoluteFilePath());
    frmlist2 list;
    list.show();
    auto* shown = list.findChild<QLabel*>(QStringLiteral("Label2"));
    waitUntil([&] { return shown->text() != QStringLiteral("0"); });
    return shown->text();
}
