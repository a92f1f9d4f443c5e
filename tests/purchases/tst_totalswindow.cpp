// The totals of all products: the operation of the Purchase window and the totals window.
#include "binding/datacontrol.h"
#include "data/database.h"
#include "platform/twips.h"
#include "purchases/frmproduct.h"
#include "purchases/frmtotal.h"
#include "purchasetests.h"

#include <QLabel>
#include <QStyleOptionTab>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>
#include <QtTest>

namespace {

// Drives the totals operation as a user would: a test fills a book, opens the Purchase window on
// it, clicks the totals button and checks what the totals window showed and what was saved.
// runTotals carries this out and returns a Totals, copied from the window before it closes. Rows
// are stored before the Purchase window opens, since it starts on the first product, and the
// operation recomputes and saves the current product before summing. The layout and caption tests
// create a frmtotal directly, without any book.
struct Totals
{
    // The defaults stand for a window that never appeared: -1 is no tab index and figures stays
    // empty. A test that expects figures should check shown first, because first() must not be
    // called on an empty list.
    bool shown = false;
    int tab = -1;
    QStringList figures;
};

// Runs the totals operation from the Purchase window and reads the totals window it shows;
// beforeClosing acts on the totals window before "&Close" is clicked.
Totals runTotals(frmproduct& window, const std::function<void(frmtotal*)>& beforeClosing = {})
{
    Totals totals;
    // The watch has to exist before the click below. The callback fills totals by reference while
    // the click is still being handled, so the result is complete when click returns.
    ModalWatch<frmtotal> watch([&](frmtotal* shown) {
        // A window that does not become active only causes a warning; reading and closing go on,
        // so the modal window is not left open with the click waiting on it.
        if (!QTest::qWaitForWindowActive(shown))
            qWarning("the totals window did not become active");
        totals.shown = true;
        // The tab and the figures are read before beforeClosing runs, since that may switch tabs
        // or change the window.
        totals.tab = shown->SSTab1->currentIndex();
        // The order is total, month, year, ten years, the same as in the expected lists of the
        // tests.
        totals.figures = QStringList{shown->Text1->text(), shown->Text2->text(), shown->Text3->text(),
                                     shown->Text4->text()};
        if (beforeClosing)
            beforeClosing(shown);
        QTest::mouseClick(shown->cmdOK, Qt::LeftButton);
    });
    click(&window, "Command2rgfdg");
    return totals;
}

} // namespace

class TestTotalsWindow : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void totalsWindowLayout_data();
    void totalsWindowLayout();
    void totalsWindowCaptions();
    void tabCaptionsShownWhole();
    void sumsEveryProductWithItsProjections_data();
    void sumsEveryProductWithItsProjections();
    void anEmptyTableShowsThePresenceMessageOnly_data();
    void anEmptyTableShowsThePresenceMessageOnly();
    void anEmptyTotalCountsZero_data();
    void anEmptyTotalCountsZero();
    void theCurrentProductIsRecomputedAndSavedFirst_data();
    void theCurrentProductIsRecomputedAndSavedFirst();
    void anEmptyQuantityWarnsAndCountsZero();
    void withNothingSavedNoWindowIsShown();
    void afterClosingTheFirstProductIsCurrent_data();
    void afterClosingTheFirstProductIsCurrent();
    void eachTimeFreshOnTheFirstTab_data();
    void eachTimeFreshOnTheFirstTab();
    void keyCloses_data();
    void keyCloses();
    void aLostServerIsSaidNamingTheBook();
    void countsBeyondSixteenBits_data() { addBackendTable(); }
    void countsBeyondSixteenBits();
    void totalsComeFromTheWindowsOwnFile();
};

void TestTotalsWindow::totalsWindowLayout_data()
{
    // The label numbers do not follow the tabs: lblLabels(2) is on the first tab, lblLabels(0) on
    // the second, and lblLabels(1) and lblLabels(3) share the third.
    QTest::addColumn<QString>("name");
    QTest::addColumn<QRect>("twips"); // relative to the tab strip for the controls on its tabs
    QTest::addColumn<int>("tab");     // -1: on the window
    QTest::newRow("SSTab1") << "SSTab1" << QRect(120, 120, 4575, 2415) << -1;
    QTest::newRow("cmdOK") << "cmdOK" << QRect(120, 2640, 4545, 390) << -1;
    QTest::newRow("lblLabels(2)") << "lblLabels(2)" << QRect(240, 600, 3480, 270) << 0;
    QTest::newRow("Text1") << "Text1" << QRect(240, 1080, 2325, 345) << 0;
    QTest::newRow("lblLabels(0)") << "lblLabels(0)" << QRect(240, 600, 3480, 270) << 1;
    QTest::newRow("Text2") << "Text2" << QRect(240, 960, 2565, 345) << 1;
    QTest::newRow("lblLabels(1)") << "lblLabels(1)" << QRect(480, 480, 3480, 270) << 2;
    QTest::newRow("Text3") << "Text3" << QRect(480, 720, 2565, 345) << 2;
    QTest::newRow("lblLabels(3)") << "lblLabels(3)" << QRect(480, 1440, 3480, 270) << 2;
    QTest::newRow("Text4") << "Text4" << QRect(480, 1680, 2565, 345) << 2;
}

