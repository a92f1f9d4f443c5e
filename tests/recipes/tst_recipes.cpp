// The Recipe window and the recipe list, driven as a user drives them.
#include "binding/datacontrol.h"
#include "binding/datagrid.h"
#include "binding/recordsetmodel.h"
#include "fixture.h"
#include "platform/mousepointer.h"
#include "platform/printservice.h"
#include "platform/twips.h"
#include "recipes/frmlist2.h"
#include "recipes/frmrecipes.h"
#include "recipes/recipereports.h"

#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

namespace {

const QString soupIngredients = QStringLiteral("4 onions\r\n1 l broth\r\nbutter");

// Values go in column order: name, date, time, ingredients, instructions. They are bound to the
// five placeholders, so quotes and line breaks in them need no escaping, and the list must have
// exactly five entries.
void addRecipe(const WorkFolder& work, const QStringList& values)
{
    work.sql(QStringLiteral("INSERT INTO recipes VALUES (?, ?, ?, ?, ?)"), values);
}

// Soup fills each field and has line breaks in both long ones; Stew leaves date, time and
// instructions empty, so its row reads Stew|||beef|. Rows come back in this order, so Soup is the
// first recipe in a new table.
void addSoupAndStew(const WorkFolder& work)
{
    addRecipe(work, {QStringLiteral("Soup"), QStringLiteral("12/03/2024"), QStringLiteral("10:30:00"),
                     soupIngredients, QStringLiteral("Cut the onions.\r\nCook them.")});
    addRecipe(work, {QStringLiteral("Stew"), QString(), QString(), QStringLiteral("beef"), QString()});
}

// One string for each recipe, its five fields joined by '|'; a recipe with nothing in it reads as
// four bars. Tests split it by '|' again, which works as long as no stored text contains one.
// ORDER BY rowid keeps the order of storing, on which first() and last() rely.
QStringList recipeRows(const WorkFolder& work)
{
    return work.sql(
        QStringLiteral("SELECT \"Recipe Name\", Date, Time, Ingredients, Instructions FROM recipes "
                       "ORDER BY rowid"));
}

// Looks through all descendants for a child with this object name that is also a T; the wrong type
// counts as not found. A miss gives null, and the warning then tells which name was meant, which
// helps where a caller such as positionCaption uses the result at once.
template <typename T = QWidget> T* control(const QWidget& window, const QString& name)
{
    T* found = window.findChild<T*>(name);
    if (!found)
        qWarning("no control %s", qPrintable(name));
    return found;
}

// Index 0 is the name, 1 the date, 2 the time, 3 the ingredients and 4 the instructions, the order
// recipeRows uses, so the same index serves for a box and for a split row.
QWidget* box(const QWidget& window, int index)
{
    return control(window, QStringLiteral("txtFields(%1)").arg(index));
}

// A box's text as the field stores it.
QString boxText(const QWidget& window, int index)
{
    if (auto* line = qobject_cast<QLineEdit*>(box(window, index)))
        return line->text();
    // toPlainText() separates lines by a lone line feed, while the field has CR LF. Without the
    // replacement, Soup's ingredients would differ from the stored value by two characters.
    return qobject_cast<QPlainTextEdit*>(box(window, index))
        ->toPlainText()
        .replace(u'\n', QStringLiteral("\r\n"));
}

// Goes through mouse events on the button, push button or tool button alike. A failing QVERIFY2
// here leaves this function and marks the test as failed, but the calling test runs on.
void click(const QWidget& window, const QString& name)
{
    auto* button = control<QAbstractButton>(window, name);
    QVERIFY2(button, qPrintable(name));
    QTest::mouseClick(button, Qt::LeftButton);
}

QString positionCaption(const QWidget& window)
{
    return control<DataControl>(window, QStringLiteral("datPrimaryRS"))->caption();
}

// Types as a user does; "\n" is a press of Enter.
void typeInto(QWidget* target, const QString& text)
{
    // Splitting keeps empty pieces: a text of two lines, an empty one and a last one gives four,
    // so Enter is pressed three times, twice in a row before the last. An empty text gives one
    // empty piece and no key at all.
    const QStringList lines = text.split(u'\n');
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (i > 0)
            QTest::keyClick(target, Qt::Key_Return);
        QTest::keyClicks(target, lines[i]);
    }
}

// What the list showed while it was open.
struct ListSeen
{
    bool shown = false;
    bool active = false;
    QString count;
    QStringList rows; // cells joined by '|', as the grid shows them
    // Not a row number, so a list that did not open cannot pass for one whose first row, 0, is
    // current.
    qint64 currentRow = -2;
};

// Opens the list with the List button, runs the action on it, reads what it shows, and closes it
// with its Close button. A list that is not shown leaves shown false.
ListSeen openList(const QWidget& window, std::function<void(frmlist2*)> action = {})
{
    // Shared: a list never shown leaves the wait running after this returns.
    auto seen = std::make_shared<ListSeen>();
    // The callback is set up first and the click comes last, because the click stays in the modal
    // loop until the list closes. Within that time the callback acts on the list, reads it and
    // closes it. It holds seen and action by value, so both live as long as the wait does.
    whenShown<frmlist2>([seen, action](frmlist2* list) {
        seen->shown = true;
        seen->active = QTest::qWaitForWindowActive(list); // Activate counts the recipes
        if (action)
            action(list);
        seen->count = control<QLabel>(*list, QStringLiteral("Label2"))->text();
        auto* grid = control<DataGrid>(*list, QStringLiteral("grdDataGrid"));
        const QAbstractItemModel* rows = grid->tableView()->model();
        // Ten rows are enough for comparing texts and keep the run short when the table holds
        // 40,000; a test that needs the full count asks the model itself.
        for (int row = 0; row < std::min(rows->rowCount(), 10); ++row) {
            QStringList cells;
            for (int column = 0; column < rows->columnCount(); ++column)
                cells << rows->index(row, column).data().toString();
            seen->rows << cells.join(u'|');
        }
        seen->currentRow = grid->currentRow();
        // Ends the modal loop; without it the click below would not return.
        QTest::mouseClick(control<QPushButton>(*list, QStringLiteral("cmdClose")), Qt::LeftButton);
    });
    // The list is modal: the click returns once it is closed.
    click(window, QStringLiteral("Command1dsf"));
    return *seen;
}

// Blank lines are dropped and simplified() turns each run of white space into one space, so the
// spacing that text extraction from a page yields does not matter.
QStringList trimmedLines(const QString& page)
{
    QStringList lines;
    for (const QString& line : page.split(u'\n'))
        if (!line.trimmed().isEmpty())
            lines << line.simplified();
    return lines;
}

} // namespace

