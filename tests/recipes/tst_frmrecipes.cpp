// The Recipe window, driven as a user drives it.
#include "binding/findbar.h"
#include "recipetests.h"

// Drives the real recipe window through clicks and keystrokes and checks the outcome on both
// sides: what the window shows and what the recipes table holds. A test first sets up a temporary
// book, fills it through helpers, and then builds the window, which reads the book as it opens.
// Tests that take a Backend run once for each database backend; those built on WorkFolder run
// against a single one. Rows are compared as text, with the five columns joined by '|', so an
// empty recipe reads "||||". Box indexes follow the same order: name, date, time, ingredients,
// instructions.
class TestRecipeWindow : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls this before each test function and again for each data row. Clearing the path
    // keeps a PDF target set by one printing test from leaking into the next, even when that test
    // stopped early at a failed check.
    void init() { platform::setPrintToPdfForTests(QString()); }

    // Qt Test pairs a slot with its data by name alone: the rows for X come from X_data. Rename
    // both together, or the test runs without rows and its fetch fails.
    void openingShowsTheFirstRecipe_data();
    void openingShowsTheFirstRecipe();
    void emptyTableShowsPositionZero_data();
    void emptyTableShowsPositionZero();
    void addStoresAnEmptyRecipeThatSurvivesClosing_data();
    void addStoresAnEmptyRecipeThatSurvivesClosing();
    void addThatCannotSaveIsReported_data();
    void addThatCannotSaveIsReported();
    void typedRecipeIsStoredByUpdate_data();
    void typedRecipeIsStoredByUpdate();
    void firstRecipeOfAnEmptyBookIsStored_data();
    void firstRecipeOfAnEmptyBookIsStored();
    void lineBreaksSurviveSaveAndReload_data();
    void lineBreaksSurviveSaveAndReload();
    void lengthLimitsHoldForTyping_data();
    void lengthLimitsHoldForTyping();
    void lengthLimitsHoldForPasting_data();
    void lengthLimitsHoldForPasting();
    void longerStoredValuesAreShownWhole_data();
    void longerStoredValuesAreShownWhole();
    void tabStripChangesNothing();
    void deleteAsksAndRemovesTheRecipe_data();
    void deleteAsksAndRemovesTheRecipe();
    void refreshShowsRecipesStoredElsewhere_data();
    void refreshShowsRecipesStoredElsewhere();
    void printedRecipeHoldsTheShownRecipe();
    void printedRecipeReadsBackFromPdf();
    void printWithoutARecipePrintsNothing();
    void ctrlFFindsARecipe_data();
    void ctrlFFindsARecipe();
    void ctrlMPutsTheRecipeOnTheMenu_data();
    void ctrlMPutsTheRecipeOnTheMenu();
};

void TestRecipeWindow::openingShowsTheFirstRecipe_data()
{
    QTest::addColumn<Backend>("backend");
    addBackendRows();
}

void TestRecipeWindow::openingShowsTheFirstRecipe()
{
    // caseBackend() reads the "backend" column of the current row. When it yields no value the
    // test returns at once, before a book is created.
    const auto backend = caseBackend();
    if (!backend)
        return;
    TestBook work(*backend);
    // The book has to be chosen before the window is constructed, because the window loads its
    // first recipe while opening. Locals are destroyed in reverse, so the window also goes before
    // the book it reads.
    const ChosenDatabaseFile chosen(work.name());
    addSoupAndStew(work);
    MessageLog messages;
    frmrecipes window;
    // The boxes are read straight after construction, without show(), so loading must not depend
    // on the window becoming visible.
    const QStringList shown = {boxText(window, 0), boxText(window, 1), boxText(window, 2), boxText(window, 3),
                               boxText(window, 4)};
    // The stored row splits at '|' into exactly five parts, one for each box. List comparison
    // covers the length too, so a '|' inside a stored value would break this check.
    QCOMPARE(shown, recipeRows(work).first().split(u'|'));
    QCOMPARE(positionCaption(window), QStringLiteral("Recipes: 1"));
    QVERIFY(messages.texts.isEmpty());
}

void TestRecipeWindow::emptyTableShowsPositionZero_data()
{
    QTest::addColumn<Backend>("backend");
    addBackendRows();
}

