// Find, sort and filter in the product list and the Purchase window, driven from the keyboard and
// the mouse as a user would.
#include "binding/datacontrol.h"
#include "binding/datagrid.h"
#include "binding/filterline.h"
#include "binding/findbar.h"
#include "fixture.h"
#include "purchases/frmlist.h"
#include "purchases/frmproduct.h"
#include "purchasetests.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QtTest>

namespace {

// name, date, category, total
template <typename Book> void addProducts(const Book& work, const QList<QStringList>& rows)
{
    // The values of a row are bound to the placeholders by position, so a row has to keep the
    // order name, date, category, total.
    for (const QStringList& row : rows)
        work.sql(
            QStringLiteral("INSERT INTO product (\"Product Name\", \"Purchase date\", \"Product category\", "
                           "\"Total Price of product\") VALUES (?, ?, ?, ?)"),
            row);
}

// The stored order differs from each sorted order tested below. One date is written with periods,
// one name begins with an umlaut and one with a small letter, and 10 would come before 2.5 if
// totals were compared as text. The totals add up to 33.35. The tests spell out these names,
// positions and sums, so a changed row has to be carried through them.
const QList<QStringList> groceries = {{"Flour", "2026-12-19", "baking", "2.5"},
                                      {"Butter", "03.12.2026", "dairy", "4.65"},
                                      {"Äpfel", "2026-11-28", "fruit", "7.2"},
                                      {"apricots", "2026-12-20", "fruit", "10"},
                                      {"Zucchini", "2026-12-21", "vegetables", "9"}};

// The product list opened on screen, with helpers that read and click it. The tests store their
// products before they build one and declare it after the book, so the window is destroyed first.
struct ShownList
{
    ShownList()
    {
        window.show();
        // Keyboard focus needs an active window: hasFocus() stays false in an inactive one. A
        // timeout leaves just this warning, so focus checks that fail later can be traced back to
        // it.
        if (!QTest::qWaitForWindowActive(&window))
            qWarning("the product list did not become active");
    }
    DataGrid* grid() const { return control<DataGrid>(&window, QStringLiteral("grdDataGrid")); }
    QTableView* view() const { return grid()->tableView(); }
    FindBar* bar() const { return control<FindBar>(&window, QStringLiteral("findBar")); }
    QString currentName() const
    {
        return view()->model()->index(view()->currentIndex().row(), 0).data().toString();
    }
    QStringList names() const
    {
        QStringList shown;
        for (int row = 0; row < view()->model()->rowCount(); ++row)
            shown << view()->model()->index(row, 0).data().toString();
        return shown;
    }
    // Clicks the middle of a section, since a press near its edge can start a column resize: a
    // section at 100 that is 80 wide is hit at x = 140. The click goes to the viewport, whose
    // coordinates sectionViewportPosition() uses.
    void clickHeader(int column) const
    {
        QHeaderView* header = view()->horizontalHeader();
        const QPoint centre(header->sectionViewportPosition(column) + header->sectionSize(column) / 2,
                            header->height() / 2);
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, centre);
    }
    frmlist window;
};

} // namespace

// A slot with a _data partner runs once for each row of that table. The usual course is to store
// the groceries, open the window, press keys or click, then compare the view with the find bar,
// captions or total boxes. The order of steps matters, since a search starts from the product the
// previous one left current.
class TestListViews : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // QtTest runs this after each row, also when a failed check has left the body early, so a
    // de_DE default set by one row does not reach the next.
    void cleanup() { QLocale::setDefault(QLocale::c()); }
    void findFromTheKeyboard_data();
    void findFromTheKeyboard();
    void findInOneFieldMakesTheCellCurrent_data();
    void findInOneFieldMakesTheCellCurrent();
    void escapeGivesTheFocusBack();
    void headerClicksSort_data();
    void headerClicksSort();
    void sortKeepsTheCurrentProduct_data();
    void sortKeepsTheCurrentProduct();
    void filterFollowsCountAndTotal_data();
    void filterFollowsCountAndTotal();
    void categoryBoxOffersEachCategoryOnce_data();
    void categoryBoxOffersEachCategoryOnce();
    void printPrintsWhatIsShown_data();
    void printPrintsWhatIsShown();
    void unreadableDateIsRedInTheListsFont();
    void findInThePurchaseWindow_data();
    void findInThePurchaseWindow();
};

void TestListViews::findFromTheKeyboard_data()
{
    QTest::addColumn<Backend>("backend");
    addBackendRows();
}