// Each test makes its own WorkFolder, puts recipes there by SQL where it needs them, creates a
// window on them and acts mostly through mouse and keyboard events. Results are compared in the
// boxes, for what the user sees, and in the table, for what was stored. WorkFolder is declared
// before the windows, so it outlives them.
class TestRecipes : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // QtTest runs this before each test and each data row. The PDF path is kept outside the test
    // object, so without the reset a path set by one printing test would still apply to the next
    // test.
    void init() { platform::setPrintToPdfForTests(QString()); }

    void controlsArePlacedAsDesigned_data();
    void controlsArePlacedAsDesigned();
    void controlsShowTheirTexts_data();
    void controlsShowTheirTexts();
    void windowsHaveTheirSizeTabsAndBars();

    void openingShowsTheFirstRecipe();
    void emptyTableShowsPositionZero();
    void addStoresAnEmptyRecipeThatSurvivesClosing_data();
    void addStoresAnEmptyRecipeThatSurvivesClosing();
    void addThatCannotSaveIsReported_data();
    void addThatCannotSaveIsReported();
    void typedRecipeIsStoredByUpdate();
    void lineBreaksSurviveSaveAndReload();
    void lengthLimitsHoldForTyping_data();
    void lengthLimitsHoldForTyping();
    void lengthLimitsHoldForPasting_data();
    void lengthLimitsHoldForPasting();
    void longerStoredValuesAreShownWhole();
    void tabStripChangesNothing();
    void deleteAsksAndRemovesTheRecipe();
    void refreshShowsRecipesStoredElsewhere();

    void listShowsEveryRecipeAndTheCount();
    void listShowsWhatTheTableHolds();
    void listOfAnEmptyTableIsNotShown();
    void listGridRefusesChanges();
    void tabLeavesTheListGrid();
    void listCountsBeyondSixteenBits();

    void printedRecipeHoldsTheShownRecipe();
    void printedRecipeReadsBackFromPdf();
    void printWithoutARecipePrintsNothing();
    void printedListHoldsEveryRecipe();
    void printedListReadsBackFromPdf();
};

void TestRecipes::controlsArePlacedAsDesigned_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("container");
    QTest::addColumn<QRect>("twips"); // left, top, width, height

    // The buttons in the bar start 960 twips apart but are 975 wide, so neighbours overlap by 15
    // twips; the last, cmdUpdate, ends at 5775. Frame2 runs down to 240 + 1215 = 1455 in Frame4
    // and Frame3 begins at 1320, yet the box in Frame2 ends at 240 + 765 = 1005, above the
    // overlap.
    const struct
    {
        const char* window;
        const char* name;
        const char* container;
        QRect twips;
    } rows[] = {
        {"frmrecipes", "SSTab1", "frmrecipes", {120, 120, 6855, 4935}},
        {"frmrecipes", "picButtons", "frmrecipes", {120, 5160, 6825, 420}},
        {"frmrecipes", "cmdClose", "frmrecipes", {5880, 5160, 1095, 420}},
        {"frmrecipes", "Frame1", "SSTab1", {120, 480, 6615, 1215}},
        {"frmrecipes", "Frame4", "SSTab1", {120, 1800, 6615, 2535}},
        {"frmrecipes", "datPrimaryRS", "SSTab1", {120, 4440, 6585, 345}},
        {"frmrecipes", "lblLabels(0)", "Frame1", {120, 240, 1815, 255}},
        {"frmrecipes", "txtFields(0)", "Frame1", {1320, 240, 2775, 285}},
        {"frmrecipes", "lblLabels(1)", "Frame1", {4320, 240, 615, 255}},
        {"frmrecipes", "txtFields(1)", "Frame1", {4920, 240, 1455, 285}},
        {"frmrecipes", "lblLabels(2)", "Frame1", {120, 720, 1815, 255}},
        {"frmrecipes", "txtFields(2)", "Frame1", {1320, 720, 1455, 285}},
        {"frmrecipes", "Frame2", "Frame4", {120, 240, 6375, 1215}},
        {"frmrecipes", "Frame3", "Frame4", {120, 1320, 6375, 1095}},
        {"frmrecipes", "lblLabels(3)", "Frame2", {120, 0, 1815, 255}},
        {"frmrecipes", "txtFields(3)", "Frame2", {1320, 0, 5055, 765}},
        {"frmrecipes", "lblLabels(4)", "Frame3", {120, 0, 1815, 255}},
        {"frmrecipes", "txtFields(4)", "Frame3", {1320, 0, 5055, 1005}},
        {"frmrecipes", "cmdAdd", "picButtons", {0, 0, 975, 420}},
        {"frmrecipes", "cmdDelete", "picButtons", {960, 0, 975, 420}},
        {"frmrecipes", "cmdRefresh", "picButtons", {1920, 0, 975, 420}},
        {"frmrecipes", "Command1fdgfdg", "picButtons", {2880, 0, 975, 420}},
        {"frmrecipes", "Command1dsf", "picButtons", {3840, 0, 975, 420}},
        {"frmrecipes", "cmdUpdate", "picButtons", {4800, 0, 975, 420}},
        // Below the filter line (420 twips), the list as it always was.
        {"frmlist2", "filterLine", "frmlist2", {0, 0, 7560, 420}},
        {"frmlist2", "SSTab1", "frmlist2", {120, 420 + 120, 7335, 4695}},
        {"frmlist2", "grdDataGrid", "SSTab1", {120, 480, 7065, 4095}},
        {"frmlist2", "picButtons", "frmlist2", {0, 420 + 4920, 7560, 540}},
        {"frmlist2", "Command1", "picButtons", {4800, 0, 1215, 420}},
        {"frmlist2", "cmdClose", "picButtons", {6240, 0, 1215, 420}},
        {"frmlist2", "datPrimaryRS", "frmlist2", {120, 420 + 2520, 6000, 300}},
    };
    for (const auto& row : rows)
        QTest::addRow("%s %s", row.window, row.name)
            << QString::fromLatin1(row.window) << QString::fromLatin1(row.name)
            << QString::fromLatin1(row.container) << row.twips;
}

void TestRecipes::controlsArePlacedAsDesigned()
{
    QFETCH(QString, window);
    QFETCH(QString, name);
    QFETCH(QString, container);
    QFETCH(QRect, twips);
    WorkFolder work;
    std::unique_ptr<QWidget> shown;
    if (window == QStringLiteral("frmrecipes"))
        shown = std::make_unique<frmrecipes>();
    else
        shown = std::make_unique<frmlist2>();
    shown->show();
    QVERIFY(QTest::qWaitForWindowExposed(shown.get()));
    QWidget* placed = control(*shown, name);
    QVERIFY(placed);
    QCOMPARE(placed->parentWidget()->objectName(), container);
    QCOMPARE(placed->geometry(), platform::twipsRect(twips.x(), twips.y(), twips.width(), twips.height()));
}