void TestRecipeWindow::emptyTableShowsPositionZero()
{
    const auto backend = caseBackend();
    if (!backend)
        return;
    const TestBook work(*backend);
    const ChosenDatabaseFile chosen(work.name());
    frmrecipes window;
    // Positions count from 1, which leaves 0 to mean that there is no current recipe.
    QCOMPARE(positionCaption(window), QStringLiteral("Recipes: 0"));
    QVERIFY(boxText(window, 0).isEmpty());
}

void TestRecipeWindow::addStoresAnEmptyRecipeThatSurvivesClosing_data()
{
    // "backend" has to be the first column: newBackendRow() fills it, and the values streamed
    // after it go into the remaining columns in the order they were added.
    QTest::addColumn<Backend>("backend");
    QTest::addColumn<bool>("withRecipes");
    QTest::addColumn<QString>("caption");
    for (Backend backend : bothBackends) {
        newBackendRow(backend, "empty table") << false << QStringLiteral("Recipes: 1");
        // Two recipes are stored already and the new one goes to the end, so the caption moves to
        // 3.
        newBackendRow(backend, "two recipes") << true << QStringLiteral("Recipes: 3");
    }
}

void TestRecipeWindow::addStoresAnEmptyRecipeThatSurvivesClosing()
{
    QFETCH(bool, withRecipes);
    QFETCH(QString, caption);
    const auto backend = caseBackend();
    if (!backend)
        return;
    const TestBook work(*backend);
    const ChosenDatabaseFile chosen(work.name());
    if (withRecipes)
        addSoupAndStew(work);
    MessageLog messages;
    // Taken before the window exists, so the later comparisons show both that the old rows are
    // untouched and that exactly one row was added after them.
    const QStringList before = recipeRows(work);
    {
        // The inner scope destroys the window before the final comparison, so that check sees what
        // closing and destruction together left in the table.
        frmrecipes window;
        window.show();
        click(window, QStringLiteral("cmdAdd"));
        QCOMPARE(positionCaption(window), caption);
        for (int i = 0; i < 5; ++i)
            QVERIFY(boxText(window, i).isEmpty());
        // Add writes the empty row immediately. Four separators stand for five empty columns.
        QCOMPARE(recipeRows(work), before + QStringList{QStringLiteral("||||")});
        // An hourglass is set on purpose, so that the pointer check after closing can only pass if
        // closing resets it.
        platform::setMousePointer(platform::Hourglass);
        click(window, QStringLiteral("cmdClose"));
        QVERIFY(!window.isVisible());
        QCOMPARE(platform::mousePointer(), int(platform::DefaultPointer));
    }
    QCOMPARE(recipeRows(work), before + QStringList{QStringLiteral("||||")});
    QVERIFY(messages.texts.isEmpty());
}

void TestRecipeWindow::addThatCannotSaveIsReported_data()
{
    QTest::addColumn<bool>("savedBefore");
    QTest::addColumn<QString>("captionAfterAdd");
    QTest::addColumn<QString>("nameAfterAdd");
    // Nothing saved here yet: the new recipe stays in the window, where Update can still store it.
    QTest::newRow("new recipe stays") << false << QStringLiteral("Recipes: 0") << QString();
    // The window goes back to the recipe saved last.
    QTest::newRow("back to the saved one") << true << QStringLiteral("Recipes: 1") << QStringLiteral("Soup");
}