// Walks the matches in both directions. With no field chosen the search looks beyond the name: a
// lone "a" is found in Butter through its category.
void TestListViews::findFromTheKeyboard()
{
    const std::optional<Backend> backend = caseBackend();
    if (!backend)
        return;
    const PurchaseBook work(*backend);
    addProducts(work, groceries);
    ShownList list;
    list.grid()->setCurrentRow(0); // the count left the list on its last product
    list.view()->setFocus();
    QTest::keyClick(list.view(), Qt::Key_F, Qt::ControlModifier);
    QVERIFY(list.bar()->isVisible());
    QVERIFY(list.bar()->findText->hasFocus());
    // Accents are not folded: from Flour down, Äpfel is passed over for "ap" and apricots in the
    // fourth row is the first hit. An ordinary hit leaves the status empty.
    QTest::keyClicks(list.bar()->findText, QStringLiteral("ap"));
    QTest::keyClick(list.bar()->findText, Qt::Key_Return);
    QCOMPARE(list.currentName(), QStringLiteral("apricots"));
    QCOMPARE(list.bar()->statusText(), QString());
    QTest::keyClick(list.bar()->findText, Qt::Key_F3);
    QCOMPARE(list.currentName(), QStringLiteral("apricots")); // the only one: found again from the top
    QCOMPARE(list.bar()->statusText(), QStringLiteral("Wrapped"));
    list.bar()->findText->setText(QStringLiteral("a"));
    QTest::keyClick(list.bar()->findText, Qt::Key_F3, Qt::ShiftModifier);
    QCOMPARE(list.currentName(), QStringLiteral("Butter")); // "dairy"
    QTest::keyClick(list.bar()->findText, Qt::Key_Return, Qt::ShiftModifier);
    QCOMPARE(list.currentName(), QStringLiteral("Flour")); // "baking", the one above
    QTest::keyClick(list.bar()->findText, Qt::Key_Return);
    QCOMPARE(list.currentName(), QStringLiteral("Butter"));
    list.bar()->findText->setText(QStringLiteral("rhubarb"));
    // A failed search has to leave the current product where it was: Butter is row 1 counted from
    // 0, hence "Record: 2" in the caption.
    QTest::keyClick(list.bar()->findText, Qt::Key_F3);
    QCOMPARE(list.bar()->statusText(), QStringLiteral("Not found"));
    QCOMPARE(list.currentName(), QStringLiteral("Butter"));
    QCOMPARE(control<DataControl>(&list.window, QStringLiteral("datPrimaryRS"))->caption(),
             QStringLiteral("Record: 2"));
}

void TestListViews::findInOneFieldMakesTheCellCurrent_data()
{
    QTest::addColumn<Backend>("backend");
    addBackendRows();
}

// Limits the search to one column and to whole values. A search from the top or from the last row
// reaches Äpfel first, as it is the upper of the two fruit rows, so no starting row is set.
void TestListViews::findInOneFieldMakesTheCellCurrent()
{
    const std::optional<Backend> backend = caseBackend();
    if (!backend)
        return;
    const PurchaseBook work(*backend);
    addProducts(work, groceries);
    ShownList list;
    QTest::keyClick(list.view(), Qt::Key_F, Qt::ControlModifier);
    // The entry is one above the grid column: entry 5 here makes column 4 current below.
    list.bar()->findField->setCurrentIndex(5); // "Product category"
    list.bar()->wholeField->setChecked(true);
    QTest::keyClicks(list.bar()->findText, QStringLiteral("FRUIT"));
    QTest::keyClick(list.bar()->findText, Qt::Key_Return);
    QCOMPARE(list.currentName(), QStringLiteral("Äpfel"));
    QCOMPARE(list.grid()->currentColumn(), 4);
    // Both fruit rows are spelled in small letters, so FRUIT now has no match and the earlier hit
    // stays current.
    list.bar()->matchCase->setChecked(true);
    QTest::keyClick(list.bar()->findText, Qt::Key_Return);
    QCOMPARE(list.bar()->statusText(), QStringLiteral("Not found"));
    QCOMPARE(list.currentName(), QStringLiteral("Äpfel"));
}

// Opens the find bar from the filter text rather than the grid, so the focus must go back to the
// widget that had it before, not to a fixed one.
void TestListViews::escapeGivesTheFocusBack()
{
    WorkFolder work;
    addProducts(work, groceries);
    ShownList list;
    QLineEdit* filter = control<QLineEdit>(&list.window, QStringLiteral("filterText"));
    filter->setFocus();
    QVERIFY(filter->hasFocus());
    QTest::keyClick(filter, Qt::Key_F, Qt::ControlModifier);
    QVERIFY(list.bar()->findText->hasFocus());
    QTest::keyClick(list.bar()->findText, Qt::Key_Escape);
    QVERIFY(!list.bar()->isVisible());
    QVERIFY(filter->hasFocus());
    QVERIFY(list.window.isVisible()); // Escape closed the bar, not the window
}

