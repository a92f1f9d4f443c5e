// Two windows on one record, the other in another program: a save never writes over what the other
// program stored after this window read the record. The user sees both values and chooses; a
// record deleted meanwhile is said to be gone, and what was typed stays in the window.
#include "balance/balancecolumns.h"
#include "balance/frmbalance.h"
#include "binding/datagrid.h"
#include "fixture.h"
#include "purchases/frmproduct.h"
#include "recipes/frmrecipes.h"
#include "testrunner.h"

#include <QAbstractItemModel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QtTest>
#include <functional>
#include <memory>

namespace {

// A window of the program and the field the user changes in it.
struct Target
{
    // Goes into the SQL without quotes, whereas the field names are quoted there because some
    // contain a space, as "Product Name" does.
    QString table;
    QString field;      // the one typed into
    QString otherField; // another field of the same record
    // Run once before the window opens. For the product table it is skipped, as the test has
    // already inserted productRow.
    QString row;        // SQL making the record
    // Makes a new window for each run. It is called only after the record is in the file, so that
    // the window reads that record.
    std::function<std::unique_ptr<platform::Form>()> open;
    std::function<void(platform::Form&, const QString&)> type;
    // Reads the text back from the window itself, not from the file, so a run can tell what the
    // user still sees from what was stored.
    std::function<QString(platform::Form&)> shown;
    bool savesOnClosing; // else its Update button saves, or the save given
    // The empty default lets a Target leave this out. An empty function tests as false, and the
    // run then falls back to the Update button.
    std::function<void(platform::Form&)> save = {};
};

void clickUpdate(platform::Form& window)
{
    QTest::mouseClick(control<QPushButton>(&window, QStringLiteral("cmdUpdate")), Qt::LeftButton);
}

// The INSERT names no columns, so its five values must follow the column order of the recipes
// table.
Target recipeWindow()
{
    return {QStringLiteral("recipes"),
            QStringLiteral("Ingredients"),
            QStringLiteral("Instructions"),
            QStringLiteral("INSERT INTO recipes VALUES ('Soup', 'd', 't', 'water', 'boil')"),
            [] { return std::make_unique<frmrecipes>(); },
            [](platform::Form& window, const QString& text) {
                control<QPlainTextEdit>(&window, QStringLiteral("txtFields(3)"))->setPlainText(text);
            },
            [](platform::Form& window) {
                return control<QPlainTextEdit>(&window, QStringLiteral("txtFields(3)"))->toPlainText();
            },
            false};
}

// Every run inserts this row, whichever window it tests, so the product window that shows the
// heading has a product to open on as well.
const QString productRow =
    QStringLiteral("INSERT INTO product VALUES ('Flour', '7', 'd', 'cash', 'dry', '1', "
                   "'2', ' 2')");

Target productWindow()
{
    return {QStringLiteral("product"),
            QStringLiteral("Product Name"),
            QStringLiteral("Product Number"),
            productRow,
            [] { return std::make_unique<frmproduct>(); },
            [](platform::Form& window, const QString& text) {
                control<QLineEdit>(&window, QStringLiteral("txtFields(0)"))->setText(text);
            },
            [](platform::Form& window) {
                return control<QLineEdit>(&window, QStringLiteral("txtFields(0)"))->text();
            },
            false};
}

// The heading is edited in the product window but stored in a table of its own. Its row is an
// UPDATE, which has an effect only if the table already holds a record. Nothing clicks Update
// here: closing the window is the save under test.
Target heading()
{
    return {QStringLiteral("infoinventaire"),
            QStringLiteral("Store name"),
            QStringLiteral("Time"),
            QStringLiteral("UPDATE infoinventaire SET \"Store name\" = 'Market', Date = 'd', Time = 't'"),
            [] { return std::make_unique<frmproduct>(); },
            [](platform::Form& window, const QString& text) {
                control<QLineEdit>(&window, QStringLiteral("txtFields(8)"))->setText(text);
            },
            [](platform::Form& window) {
                return control<QLineEdit>(&window, QStringLiteral("txtFields(8)"))->text();
            },
            true};
}

Target balanceGrid()
{
    return {
        QStringLiteral("balance"),
        QStringLiteral("Descriptions"),
        QStringLiteral("Date"),
        QStringLiteral("INSERT INTO balance (Date, Descriptions, Debit) VALUES ('1.1.2026', 'rent', '10')"),
        [] { return std::make_unique<frmbalance>(); },
        [](platform::Form& window, const QString& text) {
            // setText takes no column, so the current column has to be chosen first; otherwise the
            // text could land in another field.
            auto* grid = control<DataGrid>(&window, QStringLiteral("grdDataGrid"));
            grid->setCurrentColumn(DescriptionsColumn);
            grid->setText(text);
        },
        [](platform::Form& window) {
            // Reads row 0 of the model rather than the current cell, so the answer is still about
            // the edited record after the current row has moved on.
            const QAbstractItemModel* rows =
                control<DataGrid>(&window, QStringLiteral("grdDataGrid"))->tableView()->model();
            return rows->index(0, DescriptionsColumn).data().toString();
        },
        false};
}

// The user leaves the edited row for the next one, as the Down arrow does.
Target balanceRowLeft()
{
    // Everything but the record and the way of saving is taken from balanceGrid. Its SQL must end
    // in a VALUES tuple, because the second record is appended to it as ", ('2.1.2026', 'food',
    // '20')".
    Target target = balanceGrid();
    target.row += QStringLiteral(", ('2.1.2026', 'food', '20')");
    target.save = [](platform::Form& window) {
        QTableView* view = control<DataGrid>(&window, QStringLiteral("grdDataGrid"))->tableView();
        // Row 1 becomes current while row 0 holds the typed text, so leaving the row is what
        // triggers the save. Without the second record there would be no row to move to.
        view->setCurrentIndex(view->model()->index(1, DescriptionsColumn));
    };
    return target;
}

// The field of the first record.
QString storedValue(const WorkFolder& work, const Target& target, const QString& field)
{
    // The lowest rowid picks the edited record even where the table has two. When the record has
    // been deleted the result list is empty and joins to an empty string, which is what the "gone"
    // case expects.
    return work.sql(QStringLiteral("SELECT \"%1\" FROM %2 ORDER BY rowid LIMIT 1").arg(field, target.table))
        .join(u'/');
}

} // namespace