// Makes a save fail through a real database lock instead of a simulated error. A second process
// takes the lock, Add runs into it, and after the lock is released Update shows which recipe the
// window was still holding.
void TestRecipeWindow::addThatCannotSaveIsReported()
{
    QFETCH(bool, savedBefore);
    QFETCH(QString, captionAfterAdd);
    QFETCH(QString, nameAfterAdd);
    // WorkFolder gives a database file on disk, which the separate sqlite3 process can open and
    // lock.
    WorkFolder work;
    addRecipe(work, {QStringLiteral("Soup"), QString(), QString(), QString(), QString()});
    MessageLog messages;
    frmrecipes window;
    window.show();
    // Saving Soup unchanged is enough to make it the recipe saved last, which is what the window
    // falls back to when Add fails.
    if (savedBefore)
        click(window, QStringLiteral("cmdUpdate"));
    // Another program holds the write lock longer than the program waits for it.
    QProcess holder;
    // Needs the sqlite3 command-line program on the search path. The process object is declared
    // after the window, so if a check fails early it is destroyed first, which kills the process
    // and drops its lock.
    holder.start(QStringLiteral("sqlite3"), {work.databasePath()});
    QVERIFY(holder.waitForStarted());
    // BEGIN IMMEDIATE takes the write lock at once, whereas a plain BEGIN would wait for the first
    // write. The SELECT is there for its output: once it arrives, the lock is known to be held and
    // Add can be clicked without a race.
    holder.write("BEGIN IMMEDIATE; SELECT 'locked';\n");
    QVERIFY(holder.waitForReadyRead(5000));
    click(window, QStringLiteral("cmdAdd"));
    QCOMPARE(messages.texts.size(), 1);
    // Only the start of the message is compared, which leaves the rest of its wording free to
    // change.
    QVERIFY2(
        messages.texts[0].startsWith(QStringLiteral("Data error event hit err:The database file is in use")),
        qPrintable(messages.texts[0]));
    QCOMPARE(positionCaption(window), captionAfterAdd);
    QCOMPARE(boxText(window, 0), nameAfterAdd);
    // The process must have ended before the table is read and Update clicked, otherwise the lock
    // could still be in place. The row check that follows proves that the failed Add left nothing
    // behind.
    holder.write("ROLLBACK;\n.quit\n");
    QVERIFY(holder.waitForFinished(5000));
    QCOMPARE(recipeRows(work), QStringList{QStringLiteral("Soup||||")});
    click(window, QStringLiteral("cmdUpdate"));
    // Tells the two outcomes apart in the table. With Soup saved before, Update rewrites Soup and
    // one row remains; otherwise the pending new recipe is stored now and becomes the second row.
    QCOMPARE(recipeRows(work).size(), savedBefore ? 1 : 2);
}

void TestRecipeWindow::typedRecipeIsStoredByUpdate_data()
{
    QTest::addColumn<Backend>("backend");
    addBackendRows();
}

void TestRecipeWindow::typedRecipeIsStoredByUpdate()
{
    const auto backend = caseBackend();
    if (!backend)
        return;
    TestBook work(*backend);
    const ChosenDatabaseFile chosen(work.name());
    addSoupAndStew(work);
    frmrecipes window;
    window.show();
    // Add has already stored an empty third row, so the typing below edits that row and Update
    // fills it in. The caption staying at 3 afterwards shows that no fourth row was made.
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
    QCOMPARE(positionCaption(window), QStringLiteral("Recipes: 3"));
    QCOMPARE(boxText(window, 0), QStringLiteral("Pancakes"));
}

void TestRecipeWindow::firstRecipeOfAnEmptyBookIsStored_data()
{
    QTest::addColumn<Backend>("backend");
    QTest::addColumn<QString>("button");
    QTest::addColumn<QStringList>("stored");
    QTest::addColumn<QString>("caption");
    // Only name and ingredients are typed, so date, time and instructions stay empty: three
    // separators lie between the two values and one follows them.
    const QString pancakes = QStringLiteral("Pancakes|||flour, eggs|");
    for (Backend backend : bothBackends) {
        // Add stores the typed recipe, then the new empty one it shows.
        newBackendRow(backend, "Add")
            << QStringLiteral("cmdAdd") << QStringList{pancakes, QStringLiteral("||||")}
            << QStringLiteral("Recipes: 2");
        newBackendRow(backend, "Update")
            << QStringLiteral("cmdUpdate") << QStringList{pancakes} << QStringLiteral("Recipes: 1");
        newBackendRow(backend, "List")
            << QStringLiteral("Command1dsf") << QStringList{pancakes} << QStringLiteral("Recipes: 1");
    }
}