void TestTotalsWindow::totalsWindowLayout()
{
    QFETCH(QString, name);
    QFETCH(QRect, twips);
    QFETCH(int, tab);
    frmtotal window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const QRect expected = platform::twipsRect(twips.x(), twips.y(), twips.width(), twips.height());
    auto* widget = control<QWidget>(&window, name);
    // SSTab1 and cmdOK lie directly on the window, so their geometry can be compared as it is.
    if (tab < 0) {
        QCOMPARE(widget->geometry(), expected);
        return;
    }
    // The control's tab is brought to the front first, so that its position is measured on a page
    // that is showing.
    window.SSTab1->setCurrentIndex(tab);
    QCOMPARE(window.SSTab1->widget(tab)->isAncestorOf(widget), true);
    // A control's own geometry is relative to its tab page, but the expected rectangle is relative
    // to the whole strip, including the row of tabs. mapTo converts the top left corner; the size
    // needs no conversion.
    QCOMPARE(QRect(widget->mapTo(window.SSTab1, QPoint(0, 0)), widget->size()), expected);
}

void TestTotalsWindow::totalsWindowCaptions()
{
    frmtotal window;
    QCOMPARE(window.windowTitle(), QStringLiteral("Total of all products"));
    // The size is given in twips, 1440 to the inch; at 96 dots per inch, 4770 by 3165 twips is 318
    // by 211 pixels.
    QCOMPARE(window.size(), QSize(platform::twipsToPixels(4770), platform::twipsToPixels(3165)));
    // Equal minimum and maximum sizes keep the user from resizing the window.
    QCOMPARE(window.minimumSize(), window.maximumSize());
    QCOMPARE(window.SSTab1->count(), 3);
    QCOMPARE(window.SSTab1->tabText(0), QStringLiteral("Total price of all products"));
    QCOMPARE(window.SSTab1->tabText(1), QStringLiteral("Total by month"));
    QCOMPARE(window.SSTab1->tabText(2), QStringLiteral("Total by years"));
    QCOMPARE(window.SSTab1->currentIndex(), 0);
    QCOMPARE(window.cmdOK->text(), QStringLiteral("&Close"));
    // Being the default button lets Enter close the window while the focus is in one of the text
    // boxes, which keyCloses relies on.
    QVERIFY(window.cmdOK->isDefault());
    // The captions are in the order of the label index, not of the tabs: entry 2 belongs to Text1
    // on the first tab.
    const QStringList captions = {
        "Total price of all products by month :", "Total price of all products by year :",
        "Total price of all products :", "Total price in 10 years :"};
    for (int i = 0; i < 4; ++i)
        QCOMPARE(control<QLabel>(&window, QStringLiteral("lblLabels(%1)").arg(i))->text(), captions[i]);
    for (QLineEdit* box : {window.Text1, window.Text2, window.Text3, window.Text4})
        QVERIFY(box->isReadOnly());
    QCOMPARE(window.lblLabels[2]->buddy(), window.Text1);
}

