// Another program changes the file under open windows: a table dropped, its rows deleted, the file
// made unreadable. A list, a grid and a record window go on repainting, scrolling and printing: the
// program keeps running, the user reads a clear message, and nothing typed is lost.
#include "balance/frmbalance.h"
#include "binding/datagrid.h"
#include "binding/rowreader.h"
#include "fixture.h"
#include "platform/printservice.h"
#include "recipes/frmlist2.h"
#include "recipes/frmrecipes.h"
#include "testrunner.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTableView>
#include <QToolButton>
#include <QtTest>
#include <functional>
#include <memory>

namespace {

constexpr int rowCount = 600; // far beyond the rows read for the first screen

// Runs SQL in the sqlite3 command, another process with a connection of its own.
bool runOtherProgram(const WorkFolder& work, const QString& sql)
{
    QProcess other;
    other.start(QStringLiteral("sqlite3"), {work.databasePath(), sql});
    return other.waitForFinished(20000) && other.exitStatus() == QProcess::NormalExit &&
           other.exitCode() == 0;
}

QString changeSql(const QString& change, const QString& table)
{
    if (change == QLatin1String("table dropped"))
        return QStringLiteral("DROP TABLE %1;").arg(table);
    if (change == QLatin1String("rows deleted"))
        return QStringLiteral("DELETE FROM %1;").arg(table);
    // The table's definition is overwritten with text no engine can read: every statement on the
    // file fails from then on.
    return QStringLiteral("PRAGMA writable_schema=ON; UPDATE sqlite_master SET sql='CREATE TABLE %1(' "
                          "WHERE name='%1'; PRAGMA schema_version=1000; PRAGMA writable_schema=OFF;")
        .arg(table);
}

// What a user does in each window; the texts it typed are checked at the end.
struct Scenario
{
    QString table;
    std::function<std::unique_ptr<platform::Form>()> open;
    const char* printButton;
    // Types into the window before the change.
    std::function<void(platform::Form&)> type;
    // After the change: moves through the rows (scrolls), as the window allows.
    std::function<void(platform::Form&)> scroll;
    // The typed text as the window shows it at the end.
    std::function<QString(platform::Form&)> typedText;
    const char* updateButton; // nullptr: the window saves nothing
    bool printsRows;          // the printed page lists the table's rows
};

QTableView* tableOf(platform::Form& window)
{
    return window.findChild<DataGrid*>(QStringLiteral("grdDataGrid"))->tableView();
}

void scrollGrid(platform::Form& window)
{
    QTableView* table = tableOf(window);
    table->scrollToBottom();
    table->viewport()->repaint();
    table->scrollTo(table->model()->index(rowCount / 2, 0));
    table->viewport()->repaint();
}

Scenario recipeList()
{
    return {QStringLiteral("recipes"),
            [] { return std::make_unique<frmlist2>(); },
            "Command1",
            [](platform::Form&) {},
            scrollGrid,
            [](platform::Form&) { return QString(); },
            nullptr,
            true};
}

Scenario balanceGrid()
{
    return {QStringLiteral("balance"),
            [] { return std::make_unique<frmbalance>(); },
            "Command1gfh",
            [](platform::Form& window) {
                QTableView* table = tableOf(window);
                window.activateWindow();
                QVERIFY(QTest::qWaitForWindowActive(&window));
                table->setFocus();
                table->setCurrentIndex(table->model()->index(0, 1));
                // Into whatever has the focus, as the keyboard does: the cell's editor once it opens.
                QTest::keyClicks(static_cast<QWidget*>(nullptr), QStringLiteral("typed rent"));
                QTest::keyClick(static_cast<QWidget*>(nullptr), Qt::Key_Return); // the row's edit is pending
            },
            scrollGrid,
            [](platform::Form& window) { return tableOf(window)->model()->index(0, 1).data().toString(); },
            "cmdUpdate",
            true};
}

Scenario recipeWindow()
{
    return {QStringLiteral("recipes"),
            [] { return std::make_unique<frmrecipes>(); },
            "Command1fdgfdg",
            [](platform::Form& window) {
                auto* name = window.findChild<QLineEdit*>(QStringLiteral("txtFields(0)"));
                name->selectAll();
                QTest::keyClicks(name, QStringLiteral("typed soup"));
            },
            [](platform::Form& window) {
                QTest::mouseClick(window.findChild<QToolButton*>(QStringLiteral("Next record")),
                                  Qt::LeftButton);
                window.repaint();
            },
            [](platform::Form& window) {
                return window.findChild<QLineEdit*>(QStringLiteral("txtFields(0)"))->text();
            },
            "cmdUpdate",
            false};
}

} // namespace