// A fresh book: what is typed into the empty book is its first recipe, whichever button stores it.
void TestRecipeWindow::firstRecipeOfAnEmptyBookIsStored()
{
    QFETCH(QString, button);
    QFETCH(QStringList, stored);
    QFETCH(QString, caption);
    const auto backend = caseBackend();
    if (!backend)
        return;
    const TestBook work(*backend);
    const ChosenDatabaseFile chosen(work.name());
    MessageLog messages;
    frmrecipes window;
    window.show();
    typeInto(box(window, 0), QStringLiteral("Pancakes"));
    typeInto(box(window, 3), QStringLiteral("flour, eggs"));
    // The list opens a window of its own, so openList() is used to capture its rows. They must
    // equal the stored rows, which means the typed recipe has to be saved before the list reads
    // the table.
    if (button == QLatin1String("Command1dsf")) {
        const ListSeen seen = openList(window);
        QVERIFY(seen.shown);
        QCOMPARE(seen.rows, stored);
    } else {
        click(window, button);
    }
    // For Add this is two rows, the typed recipe and then the empty one, with the caption at 2.
    // Update and List leave a single row and the caption at 1.
    QCOMPARE(recipeRows(work), stored);
    QCOMPARE(positionCaption(window), caption);
    QVERIFY2(messages.texts.isEmpty(), qPrintable(messages.texts.join(u'\n')));
    click(window, QStringLiteral("cmdClose"));
    QCOMPARE(recipeRows(work), stored); // once, not again on closing
}

void TestRecipeWindow::lineBreaksSurviveSaveAndReload_data()
{
    QTest::addColumn<Backend>("backend");
    addBackendRows();
}

void TestRecipeWindow::lineBreaksSurviveSaveAndReload()
{
    const auto backend = caseBackend();
    if (!backend)
        return;
    const TestBook work(*backend);
    const ChosenDatabaseFile chosen(work.name());
    addRecipe(work, {QStringLiteral("Soup"), QString(), QString(), QString(), QString()});
    {
        // This window is gone before the second one opens, so the text checked there can only come
        // from the database.
        frmrecipes window;
        window.show();
        // The text is typed with "\n", but a break is stored as "\r\n". The empty line in the
        // middle checks that two breaks in a row stay two.
        typeInto(box(window, 3), QStringLiteral("4 onions\n1 l broth\n\nbutter"));
        typeInto(box(window, 4), QStringLiteral("Cut.\nCook."));
        click(window, QStringLiteral("cmdUpdate"));
    }
    // Compared in the book, so that every stored character counts.
    QCOMPARE(
        work.sql(
            QStringLiteral("SELECT count(*) FROM recipes WHERE \"Ingredients\" = ? AND \"Instructions\" = ?"),
            {QStringLiteral("4 onions\r\n1 l broth\r\n\r\nbutter"), QStringLiteral("Cut.\r\nCook.")}),
        QStringList{QStringLiteral("1")});
    frmrecipes reopened;
    auto* ingredients = qobject_cast<QPlainTextEdit*>(box(reopened, 3));
    QCOMPARE(ingredients->toPlainText(), QStringLiteral("4 onions\n1 l broth\n\nbutter"));
    // Blocks are the editor's paragraphs: three breaks make four, the empty one included. A stray
    // "\r" taken for a break of its own would raise the count.
    QCOMPARE(ingredients->blockCount(), 4);
    QCOMPARE(qobject_cast<QPlainTextEdit*>(box(reopened, 4))->blockCount(), 2);
}

void TestRecipeWindow::lengthLimitsHoldForTyping_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("typed"); // "\n" presses Enter
    QTest::addColumn<QString>("stored");
    const QString x = QStringLiteral("x");
    QTest::newRow("name 100") << 0 << x.repeated(120) << x.repeated(100);
    QTest::newRow("date 50") << 1 << x.repeated(60) << x.repeated(50);
    QTest::newRow("time 50") << 2 << x.repeated(51) << x.repeated(50);
    QTest::newRow("ingredients 250") << 3 << x.repeated(260) << x.repeated(250);
    QTest::newRow("ingredients at the limit") << 3 << x.repeated(250) << x.repeated(250);
    // A line break is stored as two characters.
    QTest::newRow("break fits") << 3 << x.repeated(248) + QStringLiteral("\ny")
                                << x.repeated(248) + QStringLiteral("\r\n");
    // At 249 characters the break would make 251 and is refused, but typing goes on: "y" needs one
    // place and becomes character 250. Each key is judged on its own.
    QTest::newRow("break too long") << 3 << x.repeated(249) + QStringLiteral("\ny")
                                    << x.repeated(249) + QStringLiteral("y");
    // The stored length here is 1200 + 2 + 3 = 1205, far beyond the limits of the other boxes.
    QTest::newRow("instructions unlimited")
        << 4 << x.repeated(1200) + QStringLiteral("\nend") << x.repeated(1200) + QStringLiteral("\r\nend");
}