// Qt Test keeps column values in its table by meta type, so both types must be declared before
// addColumn and QFETCH use them, and outside any namespace.
Q_DECLARE_METATYPE(Target)
Q_DECLARE_METATYPE(platform::MessageAnswer)

class TestConflictWindows : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls this first, then runs the test of the same name once for each row it added.
    void saveAfterAnotherProgramsChange_data();
    void saveAfterAnotherProgramsChange();
};

void TestConflictWindows::saveAfterAnotherProgramsChange_data()
{
    QTest::addColumn<Target>("target");
    QTest::addColumn<QString>("change"); // what the other program does: same field, other field, delete
    QTest::addColumn<platform::MessageAnswer>("answer");
    QTest::addColumn<QString>("stored"); // the field at the end: theirs, ours or gone
    QTest::addColumn<QString>("shown");  // the window at the end: theirs or ours
    const QList<QPair<const char*, Target>> targets = {{"recipe window", recipeWindow()},
                                                       {"product window", productWindow()},
                                                       {"heading", heading()},
                                                       {"balance grid", balanceGrid()},
                                                       {"balance grid, row left", balanceRowLeft()}};
    using platform::MessageAnswer;
    // Five rows for each of the five targets make 25 runs. The answer matters only where a
    // question is asked: "different field" expects no message at all, so its Ok should stay
    // unused.
    for (const auto& [name, target] : targets) {
        QTest::addRow("%s, keep theirs", name)
            << target << "same field" << MessageAnswer::KeepTheirs << "theirs"
            << "theirs";
        QTest::addRow("%s, write over", name) << target << "same field" << MessageAnswer::WriteOver << "ours"
                                              << "ours";
        QTest::addRow("%s, cancel", name) << target << "same field" << MessageAnswer::Cancel << "theirs"
                                          << "ours";
        QTest::addRow("%s, different field", name) << target << "other field" << MessageAnswer::Ok << "ours"
                                                   << "ours";
        // The record is gone from the file, yet the window must still show "ours", since the typed
        // text now exists nowhere else.
        QTest::addRow("%s, deleted", name) << target << "delete" << MessageAnswer::Ok << "gone"
                                           << "ours";
    }
}

