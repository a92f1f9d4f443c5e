// Benchmark cases of the purchases: the totals of all products, and the product list window
// opened until it shows the number of products and their total.
#include "benchcase.h"
#include "data/database.h"
#include "data/dataerror.h"
#include "purchases/frmlist.h"
#include "purchases/producttotals.h"

#include "binding/datagrid.h"
#include "data/databasefile.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLineEdit>
#include <QScrollBar>
#include <QTableView>

namespace {

QString totalsCase(const QString& databasePath)
{
    try {
        const TotalFigures figures = totalsOfAllProducts(Database(databasePath));
        return figures.total ? figures.total->toCanonicalText() : QStringLiteral("out of range");
    } catch (const DataError& error) {
        return error.text;
    }
}

QString listCase(const QString& databasePath)
{
    databaseFile::choose(QFileInfo(databasePath).absoluteFilePath());
    const Heartbeat heartbeat;
    frmlist list;
    list.show();
    // Activate fills both boxes once the window is active.
    waitUntil([&] { return !list.Text1->text().isEmpty() && list.Text2->text() != QStringLiteral("0"); });
    reportFrozen(heartbeat.longestGapMs());
    return list.Text2->text() + u'|' + list.Text1->text();
}

// The product list sorted by the product name, then a far jump as a user makes one: Ctrl+End to
// the last product, and the scroll bar dragged to the middle. Times the jumps (their rows shown),
// the heartbeat says how long the windows stayed frozen by them.
QString sortedFarJumpCase(const QString& databasePath)
{
    databaseFile::choose(QFileInfo(databasePath).absoluteFilePath());
    frmlist list;
    list.show();
    waitUntil([&] { return !list.Text1->text().isEmpty() && list.Text2->text() != QStringLiteral("0"); });
    auto* grid = list.findChild<DataGrid*>();
    QTableView* view = grid->tableView();
    grid->sortBy(0); // on a worker for a large list; back once sorted
    // What the sort leaves to do (the figures of the sorted list) is done before the jumps.
    QElapsedTimer settle;
    settle.start();
    waitUntil([&] { return settle.elapsed() > 1000; });
    const Heartbeat heartbeat;
    QElapsedTimer jumps;
    jumps.start();
    QKeyEvent toTheEnd(QEvent::KeyPress, Qt::Key_End, Qt::ControlModifier);
    QApplication::sendEvent(view, &toTheEnd);
    view->viewport()->repaint();
    QApplication::processEvents();
    const double endMs = static_cast<double>(jumps.nsecsElapsed()) / 1e6;
    const double endFrozenMs = heartbeat.longestGapMs();
    const QString last = view->currentIndex().data().toString();
    const Heartbeat middleHeartbeat;
    // Dragged: pressed, moved, let go.
    QScrollBar* bar = view->verticalScrollBar();
    bar->setSliderDown(true);
    bar->setSliderPosition(bar->maximum() / 2);
    QApplication::processEvents();
    bar->setSliderDown(false);
    view->viewport()->repaint();
    QApplication::processEvents();
    const double totalMs = static_cast<double>(jumps.nsecsElapsed()) / 1e6;
    reportOwnTime(totalMs);
    reportFrozen(heartbeat.longestGapMs());
    const int middle = view->rowAt(view->viewport()->height() / 2);
    return QStringLiteral("Ctrl+End %1 ms (frozen %2 ms) to row %3 \"%4\"; the middle %5 ms (frozen %6 ms), "
                          "row %7 \"%8\"")
        .arg(endMs, 0, 'f', 0)
        .arg(endFrozenMs, 0, 'f', 0)
        .arg(view->currentIndex().row() + 1)
        .arg(last)
        .arg(totalMs - endMs, 0, 'f', 0)
        .arg(middleHeartbeat.longestGapMs(), 0, 'f', 0)
        .arg(middle + 1)
        .arg(view->model()->index(middle, 0).data().toString());
}

} // namespace

QList<BenchCase> purchaseCases()
{
    BenchCase sortedFarJump{QStringLiteral("product-list-sorted-far-jump (window)"),
                            QStringLiteral("product"), QString(), sortedFarJumpCase};
    sortedFarJump.selfTimed = true;
    return {
        {QStringLiteral("purchases-totals"), QStringLiteral("product"),
         QStringLiteral("SELECT decimal_sum(\"Total Price of product\") FROM product"), totalsCase},
        {QStringLiteral("product-list-open"), QStringLiteral("product"),
         QStringLiteral("SELECT count(*), decimal_sum(\"Total Price of product\") FROM product"), listCase},
        sortedFarJump,
    };
}