void TestRecipeWindow::lengthLimitsHoldForTyping()
{
    QFETCH(int, index);
    QFETCH(QString, typed);
    QFETCH(QString, stored);
    WorkFolder work;
    // One empty recipe is stored first, so the window opens on an existing row and Update writes
    // to it. The limit is then checked on the stored value and not just on the box.
    addRecipe(work, {QString(), QString(), QString(), QString(), QString()});
    frmrecipes window;
    window.show();
    typeInto(box(window, index), typed);
    click(window, QStringLiteral("cmdUpdate"));
    const QStringList fields = recipeRows(work).first().split(u'|');
    QCOMPARE(fields[index], stored);
}

void TestRecipeWindow::lengthLimitsHoldForPasting_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("before"); // typed first
    QTest::addColumn<bool>("selectAll"); // then selected, so that the paste replaces it
    QTest::addColumn<QString>("pasted");
    QTest::addColumn<QString>("stored");
    const QString x = QStringLiteral("x");
    const QString full = x.repeated(250);
    QTest::newRow("name") << 0 << QString() << false << x.repeated(150) << x.repeated(100);
    // The limit covers the whole box and not just the paste: two characters are there already, so
    // 248 of the 300 fit.
    QTest::newRow("ingredients") << 3 << QStringLiteral("ab") << false << x.repeated(300)
                                 << QStringLiteral("ab") + x.repeated(248);
    // "1 egg" with its break takes 7 characters and "2 eggs" with its break takes 8. That is 15 in
    // all, which leaves 235 of the 250 for the rest.
    QTest::newRow("ingredients with breaks")
        << 3 << QString() << false << QStringLiteral("1 egg\r\n2 eggs\r\n") + x.repeated(300)
        << QStringLiteral("1 egg\r\n2 eggs\r\n") + x.repeated(235);
    // The break would need places 250 and 251. It is dropped whole, never as half a pair, and so
    // is everything after it: unlike typing, a paste is cut at the first thing that doesn't fit,
    // so the "m" does not move up into place 250.
    QTest::newRow("break left out at the end")
        << 3 << QString() << false << x.repeated(249) + QStringLiteral("\r\nmore") << x.repeated(249);
    QTest::newRow("full box") << 3 << full << false << QStringLiteral("abc") << full;
    // The selected text gives its room back before the paste is measured. Counting it would leave
    // no place for "abc", as in the row above.
    QTest::newRow("full box, replaced")
        << 3 << full << true << QStringLiteral("abc") << QStringLiteral("abc");
    QTest::newRow("instructions") << 4 << QString() << false << x.repeated(3000) << x.repeated(3000);
}

void TestRecipeWindow::lengthLimitsHoldForPasting()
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
    // The paste goes through the system clipboard and Ctrl+V, so it takes the same way into the
    // box as a user's paste. The selection, if there is one, must be made before this.
    QGuiApplication::clipboard()->setText(pasted);
    QTest::keyClick(box(window, index), Qt::Key_V, Qt::ControlModifier);
    click(window, QStringLiteral("cmdUpdate"));
    QCOMPARE(recipeRows(work).first().split(u'|')[index], stored);
}

void TestRecipeWindow::longerStoredValuesAreShownWhole_data()
{
    QTest::addColumn<Backend>("backend");
    addBackendRows();
}

// A value stored by another program beyond a box's limit is shown whole and not cut when saved.
void TestRecipeWindow::longerStoredValuesAreShownWhole()
{
    const auto backend = caseBackend();
    if (!backend)
        return;
    const TestBook work(*backend);
    const ChosenDatabaseFile chosen(work.name());
    // 120 and 300 characters lie beyond the limits of 100 for the name and 250 for the ingredients
    // that typing is held to.
    const QString longName = QStringLiteral("n").repeated(120);
    const QString longIngredients = QStringLiteral("i").repeated(300);
    addRecipe(work, {longName, QString(), QString(), longIngredients, QString()});
    // A second recipe gives "Next record" somewhere to go.
    addRecipe(work, {QStringLiteral("Stew"), QString(), QString(), QString(), QString()});
    frmrecipes window;
    window.show();
    QCOMPARE(boxText(window, 0), longName);
    QCOMPARE(boxText(window, 3), longIngredients);
    typeInto(box(window, 3), QStringLiteral("more")); // refused: the text is over the limit already
    // Moving away and back makes the window fill its boxes again from the long values, so Update
    // is tested on reloaded text as well as on text that was left alone.
    click(window, QStringLiteral("Next record"));
    click(window, QStringLiteral("First record"));
    click(window, QStringLiteral("cmdUpdate"));
    QCOMPARE(recipeRows(work).first(), longName + QStringLiteral("|||") + longIngredients + u'|');
}