void TestRecipes::controlsShowTheirTexts_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("text");
    const char* rows[][3] = {
        {"frmrecipes", "lblLabels(0)", "Recipe Name:"},
        {"frmrecipes", "lblLabels(1)", "Date:"},
        {"frmrecipes", "lblLabels(2)", "Time:"},
        {"frmrecipes", "lblLabels(3)", "Ingredients:"},
        {"frmrecipes", "lblLabels(4)", "Instructions:"},
        {"frmrecipes", "cmdAdd", "&Add"},
        {"frmrecipes", "cmdDelete", "&Delete"},
        {"frmrecipes", "cmdRefresh", "&Refresh"},
        {"frmrecipes", "Command1fdgfdg", "&Print"},
        {"frmrecipes", "Command1dsf", "&List"},
        {"frmrecipes", "cmdUpdate", "&Update"},
        {"frmrecipes", "cmdClose", "&Close"},
        {"frmlist2", "Label1", "Number of recipes :"},
        {"frmlist2", "Label2", "0"},
        {"frmlist2", "Command1", "&Print"},
        {"frmlist2", "cmdClose", "&Close"},
    };
    for (const auto& row : rows)
        QTest::addRow("%s %s", row[0], row[1])
            << QString::fromLatin1(row[0]) << QString::fromLatin1(row[1]) << QString::fromLatin1(row[2]);
}

void TestRecipes::controlsShowTheirTexts()
{
    QFETCH(QString, window);
    QFETCH(QString, name);
    QFETCH(QString, text);
    WorkFolder work;
    std::unique_ptr<QWidget> shown;
    if (window == QStringLiteral("frmrecipes"))
        shown = std::make_unique<frmrecipes>();
    else
        shown = std::make_unique<frmlist2>(); // not shown: the count is not written yet
    QWidget* labelled = control(*shown, name);
    QVERIFY(labelled);
    // Labels and buttons have no common base with text(), so the kind is found out by cast. A
    // label must also be wide enough: with a size hint of 90 and a width of 80 the text would be
    // cut, and the message gives both numbers.
    if (auto* label = qobject_cast<QLabel*>(labelled)) {
        QCOMPARE(label->text(), text);
        QVERIFY2(
            label->sizeHint().width() <= label->width(),
            qPrintable(
                QStringLiteral("cut short: %1 > %2").arg(label->sizeHint().width()).arg(label->width())));
    } else {
        QCOMPARE(qobject_cast<QAbstractButton*>(labelled)->text(), text);
    }
}

