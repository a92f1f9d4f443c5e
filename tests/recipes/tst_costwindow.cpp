#include "costingcases.h"
#include "platform/tablereport.h"
#include "recipes/productchooser.h"
#include "recipetests.h"

#include <QAction>
#include <QListWidget>
#include <QMenu>
#include <QTableWidget>

// The cost window: the lines, their products and costs, a product chosen by hand.
class TestCostWindow : public QObject
{
    Q_OBJECT
private slots:
    void costWindowWaitsForTheIndex_data();
    void costWindowWaitsForTheIndex();
    void costWindowFromTheRecipeWindow_data();
    void costWindowFromTheRecipeWindow();
    void priceKindSetInTheCostWindowHoldsForEveryRecipe_data();
    void priceKindSetInTheCostWindowHoldsForEveryRecipe();
    void linesShowWhatTheReaderRead_data();
    void linesShowWhatTheReaderRead();
};

// While the index is made, the cost window lists the lines with "…" for product and cost, and
// nothing to choose, copy or print; then it shows what the costing says.
void TestCostWindow::costWindowWaitsForTheIndex_data()
{
    QTest::addColumn<Backend>("backend");
    addBackendRows();
}

void TestCostWindow::costWindowWaitsForTheIndex()
{
    const auto backend = caseBackend();
    if (!backend)
        return;
    const AtOnceBelow limit(0);
    TestBook book(*backend);
    const ChosenDatabaseFile chosen(book.name());
    addProduct(book, QStringLiteral("Flour"), QStringLiteral("1.2"));
    addProduct(book, QStringLiteral("Milk"), QStringLiteral("0.99"));
    const Database database(book.name());
    // 300 g at 1.20 a kilogram, half a litre at 0.99 a litre; the other three lines bought nowhere.
    const QString leftOut = QStringLiteral("|No product of that name was bought.");
    const QStringList expected = {"Flour|0.36", "Milk|0.495", leftOut, leftOut, leftOut, "0.855"};
    frmcost window(database, -1, QStringLiteral("Pancakes"), panCakes);
    auto* grid = window.findChild<QTableWidget*>(QStringLiteral("grdCost"));
    auto* copy = window.findChild<QPushButton*>(QStringLiteral("cmdCopy"));
    QVERIFY(window.waitingForIndex());
    QCOMPARE(grid->rowCount(), expected.size() - 1);
    QCOMPARE(grid->item(0, 3)->text(), RecipeCostColumn::pendingText);
    QCOMPARE(grid->item(0, 6)->text(), RecipeCostColumn::pendingText);
    QVERIFY(!copy->isEnabled());
    QTRY_VERIFY(!window.waitingForIndex());
    QCOMPARE(linesOf(window.cost()), expected);
    QCOMPARE(grid->item(0, 3)->text(), QStringLiteral("Flour"));
    QCOMPARE(grid->item(0, 6)->text(),
             Decimal::parse(QStringLiteral("0.36"), QLocale::c())->toRegionalText());
    QVERIFY(copy->isEnabled());
}

// Ctrl+K in the Recipe window opens the cost window over what the boxes show, with the product
// each line matched; a product chosen there by hand (typed ahead from the bought names, read as
// the matching reads names) costs its line and is kept for the recipe; Print prints the lines, the
// total and what is left out.
void TestCostWindow::costWindowFromTheRecipeWindow_data()
{
    QTest::addColumn<Backend>("backend");
    addBackendRows();
}

