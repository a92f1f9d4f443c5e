/*
 * Drives the real menu window against a small cook book and checks what it shows, stores, prints
 * and exports. A case fills a book, makes it the one that a Database opened without a name reads,
 * puts recipes on the menu through the window or the costing functions, and compares labels,
 * grids, messages and tables afterwards. The book has to be chosen before the window is
 * constructed, since the window is given no book name. Cases with a _data partner run once per
 * backend row; the export case works on a file and the last case needs the server.
 */
#include "costing/shoppinglist.h"
#include "costing/weekmenu.h"
#include "costingcases.h"
#include "data/database.h"
#include "data/serverconnection.h"
#include "fixture.h"
#include "menu/frmmenu.h"
#include "platform/printservice.h"
#include "platform/tablereport.h"
#include "printedtext.h"
#include "testbook.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCompleter>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

// The Week's menu window, driven from the keyboard as a user drives it.
class TestMenuWindow : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test calls the slot ending in _data first and then runs its partner once for each row
    // added there.
    void buildsTheMenuFromTheKeyboard_data();
    void buildsTheMenuFromTheKeyboard();
    void followsEveryChange_data();
    void followsEveryChange();
    void printsByCategoryWithBoxes_data();
    void printsByCategoryWithBoxes();
    void printsLongProductNamesWhole_data();
    void printsLongProductNamesWhole();
    void waitsForTheNameIndex_data();
    void waitsForTheNameIndex();
    void priceKindSetFromTheList_data();
    void priceKindSetFromTheList();
    void exportsTheListAsCsv();
    void aServerStoppedDuringToPurchaseAddsNothing();
};

namespace {

// A template because the cases pass either a TestBook or a WorkFolder; the type only needs an
// sql() that takes a statement and, optionally, its values. The recipes go in as Cake, then
// Pancakes, so their row keys are 1 and 2, which the cases pass to addToMenu as plain numbers.
template <typename Book> void fillBook(const Book& book)
{
    // Prices count per kilogram or per piece according to the unit a recipe asks for: 250 g of
    // butter cost 0.25 x 9.80 = 2.45, and 3 eggs cost 3 x 0.30 = 0.90. A changed price here
    // changes nearly every total expected below.
    book.sql(QStringLiteral(
        R"(INSERT INTO product ("Product Name", "Price -kg or by unit-", "Purchase date", )"
        R"("Product category") VALUES ('Butter', '9.80', '2026-12-01', 'Dairy'), )"
        R"(('Egg', '0.30', '2026-12-01', 'Dairy'), ('Flour', '1.10', '2026-12-01', 'Dry goods'))"));
    // One recipe ends its lines with CRLF and the other with LF, so both kinds are read. Salt has
    // no product, which is what gives the "1 line without a price" in the totals with Pancakes.
    book.sql(QStringLiteral(R"(INSERT INTO recipes ("Recipe Name", "Ingredients") VALUES (?, ?), (?, ?))"),
             {QStringLiteral("Cake"), QStringLiteral("250 g butter\r\n3 eggs\r\n500 g flour"),
              QStringLiteral("Pancakes"), QStringLiteral("2 eggs\n125 g flour\nsalt")});
}

// Finds a control by its object name, at any depth inside the window. The result is never null, so
// the callers use it unchecked.
template <typename T> T* child(QWidget& window, const char* name)
{
    // The type has to match as well as the name: a control of that name but of another class is
    // not found.
    auto* found = window.findChild<T*>(QString::fromLatin1(name));
    if (!found)
        qFatal("no control %s", name);
    // Reached only with a control in hand, as qFatal ends the whole test program rather than the
    // one case.
    return found;
}

} // namespace

void TestMenuWindow::buildsTheMenuFromTheKeyboard_data()
{
    QTest::addColumn<Backend>("backend");
    addBackendRows();
}