// No window is shown here; what is read has to be in place once the constructor is done. That is
// why hidden controls are told by isHidden(), which is about the control itself and not about its
// window.
void TestRecipes::windowsHaveTheirSizeTabsAndBars()
{
    WorkFolder work;
    frmrecipes recipes;
    QCOMPARE(recipes.windowTitle(), QStringLiteral("RECIPES"));
    QCOMPARE(recipes.size(), QSize(platform::twipsToPixels(7065), platform::twipsToPixels(5685)));
    QCOMPARE(recipes.minimumSize(), recipes.maximumSize());
    auto* tabs = control<QTabWidget>(recipes, QStringLiteral("SSTab1"));
    QCOMPARE(tabs->count(), 1);
    QCOMPARE(tabs->tabText(0), QStringLiteral("Recipes"));
    QCOMPARE(tabs->tabBar()->font().pointSizeF(), 9.75);
    QCOMPARE(QFontInfo(tabs->tabBar()->font()).styleHint(), QFont::Serif);
    auto* bar = control<DataControl>(recipes, QStringLiteral("datPrimaryRS"));
    QCOMPARE(bar->toolTip(), QStringLiteral("Use this bar for naviguate between the recipes."));
    QVERIFY(!bar->isHidden());
    // Close lies in front of the right end of the button bar.
    const QPoint overlap = platform::twipsRect(5900, 5200, 1, 1).topLeft();
    QCOMPARE(recipes.childAt(overlap), control(recipes, QStringLiteral("cmdClose")));
    // The two multi-line boxes keep the vertical scroll bar visible even for short texts, so the
    // width for text does not change with the length. Tab leaves them instead of being typed.
    for (int i : {3, 4}) {
        auto* lines = qobject_cast<QPlainTextEdit*>(box(recipes, i));
        QVERIFY(lines);
        QCOMPARE(lines->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
        QVERIFY(lines->tabChangesFocus());
    }
    for (int i = 0; i < 5; ++i) {
        QCOMPARE(box(recipes, i)->palette().color(QPalette::Base), QColor(Qt::white));
        QCOMPARE(control<QLabel>(recipes, QStringLiteral("lblLabels(%1)").arg(i))->buddy(), box(recipes, i));
    }

    frmlist2 list;
    QCOMPARE(list.windowTitle(), QStringLiteral("List of all recipes"));
    QCOMPARE(list.size(), QSize(platform::twipsToPixels(7560), platform::twipsToPixels(420 + 5430)));
    QCOMPARE(list.minimumSize(), list.maximumSize());
    auto* listTabs = control<QTabWidget>(list, QStringLiteral("SSTab1"));
    QCOMPARE(listTabs->count(), 1);
    QCOMPARE(listTabs->tabText(0), QStringLiteral("List of all recipes"));
    // The count stands right of its label, where the label's text leaves it room.
    auto* label = control<QLabel>(list, QStringLiteral("Label1"));
    auto* count = control<QLabel>(list, QStringLiteral("Label2"));
    QCOMPARE(label->pos(), platform::twipsRect(240, 120, 0, 0).topLeft());
    QCOMPARE(count->size(), platform::twipsRect(0, 0, 495, 255).size());
    QCOMPARE(count->y(), platform::twipsToPixels(120));
    QVERIFY(count->x() >= platform::twipsToPixels(1800));
    QVERIFY(count->x() > label->geometry().right());
    auto* hidden = control<DataControl>(list, QStringLiteral("datPrimaryRS"));
    QVERIFY(hidden->isHidden());
    QCOMPARE(hidden->caption(), QStringLiteral(" "));
    auto* grid = control<DataGrid>(list, QStringLiteral("grdDataGrid"));
    QCOMPARE(grid->caption(), QStringLiteral("Recipes"));
    QStringList headers;
    for (int column = 0; column < grid->model()->columnCount(); ++column)
        headers << grid->model()->headerData(column, Qt::Horizontal).toString();
    QCOMPARE(headers,
             QStringList({QStringLiteral("Recipe Name"), QStringLiteral("Date"), QStringLiteral("Time"),
                          QStringLiteral("Ingredients"), QStringLiteral("Instructions")}));
    QHeaderView* columnHeader = grid->tableView()->horizontalHeader();
    QVERIFY(columnHeader->height() >= 2 * columnHeader->fontMetrics().height());
    QVERIFY(grid->tableView()->verticalHeader()->isVisibleTo(grid)); // the record selectors
}

void TestRecipes::openingShowsTheFirstRecipe()
{
    WorkFolder work;
    addSoupAndStew(work);
    MessageLog messages;
    frmrecipes window;
    // The window is not shown, so the first record has to be loaded by the constructor. Soup has
    // no '|' in its texts, and splitting its row gives the five values in box order.
    const QStringList shown = {boxText(window, 0), boxText(window, 1), boxText(window, 2), boxText(window, 3),
                               boxText(window, 4)};
    QCOMPARE(shown, recipeRows(work).first().split(u'|'));
    QCOMPARE(positionCaption(window), QStringLiteral("Recipes: 1"));
    QVERIFY(messages.texts.isEmpty());
}

void TestRecipes::emptyTableShowsPositionZero()
{
    WorkFolder work;
    frmrecipes window;
    QCOMPARE(positionCaption(window), QStringLiteral("Recipes: 0"));
    QVERIFY(boxText(window, 0).isEmpty());
}

void TestRecipes::addStoresAnEmptyRecipeThatSurvivesClosing_data()
{
    QTest::addColumn<bool>("withRecipes");
    QTest::addColumn<QString>("caption");
    QTest::newRow("empty table") << false << QStringLiteral("Recipes: 1");
    QTest::newRow("two recipes") << true << QStringLiteral("Recipes: 3");
}

void TestRecipes::addStoresAnEmptyRecipeThatSurvivesClosing()
{
    QFETCH(bool, withRecipes);
    QFETCH(QString, caption);
    WorkFolder work;
    if (withRecipes)
        addSoupAndStew(work);
    MessageLog messages;
    const QStringList before = recipeRows(work);
    {
        // The block destroys the window before the last comparison, so that the table is also
        // checked after everything closing and destruction may do.
        frmrecipes window;
        window.show();
        click(window, QStringLiteral("cmdAdd"));
        QCOMPARE(positionCaption(window), caption);
        for (int i = 0; i < 5; ++i)
            QVERIFY(boxText(window, i).isEmpty());
        // The row is in the table right after Add, without Update, as four bars for five empty
        // fields.
        QCOMPARE(recipeRows(work), before + QStringList{QStringLiteral("||||")});
        // The pointer is set to something else first; otherwise the check below would pass even if
        // closing did not reset it.
        platform::setMousePointer(platform::Hourglass);
        click(window, QStringLiteral("cmdClose"));
        QVERIFY(!window.isVisible());
        QCOMPARE(platform::mousePointer(), int(platform::DefaultPointer));
    }
    QCOMPARE(recipeRows(work), before + QStringList{QStringLiteral("||||")});
    QVERIFY(messages.texts.isEmpty());
}

void TestRecipes::addThatCannotSaveIsReported_data()
{
    QTest::addColumn<bool>("savedBefore");
    QTest::addColumn<QString>("captionAfterAdd");
    QTest::addColumn<QString>("nameAfterAdd");
    // Nothing saved here yet: the new recipe stays in the window, where Update can still store it.
    QTest::newRow("new recipe stays") << false << QStringLiteral("Recipes: 0") << QString();
    // The window goes back to the recipe saved last.
    QTest::newRow("back to the saved one") << true << QStringLiteral("Recipes: 1") << QStringLiteral("Soup");
}

void TestRecipes::addThatCannotSaveIsReported()
{
    QFETCH(bool, savedBefore);
    QFETCH(QString, captionAfterAdd);
    QFETCH(QString, nameAfterAdd);
    WorkFolder work;
    addRecipe(work, {QStringLiteral("Soup"), QString(), QString(), QString(), QString()});
    MessageLog messages;
    frmrecipes window;
    window.show();
    if (savedBefore)
        click(window, QStringLiteral("cmdUpdate"));
    // Another program holds the write lock longer than the program waits for it.
    QProcess holder;
    // The lock is taken by a separate process, the sqlite3 command line tool, which must be found
    // on the PATH.
    holder.start(QStringLiteral("sqlite3"), {work.databasePath()});
    QVERIFY(holder.waitForStarted());
    // BEGIN IMMEDIATE takes the write lock at once, and not at the first write. The SELECT comes
    // after it, so its output is the sign that the lock is held; clicking earlier could let Add
    // succeed.
    holder.write("BEGIN IMMEDIATE; SELECT 'locked';\n");
    QVERIFY(holder.waitForReadyRead(5000));
    click(window, QStringLiteral("cmdAdd"));
    QCOMPARE(messages.texts.size(), 1);
    QVERIFY2(
        messages.texts[0].startsWith(QStringLiteral("Data error event hit err:The database file is in use")),
        qPrintable(messages.texts[0]));
    QCOMPARE(positionCaption(window), captionAfterAdd);
    QCOMPARE(boxText(window, 0), nameAfterAdd);
    // The lock has to go before Update is clicked again, and waitForFinished makes sure that the
    // process holding it has ended.
    holder.write("ROLLBACK;\n.quit\n");
    QVERIFY(holder.waitForFinished(5000));
    QCOMPARE(recipeRows(work), QStringList{QStringLiteral("Soup||||")});
    // Update now succeeds. In the first case the new recipe was still waiting in the window and
    // becomes the second row, so 2; in the other the window was back on Soup, which is saved
    // again, so 1.
    click(window, QStringLiteral("cmdUpdate"));
    QCOMPARE(recipeRows(work).size(), savedBefore ? 1 : 2);
}

void TestRecipes::typedRecipeIsStoredByUpdate()
{
    WorkFolder work;
    addSoupAndStew(work);
    frmrecipes window;
    window.show();
    click(window, QStringLiteral("cmdAdd"));
    typeInto(box(window, 0), QStringLiteral("Pancakes"));
    typeInto(box(window, 1), QStringLiteral("13/03/2024"));
    typeInto(box(window, 2), QStringLiteral("08:00"));
    typeInto(box(window, 3), QStringLiteral("flour, eggs, milk"));
    typeInto(box(window, 4), QStringLiteral("Mix and fry."));
    QCOMPARE(recipeRows(work).last(), QStringLiteral("||||")); // typed, not yet saved
    click(window, QStringLiteral("cmdUpdate"));
    QCOMPARE(recipeRows(work).last(),
             QStringLiteral("Pancakes|13/03/2024|08:00|flour, eggs, milk|Mix and fry."));
    // Still 3: Update wrote into the row that Add had stored and did not add another.
    QCOMPARE(positionCaption(window), QStringLiteral("Recipes: 3"));
    QCOMPARE(boxText(window, 0), QStringLiteral("Pancakes"));
}

void TestRecipes::lineBreaksSurviveSaveAndReload()
{
    WorkFolder work;
    addRecipe(work, {QStringLiteral("Soup"), QString(), QString(), QString(), QString()});
    {
        frmrecipes window;
        window.show();
        typeInto(box(window, 3), QStringLiteral("4 onions\n1 l broth\n\nbutter"));
        typeInto(box(window, 4), QStringLiteral("Cut.\nCook."));
        click(window, QStringLiteral("cmdUpdate"));
    }
    // hex() shows the stored bytes, where a CR LF appears as 0D0A and a lone line feed as 0A; in
    // plain text the two would be hard to tell apart. SQLite writes capital digits, QByteArray
    // small ones, hence toUpper().
    QCOMPARE(
        work.sql(QStringLiteral("SELECT hex(Ingredients), hex(Instructions) FROM recipes")),
        QStringList{QString::fromLatin1(QByteArray("4 onions\r\n1 l broth\r\n\r\nbutter").toHex().toUpper()) +
                    u'|' + QString::fromLatin1(QByteArray("Cut.\r\nCook.").toHex().toUpper())});
    frmrecipes reopened;
    auto* ingredients = qobject_cast<QPlainTextEdit*>(box(reopened, 3));
    QCOMPARE(ingredients->toPlainText(), QStringLiteral("4 onions\n1 l broth\n\nbutter"));
    // Four blocks: 4 onions, 1 l broth, the empty line and butter. Had CR and LF been taken as two
    // breaks, there would be more.
    QCOMPARE(ingredients->blockCount(), 4);
    QCOMPARE(qobject_cast<QPlainTextEdit*>(box(reopened, 4))->blockCount(), 2);
}

void TestRecipes::lengthLimitsHoldForTyping_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("typed"); // "\n" presses Enter
    QTest::addColumn<QString>("stored");
    const QString x = QStringLiteral("x");
    // The limits are 100 for the name, 50 for date and time and 250 for the ingredients; what is
    // typed beyond is dropped. The instructions have none.
    QTest::newRow("name 100") << 0 << x.repeated(120) << x.repeated(100);
    QTest::newRow("date 50") << 1 << x.repeated(60) << x.repeated(50);
    QTest::newRow("time 50") << 2 << x.repeated(51) << x.repeated(50);
    QTest::newRow("ingredients 250") << 3 << x.repeated(260) << x.repeated(250);
    QTest::newRow("ingredients at the limit") << 3 << x.repeated(250) << x.repeated(250);
    // A line break is stored as two characters.
    QTest::newRow("break fits") << 3 << x.repeated(248) + QStringLiteral("\ny")
                                << x.repeated(248) + QStringLiteral("\r\n");
    // 249 characters plus a break would be 251, so Enter is refused as a whole. The y typed next
    // still fits as character 250, which is why it follows directly.
    QTest::newRow("break too long") << 3 << x.repeated(249) + QStringLiteral("\ny")
                                    << x.repeated(249) + QStringLiteral("y");
    QTest::newRow("instructions unlimited")
        << 4 << x.repeated(1200) + QStringLiteral("\nend") << x.repeated(1200) + QStringLiteral("\r\nend");
}

