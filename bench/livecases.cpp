// Another computer's change shown in an open list of a large server book, with the heartbeat of
// the thread of the windows while it is read and shown.
#include "binding/datacontrol.h"
#include "binding/datagrid.h"
#include "measure.h"
#include "serverbench.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QVBoxLayout>

QString liveChangeCase(const QString& book, bool sorted)
{
    QWidget window;
    auto* grid = new DataGrid(&window);
    auto* control = new DataControl(&window);
    auto* layout = new QVBoxLayout(&window);
    layout->addWidget(grid);
    layout->addWidget(control);
    window.resize(800, 500);
    control->setDatabaseName(book);
    control->setRecordSource(QStringLiteral("product"));
    grid->setDataControl(control);
    window.show();
    control->open();
    if (sorted)
        control->setView({SqlCondition{}, SortOrder{QStringLiteral("Product Name"), SortKind::Text, true}});
    grid->setCurrentRow(500000);
    // What opening left to do (the first paint) is done before the heartbeat starts.
    {
        QElapsedTimer settling;
        settling.start();
        while (settling.elapsed() < 500)
            QApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    }
    const qint64 current = control->recordset().bookmark();
    bool shown = false;
    QObject::connect(control, &DataControl::changesShown, [&] { shown = true; });

    // A row near the first goes (the keys get a gap) and the current record changes.
    QProcess other;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("PGAPPNAME"), QStringLiteral("vorn pantry-pc 4242"));
    other.setProcessEnvironment(environment);
    const Heartbeat heartbeat;
    QElapsedTimer clock;
    clock.start();
    other.start(
        QStringLiteral("psql"),
        {QStringLiteral("-X"), QStringLiteral("-q"), QStringLiteral("-d"), book, QStringLiteral("-c"),
         QStringLiteral("DELETE FROM product WHERE vorn_key = (SELECT min(vorn_key) + 5 FROM product); "
                        "UPDATE product SET \"Quantity -kg or by unit-\" = '9' WHERE vorn_key = %1")
             .arg(current)});
    while (!shown && clock.elapsed() < 60000)
        QApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    other.waitForFinished();
    reportFrozen(heartbeat.longestGapMs());
    const bool kept = control->recordset().bookmark() == current;
    return QStringLiteral("frozen at most %1 ms; shown after %2 ms; current %3")
        .arg(heartbeat.longestGapMs(), 0, 'f', 0)
        .arg(clock.elapsed())
        .arg(kept ? QStringLiteral("kept") : QStringLiteral("lost"));
}
