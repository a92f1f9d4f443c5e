// The recipe list, opened from the Recipe window and driven as a user drives it.
#include "recipetests.h"

// Drives the list in two ways. Tests of how it works with the Recipe window open it with openList,
// which clicks the button, runs an action while the modal list is up and hands back what was seen.
// Tests that need the list open over several steps use ActiveList instead, and two printing tests
// make a bare frmlist2 without showing it. A test that runs per backend first asks caseBackend for
// its case and ends at once when there is none; the others work in a WorkFolder.
class TestRecipeList : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls this before each test function and each data row, so a PDF path set by a
    // printing test is replaced before the next test starts.
    void init() { platform::setPrintToPdfForTests(QString()); }

    void listShowsEveryRecipeAndTheCount_data();
    void listShowsEveryRecipeAndTheCount();
    void ctrlMPutsTheCurrentRecipeOnTheMenu_data();
    void ctrlMPutsTheCurrentRecipeOnTheMenu();
    void listShowsWhatTheTableHolds_data() { addBackendTable(); }
    void listShowsWhatTheTableHolds();
    void listOfAnEmptyTableIsNotShown_data() { addBackendTable(); }
    void listOfAnEmptyTableIsNotShown();
    void listGridRefusesChanges();
    void tabLeavesTheListGrid();
    void listCountsBeyondSixteenBits_data() { addBackendTable(); }
    void listCountsBeyondSixteenBits();
    void printedListHoldsEveryRecipe();
    void printedListReadsBackFromPdf();
    void printedListWrapsLongFields_data();
    void printedListWrapsLongFields();
    void filterLineShowsWhatMatches_data();
    void filterLineShowsWhatMatches();
    void costColumnShowsTheCostWindowsTotal_data();
    void costColumnShowsTheCostWindowsTotal();
    void costFollowsAPriceChange_data();
    void costFollowsAPriceChange();
    void costIsWorkedOutForShownRowsOnly_data() { addBackendTable(); }
    void costIsWorkedOutForShownRowsOnly();
    void costColumnIsNeitherSortedNorFiltered_data() { addBackendTable(); }
    void costColumnIsNeitherSortedNorFiltered();
    void costsShownOnceTheIndexIsMade_data();
    void costsShownOnceTheIndexIsMade();
};

namespace {

// The list opened on its own, as the Recipe window opens it; Activate counts the recipes and
// reads the costs.
struct ActiveList
{
    // Make an ActiveList after the ChosenDatabaseFile and after the rows it should show: the
    // constructor already waits for activation, and that is when the recipes are counted and the
    // costs read. Declared last, it is also destroyed before the book it reads.
    frmlist2 window;
    ActiveList()
    {
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));
    }
    QTableView* table() const
    {
        return control<DataGrid>(&window, QStringLiteral("grdDataGrid"))->tableView();
    }
    // Finds the column by its title, so the tests do not depend on where it stands among the
    // fields; -1 when no column has that title.
    int costColumn() const
    {
        const QAbstractItemModel* rows = table()->model();
        for (int column = 0; column < rows->columnCount(); ++column) {
            if (rows->headerData(column, Qt::Horizontal).toString() == QStringLiteral("Cost"))
                return column;
        }
        return -1;
    }
    // Asks the model for the display text and not the view, so the row need not be scrolled into
    // sight.
    QString cost(int row) const { return table()->model()->index(row, costColumn()).data().toString(); }
    // Takes column 0, the recipe name, in the model's row order, so one comparison covers both
    // which recipes are shown and how they are ordered.
    QStringList names() const
    {
        QStringList shown;
        for (int row = 0; row < table()->model()->rowCount(); ++row)
            shown << table()->model()->index(row, 0).data().toString();
        return shown;
    }
    // The number and its caption are two labels: the filter changes both, the number to the rows
    // shown and the caption to say "(shown)".
    QString count() const { return control<QLabel>(&window, QStringLiteral("Label2"))->text(); }
    QString countCaption() const { return control<QLabel>(&window, QStringLiteral("Label1"))->text(); }
};

} // namespace

void TestRecipeList::listShowsEveryRecipeAndTheCount_data()
{
    QTest::addColumn<Backend>("backend");
    addBackendRows();
}