void TestRecipeWindow::tabStripChangesNothing()
{
    WorkFolder work;
    addSoupAndStew(work);
    frmrecipes window;
    window.show();
    // Key events and focus depend on the window being active, so this wait has to come before the
    // strip gets the focus.
    QVERIFY(QTest::qWaitForWindowActive(&window));
    auto* tabs = control<QTabWidget>(&window, QStringLiteral("SSTab1"));
    QTabBar* strip = tabs->tabBar();
    const QPoint tab = strip->tabRect(0).center();
    QTest::mouseClick(strip, Qt::LeftButton, {}, tab);
    QTest::mouseDClick(strip, Qt::LeftButton, {}, tab);
    // Aims at the tab widget itself, 5 pixels above its lower edge, to cover the area outside the
    // strip.
    QTest::mouseDClick(tabs, Qt::LeftButton, {}, QPoint(tabs->width() / 2, tabs->height() - 5));
    strip->setFocus();
    // With the focus on the strip, letters must not end up in a recipe box. The name is checked in
    // the window below and, after closing, in the table as well.
    QTest::keyClicks(strip, QStringLiteral("abc"));
    for (Qt::Key key : {Qt::Key_Right, Qt::Key_Left, Qt::Key_Space, Qt::Key_Return})
        QTest::keyClick(strip, key);
    QCOMPARE(tabs->count(), 1);
    QCOMPARE(tabs->currentIndex(), 0);
    QCOMPARE(boxText(window, 0), QStringLiteral("Soup"));
    QCOMPARE(positionCaption(window), QStringLiteral("Recipes: 1"));
    // A widget counts as visible only if its parents are too, so a hidden tab page would fail this
    // check for the controls placed on it.
    for (const char* name : {"Frame1", "Frame4", "datPrimaryRS", "picButtons", "cmdClose"})
        QVERIFY2(control(&window, QString::fromLatin1(name))->isVisible(), name);
    click(window, QStringLiteral("cmdClose"));
    QCOMPARE(recipeRows(work).first().split(u'|').first(), QStringLiteral("Soup"));
}

void TestRecipeWindow::deleteAsksAndRemovesTheRecipe_data()
{
    QTest::addColumn<Backend>("backend");
    addBackendRows();
}

void TestRecipeWindow::deleteAsksAndRemovesTheRecipe()
{
    const auto backend = caseBackend();
    if (!backend)
        return;
    TestBook work(*backend);
    const ChosenDatabaseFile chosen(work.name());
    addSoupAndStew(work);
    MessageLog messages;
    frmrecipes window;
    window.show();
    // No answer has been queued yet, and the message log then replies No. The answer for the
    // second click has to be queued before that click, since the question is asked while the click
    // is being handled.
    click(window, QStringLiteral("cmdDelete")); // answered No
    QCOMPARE(recipeRows(work).size(), 2);
    messages.answers << platform::MessageAnswer::Yes;
    click(window, QStringLiteral("cmdDelete"));
    // Two equal texts mean that the question was asked both times, whatever the answer was.
    QCOMPARE(messages.texts, QStringList(2, QStringLiteral("Delete this record?")));
    QCOMPARE(recipeRows(work), QStringList{QStringLiteral("Stew|||beef|")});
    // Stew was second and moves up to position 1 once Soup is gone, so the window shows the next
    // recipe and not an empty one.
    QCOMPARE(boxText(window, 0), QStringLiteral("Stew"));
    QCOMPARE(positionCaption(window), QStringLiteral("Recipes: 1"));
}

void TestRecipeWindow::refreshShowsRecipesStoredElsewhere_data()
{
    QTest::addColumn<Backend>("backend");
    addBackendRows();
}

