// Files that another program changed in ways this one would never write: triggers, views, BLOBs,
// invalid UTF-8, declared column types. Each is made with the sqlite3 command, as another program
// would make it, and every window must keep the data it was not asked to change and say what
// happened.
#include "balance/frmbalance.h"
#include "binding/datacontrol.h"
#include "binding/datagrid.h"
#include "binding/recordsetmodel.h"
#include "fixture.h"
#include "purchases/frmproduct.h"
#include "recipes/frmrecipes.h"

#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTableView>
#include <QtTest>
#include <functional>
#include <memory>

namespace {

// Runs SQL on the work folder's file through the sqlite3 command.
void sqlite3Command(const WorkFolder& work, const QString& sql)
{
    QProcess command;
    command.start(QStringLiteral("sqlite3"), {work.databasePath(), sql});
    QVERIFY(command.waitForFinished(30000));
    QVERIFY2(command.exitCode() == 0, command.readAllStandardError().constData());
}

using WindowFactory = std::function<std::unique_ptr<platform::Form>()>;
template <typename W> WindowFactory factory()
{
    return [] { return std::make_unique<W>(); };
}

// Changes one value in the window as a user would: the first box, or a cell of the grid.
void changeValue(platform::Form& window, const QString& text)
{
    if (auto* grid = window.findChild<DataGrid*>(QStringLiteral("grdDataGrid"))) {
        QAbstractItemModel* rows = grid->tableView()->model();
        QVERIFY(rows->setData(rows->index(0, 1), text));
        return;
    }
    auto* box = window.findChild<QLineEdit*>(QStringLiteral("txtFields(0)"));
    QVERIFY(box);
    box->setText(text);
}

} // namespace

class TestHostile : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("sqlite3")).isEmpty())
            QSKIP("the sqlite3 command is not installed (scripts/setup.sh)");
    }

    void failingSaveDoesNotTrapTheWindow_data();
    void failingSaveDoesNotTrapTheWindow();
};

void TestHostile::failingSaveDoesNotTrapTheWindow_data()
{
    QTest::addColumn<WindowFactory>("window");
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("hostile");
    const QString refusingTrigger = QStringLiteral(
        "CREATE TRIGGER keep BEFORE UPDATE ON %1 BEGIN SELECT RAISE(ABORT, 'kept as it is'); END;");
    QTest::newRow("recipes, trigger")
        << factory<frmrecipes>() << QStringLiteral("recipes") << refusingTrigger;
    QTest::newRow("products, trigger")
        << factory<frmproduct>() << QStringLiteral("product") << refusingTrigger;
    QTest::newRow("balance, trigger")
        << factory<frmbalance>() << QStringLiteral("balance") << refusingTrigger;
    QTest::newRow("recipes, a view in place of the table")
        << factory<frmrecipes>() << QStringLiteral("recipes")
        << QStringLiteral("ALTER TABLE %1 RENAME TO stored; CREATE VIEW %1 AS SELECT * FROM stored;");
}

// Close keeps asking: No goes on editing with the text still there, Yes closes and loses it.
void TestHostile::failingSaveDoesNotTrapTheWindow()
{
    QFETCH(WindowFactory, window);
    QFETCH(QString, table);
    QFETCH(QString, hostile);
    WorkFolder work;
    work.sql(QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(table));
    sqlite3Command(work, hostile.arg(table));
    const QStringList before = work.sql(QStringLiteral("SELECT * FROM %1").arg(table));

    MessageLog messages;
    std::unique_ptr<platform::Form> shown = window();
    shown->show();
    QVERIFY(QTest::qWaitForWindowExposed(shown.get()));
    QVERIFY2(messages.texts.isEmpty(), qPrintable(messages.texts.join(u'\n')));
    changeValue(*shown, QStringLiteral("typed here"));

    for (int attempt = 0; attempt < 2; ++attempt) {
        messages.answers = {platform::MessageAnswer::No};
        shown->close();
        QVERIFY2(shown->isVisible(), "No closed the window");
        QCOMPARE(messages.texts.size(), 1);
        QVERIFY2(messages.texts[0].contains(QStringLiteral("lose the change")),
                 qPrintable(messages.texts[0]));
        messages.clear();
    }
    messages.answers = {platform::MessageAnswer::Yes};
    shown->close();
    QVERIFY2(!shown->isVisible(), "Yes left the window open");
    QCOMPARE(work.sql(QStringLiteral("SELECT * FROM %1").arg(table)), before);
}

QTEST_MAIN(TestHostile)
#include "tst_hostile.moc"