void TestRecipeList::listShowsEveryRecipeAndTheCount()
{
    const auto backend = caseBackend();
    if (!backend)
        return;
    TestBook work(*backend);
    const ChosenDatabaseFile chosen(work.name());
    addSoupAndStew(work);
    // Date and time here are plain letters, which must come back unchanged: the list shows the
    // stored text and does not need it to be a date.
    addRecipe(work, {QStringLiteral("Pie"), QStringLiteral("d"), QStringLiteral("t"),
                     QStringLiteral("apples"), QStringLiteral("Bake.")});
    MessageLog messages;
    frmrecipes window;
    window.show();
    // Moves the Recipe window to record 3, so that its position differs from the list's, which
    // starts on row 0; otherwise the checks at the end could not tell the two apart.
    click(window, QStringLiteral("Last record"));
    const ListSeen seen = openList(window);
    // Comes before the other checks because openList returns the defaults of ListSeen when no list
    // appeared, and the later comparisons would then fail for a less obvious reason.
    QVERIFY(seen.shown);
    QVERIFY(seen.active);
    QCOMPARE(seen.count, QStringLiteral("3"));
    // Line breaks inside a field show as one space in a cell, and empty fields leave nothing
    // between the bars. The Cost column is missing from these strings because openList skips
    // computed columns.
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

void TestRecipeList::listShowsWhatTheTableHolds()
{
    const auto backend = caseBackend();
    if (!backend)
        return;
    const TestBook work(*backend);
    const ChosenDatabaseFile chosen(work.name());
    addRecipe(work, {QStringLiteral("Soup"), QString(), QString(), QString(), QString()});
    frmrecipes window;
    window.show();
    // Puts the cursor behind "Soup", so that the typing that follows extends the name to "Soup
    // with bread".
    QTest::keyClick(box(window, 0), Qt::Key_End);
    typeInto(box(window, 0), QStringLiteral(" with bread")); // typed, not saved
    ListSeen seen = openList(window);
    QVERIFY(seen.shown);
    QVERIFY(seen.active);
    QCOMPARE(seen.count, QStringLiteral("1"));
    // The list reads the table and not the boxes, so the unsaved " with bread" is missing here
    // while the box still has it.
    QCOMPARE(seen.rows, QStringList{QStringLiteral("Soup||||")});
    QCOMPARE(boxText(window, 0), QStringLiteral("Soup with bread"));
    // Opening the list must not store the pending edit as a side effect.
    QCOMPARE(recipeRows(work), QStringList{QStringLiteral("Soup||||")});

    // A recipe stored in the meantime is there when the list opens again.
    click(window, QStringLiteral("cmdAdd")); // stores the typed name first
    typeInto(box(window, 0), QStringLiteral("Pie"));
    click(window, QStringLiteral("cmdUpdate"));
    seen = openList(window);
    QVERIFY(seen.shown);
    QVERIFY(seen.active);
    QCOMPARE(seen.count, QStringLiteral("2"));
    // The first name has its new ending now because cmdAdd stored it before starting the new
    // record; Pie follows as the second row.
    QCOMPARE(seen.rows, QStringList({QStringLiteral("Soup with bread||||"), QStringLiteral("Pie||||")}));
}

void TestRecipeList::listOfAnEmptyTableIsNotShown()
{
    const auto backend = caseBackend();
    if (!backend)
        return;
    const TestBook work(*backend);
    const ChosenDatabaseFile chosen(work.name());
    MessageLog messages;
    frmrecipes window;
    window.show();
    // Shared with the timer's lambda, which holds its own copy of the pointer and so does not
    // depend on this function's locals when it runs.
    auto shown = std::make_shared<bool>(false);
    // Were the list shown modal, this would run inside its event loop and close it.
    QTimer::singleShot(0, qApp, [shown] {
        // The Recipe window opens the list itself and the test holds no pointer to it, so it is
        // looked up among the application's top-level widgets.
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (auto* list = qobject_cast<frmlist2*>(widget); list && list->isVisible()) {
                *shown = true;
                // Closing ends the modal loop. Without it a list shown by mistake would keep the
                // click below from returning, and the test would hang instead of failing.
                list->close();
            }
        }
    });
    click(window, QStringLiteral("Command1dsf"));
    // When no list is shown, the click need not run an event loop, so the timer may still be
    // waiting. This lets it fire before its result is read.
    QCoreApplication::processEvents();
    QVERIFY(!*shown);
    QVERIFY(messages.texts.isEmpty());
    QCOMPARE(positionCaption(window), QStringLiteral("Recipes: 0"));
}

