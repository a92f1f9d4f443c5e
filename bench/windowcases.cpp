// The recipe list, the balance run and the balance grid's scroll bar, as the benchmark's cases.
#include "balance/balancegeneration.h"
#include "balance/frmbalance.h"
#include "benchcase.h"
#include "data/database.h"

#include "data/databasefile.h"
#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QScrollBar>
#include <QTableView>

QString benchRecipes(const QString& databasePath);

namespace {

// The exact reference: the sqlite3 command's decimal functions, each balance written in the stored
// form (no trailing fraction zeros), only where it changes, in one statement.
const QString exactBalance =
    QStringLiteral("UPDATE balance SET Balance = b.running FROM (SELECT id, CASE WHEN instr(s, '.') THEN "
                   "rtrim(rtrim(s, '0'), "
                   "'.') ELSE s END AS running FROM (SELECT rowid AS id, "
                   "decimal_sum(decimal_sub(coalesce(nullif(Debit, ''), "
                   "'0'), coalesce(nullif(Credit, ''), '0'))) OVER (ORDER BY rowid) AS s FROM balance)) AS b "
                   "WHERE balance.rowid = b.id AND balance.Balance IS NOT b.running");

QString balanceCase(const QString& path)
{
    const Database database(path);
    const BalanceRun run = generateBalance(database);
    if (run.failure)
        return run.failure->message();
    return QStringLiteral("%1 rows, %2 written").arg(run.rowsRead).arg(run.balancesWritten);
}

// The run as the balance window starts it: with its "before balance run" snapshot.
QString balanceWithSnapshotCase(const QString& path)
{
    const Database database(path);
    BulkBackup backup;
    backup.kind = SnapshotKind::BeforeBalanceRun;
    const BalanceRun run = generateBalance(database, {}, backup);
    if (run.failure)
        return run.failure->message();
    return QStringLiteral("%1 rows, %2 written").arg(run.rowsRead).arg(run.balancesWritten);
}

// The balance window's grid dragged by its scroll bar. Reports the drag's time; the result gives
// the worst single step.
QString dragCase(const QString& path)
{
    databaseFile::choose(QFileInfo(path).absoluteFilePath());
    frmbalance window;
    window.resize(1000, 700);
    window.show();
    QApplication::processEvents();
    auto* view = window.findChild<QTableView*>();
    const ScrollDrag drag = dragScrollBar(view);
    const double worst = drag.worstMs;
    reportOwnTime(drag.totalMs);
    // The last record must be on screen, above the new-record row.
    const int bottom = view->rowAt(view->viewport()->height() - 2);
    return QStringLiteral("worst step %1 ms; rows shown down to %2 of %3, the last record \"%4\"")
        .arg(worst, 0, 'f', 1)
        .arg(bottom + 1)
        .arg(view->model()->rowCount())
        .arg(view->model()->index(view->model()->rowCount() - 2, 1).data().toString());
}

} // namespace

void waitUntil(const std::function<bool()>& holds)
{
    QElapsedTimer waited;
    waited.start();
    while (!holds() && waited.elapsed() < 60000)
        QApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
}

ScrollDrag dragScrollBar(QTableView* view)
{
    QScrollBar* bar = view->verticalScrollBar();
    bar->setValue(0);
    QApplication::processEvents();
    ScrollDrag drag;
    QElapsedTimer all;
    all.start();
    for (int step = 1; step <= 200; ++step) {
        QElapsedTimer one;
        one.start();
        bar->setValue(static_cast<int>(static_cast<qint64>(bar->maximum()) * step / 200));
        view->viewport()->repaint();
        QApplication::processEvents();
        drag.worstMs = std::max(drag.worstMs, static_cast<double>(one.nsecsElapsed()) / 1e6);
    }
    drag.totalMs = static_cast<double>(all.nsecsElapsed()) / 1e6;
    return drag;
}

QList<BenchCase> windowCases()
{
    BenchCase recipes{QStringLiteral("recipe-list-open (window)"), QStringLiteral("recipes"), QString(),
                      benchRecipes};
    BenchCase balance{QStringLiteral("balance-generation"),
                      QStringLiteral("balance"),
                      exactBalance,
                      balanceCase,
                      BenchCase::Files::FreshCopies,
                      true};
    BenchCase unchanged{QStringLiteral("balance-generation-again"),
                        QStringLiteral("balance"),
                        exactBalance,
                        balanceCase,
                        BenchCase::Files::SameCopies,
                        true};
    BenchCase withSnapshot = balance;
    withSnapshot.run = balanceWithSnapshotCase;
    // The same two runs against the floors on the SQLite C API: the per-row one, on this layout and
    // on version 1's, and the least-work one.
    const auto againstFloor = [](const BenchCase& against, const char* name, bool versionOne,
                                 bool leastWork = false) {
        BenchCase floor = against;
        floor.name = QString::fromLatin1(name);
        floor.reference =
            leastWork ? QStringLiteral("vorn_bench_floor --least-work") : QStringLiteral("vorn_bench_floor");
        floor.programReference = true;
        floor.versionOneBalance = versionOne;
        return floor;
    };
    BenchCase drag{QStringLiteral("scroll-drag-200-steps"), QStringLiteral("balance"), QString(), dragCase};
    drag.selfTimed = true;
    return {
        recipes,
        balance,
        unchanged,
        againstFloor(balance, "balance-generation, C floor", false),
        againstFloor(unchanged, "balance-generation-again, C floor", false),
        againstFloor(balance, "balance-generation, least-work C floor", false, true),
        againstFloor(withSnapshot, "balance-generation with its snapshot, least-work C floor", false, true),
        againstFloor(unchanged, "balance-generation-again, least-work C floor", false, true),
        againstFloor(balance, "balance-generation v1 table, C floor", true),
        againstFloor(unchanged, "balance-generation-again v1 table, C floor", true),
        drag};
}