void TestConflictWindows::saveAfterAnotherProgramsChange()
{
    QFETCH(Target, target);
    QFETCH(QString, change);
    QFETCH(platform::MessageAnswer, answer);
    QFETCH(QString, stored);
    QFETCH(QString, shown);
    WorkFolder work;
    work.sql(productRow);
    if (target.table != QLatin1String("product"))
        work.sql(target.row);
    MessageLog messages;
    // Queued before anything is clicked, because the checks follow the save directly and leave no
    // later moment to answer.
    messages.answers << answer;
    std::unique_ptr<platform::Form> window = target.open();
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    if (!target.savesOnClosing)
        clickUpdate(*window); // saved once: Update goes back to this record after its save
    // A message this early would be counted as the conflict's below, so the log has to be empty
    // before the other program steps in.
    QVERIFY2(messages.texts.isEmpty(), qPrintable(messages.texts.join(u'\n')));
    const QString ours = QStringLiteral("ours, typed here");
    const QString theirs = QStringLiteral("theirs, saved meanwhile");
    // The order makes the conflict: the window has read the record and holds unsaved text before
    // the other program writes. Were the write to come first, the window would simply read
    // "theirs".
    target.type(*window, ours);

    // For "same field" in the recipe window this is Ingredients, the field typed into; for "other
    // field" it is Instructions, so the two changes do not collide.
    const QString field = change == QLatin1String("other field") ? target.otherField : target.field;
    if (change == QLatin1String("delete"))
        work.sql(QStringLiteral("DELETE FROM %1").arg(target.table));
    else
        work.sql(QStringLiteral("UPDATE %1 SET \"%2\" = ?").arg(target.table, field), {theirs});
    // Exactly one way of saving is used per run: closing for the heading, moving to the next row
    // for "row left", and the Update button for the others.
    if (target.savesOnClosing)
        window->close();
    else if (target.save)
        target.save(*window);
    else
        clickUpdate(*window);

    if (change == QLatin1String("same field")) {
        QVERIFY2(!messages.texts.isEmpty(), "the conflict was not shown");
        const QString question = messages.texts.first();
        // The user can only choose with the field's name and both values in view, so all three
        // must be in the first message.
        QVERIFY2(question.contains(target.field) && question.contains(QStringLiteral("Theirs: ") + theirs) &&
                     question.contains(QStringLiteral("Yours: ") + ours),
                 qPrintable(question));
    } else if (change == QLatin1String("delete")) {
        QVERIFY2(!messages.texts.isEmpty() && messages.texts.first().contains("deleted by another program"),
                 qPrintable(messages.texts.join(u'\n')));
    } else {
        // Changes to different fields are not a conflict: no question is asked, and the record
        // ends with their value in one field and ours in the other.
        QVERIFY2(messages.texts.isEmpty(), qPrintable(messages.texts.join(u'\n')));
        QCOMPARE(storedValue(work, target, target.otherField), theirs); // merged
    }
    // One message, not asked again by the same handler; closing asks whether to lose what could not
    // be saved, and the window stays.
    const bool staysOpen = !target.savesOnClosing || stored != QLatin1String("ours");
    // For example, heading with Cancel stores "theirs", so two messages are allowed: the conflict
    // and the question on closing. Heading with write over stores "ours" and may show one, as may
    // every window saved without closing.
    QVERIFY2(messages.texts.size() <= (target.savesOnClosing && staysOpen ? 2 : 1),
             qPrintable(messages.texts.join(u'\n')));
    const QString expected = stored == QLatin1String("gone")   ? QString()
                             : stored == QLatin1String("ours") ? ours
                                                               : theirs;
    QCOMPARE(storedValue(work, target, target.field), expected);
    // Applies to the heading only. After Cancel or a deletion its typed text is still unsaved, so
    // those runs go on to check that close() left the window open.
    if (target.savesOnClosing && answer != platform::MessageAnswer::Cancel &&
        change != QLatin1String("delete"))
        return; // the window has closed
    QVERIFY(window->isVisible());
    QCOMPARE(target.shown(*window), shown == QLatin1String("ours") ? ours : theirs);
    window->unload();
}

int main(int argc, char** argv)
{
    return runTests<TestConflictWindows>(argc, argv);
}

#include "tst_conflictwindows.moc"