void TestRecipeList::listGridRefusesChanges()
{
    WorkFolder work;
    addSoupAndStew(work);
    const QStringList before = recipeRows(work);
    // Each result starts at a value that fails the checks below, so an action that never ran
    // cannot pass. The action records and the checks follow after openList, because a failing
    // QVERIFY inside the lambda would leave the lambda and not the test.
    bool refusedText = false;
    bool editable = true;
    int rowsAfter = -1;
    int rowHeight = 0;
    QString cellAfter;
    frmrecipes window;
    window.show();
    const ListSeen seen = openList(window, [&](frmlist2* list) {
        auto* grid = control<DataGrid>(list, QStringLiteral("grdDataGrid"));
        QTableView* table = grid->tableView();
        // Row 1, column 0 is the name "Stew". The rectangle is in viewport coordinates, which is
        // why the clicks go to the viewport and not to the table.
        const QRect cell = table->visualRect(table->model()->index(1, 0));
        QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, cell.center());
        // A double click, plain typing and the keys below are the usual ways to start an edit,
        // clear a cell or add a row in a grid that can be edited.
        QTest::mouseDClick(table->viewport(), Qt::LeftButton, {}, cell.center());
        QTest::keyClicks(table, QStringLiteral("xyz"));
        for (Qt::Key key : {Qt::Key_F2, Qt::Key_Delete, Qt::Key_Backspace, Qt::Key_Insert, Qt::Key_Return})
            QTest::keyClick(table, key);
        QTest::keyClick(table, Qt::Key_Down); // no new-record row below the last recipe
        QTest::keyClick(table, Qt::Key_Down);
        // Reads the flag from the model for the current cell, so it does not depend on which edit
        // triggers the view has.
        editable = table->model()->flags(table->currentIndex()) & Qt::ItemIsEditable;
        // Tries the change from code as well as by keyboard: the grid must answer setText with a
        // DataError and not drop the text silently.
        try {
            grid->setText(QStringLiteral("changed"));
        } catch (const DataError&) {
            refusedText = true;
        }
        rowsAfter = table->model()->rowCount();
        // The user may change the row height, for every row at once.
        table->verticalHeader()->resizeSection(0, 40);
        // Row 0 was resized and row 1 is measured, so 40 here means that the new height went to
        // the other row too.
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
    // Compares the stored rows with those read before the list opened, which also catches a change
    // that reached the table without showing in the grid.
    QCOMPARE(recipeRows(work), before);
}

void TestRecipeList::tabLeavesTheListGrid()
{
    WorkFolder work;
    addSoupAndStew(work);
    QString focusedAfterTab;
    int columnAfterTab = -1;
    frmrecipes window;
    window.show();
    const ListSeen seen = openList(window, [&](frmlist2* list) {
        QTableView* table = control<DataGrid>(list, QStringLiteral("grdDataGrid"))->tableView();
        table->setFocus();
        QTest::keyClick(table, Qt::Key_Tab);
        // The focus widget may be null, which gives an empty name; the check for an empty name
        // below turns that into a failure, so losing the focus altogether does not count as
        // leaving the grid.
        focusedAfterTab = list->focusWidget() ? list->focusWidget()->objectName() : QString();
        columnAfterTab = table->currentIndex().column();
    });
    QVERIFY(seen.shown);
    QVERIFY(seen.active);
    // "table" is the name of the view inside the grid. Still finding it here would mean that Tab
    // stayed in the grid.
    QVERIFY2(focusedAfterTab != QStringLiteral("table"), qPrintable(focusedAfterTab));
    QVERIFY(!focusedAfterTab.isEmpty());
    // The current cell stays in the first column: Tab moved the focus and not the cell. The
    // starting value -1 would fail here.
    QCOMPARE(columnAfterTab, 0);
}

// Ctrl+M in the list: the recipe of the current row goes on the week's menu, with a note.
void TestRecipeList::ctrlMPutsTheCurrentRecipeOnTheMenu_data()
{
    QTest::addColumn<Backend>("backend");
    addBackendRows();
}

void TestRecipeList::ctrlMPutsTheCurrentRecipeOnTheMenu()
{
    const auto backend = caseBackend();
    if (!backend)
        return;
    TestBook work(*backend);
    const ChosenDatabaseFile chosen(work.name());
    addSoupAndStew(work);
    QString note;
    bool noteWhole = false;
    bool noteClear = false;
    frmrecipes window;
    window.show();
    const ListSeen seen = openList(window, [&](frmlist2* list) {
        QTableView* table = control<DataGrid>(list, QStringLiteral("grdDataGrid"))->tableView();
        table->setFocus();
        // The list opens on row 0, Soup, so one step down makes Stew the current recipe. That
        // shows the shortcut follows the current row and not simply the first.
        QTest::keyClick(table, Qt::Key_Down);
        QTest::keyClick(table, Qt::Key_M, Qt::ControlModifier);
        auto* label = control<QLabel>(list, QStringLiteral("lblMenuNote"));
        // The text and the geometry are taken while the list is open, since openList closes it
        // right after the action.
        note = label->text();
        // The note shows whole, beside the count and clear of the Print button.
        noteWhole = label->wordWrap() ? label->heightForWidth(label->width()) <= label->height()
                                      : label->sizeHint().width() <= label->width();
        noteClear = label->geometry().right() < control<QWidget>(list, QStringLiteral("Command1"))->x() &&
                    label->x() > control<QWidget>(list, QStringLiteral("Label2"))->geometry().right();
    });
    QVERIFY(seen.shown);
    QCOMPARE(note, QStringLiteral("Added to the week's menu: Stew"));
    QVERIFY(noteWhole);
    QVERIFY(noteClear);
    // Stew was added second, so the menu refers to it by key 2; it is stored with its name and the
    // factor 1.
    QCOMPARE(work.sql(QStringLiteral(R"(SELECT "Recipe", "Recipe Name", "Factor" FROM week_menu)")),
             QStringList{QStringLiteral("2|Stew|1")});
}

void TestRecipeList::listCountsBeyondSixteenBits()
{
    const auto backend = caseBackend();
    if (!backend)
        return;
    const TestBook work(*backend);
    const ChosenDatabaseFile chosen(work.name());
    // One recursive statement makes the numbers 1 to 40000 and inserts a recipe for each, which
    // avoids 40000 separate inserts. The other fields are left unset.
    work.sql(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 40000) "
                            "INSERT INTO recipes (\"Recipe Name\") SELECT 'r' || i FROM n"));
    bool countFits = false;
    int gridRows = 0;
    frmrecipes window;
    window.show();
    const ListSeen seen = openList(window, [&](frmlist2* list) {
        auto* count = control<QLabel>(list, QStringLiteral("Label2"));
        // Compares the label's width with what its text needs, so a five-digit count that would be
        // cut off on screen fails here even though text() returns it whole.
        countFits = count->width() >= count->sizeHint().width();
        gridRows = control<DataGrid>(list, QStringLiteral("grdDataGrid"))->tableView()->model()->rowCount();
    });
    QVERIFY(seen.shown);
    QVERIFY(seen.active);
    // 40000 is past 32767, the largest signed 16-bit number; kept in 16 bits it would come out as
    // 40000 - 65536 = -25536.
    QCOMPARE(seen.count, QStringLiteral("40000"));
    QVERIFY(countFits);
    QCOMPARE(gridRows, 40000);
    QCOMPARE(seen.currentRow, 0);
}