// Each tab's caption fits the room its tab leaves for text, in one row within the strip: none is
// cut or elided, and the font is the window's own.
void TestTotalsWindow::tabCaptionsShownWhole()
{
    frmtotal window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QTabBar* bar = window.SSTab1->tabBar();
    QCOMPARE(bar->font(), window.font());
    for (int i = 0; i < bar->count(); ++i) {
        // QTabBar::initStyleOption is protected, so the option is filled in by hand with what the
        // style needs to work out the text area.
        QStyleOptionTab option;
        option.initFrom(bar);
        option.rect = bar->tabRect(i);
        option.text = bar->tabText(i);
        option.shape = bar->shape();
        // The style reports the room left for text once its own margins are taken off, which is
        // narrower than the tab rectangle.
        const QRect textRoom = bar->style()->subElementRect(QStyle::SE_TabBarTabText, &option, bar);
        const int needed = bar->fontMetrics().horizontalAdvance(bar->tabText(i));
        QVERIFY2(needed <= textRoom.width(), qPrintable(QStringLiteral("%1: %2 px of text in %3 px")
                                                            .arg(bar->tabText(i))
                                                            .arg(needed)
                                                            .arg(textRoom.width())));
        // A tab with a different top edge would sit in another row.
        QCOMPARE(bar->tabRect(i).top(), bar->tabRect(0).top());
    }
    // The right edge of the last tab must fall inside the strip. QRect's right edge is left +
    // width - 1, so the comparison with the width is strict.
    QVERIFY(bar->mapTo(window.SSTab1, bar->tabRect(bar->count() - 1).topRight()).x() <
            window.SSTab1->width());
}

void TestTotalsWindow::sumsEveryProductWithItsProjections_data()
{
    QTest::addColumn<Backend>("backend");
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QStringList>("totals");
    QTest::addColumn<QStringList>("figures");
    for (const Backend backend : bothBackends) {
        // 10 + 2.5 = 12.5, then x 4 = 50 by month, x 12 = 600 by year and x 10 = 6000 in ten
        // years.
        newBackendRow(backend, "10 and 2.5")
            << "C" << QStringList{" 10", " 2.5"} << QStringList{"12.5", "50", "600", "6000"};
        newBackendRow(backend, "comma locale")
            << "de_DE" << QStringList{" 10", " 2.5"} << QStringList{"12,5", "50", "600", "6000"};
        newBackendRow(backend, "exact sums")
            << "C" << QStringList{" 10", " 2.5", " 0.25"} << QStringList{"12.75", "51", "612", "6120"};
        newBackendRow(backend, "no exponent")
            << "C" << QStringList{" 12345678.91"}
            << QStringList{"12345678.91", "49382715.64", "592592587.68", "5925925876.8"};
        // At the edge of the exact type: the figures it cannot hold say so, the others are shown.
        const QString tooLarge = QStringLiteral("too large to be added up exactly");
        // The sum is exactly the largest value the type holds, so it is shown, while four times as
        // much no longer fits and the later figures fail with it.
        newBackendRow(backend, "largest sum that fits")
            << "C" << QStringList{" 79228162514264337593543950334", " 1"}
            << QStringList{"79228162514264337593543950335", tooLarge, tooLarge, tooLarge};
        // Without a sum there is nothing to project, so all four boxes carry the message.
        newBackendRow(backend, "sum one beyond") << "C" << QStringList{" 79228162514264337593543950335", " 1"}
                                                 << QStringList{tooLarge, tooLarge, tooLarge, tooLarge};
        // 480 times this total ends in 950080, and the limit ends in 950335. Only 255 is left,
        // less than the 480 that one more unit adds, so this is the largest whole total with a
        // ten-year figure.
        newBackendRow(backend, "largest ten-year figure")
            << "C" << QStringList{" 165058671904717369986549896"}
            << QStringList{"165058671904717369986549896", "660234687618869479946199584",
                           "7922816251426433759354395008", "79228162514264337593543950080"};
        // One unit more keeps the month and the year in range and pushes only the ten-year figure
        // over the limit.
        newBackendRow(backend, "ten-year figure one beyond")
            << "C" << QStringList{" 165058671904717369986549897"}
            << QStringList{"165058671904717369986549897", "660234687618869479946199588",
                           "7922816251426433759354395056", tooLarge};
    }
}

void TestTotalsWindow::sumsEveryProductWithItsProjections()
{
    const std::optional<Backend> backend = caseBackend();
    if (!backend)
        return;
    QFETCH(QString, locale);
    QFETCH(QStringList, totals);
    QFETCH(QStringList, figures);
    // The locale is set before the windows are created, so both read and show numbers under it.
    LocaleScope regional(locale);
    const PurchaseBook work(*backend);
    // The first product is current: its own price and quantity give its total.
    addProduct(work, QStringLiteral("first"), QStringLiteral("1"), totals.first().trimmed(), QString());
    // The remaining products have no price or quantity, just a stored total. They are not current
    // when the operation runs, so that total is summed as it stands.
    for (const QString& total : totals.mid(1))
        addProduct(work, QStringLiteral("p"), QString(), QString(), total);
    MessageLog messages;
    PurchaseWindow purchase;
    const Totals shown = runTotals(purchase.window);
    QVERIFY(shown.shown);
    // The window opens on its first tab, where the total itself is shown.
    QCOMPARE(shown.tab, 0);
    QCOMPARE(shown.figures, figures);
    QVERIFY(messages.texts.isEmpty());
}