void TestMenuWindow::buildsTheMenuFromTheKeyboard()
{
    // Gives the backend of the current data row, or nothing when the case is not to run, and then
    // the body must leave before it makes a book.
    const auto backend = caseBackend();
    if (!backend)
        return;
    TestBook book(*backend);
    // From here to the end of the case Database() without a name opens this book, both in the
    // checks and in the window. It has to outlive the window.
    const ChosenDatabaseFile chosen(book.name());
    fillBook(book);
    // Collects the texts of the window's messages and answers its questions from the answers list,
    // so no dialog waits for a click.
    MessageLog messages;
    frmmenu window;
    window.show();
    // Key events and focus checks need an active window; without this wait the focus check could
    // run too early.
    QVERIFY(QTest::qWaitForWindowActive(&window));
    auto* recipe = child<QLineEdit>(window, "txtRecipe");
    QTRY_VERIFY(recipe->hasFocus());
    // The type-ahead: Enter takes the name chosen from its list, the next Enter adds the recipe.
    QTest::keyClicks(recipe, QStringLiteral("pan"));
    // The popup appears some time after the typing, so its keys can be sent only once it is
    // visible.
    QTRY_VERIFY(recipe->completer()->popup()->isVisible());
    QTest::keyClick(recipe->completer()->popup(), Qt::Key_Down);
    QTest::keyClick(recipe->completer()->popup(), Qt::Key_Return);
    QCOMPARE(recipe->text(), QStringLiteral("Pancakes"));
    // Taking a name from the list must only fill the field, so nothing is stored yet.
    QCOMPARE(costing::readMenu(Database()).size(), 0);
    QTest::keyClick(recipe, Qt::Key_Tab);
    auto* factor = child<QLineEdit>(window, "txtFactor");
    QVERIFY(factor->hasFocus());
    // The field already holds a factor; selecting it makes the typed text replace it instead of
    // being added to it.
    factor->selectAll();
    // Typed with a decimal comma, and expected in the stored menu as 0.5.
    QTest::keyClicks(factor, QStringLiteral("0,5"));
    QTest::keyClick(factor, Qt::Key_Return);
    QCOMPARE(costing::readMenu(Database()).size(), 1);
    // After an add the focus is back in the recipe field, so the next name can be typed without
    // the mouse.
    QVERIFY(recipe->hasFocus());
    // A name typed whole: Enter adds it at once, its list shown or not.
    QTest::keyClicks(recipe, QStringLiteral("Cake"));
    QTRY_VERIFY(recipe->completer()->popup()->isVisible());
    QTest::keyClick(recipe->completer()->popup(), Qt::Key_Return);
    QVERIFY2(messages.texts.isEmpty(), qPrintable(messages.texts.join(u'\n')));
    // Read through a new connection, so this is what was stored and not what the window holds. The
    // recipes come back in the order they were added.
    const auto menu = costing::readMenu(Database());
    QCOMPARE(menu.size(), 2);
    QCOMPARE(menu[0].name, QStringLiteral("Pancakes"));
    QCOMPARE(menu[0].factor.toCanonicalText(), QStringLiteral("0.5"));
    QCOMPARE(menu[1].name, QStringLiteral("Cake"));
    // The total also shows that the second recipe went in with factor 1 and not with the 0.5 typed
    // before: its full 250 g of butter and 500 g of flour are in the sum.
    auto* total = child<QLabel>(window, "lblTotal");
    // 0.25 kg x 9.80 + 4 x 0.30 + 0.5625 kg x 1.10 = 4.26875, rounded once; the salt has no price
    QCOMPARE(total->text(), QStringLiteral("Total: 4.27 (1 line without a price)"));
}

// A factor typed in the grid, a recipe deleted, New week: the list and its total follow at once.
void TestMenuWindow::followsEveryChange_data()
{
    QTest::addColumn<Backend>("backend");
    addBackendRows();
}