void TestRecipeList::printedListHoldsEveryRecipe()
{
    WorkFolder work;
    addSoupAndStew(work);
    frmlist2 list;
    // The report is built without showing the list, so printing must not rely on anything that
    // happens on activation, such as the count.
    const platform::TableReport report = list.printedList();
    const platform::TableContent& content = report.content();
    QCOMPARE(content.title, QStringLiteral("List of all recipes"));
    QVERIFY(content.dateText.startsWith(QStringLiteral("Printed ")));
    // These are the five stored fields; the computed Cost column is not printed.
    QCOMPARE(content.headers,
             QStringList({QStringLiteral("Recipe Name"), QStringLiteral("Date"), QStringLiteral("Time"),
                          QStringLiteral("Ingredients"), QStringLiteral("Instructions")}));
    QCOMPARE(content.headers.size(), content.columnWidths.size());
    QCOMPARE(content.rowCount, 2);
    // Splitting at the bar works because no field here contains one, and split keeps empty parts:
    // "Stew|||beef|" gives the five fields Stew, two empty ones, beef and a last empty one.
    QCOMPARE(content.row(0), recipeRows(work)[0].split(u'|'));
    QCOMPARE(content.row(1), recipeRows(work)[1].split(u'|'));
    QCOMPARE(content.footerLines, QStringList{QStringLiteral("Number of recipes: 2")});
}

void TestRecipeList::printedListReadsBackFromPdf()
{
    WorkFolder work;
    // The numbers are padded to three digits so that no name is part of another: without padding,
    // a search for "Recipe 1" would also find "Recipe 10".
    for (int i = 1; i <= 120; ++i)
        addRecipe(work, {QStringLiteral("Recipe %1").arg(i, 3, 10, QChar(u'0')), QString(), QString(),
                         QStringLiteral("salt"), QString()});
    const QString pdf = QDir(work.path()).filePath(QStringLiteral("list.pdf"));
    // Must be set before the Print button is clicked, so that the pages go to a file that the test
    // can read back.
    platform::setPrintToPdfForTests(pdf);
    frmrecipes window;
    window.show();
    const ListSeen seen = openList(window, [](frmlist2* list) {
        QTest::mouseClick(control<QPushButton>(list, QStringLiteral("Command1")), Qt::LeftButton);
    });
    QVERIFY(seen.shown);
    QVERIFY(seen.active);
    QCOMPARE(seen.count, QStringLiteral("120"));
    const QStringList pages = pdfPages(pdf);
    // The table has to run over a page break, or the check of the page numbers at the end would
    // say little.
    QVERIFY(pages.size() >= 2);
    const QString all = pages.join(u'\n');
    QVERIFY(pages[0].contains(QStringLiteral("List of all recipes")));
    QVERIFY(pages[0].contains(QStringLiteral("Recipe Name")));
    // Each search starts where the last name was found, so a recipe printed before its predecessor
    // is not found and fails just like a missing one.
    qsizetype from = 0;
    for (int i = 1; i <= 120; ++i) {
        const qsizetype at = all.indexOf(QStringLiteral("Recipe %1").arg(i, 3, 10, QChar(u'0')), from);
        QVERIFY2(at >= 0, qPrintable(QString::number(i))); // every recipe, in order
        from = at;
    }
    QVERIFY(all.contains(QStringLiteral("Number of recipes: 120")));
    // Every page carries its own number and the total, so the total must be known before the first
    // page is finished.
    for (qsizetype page = 0; page < pages.size(); ++page)
        QVERIFY(pages[page].contains(QStringLiteral("Page %1 of %2").arg(page + 1).arg(pages.size())));
}

void TestRecipeList::printedListWrapsLongFields_data()
{
    QTest::addColumn<int>("words");
    // The least number of pages expected, not the exact one: the test compares with >=, as the
    // exact count depends on fonts and margins.
    QTest::addColumn<int>("pages");
    QTest::newRow("a few lines in the row") << 40 << 1;
    QTest::newRow("a row taller than a page") << 600 << 3;
}

