// The recipe list, opened from the Recipe window and driven as a user drives it.
#include "recipetests.h"

class TestRecipeList : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init() { platform::setPrintToPdfForTests(QString()); }

    void listShowsEveryRecipeAndTheCount();
    void listShowsWhatTheTableHolds();
    void listOfAnEmptyTableIsNotShown();
    void listGridRefusesChanges();
    void tabLeavesTheListGrid();
    void listCountsBeyondSixteenBits();
    void printedListHoldsEveryRecipe();
    void printedListReadsBackFromPdf();
    void printedListWrapsLongFields_data();
    void printedListWrapsLongFields();
};

void TestRecipeList::listShowsEveryRecipeAndTheCount()
{
    WorkFolder work;
    addSoupAndStew(work);
    addRecipe(work, {QStringLiteral("Pie"), QStringLiteral("d"), QStringLiteral("t"),
                     QStringLiteral("apples"), QStringLiteral("Bake.")});
    MessageLog messages;
    frmrecipes window;
    window.show();
    click(window, QStringLiteral("Last record"));
    const ListSeen seen = openList(window);
    QVERIFY(seen.shown);
    QVERIFY(seen.active);
    QCOMPARE(seen.count, QStringLiteral("3"));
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
    QCOMPARE(seen.rows, QStringList{QStringLiteral("Soup||||")});
    QCOMPARE(boxText(window, 0), QStringLiteral("Soup with bread"));
    QCOMPARE(recipeRows(work), QStringList{QStringLiteral("Soup||||")});

    // A recipe stored in the meantime is there when the list opens again.
    click(window, QStringLiteral("cmdAdd")); // stores the typed name first
    typeInto(box(window, 0), QStringLiteral("Pie"));
    click(window, QStringLiteral("cmdUpdate"));
    seen = openList(window);
    QVERIFY(seen.shown);
    QVERIFY(seen.active);
    QCOMPARE(seen.count, QStringLiteral("2"));
    QCOMPARE(seen.rows, QStringList({QStringLiteral("Soup with bread||||"), QStringLiteral("Pie||||")}));
}

void TestRecipeList::listOfAnEmptyTableIsNotShown()
{
    WorkFolder work;
    MessageLog messages;
    frmrecipes window;
    window.show();
    auto shown = std::make_shared<bool>(false);
    // Were the list shown modal, this would run inside its event loop and close it.
    QTimer::singleShot(0, qApp, [shown] {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (auto* list = qobject_cast<frmlist2*>(widget); list && list->isVisible()) {
                *shown = true;
                list->close();
            }
        }
    });
    click(window, QStringLiteral("Command1dsf"));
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
        const QRect cell = table->visualRect(table->model()->index(1, 0));
        QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, cell.center());
        QTest::mouseDClick(table->viewport(), Qt::LeftButton, {}, cell.center());
        QTest::keyClicks(table, QStringLiteral("xyz"));
        for (Qt::Key key : {Qt::Key_F2, Qt::Key_Delete, Qt::Key_Backspace, Qt::Key_Insert, Qt::Key_Return})
            QTest::keyClick(table, key);
        QTest::keyClick(table, Qt::Key_Down); // no new-record row below the last recipe
        QTest::keyClick(table, Qt::Key_Down);
        editable = table->model()->flags(table->currentIndex()) & Qt::ItemIsEditable;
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
        focusedAfterTab = list->focusWidget() ? list->focusWidget()->objectName() : QString();
        columnAfterTab = table->currentIndex().column();
    });
    QVERIFY(seen.shown);
    QVERIFY(seen.active);
    QVERIFY2(focusedAfterTab != QStringLiteral("table"), qPrintable(focusedAfterTab));
    QVERIFY(!focusedAfterTab.isEmpty());
    QCOMPARE(columnAfterTab, 0);
}