// Each row holds a column and the names in ascending order by it. No two products share a value in
// the columns used, so the descending order is the exact reverse.
void TestListViews::headerClicksSort_data()
{
    QTest::addColumn<Backend>("backend");
    QTest::addColumn<QString>("locale");
    QTest::addColumn<int>("column");
    QTest::addColumn<QStringList>("ascending");
    for (const Backend backend : bothBackends) {
        newBackendRow(backend, "names, C")
            << "C" << 0 << QStringList{"Butter", "Flour", "Zucchini", "apricots", "Äpfel"};
        // German order puts Ä with a, so Äpfel comes before apricots because f comes before r. By
        // character code, as in the row above, capitals come first and Ä last.
        newBackendRow(backend, "names, de_DE")
            << "de_DE" << 0 << QStringList{"Äpfel", "apricots", "Butter", "Flour", "Zucchini"};
        // Sorted as dates, 03.12.2026 falls between 28 November and 19 December; as text it would
        // come first.
        newBackendRow(backend, "dates")
            << "de_DE" << 2 << QStringList{"Äpfel", "Butter", "Flour", "apricots", "Zucchini"};
        newBackendRow(backend, "totals as numbers")
            << "C" << 7 << QStringList{"Flour", "Butter", "Äpfel", "Zucchini", "apricots"};
    }
}