void TestRecipeWindow::refreshShowsRecipesStoredElsewhere()
{
    const auto backend = caseBackend();
    if (!backend)
        return;
    TestBook work(*backend);
    const ChosenDatabaseFile chosen(work.name());
    addSoupAndStew(work);
    frmrecipes window;
    window.show();
    // The window is moved off the first recipe so that the return to position 1 after the refresh
    // can be seen.
    click(window, QStringLiteral("Last record"));
    QCOMPARE(positionCaption(window), QStringLiteral("Recipes: 2"));
    addRecipe(work, {QStringLiteral("Pie"), QString(), QString(), QString(), QString()});
    click(window, QStringLiteral("cmdRefresh"));
    QCOMPARE(positionCaption(window), QStringLiteral("Recipes: 1"));
    // Going to the end proves that the refresh read the table again: the last recipe is now the
    // third one, added behind the window's back.
    click(window, QStringLiteral("Last record"));
    QCOMPARE(boxText(window, 0), QStringLiteral("Pie"));
    QCOMPARE(positionCaption(window), QStringLiteral("Recipes: 3"));
}

void TestRecipeWindow::printedRecipeHoldsTheShownRecipe()
{
    WorkFolder work;
    addSoupAndStew(work);
    frmrecipes window;
    // Puts the cursor behind the existing instructions, so that the typed line is appended to them
    // and not inserted at the start.
    QTest::keyClick(box(window, 4), Qt::Key_End, Qt::ControlModifier);
    typeInto(box(window, 4), QStringLiteral("\nServe hot.")); // printed as shown, saved or not
    const platform::TextReport soup = window.printedRecipe();
    QCOMPARE(soup.title(), QStringLiteral("Soup"));
    // The name becomes the title and is not repeated as a section. The other four boxes follow in
    // window order, with the typed break turned into "\r\n" as in stored text.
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

void TestRecipeWindow::printedRecipeReadsBackFromPdf()
{
    WorkFolder work;
    QStringList words;
    // Numbered words make each one unique, so a word lost, doubled or moved by the line wrapping
    // shows up in the comparison.
    for (int i = 0; i < 150; ++i)
        words << QStringLiteral("step%1").arg(i);
    const QString longInstructions = words.join(u' ');
    addRecipe(work, {QStringLiteral("Onion soup"), QStringLiteral("12/03/2024"), QStringLiteral("10:30:00"),
                     soupIngredients, QStringLiteral("Cut the onions.\r\n") + longInstructions});
    frmrecipes window;
    window.show();
    const QString pdf = QDir(work.path()).filePath(QStringLiteral("recipe.pdf"));
    // Has to be set before the print button is clicked, so that the output goes to this file
    // instead of a printer.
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
    // Each wrap replaces one space, so joining the lines with single spaces must give back the
    // original text exactly.
    QCOMPARE(wrapped.join(u' '), longInstructions);
    QCOMPARE(lines.last(), QStringLiteral("Page 1 of 1"));
}

void TestRecipeWindow::printWithoutARecipePrintsNothing()
{
    WorkFolder work;
    frmrecipes window;
    // The folder is new and nothing else writes this name, so the file's absence means that no
    // print job was started.
    const QString pdf = QDir(work.path()).filePath(QStringLiteral("nothing.pdf"));
    platform::setPrintToPdfForTests(pdf);
    click(window, QStringLiteral("Command1fdgfdg"));
    QVERIFY(!QFile::exists(pdf));
}

// Runs each backend against both windows that offer the find bar: false opens the recipe window,
// true the recipe list.
void TestRecipeWindow::ctrlFFindsARecipe_data()
{
    QTest::addColumn<Backend>("backend");
    QTest::addColumn<bool>("list");
    for (const Backend backend : bothBackends) {
        newBackendRow(backend, "Recipe window") << false;
        newBackendRow(backend, "recipe list") << true;
    }
}

// Ctrl+F from the control that has the focus opens the find bar; Enter finds the next recipe,
// Shift+Enter the previous one, Escape closes the bar and gives the focus back.
void TestRecipeWindow::ctrlFFindsARecipe()
{
    const auto backend = caseBackend();
    if (!backend)
        return;
    QFETCH(bool, list);
    TestBook work(*backend);
    const ChosenDatabaseFile chosen(work.name());
    addSoupAndStew(work);
    MessageLog messages;
    std::unique_ptr<QWidget> window;
    if (list)
        window = std::make_unique<frmlist2>();
    else
        window = std::make_unique<frmrecipes>();
    window->show();
    QVERIFY(QTest::qWaitForWindowActive(window.get()));
    // Hides the difference between the two windows. The recipe window shows the name in its first
    // box; the list has it in the first column of the grid's current row.
    const auto currentRecipe = [&] {
        if (!list)
            return boxText(*window, 0);
        const QTableView* table = control<DataGrid>(window.get(), QStringLiteral("grdDataGrid"))->tableView();
        return table->model()->index(table->currentIndex().row(), 0).data().toString();
    };
    // Remembered for the end of the test, where Escape must bring the focus back to this same
    // widget.
    QWidget* start = QApplication::focusWidget();
    QVERIFY(start);
    QTest::keyClick(start, Qt::Key_F, Qt::ControlModifier);
    auto* bar = control<FindBar>(window.get(), QStringLiteral("findBar"));
    QVERIFY(bar->isVisible());
    QVERIFY(bar->findText->hasFocus());
    QTest::keyClicks(bar->findText, QStringLiteral("beef"));
    QTest::keyClick(bar->findText, Qt::Key_Return);
    QCOMPARE(currentRecipe(), QStringLiteral("Stew"));
    // setText() replaces "beef" as a whole, where typed keys would be added to it. The current
    // recipe, Stew, matches "e" as well, so reaching Soup shows that the search starts before the
    // current recipe and not on it.
    bar->findText->setText(QStringLiteral("e")); // in both: "Cut the onions", "beef"
    QTest::keyClick(bar->findText, Qt::Key_Return, Qt::ShiftModifier);
    QCOMPARE(currentRecipe(), QStringLiteral("Soup"));
    QCOMPARE(bar->statusText(), QString());
    QTest::keyClick(bar->findText, Qt::Key_Escape);
    QVERIFY(!bar->isVisible());
    // Escape must be used up by the bar; if it reached the window, it could close that too.
    QVERIFY(window->isVisible());
    QCOMPARE(QApplication::focusWidget(), start);
    QVERIFY2(messages.texts.isEmpty(), qPrintable(messages.texts.join(u'\n')));
}

// Ctrl+M: the recipe shown goes on the week's menu with factor 1, at once; a note says so and the
// focus stays in the box the user was typing in.
void TestRecipeWindow::ctrlMPutsTheRecipeOnTheMenu_data()
{
    QTest::addColumn<Backend>("backend");
    addBackendRows();
}

void TestRecipeWindow::ctrlMPutsTheRecipeOnTheMenu()
{
    const auto backend = caseBackend();
    if (!backend)
        return;
    TestBook work(*backend);
    const ChosenDatabaseFile chosen(work.name());
    addSoupAndStew(work);
    MessageLog messages;
    frmrecipes window;
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    auto* ingredients = window.findChild<QWidget*>(QStringLiteral("txtFields(3)"));
    ingredients->setFocus();
    // Pressed inside a text box on purpose: the shortcut has to work while an editor has the
    // focus.
    QTest::keyClick(ingredients, Qt::Key_M, Qt::ControlModifier);
    click(window, QStringLiteral("Next record"));
    // The click on the navigation button may have moved the focus, so it is put back before the
    // second key press. The check after that press then concerns the shortcut alone.
    ingredients->setFocus();
    QTest::keyClick(ingredients, Qt::Key_M, Qt::ControlModifier);
    QVERIFY(ingredients->hasFocus());
    // Sorting by the row key gives the rows in the order they were added. The expected list stands
    // in parentheses because the preprocessor would otherwise split the macro's arguments at the
    // comma between its two strings.
    QCOMPARE(work.sql(QStringLiteral(R"(SELECT "Recipe", "Recipe Name", "Factor" FROM week_menu ORDER BY %1)")
                          .arg(work.rowKey())),
             (QStringList{"1|Soup|1", "2|Stew|1"}));
    auto* note = control<QLabel>(&window, QStringLiteral("lblMenuNote"));
    QVERIFY(note->isVisible());
    // The note names the recipe added last, so the second press has replaced the text of the
    // first.
    QCOMPARE(note->text(), QStringLiteral("Added to the week's menu: Stew"));
    QVERIFY(messages.texts.isEmpty());
    VORN_TRY_VERIFY(!note->isVisible()); // it goes by itself
}

// The class is local to this source file, so this function is how other code gets an instance. The
// object has no parent, and the caller has to delete it.
QObject* newRecipeWindowTest()
{
    return new TestRecipeWindow;
}

#include "tst_frmrecipes.moc"