void TestRecipes::lengthLimitsHoldForTyping()
{
    QFETCH(int, index);
    QFETCH(QString, typed);
    QFETCH(QString, stored);
    WorkFolder work;
    addRecipe(work, {QString(), QString(), QString(), QString(), QString()});
    frmrecipes window;
    window.show();
    typeInto(box(window, index), typed);
    click(window, QStringLiteral("cmdUpdate"));
    const QStringList fields = recipeRows(work).first().split(u'|');
    QCOMPARE(fields[index], stored);
}

void TestRecipes::lengthLimitsHoldForPasting_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("before"); // typed first
    QTest::addColumn<bool>("selectAll"); // then selected, so that the paste replaces it
    QTest::addColumn<QString>("pasted");
    QTest::addColumn<QString>("stored");
    const QString x = QStringLiteral("x");
    const QString full = x.repeated(250);
    QTest::newRow("name") << 0 << QString() << false << x.repeated(150) << x.repeated(100);
    QTest::newRow("ingredients") << 3 << QStringLiteral("ab") << false << x.repeated(300)
                                 << QStringLiteral("ab") + x.repeated(248);
    // The two pasted lines take 5 + 2 and 6 + 2 places, 15 in all with their breaks, so 250 - 15 =
    // 235 x remain.
    QTest::newRow("ingredients with breaks")
        << 3 << QString() << false << QStringLiteral("1 egg\r\n2 eggs\r\n") + x.repeated(300)
        << QStringLiteral("1 egg\r\n2 eggs\r\n") + x.repeated(235);
    // After 249 characters the break would need two places and one is left. It is left out whole,
    // and the rest of the paste with it; typing differs here, where a later character may still
    // take the last place.
    QTest::newRow("break left out at the end")
        << 3 << QString() << false << x.repeated(249) + QStringLiteral("\r\nmore") << x.repeated(249);
    QTest::newRow("full box") << 3 << full << false << QStringLiteral("abc") << full;
    // The selected text makes room: all 250 characters go, so the 3 pasted ones fit.
    QTest::newRow("full box, replaced")
        << 3 << full << true << QStringLiteral("abc") << QStringLiteral("abc");
    QTest::newRow("instructions") << 4 << QString() << false << x.repeated(3000) << x.repeated(3000);
}

void TestRecipes::lengthLimitsHoldForPasting()
{
    QFETCH(int, index);
    QFETCH(QString, before);
    QFETCH(bool, selectAll);
    QFETCH(QString, pasted);
    QFETCH(QString, stored);
    WorkFolder work;
    addRecipe(work, {QString(), QString(), QString(), QString(), QString()});
    frmrecipes window;
    window.show();
    typeInto(box(window, index), before);
    if (selectAll)
        QTest::keyClick(box(window, index), Qt::Key_A, Qt::ControlModifier);
    // Ctrl+V takes the text by way of the clipboard, as a user's paste does, so the box's own
    // handling of pasted text is what is tested.
    QGuiApplication::clipboard()->setText(pasted);
    QTest::keyClick(box(window, index), Qt::Key_V, Qt::ControlModifier);
    click(window, QStringLiteral("cmdUpdate"));
    QCOMPARE(recipeRows(work).first().split(u'|')[index], stored);
}

// A value stored by another program beyond a box's limit is shown whole and not cut when saved.
void TestRecipes::longerStoredValuesAreShownWhole()
{
    WorkFolder work;
    // 120 is above the name's limit of 100 and 300 above the 250 of the ingredients; addRecipe
    // writes to the table directly, where the boxes' limits do not apply.
    const QString longName = QStringLiteral("n").repeated(120);
    const QString longIngredients = QStringLiteral("i").repeated(300);
    addRecipe(work, {longName, QString(), QString(), longIngredients, QString()});
    addRecipe(work, {QStringLiteral("Stew"), QString(), QString(), QString(), QString()});
    frmrecipes window;
    window.show();
    QCOMPARE(boxText(window, 0), longName);
    QCOMPARE(boxText(window, 3), longIngredients);
    typeInto(box(window, 3), QStringLiteral("more")); // refused: the text is over the limit already
    // Leaving the recipe, coming back and saving are moments at which the box's text could be
    // written to the table. The second recipe is there so that there is somewhere to go.
    click(window, QStringLiteral("Next record"));
    click(window, QStringLiteral("First record"));
    click(window, QStringLiteral("cmdUpdate"));
    QCOMPARE(recipeRows(work).first(), longName + QStringLiteral("|||") + longIngredients + u'|');
}