void TestListViews::headerClicksSort()
{
    const std::optional<Backend> backend = caseBackend();
    if (!backend)
        return;
    QFETCH(QString, locale);
    QFETCH(int, column);
    QFETCH(QStringList, ascending);
    QLocale::setDefault(QLocale(locale));
    const PurchaseBook work(*backend);
    addProducts(work, groceries);
    ShownList list;
    QHeaderView* header = list.view()->horizontalHeader();
    list.clickHeader(column);
    QCOMPARE(list.names(), ascending);
    QCOMPARE(header->sortIndicatorSection(), column);
    QCOMPARE(header->sortIndicatorOrder(), Qt::AscendingOrder);
    list.clickHeader(column);
    QStringList descending = ascending;
    std::reverse(descending.begin(), descending.end());
    QCOMPARE(list.names(), descending);
    QCOMPARE(header->sortIndicatorOrder(), Qt::DescendingOrder);
    // From the keyboard, on the current column: back to the stored order.
    list.grid()->setCurrentColumn(column);
    list.view()->setFocus();
    // The column stands descending after two clicks, and the next step drops the sort: the rows
    // return to their stored order and sortColumn() becomes -1.
    QTest::keyClick(list.view(), Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(list.names(), QStringList({"Flour", "Butter", "Äpfel", "apricots", "Zucchini"}));
    QCOMPARE(list.grid()->sortColumn(), -1);
}

void TestListViews::sortKeepsTheCurrentProduct_data()
{
    QTest::addColumn<Backend>("backend");
    addBackendRows();
}

// Sorting moves rows, and the current one must follow its product: Butter goes from row 1 to row 0
// in the order Butter, Flour, Zucchini, apricots, Äpfel.
void TestListViews::sortKeepsTheCurrentProduct()
{
    const std::optional<Backend> backend = caseBackend();
    if (!backend)
        return;
    const PurchaseBook work(*backend);
    addProducts(work, groceries);
    ShownList list;
    list.grid()->setCurrentRow(1); // Butter
    list.clickHeader(0);
    QCOMPARE(list.currentName(), QStringLiteral("Butter"));
    QCOMPARE(list.grid()->currentRow(), 0);
    // Find goes on in the shown order.
    QTest::keyClick(list.view(), Qt::Key_F, Qt::ControlModifier);
    // Two products hold a c. Zucchini is above apricots in the shown order and below it in the
    // stored one, so the first hit tells which order the search follows. The third Return starts
    // again at the top and reports "Wrapped".
    QTest::keyClicks(list.bar()->findText, QStringLiteral("c"));
    QTest::keyClick(list.bar()->findText, Qt::Key_Return);
    QCOMPARE(list.currentName(), QStringLiteral("Zucchini"));
    QTest::keyClick(list.bar()->findText, Qt::Key_Return);
    QCOMPARE(list.currentName(), QStringLiteral("apricots"));
    QCOMPARE(list.bar()->statusText(), QString());
    QTest::keyClick(list.bar()->findText, Qt::Key_Return);
    QCOMPARE(list.currentName(), QStringLiteral("Zucchini"));
    QCOMPARE(list.bar()->statusText(), QStringLiteral("Wrapped"));
}

void TestListViews::filterFollowsCountAndTotal_data()
{
    QTest::addColumn<Backend>("backend");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    QTest::addColumn<QString>("category");
    QTest::addColumn<QStringList>("shown");
    QTest::addColumn<QString>("total");
    for (const Backend backend : bothBackends) {
        newBackendRow(backend, "text") << "ap"
                                       << ""
                                       << ""
                                       << "" << QStringList{"apricots"} << "10";
        newBackendRow(backend, "category") << ""
                                           << ""
                                           << ""
                                           << "FRUIT" << QStringList{"Äpfel", "apricots"} << "17,2";
        // Both ends count as inside, as apricots is dated 20 December. Äpfel, from November, and
        // Zucchini, from the 21st, drop out: 2.5 + 4.65 + 10 = 17.15.
        newBackendRow(backend, "date range") << ""
                                             << "01.12.2026"
                                             << "20.12.2026"
                                             << "" << QStringList{"Flour", "Butter", "apricots"} << "17,15";
        // Every product but Zucchini has an r somewhere; the start date then removes Äpfel, and
        // the category removes Flour and Butter.
        newBackendRow(backend, "everything") << "r"
                                             << "2026-12-01"
                                             << ""
                                             << "fruit" << QStringList{"apricots"} << "10";
        newBackendRow(backend, "nothing") << "rhubarb"
                                          << ""
                                          << ""
                                          << "" << QStringList{} << "0";
    }
}

void TestListViews::filterFollowsCountAndTotal()
{
    const std::optional<Backend> backend = caseBackend();
    if (!backend)
        return;
    QFETCH(QString, text);
    QFETCH(QString, from);
    QFETCH(QString, to);
    QFETCH(QString, category);
    QFETCH(QStringList, shown);
    QFETCH(QString, total);
    MessageLog messages;
    QLocale::setDefault(QLocale(QStringLiteral("de_DE")));
    const PurchaseBook work(*backend);
    addProducts(work, groceries);
    ShownList list;
    QLineEdit* count = control<QLineEdit>(&list.window, QStringLiteral("Text2"));
    QLineEdit* sum = control<QLineEdit>(&list.window, QStringLiteral("Text1"));
    QCOMPARE(count->text(), QStringLiteral("5"));
    list.window.filterFrom->setText(from);
    list.window.filterTo->setText(to);
    // FRUIT is not among the entries, so its row relies on an editable box: setCurrentText() on a
    // fixed list ignores text it does not find.
    list.window.filterCategory->setCurrentText(category);
    QLineEdit* filter = control<QLineEdit>(&list.window, QStringLiteral("filterText"));
    QTest::keyClicks(filter, text);
    QTest::keyClick(filter, Qt::Key_Return);
    QCOMPARE(list.names(), shown);
    QCOMPARE(count->text(), QString::number(shown.size()));
    QCOMPARE(sum->text(), total);
    QCOMPARE(control<QLabel>(&list.window, QStringLiteral("Label2"))->text(),
             QStringLiteral("Number of products (shown) :"));
    // Clearing shows every product again, counted and summed.
    QTest::mouseClick(control<QPushButton>(&list.window, QStringLiteral("showAll")), Qt::LeftButton);
    QCOMPARE(list.names().size(), 5);
    QCOMPARE(count->text(), QStringLiteral("5"));
    QCOMPARE(sum->text(), QStringLiteral("33,35"));
    QCOMPARE(control<QLabel>(&list.window, QStringLiteral("Label2"))->text(),
             QStringLiteral("Number of products :"));
    QVERIFY(list.window.filterFrom->text().isEmpty());
    QVERIFY2(messages.texts.isEmpty(), qPrintable(messages.texts.join(u'\n')));
}

void TestListViews::categoryBoxOffersEachCategoryOnce_data()
{
    QTest::addColumn<Backend>("backend");
    addBackendRows();
}

// The category box offers the categories the products have, each once, in the user's order.
void TestListViews::categoryBoxOffersEachCategoryOnce()
{
    const std::optional<Backend> backend = caseBackend();
    if (!backend)
        return;
    QLocale::setDefault(QLocale(QStringLiteral("de_DE")));
    const PurchaseBook work(*backend);
    addProducts(work, groceries);
    // Adds a second dairy product, a category with an umlaut and a product with no category. The
    // empty one must not add a second blank entry, and Öle belongs between fruit and vegetables in
    // German order, not at the end where its character code would put it.
    addProducts(work, {{"Eggs", "", "Öle", "3"}, {"Milk", "", "dairy", "1"}, {"Salt", "", "", "1"}});
    ShownList list;
    QComboBox* box = list.window.filterCategory;
    box->setFocus();
    QStringList offered;
    for (int i = 0; i < box->count(); ++i)
        offered << box->itemText(i);
    QCOMPARE(offered, QStringList({"", "baking", "dairy", "fruit", "Öle", "vegetables"}));
}

// A date the filter cannot read turns red; once mended it looks as before, in the list's own font.
void TestListViews::unreadableDateIsRedInTheListsFont()
{
    WorkFolder work;
    addProducts(work, groceries);
    ShownList list;
    QLineEdit* from = list.window.filterFrom;
    QLineEdit* to = list.window.filterTo;
    const QColor plain = from->palette().color(QPalette::Text);
    from->setText(QStringLiteral("dairy"));
    QTest::keyClick(from, Qt::Key_Return);
    QCOMPARE(from->palette().color(QPalette::Text), QColor(192, 0, 0));
    // The other date box was not touched, so it shows the font an unmarked box has; turning the
    // text red must not change it.
    QCOMPARE(from->font(), to->font());
    from->clear();
    QTest::keyClick(from, Qt::Key_Return);
    QCOMPARE(from->palette().color(QPalette::Text), plain);
    QCOMPARE(from->font(), to->font());
    QCOMPARE(from->fontInfo().pointSizeF(), to->fontInfo().pointSizeF());
}

void TestListViews::printPrintsWhatIsShown_data()
{
    QTest::addColumn<Backend>("backend");
    addBackendRows();
}

void TestListViews::printPrintsWhatIsShown()
{
    const std::optional<Backend> backend = caseBackend();
    if (!backend)
        return;
    const PurchaseBook work(*backend);
    addProducts(work, groceries);
    ShownList list;
    QLineEdit* filter = control<QLineEdit>(&list.window, QStringLiteral("filterText"));
    // Matches the December dates written year first: Flour, apricots and Zucchini. Butter is from
    // December too, but its 03.12.2026 holds no hyphens.
    QTest::keyClicks(filter, QStringLiteral("-12-"));
    QTest::keyClick(filter, Qt::Key_Return);
    QCOMPARE(list.names().size(), 3);
    list.clickHeader(0);
    list.clickHeader(0); // descending
    // The content must reflect both the filter and the sort: three names in descending order, with
    // apricots ahead of the capitals because the C order puts small letters after them.
    const platform::TableContent printed = list.window.printedList();
    QStringList names;
    for (qint64 row = 0; row < printed.rowCount; ++row)
        names << printed.row(row).value(0);
    QCOMPARE(names, QStringList({"apricots", "Zucchini", "Flour"}));
    QVERIFY(printed.footerLines.join(u'\n').contains(QStringLiteral("Number of products (shown) : 3")));
}

void TestListViews::findInThePurchaseWindow_data()
{
    QTest::addColumn<Backend>("backend");
    addBackendRows();
}

void TestListViews::findInThePurchaseWindow()
{
    const std::optional<Backend> backend = caseBackend();
    if (!backend)
        return;
    const PurchaseBook work(*backend);
    addProducts(work, groceries);
    PurchaseWindow purchase;
    QLineEdit* name = box(&purchase.window, 0);
    name->setFocus();
    QTest::keyClick(name, Qt::Key_F, Qt::ControlModifier);
    auto* bar = control<FindBar>(&purchase.window, QStringLiteral("findBar"));
    QVERIFY(bar->isVisible());
    QTest::keyClicks(bar->findText, QStringLiteral("zucchini"));
    QTest::keyClick(bar->findText, Qt::Key_Return);
    QCOMPARE(name->text(), QStringLiteral("Zucchini"));
    QCOMPARE(purchase.caption(), QStringLiteral("Product: 5"));
    QTest::keyClick(bar->findText, Qt::Key_Escape);
    QVERIFY(!bar->isVisible());
    QVERIFY(name->hasFocus());
    // The bar is closed and the focus is in the name box, yet the shortcut repeats the last
    // search. Zucchini is the single match, so going up leads round to itself.
    QTest::keyClick(name, Qt::Key_F3, Qt::ShiftModifier);
    QCOMPARE(purchase.caption(), QStringLiteral("Product: 5")); // itself, after going round
    QCOMPARE(bar->statusText(), QStringLiteral("Wrapped"));
}

// The class is defined in this source file, so it is handed out as a plain QObject. It has no
// parent, and the caller has to delete it.
QObject* newListViewTest()
{
    return new TestListViews;
}

#include "tst_listviews.moc"
