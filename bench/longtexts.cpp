// Benchmark cases of very long recipe texts: the Recipe window and the recipe list opening on a
// first recipe whose Instructions are one line of 1, 5 or 50 MB. Window-opening times and peak
// memory: the sqlite3 command has no window to compare them with.
#include "benchcase.h"
#include "recipes/frmrecipes.h"

#include "data/databasefile.h"
#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QPlainTextEdit>
#include <cstdio>
#include <sqlite3.h>

QString benchRecipes(const QString& databasePath);

namespace {

// The first recipe's Instructions become one line of this many characters.
void makeLongFirstRecipe(const QString& path, qint64 length)
{
    sqlite3* db = nullptr;
    sqlite3_open(path.toUtf8().constData(), &db);
    sqlite3_stmt* update = nullptr;
    sqlite3_prepare_v2(db,
                       "UPDATE recipes SET Instructions = 'Begin ' || printf('%.*c', ?1 - 6, 'x') "
                       "WHERE rowid = (SELECT min(rowid) FROM recipes)",
                       -1, &update, nullptr);
    sqlite3_bind_int64(update, 1, length);
    if (sqlite3_step(update) != SQLITE_DONE)
        std::fprintf(stderr, "long recipe: %s\n", sqlite3_errmsg(db));
    sqlite3_finalize(update);
    sqlite3_close(db);
}

// From building the window (which opens its record set on the first recipe) until it is shown
// and painted.
QString recipeWindowCase(const QString& path)
{
    databaseFile::choose(QFileInfo(path).absoluteFilePath());
    QElapsedTimer opening;
    opening.start();
    frmrecipes window;
    window.show();
    QApplication::processEvents();
    window.repaint();
    reportOwnTime(static_cast<double>(opening.nsecsElapsed()) / 1e6);
    const auto* box = window.findChild<QPlainTextEdit*>(QStringLiteral("txtFields(4)"));
    return QStringLiteral("%1 characters shown%2")
        .arg(box->toPlainText().size())
        .arg(box->isReadOnly() ? QStringLiteral(", read-only") : QString());
}

} // namespace

QList<BenchCase> longTextCases()
{
    QList<BenchCase> cases;
    const struct
    {
        const char* size;
        qint64 length;
    } sizes[] = {{"1 MB", 1'000'000}, {"5 MB", 5'000'000}, {"50 MB", 50'000'000}};
    for (const auto& size : sizes) {
        BenchCase window{QStringLiteral("recipe-window-open %1 line").arg(QLatin1String(size.size)),
                         QStringLiteral("recipes"), QString(), recipeWindowCase,
                         BenchCase::Files::FreshCopies};
        window.selfTimed = true;
        const qint64 length = size.length;
        window.prepare = [length](const QString& path) { makeLongFirstRecipe(path, length); };
        cases << window;
    }
    BenchCase list{QStringLiteral("recipe-list-open 50 MB cell"), QStringLiteral("recipes"), QString(),
                   benchRecipes, BenchCase::Files::FreshCopies};
    list.prepare = [](const QString& path) { makeLongFirstRecipe(path, 50'000'000); };
    cases << list;
    return cases;
}