void TestMenuWindow::followsEveryChange()
{
    const auto backend = caseBackend();
    if (!backend)
        return;
    TestBook book(*backend);
    const ChosenDatabaseFile chosen(book.name());
    fillBook(book);
    {
        // The block closes this connection before the window is made. The numbers 1 and 2 are the
        // recipes' row keys from fillBook.
        Database database;
        costing::addToMenu(database, 1, QStringLiteral("Cake"), Decimal::fromInt(1));
        costing::addToMenu(database, 2, QStringLiteral("Pancakes"), Decimal::fromInt(1));
    }
    MessageLog messages;
    frmmenu window;
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    auto* total = child<QLabel>(window, "lblTotal");
    // 2.45 + 5 x 0.30 + 0.625 kg x 1.10
    QCOMPARE(total->text(), QStringLiteral("Total: 4.64 (1 line without a price)"));
    auto* menu = child<QTableWidget>(window, "grdMenu");
    menu->setFocus();
    // Column 1 holds the factor; row 0 is Cake.
    menu->setCurrentCell(0, 1);
    // Typing on the current cell opens an editor over it.
    QTest::keyClicks(menu, QStringLiteral("3"));
    // The editor has the focus now, so Return goes to the focused widget; sent to the table, it
    // would not reach the editor.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    // 3 x 2.45 + 11 x 0.30 + 1.625 kg x 1.10
    QTRY_COMPARE(total->text(), QStringLiteral("Total: 12.44 (1 line without a price)"));
    // The new factor must be in the book as well as on the screen.
    QCOMPARE(costing::readMenu(Database()).first().factor.toCanonicalText(), QStringLiteral("3"));
    // A factor that is no number is refused and the one kept stays.
    menu->setCurrentCell(1, 1);
    QTest::keyClicks(menu, QStringLiteral("two"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    // The message may come after the key event returns, hence the wait. Its text is compared only
    // once it is there.
    QTRY_COMPARE(messages.texts.size(), 1);
    QVERIFY2(messages.texts.first().startsWith(QStringLiteral("The factor says how many times")),
             qPrintable(messages.texts.first()));
    QTRY_COMPARE(menu->item(1, 1)->text(), QStringLiteral("1"));

    // Deleted behind the window's back with plain SQL, as another program would do it; the menu
    // row for Pancakes is left in place.
    book.sql(QStringLiteral("DELETE FROM recipes WHERE %1 = 2").arg(book.rowKey()));
    // The window learns of outside changes when it is activated. Sending the event directly runs
    // its handler before sendEvent returns, so the checks below need no wait.
    QEvent activate(QEvent::WindowActivate);
    QApplication::sendEvent(&window, &activate);
    QCOMPARE(menu->item(1, 2)->text(), QStringLiteral("deleted from the book: not on the list"));
    QVERIFY(child<QLabel>(window, "lblNotes")->text().contains(QStringLiteral("\"Pancakes\" is no longer")));
    // Without Pancakes its salt is gone too, so the note about a line without a price disappears
    // from the text.
    QCOMPARE(total->text(), QStringLiteral("Total: 11.70")); // 3 x (2.45 + 0.90 + 0.55)

    messages.clear();
    // The first answer is No: the question is asked once and both menu rows must still be there,
    // the deleted recipe's included.
    messages.answers << platform::MessageAnswer::No;
    QTest::mouseClick(child<QPushButton>(window, "cmdNewWeek"), Qt::LeftButton);
    QCOMPARE(messages.texts.size(), 1);
    QCOMPARE(menu->rowCount(), 2);
    // With Yes the menu, the list and the stored rows are all emptied, and the total reads 0.00
    // rather than staying blank.
    messages.answers << platform::MessageAnswer::Yes;
    QTest::mouseClick(child<QPushButton>(window, "cmdNewWeek"), Qt::LeftButton);
    QCOMPARE(menu->rowCount(), 0);
    QCOMPARE(child<QTableWidget>(window, "grdList")->rowCount(), 0);
    QCOMPARE(total->text(), QStringLiteral("Total: 0.00"));
    QVERIFY(costing::readMenu(Database()).isEmpty());
}

// On paper: the lines grouped by the category of their latest purchase, a box before each (ticked
// for the lines bought), the lines of no category last.
void TestMenuWindow::printsByCategoryWithBoxes_data()
{
    QTest::addColumn<Backend>("backend");
    addBackendRows();
}

void TestMenuWindow::printsByCategoryWithBoxes()
{
    const auto backend = caseBackend();
    if (!backend)
        return;
    TestBook book(*backend);
    const ChosenDatabaseFile chosen(book.name());
    fillBook(book);
    {
        Database database;
        // Pancakes come first here, and they need eggs but no butter, which is why Egg stands
        // before Butter within DAIRY.
        costing::addToMenu(database, 2, QStringLiteral("Pancakes"), Decimal::fromInt(2));
        costing::addToMenu(database, 1, QStringLiteral("Cake"), Decimal::fromInt(1));
        // A tick is kept under the line's key, not its row number. Flour needed by weight has the
        // key "weight pflour".
        costing::setBought(database, QStringLiteral("weight pflour"), true);
    }
    MessageLog messages;
    frmmenu window;
    // The content can be read without showing the window or printing, so the rows are checked
    // exactly before the paper is looked at.
    const platform::TableContent printed = window.printedList().content();
    QStringList rows;
    for (qint64 row = 0; row < printed.rowCount; ++row)
        rows << printed.row(row).join(u'|');
    // The cells are box, product, quantity, unit, cost and recipes; a heading row fills the
    // product cell only. Flour costs 0.75 x 1.10 = 0.825, and a half cent goes to the even
    // neighbour, 0.82.
    QCOMPARE(rows, (QStringList{"|DAIRY||||", "\u2610|Egg|7|pieces|2.10|Pancakes; Cake",
                                "\u2610|Butter|250|g|2.45|Cake", "|DRY GOODS||||",
                                "\u2611|Flour|750|g|0.82|Pancakes; Cake", "|OTHER||||",
                                "\u2610|salt||||Pancakes"}));
    // The exact costs are added before rounding: 2.10 + 2.45 + 0.825 = 5.375, which becomes 5.38.
    // Adding the printed costs would give 5.37.
    QCOMPARE(printed.footerLines.first(), QStringLiteral("Total: 5.38 (1 line without a price)"));

    const QTemporaryDir folder;
    const QString pdf = folder.filePath(QStringLiteral("list.pdf"));
    // Printing goes to this file only for the one click. The setting is taken back before the
    // checks, because a failing check leaves the function at once.
    platform::setPrintToPdfForTests(pdf);
    QTest::mouseClick(child<QPushButton>(window, "cmdPrint"), Qt::LeftButton);
    platform::setPrintToPdfForTests(QString());
    const QStringList pages = pdfPages(pdf);
    QCOMPARE(pages.size(), 1);
    for (const char* text : {"Shopping list", "DAIRY", "Egg", "DRY GOODS", "Flour", "0.82", "OTHER", "salt",
                             "Total: 5.38 (1 line without a price)", "Page 1 of 1"})
        QVERIFY2(pages[0].contains(QString::fromUtf8(text)), text);
    // Finding the headings is not enough: their order on the page must be that of the groups.
    QVERIFY(pages[0].indexOf(QStringLiteral("DAIRY")) < pages[0].indexOf(QStringLiteral("DRY GOODS")));
    QVERIFY(messages.texts.isEmpty());
}

// A name longer than its column goes on over further lines of its row on paper, every word of it
// there, rather than cut with "…".
void TestMenuWindow::printsLongProductNamesWhole_data()
{
    QTest::addColumn<Backend>("backend");
    addBackendRows();
}

void TestMenuWindow::printsLongProductNamesWhole()
{
    const auto backend = caseBackend();
    if (!backend)
        return;
    TestBook book(*backend);
    const ChosenDatabaseFile chosen(book.name());
    // Twelve numbered words, so a missing or displaced one can be told from the others.
    const QString name = numberedWords(QStringLiteral("pesto"), 12, QStringLiteral(" "));
    // The book holds no products in this case, so the long name is printed as the recipe gives it.
    // Salt makes a second row below it.
    book.sql(QStringLiteral(R"(INSERT INTO recipes ("Recipe Name", "Ingredients") VALUES (?, ?))"),
             {QStringLiteral("Pasta"), QStringLiteral("20 g ") + name + QStringLiteral("\r\nsalt")});
    {
        Database database;
        costing::addToMenu(database, 1, QStringLiteral("Pasta"), Decimal::fromInt(1));
    }
    MessageLog messages;
    frmmenu window;
    const QTemporaryDir folder;
    const QString pdf = folder.filePath(QStringLiteral("list.pdf"));
    platform::setPrintToPdfForTests(pdf);
    QTest::mouseClick(child<QPushButton>(window, "cmdPrint"), Qt::LeftButton);
    platform::setPrintToPdfForTests(QString());
    const QStringList pages = pdfPages(pdf);
    QCOMPARE(pages.size(), 1);
    // The ellipsis is the mark of a cut name, so it must not appear anywhere on the page.
    QVERIFY2(!pages[0].contains(QStringLiteral("\u2026")), qPrintable(pages[0]));
    // An empty result means every word is in its place. The heading "Product" and the row "salt"
    // stand before and after the long name on the page.
    const QString misplaced = misplacedWords(pages[0], QStringLiteral("pesto"), 12, QStringLiteral(" "),
                                             QStringLiteral("Product"), QStringLiteral("salt"));
    QVERIFY2(misplaced.isEmpty(), qPrintable(misplaced + QStringLiteral("\n") + pages[0]));
    QVERIFY(messages.texts.isEmpty());
}

// While the products' name index is made, the list reads "…" and nothing can be sent, printed or
// copied; the menu can be changed meanwhile. Then the list is there.
void TestMenuWindow::waitsForTheNameIndex_data()
{
    QTest::addColumn<Backend>("backend");
    addBackendRows();
}

void TestMenuWindow::waitsForTheNameIndex()
{
    const auto backend = caseBackend();
    if (!backend)
        return;
    // With the limit at zero even this tiny book does not get its index at once, so the waiting
    // state can be seen. It is set before the window is made and holds for the whole case.
    const AtOnceBelow limit(0);
    TestBook book(*backend);
    const ChosenDatabaseFile chosen(book.name());
    fillBook(book);
    costing::addToMenu(Database(), 1, QStringLiteral("Cake"), Decimal::fromInt(1));
    MessageLog messages;
    frmmenu window;
    auto* list = child<QTableWidget>(window, "grdList");
    // Checked right after construction, with no event handling asked for in between, while the
    // window still waits.
    QVERIFY(window.waitingForIndex());
    // A single placeholder row stands for the list until the products can be looked up.
    QCOMPARE(list->rowCount(), 1);
    QCOMPARE(list->item(0, 1)->text(), QStringLiteral("\u2026"));
    QVERIFY(child<QLabel>(window, "lblTotal")->text().startsWith(QStringLiteral("Total: \u2026")));
    QVERIFY(!child<QPushButton>(window, "cmdPurchase")->isEnabled());
    QVERIFY(!child<QPushButton>(window, "cmdPrint")->isEnabled());
    // The menu does not depend on the index, so its row is there already.
    QCOMPARE(child<QTableWidget>(window, "grdMenu")->rowCount(), 1);
    // Waits until the index is ready; the real list must then appear without any action of the
    // user.
    VORN_TRY_VERIFY(!window.waitingForIndex());
    QCOMPARE(list->rowCount(), 3);
    QCOMPARE(list->item(0, 1)->text(), QStringLiteral("Butter"));
    // One Cake: 2.45 + 0.90 + 0.55 = 3.90.
    QCOMPARE(child<QLabel>(window, "lblTotal")->text(), QStringLiteral("Total: 3.90"));
    QVERIFY(child<QPushButton>(window, "cmdPurchase")->isEnabled());
}

// "Priced per..." on a line of the list: kept for the product, and the list and its total follow.
void TestMenuWindow::priceKindSetFromTheList_data()
{
    QTest::addColumn<Backend>("backend");
    addBackendRows();
}

void TestMenuWindow::priceKindSetFromTheList()
{
    const auto backend = caseBackend();
    if (!backend)
        return;
    TestBook book(*backend);
    const ChosenDatabaseFile chosen(book.name());
    fillBook(book);
    costing::addToMenu(Database(), 1, QStringLiteral("Cake"), Decimal::fromInt(1));
    MessageLog messages;
    frmmenu window;
    window.show();
    auto* list = child<QTableWidget>(window, "grdList");
    auto* total = child<QLabel>(window, "lblTotal");
    QCOMPARE(list->item(0, 1)->text(), QStringLiteral("Butter"));
    // "(assumed)" marks a kind taken from the unit of the line, as nobody has set one for butter
    // yet.
    QCOMPARE(list->item(0, 5)->text(), QStringLiteral("kg (assumed)"));
    QCOMPARE(total->text(), QStringLiteral("Total: 3.90"));
    // The action works on the current line, so Butter has to be selected before it is triggered.
    list->setCurrentCell(0, 1);
    child<QAction>(window, "actPerPiece")->trigger();
    QCOMPARE(list->item(0, 5)->text(), QStringLiteral("piece"));
    QCOMPARE(list->item(0, 6)->text(), QStringLiteral("bought per piece, needed in g"));
    // 250 g cannot be priced per piece, so Butter's 2.45 leaves the sum: 3.90 - 2.45 = 1.45, and
    // the line is counted as unpriced.
    QCOMPARE(total->text(), QStringLiteral("Total: 1.45 (1 line without a price)"));
    // Found under the recipe's lower-case spelling too, although the product is stored as
    // "Butter".
    QCOMPARE(costing::priceKindOf(Database(), QStringLiteral("butter")), costing::PriceKind::PerPiece);
    QVERIFY(child<QAction>(window, "actPerPiece")->isChecked());
    child<QAction>(window, "actPerKilogram")->trigger();
    // Back to kilograms the price is the same as at the start, but the kind is now set, so
    // "(assumed)" is gone.
    QCOMPARE(list->item(0, 5)->text(), QStringLiteral("kg"));
    QCOMPARE(total->text(), QStringLiteral("Total: 3.90"));
    QVERIFY(messages.texts.isEmpty());
}

// Export as CSV writes the list as `vorn --export shopping-list` does: the same rows, UTF-8, CRLF,
// the locale's delimiter; the database file itself is refused. A file's alone: the list is the
// shopping list's rows, the same on a server book (TestShoppingList), and the refusal is of a file.
void TestMenuWindow::exportsTheListAsCsv()
{
    WorkFolder work;
    fillBook(work);
    {
        Database database;
        costing::addToMenu(database, 2, QStringLiteral("Pancakes"), Decimal::fromInt(2));
    }
    MessageLog messages;
    frmmenu window;
    const QString path = QDir(work.path()).filePath(QStringLiteral("list.csv"));
    QString chosen = path;
    // The chooser captures the variable by reference, so assigning a new path to it below
    // redirects the next export.
    frmmenu::setFileChooser([&](QWidget*, const QString&) { return chosen; });
    QTest::mouseClick(child<QPushButton>(window, "cmdExport"), Qt::LeftButton);
    QVERIFY2(messages.texts.isEmpty(), qPrintable(messages.texts.join(u'\n')));
    QFile written(path);
    QVERIFY(written.open(QIODevice::ReadOnly));
    // Compared as bytes, so the line ends and the delimiter count too. Flour is 250 g x 1.10 =
    // 0.275, rounded to the even 0.28, and salt keeps its empty fields.
    QCOMPARE(written.readAll(),
             QByteArray("Product,Quantity,Unit,Cost,Recipes\r\nEgg,4,pieces,1.20,Pancakes\r\n"
                        "Flour,250,g,0.28,Pancakes\r\nsalt,,,,Pancakes\r\n"));

    chosen = work.databasePath();
    QTest::mouseClick(child<QPushButton>(window, "cmdExport"), Qt::LeftButton);
    // Taken back before the checks, since the chooser refers to a local variable of this function.
    frmmenu::setFileChooser({});
    QCOMPARE(messages.texts.size(), 1);
    QVERIFY2(messages.texts[0].contains(QStringLiteral("database")), qPrintable(messages.texts[0]));
}

#include "tst_frmmenu.moc"
// The server stops in the middle of To purchase, the first of its lines written and not yet
// committed: the window says so, naming the book; no line is in the purchases and every tick stays.
// Once the server is back, To purchase adds them all.
void TestMenuWindow::aServerStoppedDuringToPurchaseAddsNothing()
{
    if (!testserver::required())
        return;
    const TestBook book(Backend::Server);
    const ChosenDatabaseFile chosen(book.name());
    fillBook(book);
    {
        const Database database;
        costing::addToMenu(database, 1, QStringLiteral("Cake"), Decimal::fromInt(1));
        // All three lines of Cake are ticked, as To purchase sends the ticked lines.
        for (const costing::ShoppingLine& line : costing::shoppingList(database).lines)
            costing::setBought(database, line.key, true);
    }
    // Read while the server still runs; the message about the failure must contain this name.
    const QString named = Database().bookName();
    MessageLog messages;
    frmmenu window;
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    std::optional<testserver::StoppedServer> stopped;
    int inserted = 0;
    // Sees the statements as they are run. At the second insert into product it stops the server,
    // when the first line is written but its transaction is still open.
    setStatementHook([&](const QByteArray& sql) {
        if (sql.startsWith("INSERT INTO \"product\"") && ++inserted == 2 && !stopped)
            stopped.emplace();
    });
    // The hook refers to local variables, so it has to go on every way out, including a failed
    // check.
    const auto unhook = qScopeGuard([] { setStatementHook({}); });
    messages.answers << platform::MessageAnswer::Yes;
    QTest::mouseClick(child<QPushButton>(window, "cmdPurchase"), Qt::LeftButton);
    // Removed right after the click, so the second To purchase runs undisturbed.
    setStatementHook({});
    QVERIFY(stopped);
    QVERIFY2(messages.texts.size() >= 2, qPrintable(messages.texts.join(u'\n')));
    // The first message is the question answered with Yes, so the failure is the second.
    QVERIFY2(messages.texts[1].contains(QStringLiteral("Nothing was added to the purchases")) &&
                 messages.texts[1].contains(named),
             qPrintable(messages.texts[1]));
    stopped.reset(); // started again
    // Three rows are the products of fillBook: the insert made before the stop was not kept.
    QCOMPARE(book.sql(QStringLiteral("SELECT count(*) FROM product")), QStringList{QStringLiteral("3")});
    QCOMPARE(costing::boughtLines(Database()).size(), 3);
    messages.clear();
    messages.answers << platform::MessageAnswer::Yes;
    QTest::mouseClick(child<QPushButton>(window, "cmdPurchase"), Qt::LeftButton);
    // Again the question and then the result; the count then goes from 3 to 6.
    QCOMPARE(messages.texts.size(), 2);
    QCOMPARE(messages.texts[1],
             QStringLiteral("3 lines were added to the purchases; their ticks were cleared."));
    QCOMPARE(book.sql(QStringLiteral("SELECT count(*) FROM product")), QStringList{QStringLiteral("6")});
}

QObject* newMenuWindowTest()
{
    return new TestMenuWindow;
}