// Every word of a long name, ingredient list and method is on paper, in order, between the
// recipes before and after it; the row grows (over the next pages when it is taller than one).
void TestRecipeList::printedListWrapsLongFields()
{
    QFETCH(int, words);
    QFETCH(int, pages);
    // Builds numbered words such as "step0001 step0002". Four digits keep each one distinct up to
    // 600, so the test can look for every single word on paper.
    const auto text = [words](const QString& word, const QString& separator) {
        QStringList list;
        for (int i = 1; i <= words; ++i)
            list << QStringLiteral("%1%2").arg(word).arg(i, 4, 10, QChar(u'0'));
        return list.join(separator);
    };
    WorkFolder work;
    addRecipe(work, {QStringLiteral("First dish"), QString(), QString(), QStringLiteral("salt"), QString()});
    // The name is cut to 120 characters. "name0001" and its space take 9, so 13 whole words and a
    // piece of the next remain, which is why the test looks for the first of them and not for all.
    addRecipe(work,
              {QStringLiteral("Long named ") + text(QStringLiteral("name"), QStringLiteral(" ")).left(120),
               QStringLiteral("12/03/2024"), QStringLiteral("10:30:00"),
               text(QStringLiteral("ingredient"), QStringLiteral("\r\n")),
               text(QStringLiteral("step"), QStringLiteral(" "))});
    addRecipe(work, {QStringLiteral("Last dish"), QString(), QString(), QStringLiteral("pepper"), QString()});
    const QString pdf = QDir(work.path()).filePath(QStringLiteral("list.pdf"));
    platform::setPrintToPdfForTests(pdf);
    frmlist2 list;
    platform::printReport(list.printedList(), QStringLiteral("List of all recipes"), nullptr);

    const QStringList printed = pdfPages(pdf);
    QVERIFY2(printed.size() >= pages, qPrintable(QString::number(printed.size())));
    const QString all = printed.join(u'\n');
    // An ellipsis would mean that a field was shortened to fit its cell instead of wrapped.
    QVERIFY(!all.contains(QStringLiteral("…")));
    const qsizetype first = all.indexOf(QStringLiteral("First dish"));
    const qsizetype last = all.indexOf(QStringLiteral("Last dish"));
    QVERIFY(first >= 0 && last > first);
    for (const QString& word : {QStringLiteral("ingredient"), QStringLiteral("step")}) {
        qsizetype from = first;
        for (int i = 1; i <= words; ++i) {
            const QString token = QStringLiteral("%1%2").arg(word).arg(i, 4, 10, QChar(u'0'));
            // Exactly once: a word lost at a page break gives 0, and a line repeated on the next
            // page gives 2.
            QCOMPARE(all.count(token), 1);
            const qsizetype at = all.indexOf(token);
            // For ingredients, from moves along, so this checks their order. For steps it stays at
            // the first dish, so each step is checked to lie between the neighbouring recipes, not
            // to follow the step before it.
            QVERIFY2(at > from && at < last, qPrintable(token));
            if (word == QLatin1String("ingredient"))
                from = at; // one per line, so in order down the column
        }
    }
    QVERIFY(all.contains(QStringLiteral("name0001")));
    for (qsizetype page = 0; page < printed.size(); ++page) {
        // The column titles are repeated on each page, including those filled by the rest of a
        // single tall row.
        QVERIFY(printed[page].contains(QStringLiteral("Recipe Name")));
        QVERIFY(printed[page].contains(QStringLiteral("Page %1 of %2").arg(page + 1).arg(printed.size())));
    }
}

void TestRecipeList::filterLineShowsWhatMatches_data()
{
    QTest::addColumn<Backend>("backend");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("shown");
    QTest::addColumn<QString>("clearing"); // how the filter is cleared afterwards
    for (const Backend backend : bothBackends) {

        // Each case matches through a different field: this one through the ingredients, the
        // others through the date, the method or the name.
        newBackendRow(backend, "ingredients of two") << "onion" << QStringList{"Soup", "Stew"} << "Show all";
        newBackendRow(backend, "a date") << "13/03" << QStringList{"Pie"} << "Escape";
        newBackendRow(backend, "any case") << "BAKE" << QStringList{"Pie"} << "Alt+A";
        newBackendRow(backend, "a name") << "stew" << QStringList{"Stew"} << "Show all";
        // No match is a valid result: the grid is empty and the count says 0, and clearing the
        // filter must still bring back all four recipes.
        newBackendRow(backend, "nothing") << "rhubarb" << QStringList{} << "Escape";
        newBackendRow(backend, "percent sign") << "50%" << QStringList{"Cake"} << "Show all";
    }
}