void TestRecipeList::listCountsBeyondSixteenBits()
{
    WorkFolder work;
    work.sql(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 40000) "
                            "INSERT INTO recipes (\"Recipe Name\") SELECT 'r' || i FROM n"));
    bool countFits = false;
    int gridRows = 0;
    frmrecipes window;
    window.show();
    const ListSeen seen = openList(window, [&](frmlist2* list) {
        auto* count = control<QLabel>(list, QStringLiteral("Label2"));
        countFits = count->width() >= count->sizeHint().width();
        gridRows = control<DataGrid>(list, QStringLiteral("grdDataGrid"))->tableView()->model()->rowCount();
    });
    QVERIFY(seen.shown);
    QVERIFY(seen.active);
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
    const platform::TableReport report = list.printedList();
    const platform::TableContent& content = report.content();
    QCOMPARE(content.title, QStringLiteral("List of all recipes"));
    QVERIFY(content.dateText.startsWith(QStringLiteral("Printed ")));
    QCOMPARE(content.headers,
             QStringList({QStringLiteral("Recipe Name"), QStringLiteral("Date"), QStringLiteral("Time"),
                          QStringLiteral("Ingredients"), QStringLiteral("Instructions")}));
    QCOMPARE(content.headers.size(), content.columnWidths.size());
    QCOMPARE(content.rowCount, 2);
    QCOMPARE(content.row(0), recipeRows(work)[0].split(u'|'));
    QCOMPARE(content.row(1), recipeRows(work)[1].split(u'|'));
    QCOMPARE(content.footerLines, QStringList{QStringLiteral("Number of recipes: 2")});
}

void TestRecipeList::printedListReadsBackFromPdf()
{
    WorkFolder work;
    for (int i = 1; i <= 120; ++i)
        addRecipe(work, {QStringLiteral("Recipe %1").arg(i, 3, 10, QChar(u'0')), QString(), QString(),
                         QStringLiteral("salt"), QString()});
    const QString pdf = QDir(work.path()).filePath(QStringLiteral("list.pdf"));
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
    QVERIFY(pages.size() >= 2);
    const QString all = pages.join(u'\n');
    QVERIFY(pages[0].contains(QStringLiteral("List of all recipes")));
    QVERIFY(pages[0].contains(QStringLiteral("Recipe Name")));
    qsizetype from = 0;
    for (int i = 1; i <= 120; ++i) {
        const qsizetype at = all.indexOf(QStringLiteral("Recipe %1").arg(i, 3, 10, QChar(u'0')), from);
        QVERIFY2(at >= 0, qPrintable(QString::number(i))); // every recipe, in order
        from = at;
    }
    QVERIFY(all.contains(QStringLiteral("Number of recipes: 120")));
    for (qsizetype page = 0; page < pages.size(); ++page)
        QVERIFY(pages[page].contains(QStringLiteral("Page %1 of %2").arg(page + 1).arg(pages.size())));
}

void TestRecipeList::printedListWrapsLongFields_data()
{
    QTest::addColumn<int>("words");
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
    const auto text = [words](const QString& word, const QString& separator) {
        QStringList list;
        for (int i = 1; i <= words; ++i)
            list << QStringLiteral("%1%2").arg(word).arg(i, 4, 10, QChar(u'0'));
        return list.join(separator);
    };
    WorkFolder work;
    addRecipe(work, {QStringLiteral("First dish"), QString(), QString(), QStringLiteral("salt"), QString()});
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
    QVERIFY(!all.contains(QStringLiteral("…")));
    const qsizetype first = all.indexOf(QStringLiteral("First dish"));
    const qsizetype last = all.indexOf(QStringLiteral("Last dish"));
    QVERIFY(first >= 0 && last > first);
    for (const QString& word : {QStringLiteral("ingredient"), QStringLiteral("step")}) {
        qsizetype from = first;
        for (int i = 1; i <= words; ++i) {
            const QString token = QStringLiteral("%1%2").arg(word).arg(i, 4, 10, QChar(u'0'));
            QCOMPARE(all.count(token), 1);
            const qsizetype at = all.indexOf(token);
            QVERIFY2(at > from && at < last, qPrintable(token));
            if (word == QLatin1String("ingredient"))
                from = at; // one per line, so in order down the column
        }
    }
    QVERIFY(all.contains(QStringLiteral("name0001")));
    for (qsizetype page = 0; page < printed.size(); ++page) {
        QVERIFY(printed[page].contains(QStringLiteral("Recipe Name")));
        QVERIFY(printed[page].contains(QStringLiteral("Page %1 of %2").arg(page + 1).arg(printed.size())));
    }
}

QObject* newRecipeListTest()
{
    return new TestRecipeList;
}

#include "tst_frmlist2.moc"