Q_DECLARE_METATYPE(Scenario)

class TestExternalChanges : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void windowGoesOn_data();
    void windowGoesOn();
};

void TestExternalChanges::windowGoesOn_data()
{
    QTest::addColumn<Scenario>("scenario");
    QTest::addColumn<QString>("change");
    QTest::addColumn<QString>("expected"); // in the messages; empty: the window has nothing to report
    const QList<QPair<const char*, Scenario>> windows = {
        {"recipe list", recipeList()}, {"balance grid", balanceGrid()}, {"recipe window", recipeWindow()}};
    for (const auto& [name, scenario] : windows) {
        QTest::addRow("%s, table dropped", name)
            << scenario << QStringLiteral("table dropped")
            << QStringLiteral("The database file has no table '%1'.").arg(scenario.table);
        QTest::addRow("%s, rows deleted", name)
            << scenario << QStringLiteral("rows deleted")
            << (scenario.updateButton ? QStringLiteral("deleted by another program") : QString());
        QTest::addRow("%s, file unreadable", name) << scenario << QStringLiteral("file unreadable")
                                                   << QStringLiteral("is not a database of this program");
    }
}

void TestExternalChanges::windowGoesOn()
{
    QFETCH(Scenario, scenario);
    QFETCH(QString, change);
    QFETCH(QString, expected);
    WorkFolder work;
    const QString fill =
        scenario.table == QLatin1String("balance")
            ? QStringLiteral("INSERT INTO balance (Date, Descriptions, Debit) SELECT '1.1.2026', "
                             "'row ' || value, value FROM generate_series(1, %1)")
            : QStringLiteral("INSERT INTO recipes (\"Recipe Name\", Date) SELECT 'recipe ' || "
                             "value, 'd' FROM generate_series(1, %1)");
    QVERIFY(runOtherProgram(work, fill.arg(rowCount)));
    const QString pdf = work.path() + QStringLiteral("/printed.pdf");
    platform::setPrintToPdfForTests(pdf);
    MessageLog messages;
    std::unique_ptr<platform::Form> window = scenario.open();
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    scenario.type(*window);
    const QString typed = scenario.typedText(*window);
    QVERIFY(messages.texts.isEmpty());

    QVERIFY(runOtherProgram(work, changeSql(change, scenario.table)));
    scenario.scroll(*window);
    QTest::qWait(100); // room for a second report, which must not come, from painting the rows
    QTest::mouseClick(window->findChild<QPushButton*>(QString::fromLatin1(scenario.printButton)),
                      Qt::LeftButton);
    QTest::qWait(100); // and from printing them
    // One report of what could not be read, however often the rows were painted and printed.
    QVERIFY2(messages.texts.size() <= 1, qPrintable(messages.texts.join(u'\n')));
    if (scenario.updateButton)
        QTest::mouseClick(window->findChild<QPushButton*>(QString::fromLatin1(scenario.updateButton)),
                          Qt::LeftButton);

    if (expected.isEmpty()) {
        QVERIFY2(messages.texts.isEmpty(), qPrintable(messages.texts.join(u'\n')));
    } else {
        VORN_TRY_VERIFY(!messages.texts.isEmpty());
        QVERIFY2(messages.texts.last().contains(expected), qPrintable(messages.texts.join(u'\n')));
    }
    QCOMPARE(scenario.typedText(*window), typed); // nothing typed is lost
    const QString printed = pdfPages(pdf).join(u'\n');
    QVERIFY2(!printed.isEmpty(), "nothing was printed");
    if (scenario.printsRows)
        QCOMPARE(printed.contains(unreadableCell), change != QLatin1String("rows deleted"));
    else
        QVERIFY2(printed.contains(typed), qPrintable(printed)); // the recipe as its boxes show it

    window->unload();
    platform::setPrintToPdfForTests(QString());
}

int main(int argc, char** argv)
{
    return runTests<TestExternalChanges>(argc, argv);
}

#include "tst_externalchanges.moc"