// The filter line: the grid shows the recipes with the text in any field, the count follows and
// says "(shown)"; Show all (its button or Alt+A) or Escape in the line shows every recipe again.
void TestRecipeList::filterLineShowsWhatMatches()
{
    const auto backend = caseBackend();
    if (!backend)
        return;
    QFETCH(QString, text);
    QFETCH(QStringList, shown);
    QFETCH(QString, clearing);
    TestBook work(*backend);
    const ChosenDatabaseFile chosen(work.name());
    addRecipe(work, {QStringLiteral("Soup"), QStringLiteral("12/03/2024"), QStringLiteral("10:30"),
                     QStringLiteral("4 onions\r\n1 l broth"), QStringLiteral("Cut the onions.")});
    addRecipe(work, {QStringLiteral("Stew"), QString(), QString(), QStringLiteral("beef\r\nonions"),
                     QStringLiteral("Cook long.")});
    addRecipe(work, {QStringLiteral("Pie"), QStringLiteral("13/03/2024"), QString(), QStringLiteral("apples"),
                     QStringLiteral("Bake.")});
    addRecipe(work, {QStringLiteral("Cake"), QString(), QString(), QStringLiteral("50% sugar"), QString()});
    const QStringList all = {"Soup", "Stew", "Pie", "Cake"};
    ActiveList list;
    QCOMPARE(list.names(), all);
    QCOMPARE(list.countCaption(), QStringLiteral("Number of recipes :"));

    auto* filter = control<QLineEdit>(&list.window, QStringLiteral("filterText"));
    filter->setFocus();
    QTest::keyClicks(filter, text);
    // The filter is checked after Return, not while the text is being typed.
    QTest::keyClick(filter, Qt::Key_Return);
    QCOMPARE(list.names(), shown);
    QCOMPARE(list.count(), QString::number(shown.size()));
    QCOMPARE(list.countCaption(), QStringLiteral("Number of recipes (shown) :"));

    if (clearing == QStringLiteral("Escape"))
        QTest::keyClick(filter, Qt::Key_Escape);
    else if (clearing == QStringLiteral("Alt+A"))
        QTest::keyClick(filter, Qt::Key_A, Qt::AltModifier); // clicks the button, after a moment
    else
        QTest::mouseClick(control<QPushButton>(&list.window, QStringLiteral("showAll")), Qt::LeftButton);
    // Waits because Alt+A works through the button with a delay; for the other two ways the line
    // may be empty at the first look.
    VORN_TRY_VERIFY(filter->text().isEmpty());
    QCOMPARE(list.names(), all);
    QCOMPARE(list.count(), QStringLiteral("4"));
    QCOMPARE(list.countCaption(), QStringLiteral("Number of recipes :"));
    QVERIFY(list.window.isVisible()); // Escape cleared the line, it did not close the list
}

void TestRecipeList::costColumnShowsTheCostWindowsTotal_data()
{
    QTest::addColumn<Backend>("backend");
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("ingredients");
    QTest::addColumn<QString>("chosen"); // product chosen by hand for "Fett", or none
    QTest::addColumn<QString>("shown");
    for (const Backend backend : bothBackends) {

        // 300 g of flour at 1.2 a kilogram is 0.36 and 2 eggs at 0.35 are 0.70, together 1.06.
        newBackendRow(backend, "every line costed") << "C"
                                                    << "300 g flour\r\n2 eggs"
                                                    << ""
                                                    << "1.06";
        newBackendRow(backend, "lines left out") << "C"
                                                 << "300 g flour\r\nSalt\r\n1 pinch of saffron"
                                                 << ""
                                                 << "0.36 (2 left out)";
        // With every line left out there is no figure at all, not a 0 that would read as a free
        // recipe.
        newBackendRow(backend, "nothing costed") << "C"
                                                 << "Salt\r\npepper"
                                                 << ""
                                                 << "(2 left out)";
        newBackendRow(backend, "no ingredients") << "C"
                                                 << ""
                                                 << ""
                                                 << "";
        // In German notation the comma is the decimal sign and the point groups thousands: 1.5 l
        // at 0.9 is 1.35, and 1.000 g is one kilogram at 1.2, so the total is 2.55, written
        // "2,55".
        newBackendRow(backend, "regional") << "de_DE"
                                           << "1,5 l milk\r\nFlour 1.000 g"
                                           << ""
                                           << "2,55";
        // No product is called Fett. With Butter chosen for it, 200 g at 8.40 a kilogram is 1.68,
        // plus 0.70 for the eggs gives 2.38; the next case leaves out the choice and keeps the
        // eggs alone.
        newBackendRow(backend, "chosen by hand") << "C"
                                                 << "200 g Fett\r\n2 eggs"
                                                 << "Butter"
                                                 << "2.38";
        newBackendRow(backend, "not chosen") << "C"
                                             << "200 g Fett\r\n2 eggs"
                                             << ""
                                             << "0.7 (1 left out)";
    }
}