void TestTotalsWindow::anEmptyTableShowsThePresenceMessageOnly_data()
{
    QTest::addColumn<Backend>("backend");
    addBackendRows();
}

void TestTotalsWindow::anEmptyTableShowsThePresenceMessageOnly()
{
    const std::optional<Backend> backend = caseBackend();
    if (!backend)
        return;
    const PurchaseBook work(*backend);
    MessageLog messages;
    PurchaseWindow purchase;
    const Totals shown = runTotals(purchase.window);
    QVERIFY(!shown.shown);
    QCOMPARE(messages.texts, QStringList{expectedMessage::enterPriceAndQuantity});
    // The refused operation must not leave a new blank product behind in the table.
    QCOMPARE(products(work), QStringList());
}

void TestTotalsWindow::anEmptyTotalCountsZero_data()
{
    QTest::addColumn<Backend>("backend");
    addBackendRows();
}

void TestTotalsWindow::anEmptyTotalCountsZero()
{
    const std::optional<Backend> backend = caseBackend();
    if (!backend)
        return;
    const PurchaseBook work(*backend);
    addProduct(work, QStringLiteral("first"), QStringLiteral("2"), QStringLiteral("3"), QString());
    // Three kinds of total without a value follow the first product: NULL here, then an empty
    // text, then "n/a". Each adds 0, which leaves 2 x 3 = 6.
    work.sql(QStringLiteral("INSERT INTO product (\"Product Name\") VALUES ('added, never filled in')"));
    addProduct(work, QStringLiteral("empty"), QString(), QString(), QString());
    addProduct(work, QStringLiteral("unreadable"), QString(), QString(), QStringLiteral("n/a"));
    MessageLog messages;
    PurchaseWindow purchase;
    const Totals shown = runTotals(purchase.window);
    QVERIFY(shown.shown);
    QCOMPARE(shown.figures.first(), QStringLiteral("6"));
    // Even the unreadable "n/a" brings up no message in this operation.
    QVERIFY(messages.texts.isEmpty());
}

void TestTotalsWindow::theCurrentProductIsRecomputedAndSavedFirst_data()
{
    QTest::addColumn<Backend>("backend");
    addBackendRows();
}

void TestTotalsWindow::theCurrentProductIsRecomputedAndSavedFirst()
{
    const std::optional<Backend> backend = caseBackend();
    if (!backend)
        return;
    const PurchaseBook work(*backend);
    // The stored total "0" is deliberately out of date. The operation has to replace it with 2 x 3
    // = 6 before summing, which gives 6 + 1 = 7; summing first would show 1.
    addProduct(work, QStringLiteral("first"), QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("0"));
    addProduct(work, QStringLiteral("second"), QString(), QString(), QStringLiteral(" 1"));
    MessageLog messages;
    PurchaseWindow purchase;
    const Totals shown = runTotals(purchase.window);
    QCOMPARE(shown.figures.first(), QStringLiteral("7"));
    // The recomputed total is saved with a leading space, " 6", and the other fields are
    // unchanged.
    QCOMPARE(products(work).first(), QStringLiteral("first|2|3| 6"));
}

void TestTotalsWindow::anEmptyQuantityWarnsAndCountsZero()
{
    WorkFolder work;
    addProduct(work, QStringLiteral("first"), QStringLiteral("2"), QStringLiteral("3"), QStringLiteral(" 6"));
    addProduct(work, QStringLiteral("second"), QStringLiteral("1"), QStringLiteral("1"),
               QStringLiteral(" 1"));
    MessageLog messages;
    PurchaseWindow purchase;
    // The update is done on the second product so that a last-modified product exists before the
    // first one is edited. The operation depends on one, as withNothingSavedNoWindowIsShown
    // describes.
    purchase.arrow("Next record");
    click(&purchase.window, "cmdUpdate"); // something is written through the window
    purchase.arrow("First record");
    // Emptying the box removes one factor of the first product. The warning appears, but the
    // operation carries on with a total of 0 for it: 0 + 1 = 1.
    retype(box(&purchase.window, 6), QString());
    const Totals shown = runTotals(purchase.window);
    QCOMPARE(messages.texts, QStringList{expectedMessage::enterPriceAndQuantity});
    QVERIFY(shown.shown);
    QCOMPARE(shown.figures.first(), QStringLiteral("1"));
    // The emptied field is saved as well, and the old " 6" gives way to "0", here without a
    // leading space.
    QCOMPARE(products(work).first(), QStringLiteral("first|2||0"));
}

