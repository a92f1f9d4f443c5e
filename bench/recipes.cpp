// Benchmark case of the recipes: opening the recipe list on a large recipes table.
#include "data/databasefile.h"
#include "recipes/frmlist2.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLabel>
#include <cstdio>

// Times opening the recipe list window until it shows the number of recipes: loading (its record
// set opens on the query), showing and the Activate that counts. The window opens the file as
// `vorn FILE` would have it; a QApplication must exist. The driver times the case and reads its
// memory.
void benchRecipes(const QString& databasePath)
{
    databaseFile::choose(QFileInfo(databasePath).absoluteFilePath());

    QElapsedTimer timer;
    timer.start();
    QString count;
    {
        frmlist2 list;
        list.show();
        auto* shown = list.findChild<QLabel*>(QStringLiteral("Label2"));
        // Activate writes the count once the window is active.
        while (shown->text() == QStringLiteral("0") && timer.elapsed() < 60000)
            QApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
        count = shown->text();
        list.hide();
    }
    if (count == QStringLiteral("0"))
        std::fprintf(stderr, "benchRecipes: the list showed no count\n");
}