void TestRecipes::tabStripChangesNothing()
{
    WorkFolder work;
    addSoupAndStew(work);
    frmrecipes window;
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    auto* tabs = control<QTabWidget>(window, QStringLiteral("SSTab1"));
    QTabBar* strip = tabs->tabBar();
    const QPoint tab = strip->tabRect(0).center();
    QTest::mouseClick(strip, Qt::LeftButton, {}, tab);
    QTest::mouseDClick(strip, Qt::LeftButton, {}, tab);
    QTest::mouseDClick(tabs, Qt::LeftButton, {}, QPoint(tabs->width() / 2, tabs->height() - 5));
    strip->setFocus();
    QTest::keyClicks(strip, QStringLiteral("abc"));
    for (Qt::Key key : {Qt::Key_Right, Qt::Key_Left, Qt::Key_Space, Qt::Key_Return})
        QTest::keyClick(strip, key);
    QCOMPARE(tabs->count(), 1);
    QCOMPARE(tabs->currentIndex(), 0);
    QCOMPARE(boxText(window, 0), QStringLiteral("Soup"));
    QCOMPARE(positionCaption(window), QStringLiteral("Recipes: 1"));
    // These lie in and around the tab widget; all of them must still be visible after the clicks
    // and keys, so the page was neither hidden nor replaced.
    for (const char* name : {"Frame1", "Frame4", "datPrimaryRS", "picButtons", "cmdClose"})
        QVERIFY2(control(window, QString::fromLatin1(name))->isVisible(), name);
    click(window, QStringLiteral("cmdClose"));
    QCOMPARE(recipeRows(work).first().split(u'|').first(), QStringLiteral("Soup"));
}

void TestRecipes::deleteAsksAndRemovesTheRecipe()
{
    WorkFolder work;
    addSoupAndStew(work);
    MessageLog messages;
    frmrecipes window;
    window.show();
    click(window, QStringLiteral("cmdDelete")); // answered No
    QCOMPARE(recipeRows(work).size(), 2);
    // MessageLog answers No unless an answer is queued, so the first click must leave both recipes
    // and the second one, with Yes queued, removes Soup.
    messages.answers << platform::MessageAnswer::Yes;
    click(window, QStringLiteral("cmdDelete"));
    QCOMPARE(messages.texts, QStringList(2, QStringLiteral("Delete this record?")));
    QCOMPARE(recipeRows(work), QStringList{QStringLiteral("Stew|||beef|")});
    QCOMPARE(boxText(window, 0), QStringLiteral("Stew"));
    QCOMPARE(positionCaption(window), QStringLiteral("Recipes: 1"));
}

void TestRecipes::refreshShowsRecipesStoredElsewhere()
{
    WorkFolder work;
    addSoupAndStew(work);
    frmrecipes window;
    window.show();
    click(window, QStringLiteral("Last record"));
    QCOMPARE(positionCaption(window), QStringLiteral("Recipes: 2"));
    addRecipe(work, {QStringLiteral("Pie"), QString(), QString(), QString(), QString()});
    click(window, QStringLiteral("cmdRefresh"));
    // Refresh returns to the first recipe and does not keep the place at 2. Last record then
    // reaches position 3, which proves that Pie was read in.
    QCOMPARE(positionCaption(window), QStringLiteral("Recipes: 1"));
    click(window, QStringLiteral("Last record"));
    QCOMPARE(boxText(window, 0), QStringLiteral("Pie"));
    QCOMPARE(positionCaption(window), QStringLiteral("Recipes: 3"));
}

void TestRecipes::listShowsEveryRecipeAndTheCount()
{
    WorkFolder work;
    addSoupAndStew(work);
    addRecipe(work, {QStringLiteral("Pie"), QStringLiteral("d"), QStringLiteral("t"),
                     QStringLiteral("apples"), QStringLiteral("Bake.")});
    MessageLog messages;
    frmrecipes window;
    window.show();
    // The window is left on the third recipe so that the list's current row, 0, and the position
    // afterwards, 3, show that the two do not move each other.
    click(window, QStringLiteral("Last record"));
    const ListSeen seen = openList(window);
    QVERIFY(seen.shown);
    QVERIFY(seen.active);
    QCOMPARE(seen.count, QStringLiteral("3"));
    // A cell is one line, so each stored break appears as a single space: CR LF does not become
    // two.
    QCOMPARE(seen.rows,
             QStringList({QStringLiteral("Soup|12/03/2024|10:30:00|4 onions 1 l broth butter|"
                                         "Cut the onions. Cook them."),
                          QStringLiteral("Stew|||beef|"), QStringLiteral("Pie|d|t|apples|Bake.")}));
    QCOMPARE(seen.currentRow, 0);
    QVERIFY(messages.texts.isEmpty());
    // Back in the Recipe window, which stayed where it was.
    QCOMPARE(positionCaption(window), QStringLiteral("Recipes: 3"));
    QCOMPARE(boxText(window, 0), QStringLiteral("Pie"));
}

void TestRecipes::listShowsWhatTheTableHolds()
{
    WorkFolder work;
    addRecipe(work, {QStringLiteral("Soup"), QString(), QString(), QString(), QString()});
    frmrecipes window;
    window.show();
    QTest::keyClick(box(window, 0), Qt::Key_End);
    typeInto(box(window, 0), QStringLiteral(" with bread")); // typed, not saved
    ListSeen seen = openList(window);
    QVERIFY(seen.shown);
    QVERIFY(seen.active);
    QCOMPARE(seen.count, QStringLiteral("1"));
    // The list reads the table and not the window: the typed name is missing from it, is still in
    // the box and is not stored by opening the list.
    QCOMPARE(seen.rows, QStringList{QStringLiteral("Soup||||")});
    QCOMPARE(boxText(window, 0), QStringLiteral("Soup with bread"));
    QCOMPARE(recipeRows(work), QStringList{QStringLiteral("Soup||||")});

    // A recipe stored in the meantime is there when the list opens again.
    click(window, QStringLiteral("cmdAdd")); // stores the typed name first
    typeInto(box(window, 0), QStringLiteral("Pie"));
    click(window, QStringLiteral("cmdUpdate"));
    // Opened again, the list must count afresh: Soup with bread, stored by Add, and Pie, stored by
    // Update.
    seen = openList(window);
    QVERIFY(seen.shown);
    QVERIFY(seen.active);
    QCOMPARE(seen.count, QStringLiteral("2"));
    QCOMPARE(seen.rows, QStringList({QStringLiteral("Soup with bread||||"), QStringLiteral("Pie||||")}));
}