void TestCostWindow::costWindowFromTheRecipeWindow()
{
    const auto backend = caseBackend();
    if (!backend)
        return;
    TestBook book(*backend);
    const ChosenDatabaseFile chosen(book.name());
    for (const auto& [name, price] : {std::pair{"Flour", "1.2"},
                                      {"Rice", "3"},
                                      {"Milk", "0.99"},
                                      {"Onion rings", "4"},
                                      {"Onions", "0.5"},
                                      {"Orange", "0.7"}})
        addProduct(book, QString::fromUtf8(name), QString::fromUtf8(price));
    book.sql(
        QStringLiteral(R"(INSERT INTO recipes ("Recipe Name", "Ingredients") VALUES (?, ?))"),
        {QStringLiteral("Pancakes"), QStringLiteral("300 g rice flour\r\n1/2 l milk\r\n2 shallots\r\nSalt")});
    MessageLog messages;
    frmrecipes recipes;
    recipes.show();
    QVERIFY(QTest::qWaitForWindowExposed(&recipes));

    QString total;
    QStringList firstRow;
    QStringList offered;
    QString refusedText;
    QString chosenRow;
    whenShown<frmcost>([&](frmcost* window) {
        total = window->findChild<QLabel*>(QStringLiteral("lblTotal"))->text();
        auto* grid = window->findChild<QTableWidget*>(QStringLiteral("grdCost"));
        for (int column = 0; column < grid->columnCount(); ++column)
            firstRow << grid->item(0, column)->text();
        // The shallots' product chosen by hand: "rhubarb" refused with what was typed kept, then
        // "onion" typed and the second name offered taken with the keys.
        grid->selectRow(2);
        whenShown<ProductChooser>([&](ProductChooser* chooser) {
            auto* box = control<QLineEdit>(chooser, QStringLiteral("txtProduct"));
            auto* list = control<QListWidget>(chooser, QStringLiteral("lstProducts"));
            box->clear();
            QTest::keyClicks(box, QStringLiteral("rhubarb"));
            QTest::keyClick(box, Qt::Key_Return);
            refusedText = chooser->isVisible() ? box->text() : QString();
            box->clear();
            QTest::keyClicks(box, QStringLiteral("onion"));
            for (int row = 0; row < list->count(); ++row)
                offered << list->item(row)->text();
            QTest::keyClick(box, Qt::Key_Down);
            QTest::keyClick(box, Qt::Key_Down);
            QTest::keyClick(box, Qt::Key_Return);
        });
        QTest::mouseClick(window->findChild<QPushButton*>(QStringLiteral("cmdChoose")), Qt::LeftButton);
        chosenRow = grid->item(2, 3)->text() + u'|' + grid->item(2, 6)->text();
        const platform::TableReport printed = window->printedCost();
        QCOMPARE(printed.content().rowCount, 4);
        QCOMPARE(printed.content().footerLines.first(), QStringLiteral("Total: 1.855 (1 line left out)"));
        QVERIFY(printed.content().footerLines.last().contains(QStringLiteral("Salt")));
        QTest::keyClick(window, Qt::Key_Escape);
    });
    QTest::keySequence(&recipes, QKeySequence(Qt::CTRL | Qt::Key_K));
    VORN_TRY_VERIFY(!total.isEmpty());
    QCOMPARE(total, QStringLiteral("Total: 0.855 (2 lines left out)"));
    QCOMPARE(firstRow, (QStringList{"300 g rice flour", "300", "g", "Flour", "1.2", "kg (assumed)", "0.36"}));
    QCOMPARE(refusedText, QStringLiteral("rhubarb"));
    QCOMPARE(messages.texts, QStringList{QStringLiteral("No product named \"rhubarb\" was bought.")});
    QCOMPARE(offered, (QStringList{"Onion rings", "Onions"}));
    QCOMPARE(chosenRow, QStringLiteral("Onions (chosen)|1"));
    VORN_TRY_VERIFY(!recipes.findChild<frmcost*>());
    QCOMPARE(
        book.sql(QStringLiteral(R"(SELECT "Recipe", "Ingredient", "Product Name" FROM recipe_cost_choice)")),
        QStringList{QStringLiteral("1|shallots|Onions")});
    // The chosen product stays chosen the next time.
    QCOMPARE(costing::costRecipe(Database(book.name()), 1, QStringLiteral("2 Shallots"), QLocale::c())
                 .total.toCanonicalText(),
             QStringLiteral("1"));
}

namespace {

// A line of the cost window: product, how it is priced, cost or why it is left out.
QStringList shownLines(const frmcost& window)
{
    auto* grid = window.findChild<QTableWidget*>(QStringLiteral("grdCost"));
    QStringList lines;
    for (int row = 0; row < grid->rowCount(); ++row)
        lines << grid->item(row, 3)->text() + u'|' + grid->item(row, 5)->text() + u'|' +
                     grid->item(row, 6)->text();
    return lines;
}

} // namespace

// Where nobody said how a product is priced, both "200 g onions" and "2 onions" are priced, each
// marked as assumed; once the user says "per piece" (on either line, by the grid's context menu),
// the grams are left out with the reason, in this recipe and every other, until the kind is taken
// back.
void TestCostWindow::priceKindSetInTheCostWindowHoldsForEveryRecipe_data()
{
    QTest::addColumn<Backend>("backend");
    addBackendRows();
}