// The list's figure is the cost window's total, with the lines it leaves out counted, in the
// regional form; a product chosen by hand for the recipe counts there too.
void TestRecipeList::costColumnShowsTheCostWindowsTotal()
{
    const auto backend = caseBackend();
    if (!backend)
        return;
    QFETCH(QString, locale);
    QFETCH(QString, ingredients);
    QFETCH(QString, chosen);
    QFETCH(QString, shown);
    // A default-constructed QLocale takes the current default, so this remembers it. The guard
    // puts it back on every way out, including a failed check, since the default holds for the
    // whole program.
    const QLocale before;
    QLocale::setDefault(QLocale(locale));
    const auto restore = qScopeGuard([&] { QLocale::setDefault(before); });
    TestBook work(*backend);
    const ChosenDatabaseFile chosenBook(work.name());
    addProduct(work, QStringLiteral("Flour"), QStringLiteral("1.2"), QStringLiteral("2026-03-01"));
    addProduct(work, QStringLiteral("Egg"), QStringLiteral("0.35"), QStringLiteral("2026-03-01"));
    addProduct(work, QStringLiteral("Milk"), QStringLiteral("0.9"), QStringLiteral("2026-03-01"));
    addProduct(work, QStringLiteral("Butter"), QStringLiteral("8.40"), QStringLiteral("2026-03-01"));
    // The recipe costed is the second: a choice belongs to its own recipe.
    addRecipe(work, {QStringLiteral("Bread"), QString(), QString(), QStringLiteral("500 g Fett"), QString()});
    addRecipe(work, {QStringLiteral("Costed"), QString(), QString(), ingredients, QString()});
    // The choice is stored under the ingredient in small letters, "fett", while the recipe says
    // "Fett", so finding it depends on names being read the same way on both sides.
    if (!chosen.isEmpty())
        work.sql(QStringLiteral(R"(INSERT INTO recipe_cost_choice ("Recipe", "Ingredient", "Product Name") )"
                                "VALUES (2, 'fett', ?)"),
                 {chosen});
    ActiveList list;
    QCOMPARE(list.cost(1), shown);
    // Bread also uses Fett but has no choice of its own, so its line stays left out even when
    // recipe 2 has Butter chosen.
    QCOMPARE(list.cost(0), QStringLiteral("(1 left out)"));

    const Database database(work.name());
    // The window gets the same recipe key, 2, and the same text as the list's row, so both look up
    // the same choice and must agree.
    frmcost window(database, 2, QStringLiteral("Costed"), ingredients);
    QCOMPARE(costing::summaryText(window.cost()), shown);
    // When all lines are left out, or there are none, the text has no total to compare, and the
    // condition skips the check.
    if (window.cost().leftOutCount < window.cost().lines.size())
        QVERIFY(shown.startsWith(window.cost().total.toRegionalText()));
}

// The figures are kept while the file stays as it was, and worked out again when the list reads
// its rows after another connection changed the products (the list does on every Activate).
void TestRecipeList::costFollowsAPriceChange_data()
{
    QTest::addColumn<Backend>("backend");
    addBackendRows();
}

void TestRecipeList::costFollowsAPriceChange()
{
    const auto backend = caseBackend();
    if (!backend)
        return;
    TestBook work(*backend);
    const ChosenDatabaseFile chosen(work.name());
    addProduct(work, QStringLiteral("Flour"), QStringLiteral("1.2"), QStringLiteral("2026-03-01"));
    addRecipe(work,
              {QStringLiteral("Bread"), QString(), QString(), QStringLiteral("300 g flour"), QString()});
    ActiveList list;
    QCOMPARE(list.cost(0), QStringLiteral("0.36"));
    // Remembers how many costings have been done so far; the differences from this number show
    // whether a refresh reused a figure or worked it out again.
    const qint64 costed = list.window.recipesCosted();
    list.window.refreshGrid();
    QCOMPARE(list.cost(0), QStringLiteral("0.36"));
    QCOMPARE(list.window.recipesCosted(), costed); // kept, not worked out again

    // A second purchase of flour with a later date: its price replaces the older one, so 300 g at
    // 2.00 a kilogram is 0.6.
    addProduct(work, QStringLiteral("Flour"), QStringLiteral("2.00"), QStringLiteral("2026-04-01"));
    list.window.refreshGrid();
    QCOMPARE(list.cost(0), QStringLiteral("0.6"));
    // Changes an existing row instead of adding one, so the number of products stays the same and
    // the change has to be noticed in another way. 300 g at 3 is 0.9.
    work.sql(QStringLiteral(R"(UPDATE product SET "Price -kg or by unit-" = '3' WHERE "Purchase date" = ?)"),
             {QStringLiteral("2026-04-01")});
    list.window.refreshGrid();
    QCOMPARE(list.cost(0), QStringLiteral("0.9"));
    // One recipe and two changes make two more costings; the reads in between did not add any.
    QCOMPARE(list.window.recipesCosted(), costed + 2);
}

// A long list costs the recipes whose rows are painted, not every recipe of the table.
void TestRecipeList::costIsWorkedOutForShownRowsOnly()
{
    const auto backend = caseBackend();
    if (!backend)
        return;
    const TestBook work(*backend);
    const ChosenDatabaseFile chosen(work.name());
    addProduct(work, QStringLiteral("Flour"), QStringLiteral("1.2"), QStringLiteral("2026-03-01"));
    // Recipe number i needs i grams of flour, so each row has its own cost and a figure shown in
    // the wrong row can be recognised.
    work.sql(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 500) "
                            R"(INSERT INTO recipes ("Recipe Name", "Ingredients") SELECT 'r' || i, )"
                            "i || ' g flour' FROM n"));
    ActiveList list;
    QTableView* table = list.table();
    // repaint draws at once, unlike update, so the rows on screen have been costed by the time the
    // counter is read.
    table->viewport()->repaint();
    const qint64 firstScreen = list.window.recipesCosted();
    QVERIFY(firstScreen > 0);
    // The limit leaves room for different screen and font sizes but stays far below the 500
    // recipes in the table.
    QVERIFY2(firstScreen < 60, qPrintable(QString::number(firstScreen)));
    table->scrollToBottom();
    table->viewport()->repaint();
    // Jumping to the end may cost about one more screenful and not the rows passed on the way:
    // with 20 on the first screen, the total must stay below 45.
    QVERIFY2(list.window.recipesCosted() < 2 * firstScreen + 5,
             qPrintable(QString::number(list.window.recipesCosted())));
    QCOMPARE(list.cost(499), QStringLiteral("0.6")); // 500 g at 1.2 a kg
}