void TestRecipes::listOfAnEmptyTableIsNotShown()
{
    WorkFolder work;
    MessageLog messages;
    frmrecipes window;
    window.show();
    // The timer's function holds its own share, so the bool is alive whenever it runs. openList is
    // not used here, as it would leave its wait running when no list appears.
    auto shown = std::make_shared<bool>(false);
    // Were the list shown modal, this would run inside its event loop and close it.
    QTimer::singleShot(0, qApp, [shown] {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (auto* list = qobject_cast<frmlist2*>(widget); list && list->isVisible()) {
                *shown = true;
                // Closing ends the list's modal loop; otherwise a shown list would keep the click
                // from returning and the test would hang instead of failing.
                list->close();
            }
        }
    });
    click(window, QStringLiteral("Command1dsf"));
    // If no list opened, the click may have returned without the timer having run, so it is given
    // its turn here.
    QCoreApplication::processEvents();
    QVERIFY(!*shown);
    QVERIFY(messages.texts.isEmpty());
    QCOMPARE(positionCaption(window), QStringLiteral("Recipes: 0"));
}

void TestRecipes::listGridRefusesChanges()
{
    WorkFolder work;
    addSoupAndStew(work);
    const QStringList before = recipeRows(work);
    // Each of these starts with a value that fails its check, so the test cannot pass if the
    // callback is skipped.
    bool refusedText = false;
    bool editable = true;
    int rowsAfter = -1;
    int rowHeight = 0;
    QString cellAfter;
    frmrecipes window;
    window.show();
    const ListSeen seen = openList(window, [&](frmlist2* list) {
        auto* grid = control<DataGrid>(*list, QStringLiteral("grdDataGrid"));
        QTableView* table = grid->tableView();
        const QRect cell = table->visualRect(table->model()->index(1, 0));
        // A table view takes mouse events in its viewport, and visualRect() gives places in the
        // viewport's coordinates, so the clicks go there and not to the table itself.
        QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, cell.center());
        QTest::mouseDClick(table->viewport(), Qt::LeftButton, {}, cell.center());
        QTest::keyClicks(table, QStringLiteral("xyz"));
        for (Qt::Key key : {Qt::Key_F2, Qt::Key_Delete, Qt::Key_Backspace, Qt::Key_Insert, Qt::Key_Return})
            QTest::keyClick(table, key);
        QTest::keyClick(table, Qt::Key_Down); // no new-record row below the last recipe
        QTest::keyClick(table, Qt::Key_Down);
        editable = table->model()->flags(table->currentIndex()) & Qt::ItemIsEditable;
        // The refusal comes as an exception. It is caught within the callback, because it must not
        // travel through Qt's event loop, from which the callback is called.
        try {
            grid->setText(QStringLiteral("changed"));
        } catch (const DataError&) {
            refusedText = true;
        }
        rowsAfter = table->model()->rowCount();
        // The user may change the row height, for every row at once.
        table->verticalHeader()->resizeSection(0, 40);
        rowHeight = table->verticalHeader()->sectionSize(1);
        cellAfter = table->model()->index(1, 0).data().toString();
    });
    QVERIFY(seen.shown);
    QVERIFY(seen.active);
    QVERIFY(!editable);
    QVERIFY(refusedText);
    QCOMPARE(rowsAfter, 2);
    QCOMPARE(cellAfter, QStringLiteral("Stew"));
    QCOMPARE(rowHeight, 40);
    QCOMPARE(recipeRows(work), before);
}

void TestRecipes::tabLeavesTheListGrid()
{
    WorkFolder work;
    addSoupAndStew(work);
    QString focusedAfterTab;
    int columnAfterTab = -1;
    frmrecipes window;
    window.show();
    const ListSeen seen = openList(window, [&](frmlist2* list) {
        QTableView* table = control<DataGrid>(*list, QStringLiteral("grdDataGrid"))->tableView();
        table->setFocus();
        QTest::keyClick(table, Qt::Key_Tab);
        // focusWidget() of the list is asked, so the name is that of the control Tab went to; with
        // none, the text stays empty and the check on isEmpty() fails.
        focusedAfterTab = list->focusWidget() ? list->focusWidget()->objectName() : QString();
        columnAfterTab = table->currentIndex().column();
    });
    QVERIFY(seen.shown);
    QVERIFY(seen.active);
    QVERIFY2(focusedAfterTab != QStringLiteral("table"), qPrintable(focusedAfterTab));
    QVERIFY(!focusedAfterTab.isEmpty());
    QCOMPARE(columnAfterTab, 0);
}

void TestRecipes::listCountsBeyondSixteenBits()
{
    WorkFolder work;
    // 40,000 is above 32,767, the largest signed 16-bit number. The recursive SELECT counts i from
    // 1 up to 40,000 and the INSERT stores r1 to r40000 in one statement; the other columns are
    // given no value.
    work.sql(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 40000) "
                            "INSERT INTO recipes (\"Recipe Name\") SELECT 'r' || i FROM n"));
    bool countFits = false;
    int gridRows = 0;
    frmrecipes window;
    window.show();
    const ListSeen seen = openList(window, [&](frmlist2* list) {
        auto* count = control<QLabel>(*list, QStringLiteral("Label2"));
        countFits = count->width() >= count->sizeHint().width();
        // Taken from the model inside the callback, since seen.rows stops at ten.
        gridRows = control<DataGrid>(*list, QStringLiteral("grdDataGrid"))->tableView()->model()->rowCount();
    });
    QVERIFY(seen.shown);
    QVERIFY(seen.active);
    QCOMPARE(seen.count, QStringLiteral("40000"));
    QVERIFY(countFits);
    QCOMPARE(gridRows, 40000);
    QCOMPARE(seen.currentRow, 0);
}

void TestRecipes::printedRecipeHoldsTheShownRecipe()
{
    WorkFolder work;
    addSoupAndStew(work);
    frmrecipes window;
    // Ctrl+End goes to the end of the whole text, not of the line, so the typed line follows the
    // last stored one.
    QTest::keyClick(box(window, 4), Qt::Key_End, Qt::ControlModifier);
    typeInto(box(window, 4), QStringLiteral("\nServe hot.")); // printed as shown, saved or not
    // The report is built from the boxes, so it contains the line that has not been saved.
    const platform::TextReport soup = window.printedRecipe();
    QCOMPARE(soup.title(), QStringLiteral("Soup"));
    // The name becomes the title and is not repeated as a section. Breaks are CR LF here too, also
    // the one just typed.
    const QList<platform::TextReport::Section> sections = {
        {QStringLiteral("Date:"), QStringLiteral("12/03/2024")},
        {QStringLiteral("Time:"), QStringLiteral("10:30:00")},
        {QStringLiteral("Ingredients:"), soupIngredients},
        {QStringLiteral("Instructions:"), QStringLiteral("Cut the onions.\r\nCook them.\r\nServe hot.")},
    };
    QCOMPARE(soup.sections(), sections);
    click(window, QStringLiteral("Next record"));
    QCOMPARE(window.printedRecipe().title(), QStringLiteral("Stew"));
    click(window, QStringLiteral("cmdAdd"));
    QCOMPARE(window.printedRecipe().title(), QStringLiteral("Recipe")); // a recipe without a name yet
}