// Nothing written through the window yet and the current product cannot be saved: there is no
// last-modified product to stand on, and the operation ends.
void TestTotalsWindow::withNothingSavedNoWindowIsShown()
{
    WorkFolder work;
    // "abc" cannot be used as a number, so the current product fails to save. The operation ends
    // quietly, with neither a window nor a message.
    addProduct(work, QStringLiteral("first"), QStringLiteral("abc"), QStringLiteral("3"),
               QStringLiteral(" 6"));
    MessageLog messages;
    PurchaseWindow purchase;
    const Totals shown = runTotals(purchase.window);
    QVERIFY(!shown.shown);
    QVERIFY(messages.texts.isEmpty());
}

void TestTotalsWindow::afterClosingTheFirstProductIsCurrent_data()
{
    QTest::addColumn<Backend>("backend");
    addBackendRows();
}

void TestTotalsWindow::afterClosingTheFirstProductIsCurrent()
{
    const std::optional<Backend> backend = caseBackend();
    if (!backend)
        return;
    const PurchaseBook work(*backend);
    addProduct(work, QStringLiteral("first"), QStringLiteral("1"), QStringLiteral("1"), QStringLiteral(" 1"));
    addProduct(work, QStringLiteral("second"), QStringLiteral("1"), QStringLiteral("2"),
               QStringLiteral(" 2"));
    addProduct(work, QStringLiteral("third"), QStringLiteral("1"), QStringLiteral("3"), QStringLiteral(" 3"));
    MessageLog messages;
    PurchaseWindow purchase;
    // Starting from the last product shows that the operation itself moves to the first one; the
    // Purchase window opens there anyway, so without this step the checks below would prove
    // nothing.
    purchase.arrow("Last record");
    const Totals shown = runTotals(purchase.window);
    // The sum covers all three products: 1 + 2 + 3 = 6.
    QCOMPARE(shown.figures.first(), QStringLiteral("6"));
    QCOMPARE(purchase.caption(), QStringLiteral("Product: 1"));
    QCOMPARE(box(&purchase.window, 0)->text(), QStringLiteral("first"));
    QCOMPARE(box(&purchase.window, 7)->text(), QStringLiteral(" 1"));
    // The totals window took the activation while it was open. The Purchase window must be active
    // again before the focus can be checked, and the focus is expected in box 8.
    QVERIFY(reactivate(purchase.window));
    VORN_TRY_VERIFY(QApplication::focusWidget() == box(&purchase.window, 8));
}

void TestTotalsWindow::eachTimeFreshOnTheFirstTab_data()
{
    QTest::addColumn<Backend>("backend");
    addBackendRows();
}

void TestTotalsWindow::eachTimeFreshOnTheFirstTab()
{
    const std::optional<Backend> backend = caseBackend();
    if (!backend)
        return;
    const PurchaseBook work(*backend);
    addProduct(work, QStringLiteral("first"), QStringLiteral("1"), QStringLiteral("2"), QStringLiteral(" 2"));
    MessageLog messages;
    PurchaseWindow purchase;
    // The first run is closed while on the third tab, so a window that kept its state would open
    // there the next time.
    Totals shown = runTotals(purchase.window, [](frmtotal* window) { window->SSTab1->setCurrentIndex(2); });
    QCOMPARE(shown.figures.first(), QStringLiteral("2"));
    // The new value is only typed, not saved by the test. The second run has to pick it up: 1 x 5
    // = 5, then 20, 240 and 2400.
    retype(box(&purchase.window, 6), QStringLiteral("5"));
    shown = runTotals(purchase.window);
    QCOMPARE(shown.tab, 0);
    QCOMPARE(shown.figures, QStringList({"5", "20", "240", "2400"}));
}

void TestTotalsWindow::keyCloses_data()
{
    // The key travels through the data table as an int and is cast back to Qt::Key when it is
    // sent.
    QTest::addColumn<int>("key");
    QTest::newRow("Enter") << int(Qt::Key_Return);
    QTest::newRow("Escape") << int(Qt::Key_Escape);
}