// The cost is worked out when shown: a click on its title does not sort, and the filter does not
// look at it.
void TestRecipeList::costColumnIsNeitherSortedNorFiltered()
{
    const auto backend = caseBackend();
    if (!backend)
        return;
    const TestBook work(*backend);
    const ChosenDatabaseFile chosen(work.name());
    addProduct(work, QStringLiteral("Flour"), QStringLiteral("1.2"), QStringLiteral("2026-03-01"));
    addRecipe(work,
              {QStringLiteral("Bread"), QString(), QString(), QStringLiteral("300 g flour"), QString()});
    addRecipe(work, {QStringLiteral("Cake"), QString(), QString(), QStringLiteral("100 g flour"), QString()});
    ActiveList list;
    auto* grid = control<DataGrid>(&list.window, QStringLiteral("grdDataGrid"));
    QHeaderView* header = list.table()->horizontalHeader();
    // A point 5 pixels inside the left edge of the title and halfway down, in the coordinates of
    // the header's viewport, which receives the click.
    const QPoint title(header->sectionViewportPosition(list.costColumn()) + 5, header->height() / 2);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, title);
    // -1 stands for no sort column. The header's own indicator is checked as well, because a
    // header can show an arrow although the rows were not sorted.
    QCOMPARE(grid->sortColumn(), -1);
    QCOMPARE(header->sortIndicatorSection(), -1);
    QCOMPARE(list.names(), QStringList({"Bread", "Cake"}));

    auto* filter = control<QLineEdit>(&list.window, QStringLiteral("filterText"));
    // 0.36 is the cost shown for Bread, 300 g at 1.2 a kilogram, and it appears in no stored
    // field, so a filter that looked at the Cost column would find that row.
    QTest::keyClicks(filter, QStringLiteral("0.36"));
    QTest::keyClick(filter, Qt::Key_Return);
    QCOMPARE(list.count(), QStringLiteral("0"));
    QVERIFY(list.names().isEmpty());
}

// On a large file the cells say the costs are being worked out while the products' name index is
// made, and the column is shown again with the figures once it is there.
void TestRecipeList::costsShownOnceTheIndexIsMade_data()
{
    QTest::addColumn<Backend>("backend");
    addBackendRows();
}

void TestRecipeList::costsShownOnceTheIndexIsMade()
{
    const auto backend = caseBackend();
    if (!backend)
        return;
    // With the limit at 0 even these two products count as a large file, so the index is not made
    // at once. Set before the list opens, as the list asks for costs on activation.
    NameIndexBuild::setAtOnceBelow(0);
    // The limit is a static setting that outlives this test, so the guard restores it even when a
    // check fails; otherwise later tests would meet pending costs.
    const auto restore = qScopeGuard([] { NameIndexBuild::setAtOnceBelow(10000); });
    TestBook work(*backend);
    const ChosenDatabaseFile chosen(work.name());
    addProduct(work, QStringLiteral("Flour"), QStringLiteral("1.2"), QStringLiteral("2026-03-01"));
    addProduct(work, QStringLiteral("Egg"), QStringLiteral("0.35"), QStringLiteral("2026-03-01"));
    const QString ingredients = QStringLiteral("300 g flour\r\n2 eggs\r\nSalt");
    addRecipe(work, {QStringLiteral("Bread"), QString(), QString(), ingredients, QString()});
    // Worked out directly and not through the list, to have a figure to compare with: 0.36 for
    // flour and 0.70 for eggs make 1.06, with Salt left out.
    const QString expected = costing::summaryText(costing::costRecipe(Database(work.name()), 1, ingredients));
    ActiveList list;
    // The spy is connected before the test waits, so the signal that announces the finished costs
    // is not missed.
    QSignalSpy shownAgain(list.table()->model(), &QAbstractItemModel::dataChanged);
    QCOMPARE(list.cost(0), RecipeCostColumn::pendingText);
    // Runs the event loop while it waits, which the finished index needs to reach the list; the
    // cell is read again after that.
    QTRY_VERIFY(shownAgain.count() > 0);
    QCOMPARE(list.cost(0), expected);
    QVERIFY(list.table()->isEnabled());
}

// Lets main.cpp make the test without seeing its class, which is defined in this source file
// alone.
QObject* newRecipeListTest()
{
    return new TestRecipeList;
}

#include "tst_frmlist2.moc"