void TestRecipes::printedRecipeReadsBackFromPdf()
{
    WorkFolder work;
    // step0 to step149 joined by spaces make one line of 1,089 characters, far more than a page's
    // width, and the numbers show a lost or misplaced word.
    QStringList words;
    for (int i = 0; i < 150; ++i)
        words << QStringLiteral("step%1").arg(i);
    const QString longInstructions = words.join(u' ');
    addRecipe(work, {QStringLiteral("Onion soup"), QStringLiteral("12/03/2024"), QStringLiteral("10:30:00"),
                     soupIngredients, QStringLiteral("Cut the onions.\r\n") + longInstructions});
    frmrecipes window;
    window.show();
    const QString pdf = QDir(work.path()).filePath(QStringLiteral("recipe.pdf"));
    platform::setPrintToPdfForTests(pdf);
    click(window, QStringLiteral("Command1fdgfdg"));
    const QStringList pages = pdfPages(pdf);
    QCOMPARE(pages.size(), 1);
    const QStringList lines = trimmedLines(pages[0]);
    const QStringList head = {
        QStringLiteral("Onion soup"),    QStringLiteral("Date:"),          QStringLiteral("12/03/2024"),
        QStringLiteral("Time:"),         QStringLiteral("10:30:00"),       QStringLiteral("Ingredients:"),
        QStringLiteral("4 onions"),      QStringLiteral("1 l broth"),      QStringLiteral("butter"),
        QStringLiteral("Instructions:"), QStringLiteral("Cut the onions.")};
    QCOMPARE(lines.mid(0, head.size()), head);
    // The long line is wrapped to the page: several lines, every word kept in order.
    const QStringList wrapped = lines.mid(head.size(), lines.size() - head.size() - 1);
    QVERIFY(wrapped.size() > 2);
    // Between the 11 head lines and the page number at the end lie the pieces of the long line.
    // Joined by single spaces they must give back the 1,089 characters, so the wrapping may break
    // at spaces and nowhere else.
    QCOMPARE(wrapped.join(u' '), longInstructions);
    QCOMPARE(lines.last(), QStringLiteral("Page 1 of 1"));
}

void TestRecipes::printWithoutARecipePrintsNothing()
{
    WorkFolder work;
    frmrecipes window;
    const QString pdf = QDir(work.path()).filePath(QStringLiteral("nothing.pdf"));
    // The table is empty, so there is no record to print. The path is set all the same, for
    // otherwise a missing file would prove nothing.
    platform::setPrintToPdfForTests(pdf);
    click(window, QStringLiteral("Command1fdgfdg"));
    QVERIFY(!QFile::exists(pdf));
}

void TestRecipes::printedListHoldsEveryRecipe()
{
    WorkFolder work;
    addSoupAndStew(work);
    frmlist2 list;
    // The report is asked from a list that was not shown, so it does not depend on anything being
    // on the screen. It is kept in a variable, since content is bound by reference and the report
    // must outlive it.
    const platform::TableReport report = list.printedList();
    const platform::TableContent& content = report.content();
    QCOMPARE(content.title, QStringLiteral("List of all recipes"));
    QVERIFY(content.dateText.startsWith(QStringLiteral("Printed ")));
    QCOMPARE(content.headers,
             QStringList({QStringLiteral("Recipe Name"), QStringLiteral("Date"), QStringLiteral("Time"),
                          QStringLiteral("Ingredients"), QStringLiteral("Instructions")}));
    QCOMPARE(content.headers.size(), content.columnWidths.size());
    QCOMPARE(content.rowCount, 2);
    // The print keeps the stored CR LF in its cells, where the grid shows a space.
    QCOMPARE(content.row(0), recipeRows(work)[0].split(u'|'));
    QCOMPARE(content.row(1), recipeRows(work)[1].split(u'|'));
    QCOMPARE(content.footerLines, QStringList{QStringLiteral("Number of recipes: 2")});
}

void TestRecipes::printedListReadsBackFromPdf()
{
    WorkFolder work;
    // Names are padded to three digits, Recipe 001 to Recipe 120. Unpadded, Recipe 1 would also be
    // found inside Recipe 10, and the search below could match the wrong entry.
    for (int i = 1; i <= 120; ++i)
        addRecipe(work, {QStringLiteral("Recipe %1").arg(i, 3, 10, QChar(u'0')), QString(), QString(),
                         QStringLiteral("salt"), QString()});
    const QString pdf = QDir(work.path()).filePath(QStringLiteral("list.pdf"));
    platform::setPrintToPdfForTests(pdf);
    frmrecipes window;
    window.show();
    const ListSeen seen = openList(window, [](frmlist2* list) {
        QTest::mouseClick(control<QPushButton>(*list, QStringLiteral("Command1")), Qt::LeftButton);
    });
    QVERIFY(seen.shown);
    QVERIFY(seen.active);
    QCOMPARE(seen.count, QStringLiteral("120"));
    const QStringList pages = pdfPages(pdf);
    // 120 rows have to run over one page, or page breaks and page numbers would go untested.
    QVERIFY(pages.size() >= 2);
    const QString all = pages.join(u'\n');
    QVERIFY(pages[0].contains(QStringLiteral("List of all recipes")));
    QVERIFY(pages[0].contains(QStringLiteral("Recipe Name")));
    qsizetype from = 0;
    for (int i = 1; i <= 120; ++i) {
        // Each search starts where the last name was found, so a name that stands earlier gives -1
        // and the order is checked along with the presence.
        const qsizetype at = all.indexOf(QStringLiteral("Recipe %1").arg(i, 3, 10, QChar(u'0')), from);
        QVERIFY2(at >= 0, qPrintable(QString::number(i))); // every recipe, in order
        from = at;
    }
    QVERIFY(all.contains(QStringLiteral("Number of recipes: 120")));
    for (qsizetype page = 0; page < pages.size(); ++page)
        QVERIFY(pages[page].contains(QStringLiteral("Page %1 of %2").arg(page + 1).arg(pages.size())));
}

// Expands to main(), which creates a QApplication and runs this class; clipboard, focus and
// windows need it, and a program can have one such line.
QTEST_MAIN(TestRecipes)
#include "tst_recipes.moc"