void TestCostWindow::priceKindSetInTheCostWindowHoldsForEveryRecipe()
{
    const auto backend = caseBackend();
    if (!backend)
        return;
    TestBook book(*backend);
    const ChosenDatabaseFile chosen(book.name());
    addProduct(book, QStringLiteral("Onions"), QStringLiteral("0.4"));
    addProduct(book, QStringLiteral("Flour"), QStringLiteral("1.2"));
    const QString soup = QStringLiteral("200 g onions\r\n2 onions\r\n300 g flour");
    for (const QString& name : {QStringLiteral("Soup"), QStringLiteral("Tart")})
        book.sql(QStringLiteral(R"(INSERT INTO recipes ("Recipe Name", "Ingredients") VALUES (?, ?))"),
                 {name, soup});
    const Database database(book.name());
    frmcost window(database, 1, QStringLiteral("Soup"), soup);
    auto* grid = window.findChild<QTableWidget*>(QStringLiteral("grdCost"));
    auto* perPiece = window.findChild<QAction*>(QStringLiteral("actPerPiece"));
    auto* notSet = window.findChild<QAction*>(QStringLiteral("actKindNotSet"));
    QVERIFY(grid->actions().contains(perPiece));
    QVERIFY(
        window.findChild<QPushButton*>(QStringLiteral("cmdPricedPer"))->menu()->actions().contains(perPiece));
    const QString grams = Decimal::parse(QStringLiteral("0.08"), QLocale::c())->toRegionalText();
    const QString pieces = Decimal::parse(QStringLiteral("0.8"), QLocale::c())->toRegionalText();
    const QString flour = Decimal::parse(QStringLiteral("0.36"), QLocale::c())->toRegionalText();
    const QStringList assumed = {"Onions|kg (assumed)|" + grams, "Onions|piece (assumed)|" + pieces,
                                 "Flour|kg (assumed)|" + flour};
    QCOMPARE(shownLines(window), assumed);
    grid->selectRow(1);
    QVERIFY(notSet->isChecked());
    perPiece->trigger();
    const QStringList confirmed = {"Onions|piece|bought per piece, needed in g", "Onions|piece|" + pieces,
                                   "Flour|kg (assumed)|" + flour};
    QCOMPARE(shownLines(window), confirmed);
    QVERIFY(perPiece->isChecked());
    QCOMPARE(window.cost().leftOutCount, 1);
    QCOMPARE(book.sql(QStringLiteral(R"(SELECT "Product", "Priced per" FROM product_price_kind)")),
             QStringList{"onions|piece"});
    // The other recipe, and a window opened anew, read it so too.
    frmcost tart(database, 2, QStringLiteral("Tart"), soup);
    QCOMPARE(shownLines(tart), confirmed);
    // Taken back from the first line: each line's unit says again.
    grid->selectRow(0);
    notSet->trigger();
    QCOMPARE(shownLines(window), assumed);
    QCOMPARE(book.sql(QStringLiteral("SELECT count(*) FROM product_price_kind")), QStringList{"0"});
}

// A range shows both figures and says which one was costed; a cup is costed as 250 ml; a pinch and a
// measure of no weight are named where the unit stands, with the reason in place of the cost.
void TestCostWindow::linesShowWhatTheReaderRead_data()
{
    QTest::addColumn<Backend>("backend");
    addBackendRows();
}

void TestCostWindow::linesShowWhatTheReaderRead()
{
    const auto backend = caseBackend();
    if (!backend)
        return;
    TestBook book(*backend);
    const ChosenDatabaseFile chosen(book.name());
    for (const auto& [name, price] :
         {std::pair{"Egg", "0.25"}, {"Salt", "0.5"}, {"Milk", "0.99"}, {"Parsley", "1.5"}})
        addProduct(book, QString::fromUtf8(name), QString::fromUtf8(price));
    const Database database(book.name());
    frmcost window(database, -1, QStringLiteral("Crêpes"),
                   QStringLiteral("2-3 eggs\r\na pinch of salt\r\n1½ cups milk\r\n1 bunch parsley"));
    auto* grid = window.findChild<QTableWidget*>(QStringLiteral("grdCost"));
    const auto regional = [](const char* canonical) {
        return Decimal::parse(QString::fromLatin1(canonical), QLocale::c())->toRegionalText();
    };
    QStringList rows;
    for (int row = 0; row < grid->rowCount(); ++row)
        rows << grid->item(row, 1)->text() + u'|' + grid->item(row, 2)->text() + u'|' +
                    grid->item(row, 6)->text();
    QCOMPARE(rows,
             (QStringList{"2-3||" + regional("0.75") + " (at the larger figure)",
                          "|pinch|too little to cost: pinch", regional("1.5") + "|cup|" + regional("0.37125"),
                          "1|bunch|unit not known: bunch"}));
}

QObject* newCostWindowTest()
{
    return new TestCostWindow;
}

#include "tst_costwindow.moc"