void TestTotalsWindow::keyCloses()
{
    QFETCH(int, key);
    WorkFolder work;
    addProduct(work, QStringLiteral("first"), QStringLiteral("1"), QStringLiteral("2"), QStringLiteral(" 2"));
    MessageLog messages;
    PurchaseWindow purchase;
    bool closed = false;
    // runTotals is not used here because it clicks the close button itself, which would hide
    // whether the key had worked.
    ModalWatch<frmtotal> watch([&](frmtotal* shown) {
        // The key goes to a read-only text box rather than to the button, so it has to reach the
        // window from there.
        QTest::keyClick(shown->Text1, Qt::Key(key));
        closed = !shown->isVisible();
        // If the key did nothing, the window is closed by hand; otherwise the click below would
        // not return and the test would hang instead of failing.
        if (!closed)
            shown->close();
    });
    click(&purchase.window, "Command2rgfdg");
    QVERIFY(closed);
}

// The server lost under the Purchase window: the totals operation says so once, naming the book,
// and shows no totals window (only a server book can be lost so).
void TestTotalsWindow::aLostServerIsSaidNamingTheBook()
{
    // Without a test server there is no connection to lose, so the test ends here.
    if (!testserver::required())
        return;
    const PurchaseBook work(Backend::Server);
    addProduct(work, QStringLiteral("first"), QStringLiteral("2"), QStringLiteral("3"), QStringLiteral(" 6"));
    MessageLog messages;
    PurchaseWindow purchase;
    // The name is read while the server can still be reached, and the connections are cut only
    // after the Purchase window has opened its book. Both steps must keep this order.
    const QString book = Database(work.book.name()).bookName();
    cutOtherConnections(work);
    const Totals shown = runTotals(purchase.window);
    QVERIFY(!shown.shown);
    // The size is checked first because a failed QCOMPARE leaves the test, so messages.texts[0] is
    // read only when there is exactly one message.
    QCOMPARE(messages.texts.size(), 1);
    QVERIFY2(messages.texts[0].contains(book), qPrintable(messages.texts[0]));
}

void TestTotalsWindow::countsBeyondSixteenBits()
{
    const std::optional<Backend> backend = caseBackend();
    if (!backend)
        return;
    const PurchaseBook work(*backend);
    // The current product adds 1 x 2 = 2 to the 40000 x 0.25 = 10000 of the generated rows, hence
    // 10002. With 40001 rows the table is past the signed 16-bit limit of 32767.
    addProduct(work, QStringLiteral("first"), QStringLiteral("1"), QStringLiteral("2"), QString());
    work.sql(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 40000) "
                            "INSERT INTO product (\"Total Price of product\") SELECT ' 0.25' FROM n"));
    MessageLog messages;
    PurchaseWindow purchase;
    const Totals shown = runTotals(purchase.window);
    QVERIFY(shown.shown);
    QCOMPARE(shown.figures.first(), QStringLiteral("10002"));
}

// The totals are those of the file the Purchase window opened, even when the working folder holds an
// INVENTORY.MDB of its own and the process has since moved on; the saved product lands there too.
void TestTotalsWindow::totalsComeFromTheWindowsOwnFile()
{
    WorkFolder named;
    addProduct(named, QStringLiteral("first"), QStringLiteral("1"), QStringLiteral("2"), QString());
    addProduct(named, QStringLiteral("p"), QString(), QString(), QStringLiteral(" 3"));
    WorkFolder work;
    addProduct(work, QStringLiteral("other"), QString(), QString(), QStringLiteral(" 100"));
    // The choice is held in an optional so that it can be ended early: it lasts while the Purchase
    // window is created and is reset before the totals are asked for. From then on only the window
    // itself can tell which file it belongs to.
    std::optional<ChosenDatabaseFile> chosen(std::in_place, named.databasePath());
    MessageLog messages;
    PurchaseWindow purchase;
    chosen.reset();
    const Totals shown = runTotals(purchase.window);
    QVERIFY(shown.shown);
    // 1 x 2 = 2 plus the stored 3 makes 5. The 100 in the other folder's file would show up at
    // once if that file were summed.
    QCOMPARE(shown.figures, (QStringList{"5", "20", "240", "2400"}));
    QVERIFY2(messages.texts.isEmpty(), qPrintable(messages.texts.join(u'\n')));
    QCOMPARE(products(named).first(), QStringLiteral("first|1|2| 2"));
    // The other file must be unchanged too, which shows that the save before summing went to the
    // named file.
    QCOMPARE(products(work), QStringList{QStringLiteral("other||| 100")});
}

// Hands out a new instance without a parent, so the caller has to delete it.
QObject* newTotalsWindowTest()
{
    return new TestTotalsWindow;
}

#include "tst_totalswindow.moc"
