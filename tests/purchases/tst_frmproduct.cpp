// The Purchase window: its controls, the buttons with their checks and failure routes, the
// heading, and closing.
#include "binding/datacontrol.h"
#include "data/database.h"
#include "data/serverconnection.h"
#include "platform/mousepointer.h"
#include "platform/twips.h"
#include "purchases/frmlist.h"
#include "purchases/frmproduct.h"
#include "purchases/frmtotal.h"
#include "purchasetests.h"

#include <QLabel>
#include <QMessageBox>
#include <QScopeGuard>
#include <QTableView>
#include <QToolButton>
#include <QtTest>

namespace {

// The heading rows as "store|date|time", joined by '/'.
template <typename Book> QString heading(const Book& work)
{
    // Null columns are read as empty text, so a heading row with nothing in it gives "||" while a
    // table without rows gives an empty string. The heading tests rely on that difference to tell
    // a blank row from no row. Ordering by the row key keeps the result the same from run to run.
    return work
        .sql(QStringLiteral(
                 "SELECT coalesce(\"Store name\", ''), coalesce(\"Date\", ''), coalesce(\"Time\", '') "
                 "FROM infoinventaire ORDER BY %1")
                 .arg(rowKeyOf(work)))
        .join(u'/');
}

} // namespace

// Each slot sets up its own book first, then the message log, then the window, so the window is
// destroyed before the book it reads. QtTest runs a slot once for each row that the slot of the
// same name ending in _data has added. Tests with a backend column ask caseBackend() for it and
// return at once when it gives nothing. Results are checked on both sides: in the boxes of the
// window and, through products() and heading(), in what the book really holds.
class TestPurchaseWindow : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void controlsAreWhereTheyBelong_data();
    void controlsAreWhereTheyBelong();
    void totalsButtonOverlapsNoFrame();
    void boxesTakeTheirLengths_data();
    void boxesTakeTheirLengths();
    void windowAndDataControls();
    void openingShowsTheFirstRowsAndFocusesTheStoreName_data();
    void openingShowsTheFirstRowsAndFocusesTheStoreName();
    void addNeedsPriceAndQuantity_data();
    void addNeedsPriceAndQuantity();
    void unreadableAmountIsExplainedAndKept_data();
    void unreadableAmountIsExplainedAndKept();
    void addStoresTheTotalAndShowsANewProduct_data();
    void addStoresTheTotalAndShowsANewProduct();
    void addOnAnEmptyTableStoresTheTypedProduct_data();
    void addOnAnEmptyTableStoresTheTypedProduct();
    void newProductIsStoredOnlyOnceTyped_data();
    void newProductIsStoredOnlyOnceTyped();
    void storedAmountsAreShownInTheRegionalForm_data();
    void storedAmountsAreShownInTheRegionalForm();
    void updateWarnsButSavesANegativeTotal_data();
    void updateWarnsButSavesANegativeTotal();
    void updateWithAnEmptyQuantityOnlyWarns();
    void closeAlwaysCloses_data();
    void closeAlwaysCloses();
    void closeWarnsWritesAndStoresTheTotal_data();
    void closeWarnsWritesAndStoresTheTotal();
    // The body stands here because it is one call; the slot it feeds reads its backend through
    // caseBackend() like the other backend tests.
    void closeOnAnEmptyTableAfterAButtonWroteZero_data() { addBackendTable(); }
    void closeOnAnEmptyTableAfterAButtonWroteZero();
    void refreshNeedsPriceAndQuantity();
    void refreshStoresAndRereads_data();
    void refreshStoresAndRereads();
    void listSavesFirstAndReturnsToTheLastModified_data();
    void listSavesFirstAndReturnsToTheLastModified();
    void aServerLostUnderTheListIsSaidOnReturning();
    void aServerStoppedDuringUpdateKeepsWhatWasTyped();
    void listIsNotShownWithoutATotal();
    void headingIsStoredOnClosing_data();
    void headingIsStoredOnClosing();
    void headingOfAnEmptyTableGetsANewRow_data();
    void headingOfAnEmptyTableGetsANewRow();
    void deleteAsksAndRemoves_data();
    void deleteAsksAndRemoves();
    void focusStaysWhereAMessageLeftIt();
    void commandKeysTypeNothing_data();
    void commandKeysTypeNothing();
};

void TestPurchaseWindow::controlsAreWhereTheyBelong_data()
{
    // The columns have to exist before the first row is added. The numbers of each row are left,
    // top, width and height in twips, and the texts keep the & that marks an access key.
    addControlPlaceColumns();
    controlPlace("Picture1", "", 0, 0, 7575, 375);
    controlPlace("Label1", "Purchase", 2640, 0, 1095, 375);
    controlPlace("lblLabels(8)", "Store name    :", 120, 600, 1335, 255);
    controlPlace("txtFields(8)", "", 1680, 600, 3375, 285);
    controlPlace("lblLabels(9)", "Date                     :", 120, 960, 1575, 255);
    controlPlace("txtFields(9)", "", 1680, 960, 1335, 285);
    controlPlace("lblLabels(10)", "Time                     :", 120, 1320, 1455, 255);
    controlPlace("g1", "", 1680, 1320, 1335, 285);
    controlPlace("Data1", "", 5280, 720, 1140, 345);
    controlPlace("Label2", "Product informations", 120, 1680, 1575, 255);
    controlPlace("lblLabels(0)", "Product Name      :", 120, 2040, 1815, 255);
    controlPlace("txtFields(0)", "", 1680, 2040, 2175, 285);
    controlPlace("lblLabels(1)", "Product Number:", 4080, 2040, 1335, 255);
    controlPlace("txtFields(1)", "", 5400, 2040, 1095, 285);
    controlPlace("lblLabels(3)", "Product category  :", 120, 2400, 1815, 255);
    controlPlace("txtFields(3)", "", 1680, 2400, 2175, 285);
    controlPlace("lblLabels(2)", "Purchase date:", 4080, 2400, 1815, 255);
    controlPlace("txtFields(2)", "", 5400, 2400, 1335, 285);
    controlPlace("lblLabels(4)", "Payment               :", 120, 2760, 1815, 255);
    controlPlace("txtFields(4)", "", 1680, 2760, 3375, 285);
    controlPlace("lblLabels(5)", "Price -kg or by unit-:", 120, 3360, 1815, 255);
    controlPlace("txtFields(5)", "", 1680, 3360, 1935, 285);
    controlPlace("lblLabels(6)", "Quantity -kg or by unit-:", 3720, 3360, 1815, 615);
    controlPlace("txtFields(6)", "", 5400, 3360, 1215, 285);
    controlPlace("lblLabels(7)", "TOTAL PRICE OF THE PRODUCT :", 120, 4080, 3135, 255);
    controlPlace("txtFields(7)", "", 3360, 4080, 1335, 285);
    controlPlace("Command2rgfdg", "&Total price of all products", 4950, 4050, 1755, 540);
    // The bar ends at 5070 + 420 = 5490 twips and is 6855 wide, which are the window's height and
    // width in windowAndDataControls(). Changing one means changing the other.
    controlPlace("datPrimaryRS", "", 0, 5070, 6855, 420);
    controlPlace("picButtons", "", 0, 4680, 6885, 420);
    // From here on the places are relative to picButtons, not to the window: top 0 means 4680
    // twips down in the window, where picButtons begins.
    controlPlace("cmdAdd", "&Add", 121, 0, 975, 300);
    controlPlace("cmdDelete", "&Delete", 1200, 0, 975, 300);
    controlPlace("cmdRefresh", "&Refresh", 2400, 0, 975, 300);
    controlPlace("Command1", "&List", 3480, 0, 1095, 300);
    controlPlace("cmdUpdate", "&Update", 4680, 0, 975, 300);
    controlPlace("cmdClose", "&Close", 5760, 0, 975, 300);
}

void TestPurchaseWindow::controlsAreWhereTheyBelong()
{
    QFETCH(QString, name);
    QFETCH(QString, text);
    QFETCH(QRect, twips);
    WorkFolder work;
    frmproduct window;
    verifyPlaced(&window, name, text, twips);
    const QWidget* widget = control<QWidget>(&window, name);
    // Command1 is compared as a whole name because Command2rgfdg begins alike but does not belong
    // to the button strip: it stands beside the total box.
    if (name.startsWith(QStringLiteral("cmd")) || name == QStringLiteral("Command1"))
        QCOMPARE(widget->parentWidget()->objectName(), QStringLiteral("picButtons"));
    // A label's text stays clear of the box beside it (the quantity label ends in its colon).
    if (const auto* label = qobject_cast<const QLabel*>(widget); label && label->buddy()) {
        // Only a box to the right of its label and starting above the label's lower edge is looked
        // at, as only there could the text run into the box.
        const QWidget* box = label->buddy();
        if (box->x() > label->x() && box->y() < label->geometry().bottom()) {
            const QRect textRect = label->contentsRect();
            // The text is measured, not the label's frame, because frames may reach under the box:
            // lblLabels(0) ends at 120 + 1815 = 1935 twips while its box starts at 1680. Wrapping
            // and alignment are passed on so that the measured rectangle is the one the label
            // draws in.
            const QRect needed = label->fontMetrics().boundingRect(
                textRect, int(label->alignment()) | Qt::TextWordWrap, label->text());
            // The right edge of the text is mapped to window coordinates and compared with the
            // box's own x, so the comparison needs the boxes to be direct children of the window.
            QVERIFY2(label->mapTo(&window, needed.topRight()).x() < box->x(), qPrintable(label->text()));
        }
    }
}

// The totals button lies inside its band, clear of the total box, the band beside it and the band
// of the price and quantity above.
void TestPurchaseWindow::totalsButtonOverlapsNoFrame()
{
    WorkFolder work;
    frmproduct window;
    // geometry() is relative to the parent widget, so the button, the bands and the total box can
    // be compared only while they share one parent. By the places listed above, the button starts
    // at 4950 twips, to the right of the total box ending at 3360 + 1335 = 4695, and ends at 4050
    // + 540 = 4590, above picButtons at 4680.
    const QRect button = control<QWidget>(&window, QStringLiteral("Command2rgfdg"))->geometry();
    QVERIFY(control<QWidget>(&window, QStringLiteral("Shape10"))->geometry().contains(button));
    for (const char* other : {"txtFields(7)", "Shape9", "Shape8", "picButtons"})
        QVERIFY2(!control<QWidget>(&window, QString::fromLatin1(other))->geometry().intersects(button),
                 other);
}

// The total box, txtFields(7), has no row here because the test also demands that each box can be
// edited, and that one is read-only.
void TestPurchaseWindow::boxesTakeTheirLengths_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("maxLength"); // 0: no limit
    QTest::addColumn<QString>("buddyOf");
    QTest::newRow("name") << "txtFields(0)" << 100 << "lblLabels(0)";
    QTest::newRow("number") << "txtFields(1)" << 50 << "lblLabels(1)";
    QTest::newRow("purchase date") << "txtFields(2)" << 0 << "lblLabels(2)";
    QTest::newRow("category") << "txtFields(3)" << 100 << "lblLabels(3)";
    QTest::newRow("payment") << "txtFields(4)" << 100 << "lblLabels(4)";
    QTest::newRow("price") << "txtFields(5)" << 0 << "lblLabels(5)";
    QTest::newRow("quantity") << "txtFields(6)" << 0 << "lblLabels(6)";
    QTest::newRow("store name") << "txtFields(8)" << 100 << "lblLabels(8)";
    QTest::newRow("date") << "txtFields(9)" << 100 << "lblLabels(9)";
    QTest::newRow("time") << "g1" << 0 << "lblLabels(10)";
}

void TestPurchaseWindow::boxesTakeTheirLengths()
{
    QFETCH(QString, name);
    QFETCH(int, maxLength);
    QFETCH(QString, buddyOf);
    WorkFolder work;
    frmproduct window;
    QLineEdit* edit = control<QLineEdit>(&window, name);
    QCOMPARE(control<QLabel>(&window, buddyOf)->buddy(), edit);
    // A limited box gets 20 characters too many, so 120 are offered and 100 must remain. For the
    // unlimited ones 40000 are used because a QLineEdit stops at 32767 by default; a shorter text
    // would pass even if that default had been left in place.
    const QString longText(maxLength ? maxLength + 20 : 40000, u'x');
    edit->setText(longText);
    QCOMPARE(edit->text().size(), maxLength ? maxLength : longText.size());
    QVERIFY(!edit->isReadOnly());
}

void TestPurchaseWindow::windowAndDataControls()
{
    WorkFolder work;
    frmproduct window;
    QCOMPARE(window.windowTitle(), QStringLiteral("Purchase"));
    QCOMPARE(window.size(), QSize(platform::twipsToPixels(6855), platform::twipsToPixels(5490)));
    // Equal minimum and maximum sizes are what keeps the user from resizing the window.
    QCOMPARE(window.minimumSize(), window.maximumSize());
    QVERIFY(!(window.windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));
    QVERIFY(box(&window, 7)->isReadOnly());
    QCOMPARE(control<QLabel>(&window, QStringLiteral("lblLabels(7)"))->font().bold(), true);
    const auto* data1 = control<DataControl>(&window, QStringLiteral("Data1"));
    // The window is not shown in this test, so isVisible() would be false for its children in
    // either case. isHidden() tells whether the control itself was hidden, which is the difference
    // between Data1 and the product bar.
    QVERIFY(data1->isHidden());
    QCOMPARE(data1->caption(), QStringLiteral(" "));
    const auto* products = control<DataControl>(&window, QStringLiteral("datPrimaryRS"));
    QCOMPARE(products->toolTip(), QStringLiteral("Use this bar for naviguate between the products."));
    QVERIFY(!products->isHidden());
}

void TestPurchaseWindow::openingShowsTheFirstRowsAndFocusesTheStoreName_data()
{
    QTest::addColumn<Backend>("backend");
    addBackendRows();
}

void TestPurchaseWindow::openingShowsTheFirstRowsAndFocusesTheStoreName()
{
    const std::optional<Backend> backend = caseBackend();
    if (!backend)
        return;
    // The book is filled before the window is made, since the test is about what opening reads.
    const PurchaseBook work(*backend);
    addProduct(work, QStringLiteral("Flour"), QStringLiteral("2.5"), QStringLiteral("3"),
               QStringLiteral(" 7.5"));
    addProduct(work, QStringLiteral("Milk"), QStringLiteral("1"), QStringLiteral("2"), QStringLiteral(" 2"));
    // The update has no condition and adds nothing: it relies on a new book already holding a
    // heading row. Without that row the three heading boxes would stay empty.
    work.sql(QStringLiteral(
        "UPDATE infoinventaire SET \"Store name\" = 'Corner shop', \"Date\" = 'monday', \"Time\" = '10:00'"));
    MessageLog messages;
    PurchaseWindow purchase;
    // The caption counts from 1. "Product: 0" is kept for the case without a position, as on an
    // empty table or on a new product not yet stored.
    QCOMPARE(purchase.caption(), QStringLiteral("Product: 1"));
    QCOMPARE(box(&purchase.window, 0)->text(), QStringLiteral("Flour"));
    QCOMPARE(box(&purchase.window, 7)->text(), QStringLiteral(" 7.5"));
    QCOMPARE(box(&purchase.window, 8)->text(), QStringLiteral("Corner shop"));
    QCOMPARE(box(&purchase.window, 9)->text(), QStringLiteral("monday"));
    QCOMPARE(control<QLineEdit>(&purchase.window, QStringLiteral("g1"))->text(), QStringLiteral("10:00"));
    QCOMPARE(QApplication::focusWidget(), box(&purchase.window, 8));
    QVERIFY(messages.texts.isEmpty());
}

void TestPurchaseWindow::addNeedsPriceAndQuantity_data()
{
    QTest::addColumn<QString>("price");
    QTest::addColumn<QString>("quantity");
    // Index of the box that must have the focus after the message: 5 is the price, 6 the quantity.
    // With both empty the focus ends on 6, so the quantity has the last word although there is
    // only one message.
    QTest::addColumn<int>("focused");
    QTest::newRow("both empty: the quantity ends with the focus") << ""
                                                                  << "" << 6;
    QTest::newRow("price empty") << ""
                                 << "3" << 5;
    QTest::newRow("quantity empty") << "2.5"
                                    << "" << 6;
}

void TestPurchaseWindow::addNeedsPriceAndQuantity()
{
    QFETCH(QString, price);
    QFETCH(QString, quantity);
    QFETCH(int, focused);
    WorkFolder work;
    // The stored total " 1" fits none of the rows, so it shows whether the refused Add touched the
    // total box. It must not: unlike Update, which writes "0" there when something is missing, Add
    // leaves the box alone.
    addProduct(work, QStringLiteral("Flour"), price, quantity, QStringLiteral(" 1"));
    MessageLog messages;
    PurchaseWindow purchase;
    click(&purchase.window, "cmdAdd");
    QCOMPARE(messages.texts, QStringList{expectedMessage::enterPriceAndQuantityToAdd});
    QCOMPARE(QApplication::focusWidget(), box(&purchase.window, focused));
    QCOMPARE(box(&purchase.window, 7)->text(), QStringLiteral(" 1"));
    QCOMPARE(products(work).size(), 1);
    QCOMPARE(purchase.caption(), QStringLiteral("Product: 1"));
}

void TestPurchaseWindow::unreadableAmountIsExplainedAndKept_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("locale");
    QTest::addColumn<int>("typedInto"); // the box typed into, which keeps the text and the focus
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("message");
    // Thirty digits, two more than the 28 the message allows, so this is refused for its length
    // and not for its form.
    const QString large = QStringLiteral("123456789012345678901234567890");
    auto row = [](const char* name, const char* button, const char* locale, int index, const QString& typed,
                  const QString& message) {
        QTest::newRow(name) << QString::fromLatin1(button) << QString::fromLatin1(locale) << index << typed
                            << message;
    };
    row("Add, letters in the price", "cmdAdd", "C", 5, QStringLiteral("abc"),
        QStringLiteral("The price \"abc\" is not an amount. Write it like 2.50 or 1234.50."));
    // A period groups thousands in German, but the groups here have one digit each, so the text is
    // no amount. The English row below does the same with commas.
    row("Update, two periods in German", "cmdUpdate", "de_DE", 6, QStringLiteral("1.2.3"),
        QStringLiteral("The quantity \"1.2.3\" is not an amount. Write it like 2,50 or 1.234,50."));
    row("Add, two commas in English", "cmdAdd", "en_US", 6, QStringLiteral("1,2,3"),
        QStringLiteral("The quantity \"1,2,3\" is not an amount. Write it like 2.50 or 1,234.50."));
    row("Update, letters in French", "cmdUpdate", "fr_FR", 5, QStringLiteral("abc"),
        QStringLiteral("The price \"abc\" is not an amount. Write it like 2,50 or 1\u202f234,50."));
    row("Update, too many digits", "cmdUpdate", "C", 5, large,
        QStringLiteral("The price \"%1\" is too large: an amount has at most 28 digits.").arg(large));
    // The quantity is 1 with 27 zeros, 28 digits and so still an amount by itself. Times the
    // stored price of 200 it gives 2 with 29 zeros, which has 30 digits, so it is the product that
    // is refused and not the box.
    row("Add, a product too large", "cmdAdd", "C", 6, QStringLiteral("1") + QString(27, u'0'),
        QStringLiteral("The price times the quantity is too large to be worked out exactly."));
}

// Add and Update say which box holds what they cannot read and how amounts are written here; the
// box keeps what was typed, and nothing is stored.
void TestPurchaseWindow::unreadableAmountIsExplainedAndKept()
{
    QFETCH(QString, button);
    QFETCH(QString, locale);
    QFETCH(int, typedInto);
    QFETCH(QString, typed);
    QFETCH(QString, message);
    // The locale is set before the window opens, so the stored amounts are already shown, and the
    // message written, by its rules.
    LocaleScope regional(locale);
    WorkFolder work;
    addProduct(work, QStringLiteral("Flour"), QStringLiteral("200"), QStringLiteral("3"),
               QStringLiteral(" 600"));
    MessageLog messages;
    PurchaseWindow purchase;
    // A second box is changed as well, to see that the refusal keeps the whole product as typed
    // and does not go back to the stored one.
    retype(box(&purchase.window, 1), QStringLiteral("F-12"));
    retype(box(&purchase.window, typedInto), typed);
    // Taken from the window instead of written out, because the rows leave different totals
    // behind: what counts is that the click does not change it any more.
    const QString liveTotal = box(&purchase.window, 7)->text(); // as the typing left it
    click(&purchase.window, qPrintable(button));
    QCOMPARE(messages.texts, QStringList{message});
    QCOMPARE(box(&purchase.window, typedInto)->text(), typed);
    QCOMPARE(box(&purchase.window, 1)->text(), QStringLiteral("F-12"));
    QCOMPARE(box(&purchase.window, 7)->text(), liveTotal);
    // The focus must be on the box that cannot be read, so that the user can correct it straight
    // away; the caption shows that the window has not moved on to a new product.
    QCOMPARE(QApplication::focusWidget(), box(&purchase.window, typedInto));
    QCOMPARE(purchase.caption(), QStringLiteral("Product: 1"));
    QCOMPARE(products(work), QStringList{QStringLiteral("Flour|200|3| 600")});
}

void TestPurchaseWindow::addStoresTheTotalAndShowsANewProduct_data()
{
    QTest::addColumn<Backend>("backend");
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("price");
    QTest::addColumn<QString>("stored"); // what the file keeps: the same under every locale
    QTest::addColumn<QString>("total");  // as the total box shows it
    // newBackendRow() fills the backend column itself, so the values streamed after it start with
    // the second column, the locale.
    for (const Backend backend : bothBackends) {
        newBackendRow(backend, "C locale") << "C"
                                           << "2.5"
                                           << "2.5"
                                           << " 7.5";
        newBackendRow(backend, "comma locale") << "de_DE"
                                               << "2,5"
                                               << "2.5"
                                               << " 7,5";
        newBackendRow(backend, "period locale") << "en_US"
                                                << "2.5"
                                                << "2.5"
                                                << " 7.5";
        // In German the period groups and the comma is the decimal sign: "0.002,5" is 0002 and 5
        // tenths, thus 2.5, and times 3 it makes 7.5.
        newBackendRow(backend, "comma locale, grouped") << "de_DE"
                                                        << "0.002,5"
                                                        << "2.5"
                                                        << " 7,5";
        // One separator before other than three digits reads alike in every locale.
        newBackendRow(backend, "a comma under C") << "C"
                                                  << "2,5"
                                                  << "2.5"
                                                  << " 7.5";
        newBackendRow(backend, "a period in German") << "de_DE"
                                                     << "2.5"
                                                     << "2.5"
                                                     << " 7,5";
    }
}

void TestPurchaseWindow::addStoresTheTotalAndShowsANewProduct()
{
    const std::optional<Backend> backend = caseBackend();
    if (!backend)
        return;
    QFETCH(QString, locale);
    QFETCH(QString, price);
    QFETCH(QString, stored);
    QFETCH(QString, total);
    LocaleScope regional(locale);
    const PurchaseBook work(*backend);
    addProduct(work, QStringLiteral("Flour"), QString(), QString(), QString());
    MessageLog messages;
    PurchaseWindow purchase;
    // Typed key by key, as a user would, because the total has to follow the typing before a
    // button is pressed.
    QTest::keyClicks(box(&purchase.window, 5), price);
    QTest::keyClicks(box(&purchase.window, 6), QStringLiteral("3"));
    // A total that is not negative starts with a blank where a negative one has its minus, hence "
    // 7.5" here and "-6" in the negative test.
    QCOMPARE(box(&purchase.window, 7)->text(), total); // worked out while typing
    click(&purchase.window, "cmdAdd");
    QVERIFY(messages.texts.isEmpty());
    // The new product is shown, not stored: it has no position yet. The total is stored in the
    // stored form, its leading blank kept.
    QCOMPARE(products(work), QStringList{QStringLiteral("Flour|") + stored + QStringLiteral("|3| 7.5")});
    QCOMPARE(purchase.caption(), QStringLiteral("Product: 0"));
    // Boxes 0 to 7 belong to the product. The store name, date and time belong to the heading and
    // are not emptied by Add, so the loop stops before 8.
    for (int i = 0; i < 8; ++i)
        QVERIFY2(box(&purchase.window, i)->text().isEmpty(), qPrintable(QString::number(i)));
    // Moving away from the untouched new product and back to the stored one shows the total in the
    // regional form again, " 7,5" in German, although the book holds " 7.5".
    purchase.arrow("First record");
    QCOMPARE(box(&purchase.window, 7)->text(), total);
}

void TestPurchaseWindow::storedAmountsAreShownInTheRegionalForm_data()
{
    QTest::addColumn<Backend>("backend");
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("storedPrice");
    QTest::addColumn<QString>("shownPrice");
    QTest::addColumn<QString>("afterUpdate"); // the row once the quantity became 4
    for (const Backend backend : bothBackends) {
        // 1.20 times 4 is 4.8: the total is worked out anew and loses the trailing zero, while the
        // price the user did not touch must keep its stored text "1.20".
        newBackendRow(backend, "C") << "C"
                                    << "1.20"
                                    << "1.20"
                                    << "Flour|1.20|4| 4.8";
        newBackendRow(backend, "comma locale") << "de_DE"
                                               << "1.20"
                                               << "1,20"
                                               << "Flour|1.20|4| 4.8";
        // Stored amounts are shown with the regional decimal sign but without grouping, so 1234.5
        // appears as "1234,5" and not "1.234,5". Times 4 it gives 4938.
        newBackendRow(backend, "comma locale, thousands") << "de_DE"
                                                          << "1234.5"
                                                          << "1234,5"
                                                          << "Flour|1234.5|4| 4938";
        // Typed by an older version under a comma locale: shown and kept as it stands.
        newBackendRow(backend, "not the canonical form") << "de_DE"
                                                         << "1,5"
                                                         << "1,5"
                                                         << "Flour|1,5|4| 6";
    }
}

void TestPurchaseWindow::storedAmountsAreShownInTheRegionalForm()
{
    QFETCH(QString, locale);
    QFETCH(QString, storedPrice);
    QFETCH(QString, shownPrice);
    QFETCH(QString, afterUpdate);
    LocaleScope regional(locale);
    const std::optional<Backend> backend = caseBackend();
    if (!backend)
        return;
    const PurchaseBook work(*backend);
    // The stored total " 1" is wrong on purpose: if merely moving through the products worked it
    // out again, the row would change and the check after "Next record" would fail.
    addProduct(work, QStringLiteral("Flour"), storedPrice, QStringLiteral("3"), QStringLiteral(" 1"));
    // The second product gives "Next record" somewhere to go; without it the first one would not
    // be left.
    addProduct(work, QStringLiteral("Milk"), QString(), QString(), QString());
    MessageLog messages;
    PurchaseWindow purchase;
    QCOMPARE(box(&purchase.window, 5)->text(), shownPrice);
    // Moving on without a change keeps the stored texts as they are.
    purchase.arrow("Next record");
    // The price was shown in regional form, so a window that wrote back what it shows would turn
    // "1.20" into "1,20" here.
    QCOMPARE(products(work).first(), QStringLiteral("Flour|") + storedPrice + QStringLiteral("|3| 1"));
    purchase.arrow("First record");
    box(&purchase.window, 6)->clear();
    QTest::keyClicks(box(&purchase.window, 6), QStringLiteral("4"));
    click(&purchase.window, "cmdUpdate");
    QVERIFY2(messages.texts.isEmpty(), qPrintable(messages.texts.join(u'\n')));
    QCOMPARE(products(work).first(), afterUpdate);
}

void TestPurchaseWindow::addOnAnEmptyTableStoresTheTypedProduct_data()
{
    QTest::addColumn<Backend>("backend");
    addBackendRows();
}

void TestPurchaseWindow::addOnAnEmptyTableStoresTheTypedProduct()
{
    const std::optional<Backend> backend = caseBackend();
    if (!backend)
        return;
    const PurchaseBook work(*backend);
    MessageLog messages;
    PurchaseWindow purchase;
    // On an empty table the window opens on a new product at once, so the boxes can be typed into
    // without pressing Add first. Add then stores what was typed, 1.5 times 2 as " 3", and shows
    // the next empty product, which has no position either: the caption reads 0 both before and
    // after.
    QCOMPARE(purchase.caption(), QStringLiteral("Product: 0"));
    QTest::keyClicks(box(&purchase.window, 0), QStringLiteral("Salt"));
    QTest::keyClicks(box(&purchase.window, 5), QStringLiteral("1.5"));
    QTest::keyClicks(box(&purchase.window, 6), QStringLiteral("2"));
    click(&purchase.window, "cmdAdd");
    QVERIFY(messages.texts.isEmpty());
    QCOMPARE(products(work), QStringList{QStringLiteral("Salt|1.5|2| 3")});
    QCOMPARE(purchase.caption(), QStringLiteral("Product: 0"));
}

void TestPurchaseWindow::newProductIsStoredOnlyOnceTyped_data()
{
    QTest::addColumn<Backend>("backend");
    // Object name of the button to click, or empty for the row that types a name and moves away
    // instead.
    QTest::addColumn<QString>("after"); // what the user does once Add showed the new product
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<QString>("shown"); // the list's count or the totals' figure
    for (const Backend backend : bothBackends) {
        newBackendRow(backend, "List") << "Command1" << QStringList() << "2";
        // The totals window must show 4.5 + 4.5 = 9: the empty product on the screen adds nothing
        // and does not stop the sum.
        newBackendRow(backend, "Totals") << "Command2rgfdg" << QStringList() << "9";
        // Update is the only one of these buttons that complains about the missing price and
        // quantity; List, Totals, Refresh and Close pass over an untouched new product without a
        // message.
        newBackendRow(backend, "Update")
            << "cmdUpdate" << QStringList{expectedMessage::enterPriceAndQuantity} << "";
        newBackendRow(backend, "Refresh") << "cmdRefresh" << QStringList() << "";
        newBackendRow(backend, "Close") << "cmdClose" << QStringList() << "";
        newBackendRow(backend, "typed into") << "" << QStringList() << "";
    }
}

// Two products typed, each followed by Add: the file holds the two, never the empty one shown
// after them, and List and Totals work on the stored ones.
void TestPurchaseWindow::newProductIsStoredOnlyOnceTyped()
{
    const std::optional<Backend> backend = caseBackend();
    if (!backend)
        return;
    QFETCH(QString, after);
    QFETCH(QStringList, messages);
    QFETCH(QString, shown);
    const PurchaseBook work(*backend);
    MessageLog log;
    PurchaseWindow purchase;
    // The first product goes into the empty table, the second into the new product the first Add
    // has shown, so both ways of arriving at an unsaved product are covered.
    for (const char* product : {"Flour", "Milk"}) {
        QTest::keyClicks(box(&purchase.window, 0), QString::fromLatin1(product));
        QTest::keyClicks(box(&purchase.window, 5), QStringLiteral("1.5"));
        QTest::keyClicks(box(&purchase.window, 6), QStringLiteral("3"));
        click(&purchase.window, "cmdAdd");
    }
    const QStringList typed = {QStringLiteral("Flour|1.5|3| 4.5"), QStringLiteral("Milk|1.5|3| 4.5")};
    QCOMPARE(products(work), typed);
    QString seen;
    // Both watches are made before the click, because a modal window keeps the click from
    // returning until it is closed, and it is the watch that closes it. The list's count starts at
    // "0" and is filled in after opening, so it is awaited before being read.
    ModalWatch<frmlist> list([&](frmlist* window) {
        VORN_TRY_VERIFY(window->Text2->text() != QStringLiteral("0"));
        seen = window->Text2->text();
        window->close();
    });
    ModalWatch<frmtotal> totals([&](frmtotal* window) {
        seen = window->Text1->text();
        window->close();
    });
    if (after.isEmpty()) {
        // A name alone is enough to make the new product worth storing: leaving it writes "Salt"
        // with empty price, quantity and total.
        QTest::keyClicks(box(&purchase.window, 0), QStringLiteral("Salt"));
        purchase.arrow("First record");
        QCOMPARE(products(work), typed + QStringList{QStringLiteral("Salt|||")});
        return;
    }
    click(&purchase.window, qPrintable(after));
    QCOMPARE(log.texts, messages);
    // For the buttons that open no window nothing sets this text, so it is compared with the empty
    // one of their rows; a list or totals window opening by mistake would show up here.
    QCOMPARE(seen, shown);
    QCOMPARE(products(work), typed);
    // Close has already shut the window. After the other buttons it is closed here, and the last
    // check shows that closing does not store the empty product either, not even after Update's
    // warning.
    if (after != QLatin1String("cmdClose"))
        purchase.window.close();
    QCOMPARE(products(work), typed);
}

void TestPurchaseWindow::updateWarnsButSavesANegativeTotal_data()
{
    QTest::addColumn<Backend>("backend");
    addBackendRows();
}

void TestPurchaseWindow::updateWarnsButSavesANegativeTotal()
{
    const std::optional<Backend> backend = caseBackend();
    if (!backend)
        return;
    const PurchaseBook work(*backend);
    addProduct(work, QStringLiteral("Flour"), QStringLiteral("-2"), QStringLiteral("3"),
               QStringLiteral(" 1"));
    addProduct(work, QStringLiteral("Milk"), QString(), QString(), QString());
    MessageLog messages;
    PurchaseWindow purchase;
    click(&purchase.window, "cmdUpdate");
    // The warning does not hold back the saving: -2 times 3 is shown and stored as -6, without the
    // leading blank, and the window stays on the same product.
    QCOMPARE(messages.texts, QStringList{expectedMessage::enterDecimals});
    QCOMPARE(box(&purchase.window, 7)->text(), QStringLiteral("-6"));
    QCOMPARE(products(work).first(), QStringLiteral("Flour|-2|3|-6"));
    QCOMPARE(purchase.caption(), QStringLiteral("Product: 1"));
    // The buttons warn every time.
    click(&purchase.window, "cmdUpdate");
    QCOMPARE(messages.texts.size(), 2);
}

void TestPurchaseWindow::updateWithAnEmptyQuantityOnlyWarns()
{
    WorkFolder work;
    addProduct(work, QStringLiteral("Flour"), QStringLiteral("2"), QString(), QStringLiteral(" 5"));
    addProduct(work, QStringLiteral("Milk"), QString(), QString(), QString());
    MessageLog messages;
    PurchaseWindow purchase;
    click(&purchase.window, "cmdUpdate");
    QCOMPARE(messages.texts, QStringList{expectedMessage::enterPriceAndQuantity});
    // Refusing still writes "0" into the total box, but the product is not saved at that point, so
    // the book keeps the old " 5" until the user moves on.
    QCOMPARE(box(&purchase.window, 7)->text(), QStringLiteral("0"));
    QCOMPARE(products(work).first(), QStringLiteral("Flour|2|| 5"));
    // The "0" is an edit like any other: moving stores it.
    purchase.arrow("Next record");
    QCOMPARE(products(work).first(), QStringLiteral("Flour|2||0"));
}

void TestPurchaseWindow::closeAlwaysCloses_data()
{
    QTest::addColumn<QString>("price");
    QTest::addColumn<QString>("quantity");
    // The two ways in matter because a stored text reaches the boxes without any edit, while a
    // typed one leaves the product changed. Closing must cope with both.
    QTest::addColumn<bool>("typed");    // typed over the stored 1 and 2, or stored so
    QTest::addColumn<bool>("closeBox"); // the window's close box instead of the button
    QTest::newRow("empty price") << ""
                                 << "3" << false << false;
    QTest::newRow("price not a number") << "abc"
                                        << "3" << false << false;
    QTest::newRow("price of blanks") << "  "
                                     << "3" << false << false;
    QTest::newRow("empty quantity") << "2"
                                    << "" << false << false;
    QTest::newRow("letters typed") << "abc"
                                   << "2" << true << false;
    QTest::newRow("quantity emptied") << "1"
                                      << "" << true << false;
    QTest::newRow("letters typed, close box") << "1x"
                                              << "2" << true << true;
}

// What was typed is kept, but a total that no longer follows from the price and quantity is not:
// it is stored empty.
void TestPurchaseWindow::closeAlwaysCloses()
{
    QFETCH(QString, price);
    QFETCH(QString, quantity);
    QFETCH(bool, typed);
    QFETCH(bool, closeBox);
    WorkFolder work;
    if (typed)
        addProduct(work, QStringLiteral("Flour"), QStringLiteral("1"), QStringLiteral("2"),
                   QStringLiteral(" 2"));
    else
        addProduct(work, QStringLiteral("Flour"), price, quantity, QStringLiteral(" 9"));
    MessageLog messages;
    PurchaseWindow purchase;
    if (typed) {
        retype(box(&purchase.window, 5), price);
        retype(box(&purchase.window, 6), quantity);
    }
    if (closeBox)
        purchase.window.close();
    else
        click(&purchase.window, "cmdClose");
    // No message either: closing with the button or the close box stays possible whatever the
    // boxes hold, unlike Add and Update, which stop and explain.
    QVERIFY(!purchase.window.isVisible());
    QVERIFY(messages.texts.isEmpty());
    // The row ends in an empty total, while price and quantity come back exactly as given, two
    // blanks or "1x" included.
    QCOMPARE(products(work), QStringList{QStringLiteral("Flour|%1|%2|").arg(price, quantity)});
}

void TestPurchaseWindow::closeWarnsWritesAndStoresTheTotal_data()
{
    QTest::addColumn<Backend>("backend");
    addBackendRows();
}

void TestPurchaseWindow::closeWarnsWritesAndStoresTheTotal()
{
    const std::optional<Backend> backend = caseBackend();
    if (!backend)
        return;
    const PurchaseBook work(*backend);
    // The product has no total yet, so the -2 found afterwards, -1 times 2, was worked out by
    // closing. A negative total can be read and stored; that is why it is only warned about and
    // not emptied as in closeAlwaysCloses().
    addProduct(work, QStringLiteral("Flour"), QStringLiteral("-1"), QStringLiteral("2"), QString());
    MessageLog messages;
    PurchaseWindow purchase;
    // The pointer is set to the hourglass first, since otherwise the check at the end would pass
    // even if closing never reset it.
    platform::setMousePointer(platform::Hourglass);
    click(&purchase.window, "cmdClose");
    QCOMPARE(messages.texts, QStringList{expectedMessage::enterDecimals});
    QVERIFY(!purchase.window.isVisible());
    QCOMPARE(products(work), QStringList{QStringLiteral("Flour|-1|2|-2")});
    QCOMPARE(platform::mousePointer(), int(platform::DefaultPointer));
}

void TestPurchaseWindow::closeOnAnEmptyTableAfterAButtonWroteZero()
{
    const std::optional<Backend> backend = caseBackend();
    if (!backend)
        return;
    const PurchaseBook work(*backend);
    MessageLog messages;
    PurchaseWindow purchase;
    // Update finds neither price nor quantity and writes "0" into the total box. That comes from
    // the button and not from the user, so closing must not take it for a typed product and add a
    // row; nor does closing warn a second time.
    click(&purchase.window, "cmdUpdate");
    QCOMPARE(box(&purchase.window, 7)->text(), QStringLiteral("0"));
    click(&purchase.window, "cmdClose");
    QVERIFY(!purchase.window.isVisible());
    QCOMPARE(messages.texts, QStringList{expectedMessage::enterPriceAndQuantity});
    QCOMPARE(products(work), QStringList());
}

void TestPurchaseWindow::refreshNeedsPriceAndQuantity()
{
    WorkFolder work;
    addProduct(work, QStringLiteral("Flour"), QString(), QStringLiteral("3"), QStringLiteral(" 1"));
    MessageLog messages;
    PurchaseWindow purchase;
    // Added behind the window's back, after it has read its products. Only reading them again can
    // bring this row in, which makes it the sign of whether Refresh went through.
    addProduct(work, QStringLiteral("from elsewhere"), QString(), QString(), QString());
    click(&purchase.window, "cmdRefresh");
    QCOMPARE(messages.texts, QStringList{expectedMessage::enterPriceAndQuantity});
    QCOMPARE(box(&purchase.window, 7)->text(), QStringLiteral("0"));
    purchase.arrow("Last record"); // the set was not read again
    QCOMPARE(purchase.caption(), QStringLiteral("Product: 1"));
}

void TestPurchaseWindow::refreshStoresAndRereads_data()
{
    QTest::addColumn<Backend>("backend");
    addBackendRows();
}

void TestPurchaseWindow::refreshStoresAndRereads()
{
    const std::optional<Backend> backend = caseBackend();
    if (!backend)
        return;
    const PurchaseBook work(*backend);
    addProduct(work, QStringLiteral("Flour"), QStringLiteral("2"), QStringLiteral("3"), QString());
    addProduct(work, QStringLiteral("Milk"), QString(), QString(), QString());
    MessageLog messages;
    PurchaseWindow purchase;
    // The counterpart of refreshNeedsPriceAndQuantity(): here price and quantity are present, so
    // Refresh first stores 2 times 3 as " 6", then reads the products again, finds this added row
    // and still stands on the first product.
    addProduct(work, QStringLiteral("from elsewhere"), QString(), QString(), QString());
    click(&purchase.window, "cmdRefresh");
    QVERIFY(messages.texts.isEmpty());
    QCOMPARE(products(work).first(), QStringLiteral("Flour|2|3| 6"));
    QCOMPARE(purchase.caption(), QStringLiteral("Product: 1"));
    purchase.arrow("Last record");
    QCOMPARE(box(&purchase.window, 0)->text(), QStringLiteral("from elsewhere"));
}

void TestPurchaseWindow::listSavesFirstAndReturnsToTheLastModified_data()
{
    QTest::addColumn<Backend>("backend");
    addBackendRows();
}

void TestPurchaseWindow::listSavesFirstAndReturnsToTheLastModified()
{
    const std::optional<Backend> backend = caseBackend();
    if (!backend)
        return;
    const PurchaseBook work(*backend);
    addProduct(work, QStringLiteral("Flour"), QStringLiteral("2"), QStringLiteral("3"), QStringLiteral(" 6"));
    addProduct(work, QStringLiteral("Milk"), QString(), QString(), QString());
    addProduct(work, QStringLiteral("Salt"), QString(), QString(), QString());
    MessageLog messages;
    PurchaseWindow purchase;
    // The second product is edited, so that returning to it can be told from simply going back to
    // the first one.
    purchase.arrow("Next record");
    QTest::keyClicks(box(&purchase.window, 5), QStringLiteral("2"));
    QTest::keyClicks(box(&purchase.window, 6), QStringLiteral("4"));
    QString listTotal;
    QString listCell;
    ModalWatch<frmlist> watch([&](frmlist* list) {
        // The list counts after it has opened, so the total is awaited. If it does not come, there
        // is a warning only and the lambda goes on to close the list; otherwise the click that
        // opened it would not return.
        if (!QTest::qWaitFor([&] { return list->Text1->text() != QStringLiteral("0"); }))
            qWarning("the list did not count");
        listTotal = list->Text1->text();
        // Second row, eighth column: the total of Milk. Finding " 8" there proves that the product
        // was saved before the list read the book.
        listCell = list->findChild<QTableView*>()->model()->index(1, 7).data().toString();
        QTest::mouseClick(list->cmdClose, Qt::LeftButton);
    });
    platform::setMousePointer(platform::Hourglass);
    click(&purchase.window, "Command1");
    // Flour's 6 and the newly typed 2 times 4 = 8.
    QCOMPARE(listTotal, QStringLiteral("14"));
    QCOMPARE(listCell, QStringLiteral(" 8"));
    QVERIFY(messages.texts.isEmpty());
    QCOMPARE(purchase.caption(), QStringLiteral("Product: 2"));
    QCOMPARE(box(&purchase.window, 0)->text(), QStringLiteral("Milk"));
    // Coming back from the list puts the focus on the store name once the window is active again.
    // The activation arrives later, so the focus is awaited and not compared at once. After a
    // message box the rule is another one, see focusStaysWhereAMessageLeftIt().
    QVERIFY(reactivate(purchase.window));
    VORN_TRY_VERIFY(QApplication::focusWidget() == box(&purchase.window, 8));
    QCOMPARE(platform::mousePointer(), int(platform::DefaultPointer));
}

// The server lost while the list is open: back in the Purchase window the return to the product
// saved says so, naming the book, and the next step works again (only a server book is lost so).
void TestPurchaseWindow::aServerLostUnderTheListIsSaidOnReturning()
{
    if (!testserver::required())
        return;
    const PurchaseBook work(Backend::Server);
    addProduct(work, QStringLiteral("Flour"), QStringLiteral("2"), QStringLiteral("3"), QStringLiteral(" 6"));
    MessageLog messages;
    PurchaseWindow purchase;
    ModalWatch<frmlist> watch([&](frmlist* list) {
        // The total must have arrived before the connections are cut, so that the loss is met by
        // the Purchase window on its return and not by the list while it is still reading.
        if (!QTest::qWaitFor([&] { return list->Text1->text() == QStringLiteral("6"); }))
            qWarning("the list did not count");
        cutOtherConnections(work);
        QTest::mouseClick(list->cmdClose, Qt::LeftButton);
    });
    click(&purchase.window, "Command1");
    // Makes sure the list was really opened and the connections cut; without it the message count
    // below would say nothing about the return.
    QVERIFY(watch.seen);
    QCOMPARE(messages.texts.size(), 1);
    QVERIFY2(messages.texts[0].contains(Database(work.book.name()).bookName()),
             qPrintable(messages.texts[0]));
    // Connected again: Update saves.
    messages.clear();
    // Changing the quantity to 4 gives a total of 8, so the saved row can be told from the old one
    // with its 6.
    retype(box(&purchase.window, 6), QStringLiteral("4"));
    click(&purchase.window, "cmdUpdate");
    QVERIFY2(messages.texts.isEmpty(), qPrintable(messages.texts.join(u'\n')));
    QCOMPARE(products(work), QStringList{QStringLiteral("Flour|2|4| 8")});
}

// The server stops in the middle of Update, its row changed and not yet committed: the window says
// that the connection to the book was lost, naming it, and keeps what was typed; nothing of the
// change is in the book. Once the server is back, the same Update saves.
void TestPurchaseWindow::aServerStoppedDuringUpdateKeepsWhatWasTyped()
{
    if (!testserver::required())
        return;
    const PurchaseBook work(Backend::Server);
    addProduct(work, QStringLiteral("Flour"), QStringLiteral("2"), QStringLiteral("3"), QStringLiteral(" 6"));
    const QString book = Database(work.book.name()).bookName();
    MessageLog messages;
    PurchaseWindow purchase;
    std::optional<testserver::StoppedServer> stopped;
    bool changed = false;
    // The hook watches the statements as they go by. It remembers that the product row was updated
    // and stops the server on the COMMIT that follows, which is the moment when the change has
    // been made but is not yet kept. A COMMIT before that update is let through.
    setStatementHook([&](const QByteArray& sql) {
        if (sql.startsWith("UPDATE \"product\""))
            changed = true;
        else if (changed && sql == "COMMIT" && !stopped)
            stopped.emplace();
    });
    // The hook refers to local variables, and a failed check leaves the function early. The guard
    // is declared after those variables and so runs before they are gone, which keeps the hook
    // from outliving them.
    const auto unhook = qScopeGuard([] { setStatementHook({}); });
    retype(box(&purchase.window, 6), QStringLiteral("4"));
    click(&purchase.window, "cmdUpdate");
    // It must be removed before the server is started again: once stopped is empty and changed
    // still true, the COMMIT of the second Update would stop the server anew.
    setStatementHook({});
    // Confirms that the server was stopped by the hook at all; otherwise the rest would only test
    // an ordinary Update.
    QVERIFY(stopped);
    QCOMPARE(messages.texts.size(), 1);
    QVERIFY2(
        messages.texts[0].contains(QStringLiteral("The connection to the book in the %1 was lost").arg(book)),
        qPrintable(messages.texts[0]));
    QCOMPARE(box(&purchase.window, 6)->text(), QStringLiteral("4"));
    stopped.reset(); // started again
    // The uncommitted change is gone from the book, though the box still shows the 4. The second
    // Update below is pressed without typing again, so the value it saves is the one the window
    // kept.
    QCOMPARE(products(work), QStringList{QStringLiteral("Flour|2|3| 6")});
    messages.clear();
    click(&purchase.window, "cmdUpdate");
    QVERIFY2(messages.texts.isEmpty(), qPrintable(messages.texts.join(u'\n')));
    QCOMPARE(products(work), QStringList{QStringLiteral("Flour|2|4| 8")});
}

void TestPurchaseWindow::listIsNotShownWithoutATotal()
{
    WorkFolder work;
    addProduct(work, QStringLiteral("Flour"), QStringLiteral("abc"), QStringLiteral("3"),
               QStringLiteral(" 6"));
    MessageLog messages;
    PurchaseWindow purchase;
    // The watch closes the list should it open after all, so that a failure shows in the check on
    // watch.seen and does not leave the click waiting.
    ModalWatch<frmlist> watch([](frmlist* list) { list->close(); });
    click(&purchase.window, "Command1");
    QVERIFY(!watch.seen);
    QVERIFY(messages.texts.isEmpty());
    // A price that is no amount gives no total: List writes "0" into the box and stays silent,
    // where Add and Update would explain the text.
    QCOMPARE(box(&purchase.window, 7)->text(), QStringLiteral("0"));
}

void TestPurchaseWindow::headingIsStoredOnClosing_data()
{
    QTest::addColumn<Backend>("backend");
    addBackendRows();
}

void TestPurchaseWindow::headingIsStoredOnClosing()
{
    const std::optional<Backend> backend = caseBackend();
    if (!backend)
        return;
    const PurchaseBook work(*backend);
    MessageLog messages;
    PurchaseWindow purchase;
    QTest::keyClicks(box(&purchase.window, 8), QStringLiteral("Market"));
    QTest::keyClicks(box(&purchase.window, 9), QStringLiteral("friday"));
    QTest::keyClicks(control<QLineEdit>(&purchase.window, QStringLiteral("g1")), QStringLiteral("9:30"));
    // A new book has one heading row with empty columns. It is still empty after the typing,
    // because the heading is written on closing and not key by key.
    QCOMPARE(heading(work), QStringLiteral("||"));
    purchase.window.close(); // the window's close box
    QVERIFY(!purchase.window.isVisible());
    QCOMPARE(heading(work), QStringLiteral("Market|friday|9:30"));
    QVERIFY(messages.texts.isEmpty());
}

void TestPurchaseWindow::headingOfAnEmptyTableGetsANewRow_data()
{
    QTest::addColumn<Backend>("backend");
    addBackendRows();
}

void TestPurchaseWindow::headingOfAnEmptyTableGetsANewRow()
{
    const std::optional<Backend> backend = caseBackend();
    if (!backend)
        return;
    const PurchaseBook work(*backend);
    // Takes away the heading row a new book comes with, so that closing has nothing to update and
    // has to insert.
    work.sql(QStringLiteral("DELETE FROM infoinventaire"));
    MessageLog messages;
    {
        // The block ends the window's life before the heading is read and the table emptied again
        // for the second half.
        PurchaseWindow purchase;
        QTest::keyClicks(box(&purchase.window, 8), QStringLiteral("Market"));
        click(&purchase.window, "cmdClose");
        QVERIFY(!purchase.window.isVisible());
    }
    QCOMPARE(heading(work), QStringLiteral("Market||"));
    QVERIFY(messages.texts.isEmpty());
    // Nothing typed: no row is made.
    work.sql(QStringLiteral("DELETE FROM infoinventaire"));
    {
        PurchaseWindow purchase;
        click(&purchase.window, "cmdClose");
    }
    // An empty string means no row at all; a row made needlessly would read "||".
    QCOMPARE(heading(work), QString());
}

void TestPurchaseWindow::deleteAsksAndRemoves_data()
{
    QTest::addColumn<Backend>("backend");
    addBackendRows();
}

void TestPurchaseWindow::deleteAsksAndRemoves()
{
    const std::optional<Backend> backend = caseBackend();
    if (!backend)
        return;
    const PurchaseBook work(*backend);
    addProduct(work, QStringLiteral("Flour"), QString(), QString(), QString());
    addProduct(work, QStringLiteral("Milk"), QString(), QString(), QString());
    MessageLog messages;
    PurchaseWindow purchase;
    // The question is asked while the click is being handled, so its answer has to be waiting
    // beforehand. After the deletion the window must show the product that followed, not the
    // deleted one.
    messages.answers << platform::MessageAnswer::Yes;
    click(&purchase.window, "cmdDelete");
    QCOMPARE(messages.texts, QStringList{QStringLiteral("Delete this record?")});
    QCOMPARE(products(work), QStringList{QStringLiteral("Milk|||")});
    QCOMPARE(box(&purchase.window, 0)->text(), QStringLiteral("Milk"));
}

// With a real message box: closing it activates the window again, and the focus the Add button
// gave the quantity box stays there.
void TestPurchaseWindow::focusStaysWhereAMessageLeftIt()
{
    WorkFolder work;
    PurchaseWindow purchase;
    QString shownText;
    // No message log is made in this test, so that a real message box appears. Inside the lambda,
    // box is that message box and hides the function box() used elsewhere.
    ModalWatch<QMessageBox> watch([&](QMessageBox* box) {
        shownText = box->text();
        // Closing an active box is what activates the window again.
        QVERIFY(QTest::qWaitForWindowActive(box));
        box->accept();
    });
    click(&purchase.window, "cmdAdd");
    QCOMPARE(shownText, expectedMessage::enterPriceAndQuantityToAdd);
    // The returning activation is the moment at which the window could move the focus, for
    // instance to the store name as after the list. The check therefore waits for it and then
    // expects the quantity box, where Add left the focus with both boxes empty.
    QVERIFY(reactivate(purchase.window));
    VORN_TRY_VERIFY(QApplication::focusWidget() == box(&purchase.window, 6)); // once the activation arrives
}

void TestPurchaseWindow::commandKeysTypeNothing_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::newRow("Alt+H, the Help menu out of reach") << int(Qt::Key_H) << int(Qt::AltModifier);
    QTest::newRow("Alt+Z, no access key") << int(Qt::Key_Z) << int(Qt::AltModifier);
    QTest::newRow("Alt+Q") << int(Qt::Key_Q) << int(Qt::AltModifier);
    QTest::newRow("Ctrl+K") << int(Qt::Key_K) << int(Qt::ControlModifier);
    QTest::newRow("Meta+J") << int(Qt::Key_J) << int(Qt::MetaModifier);
    // Qt reports Shift+5 by the character it gives on a US keyboard, the percent sign, so that is
    // the key named here.
    QTest::newRow("Alt+Shift+5") << int(Qt::Key_Percent) << int(Qt::AltModifier | Qt::ShiftModifier);
}

// A key held with Alt, Ctrl or Meta that is no access key types nothing into the box that has the
// focus; what is typed plainly afterwards goes in, and the box's own commands still work.
void TestPurchaseWindow::commandKeysTypeNothing()
{
    QFETCH(int, key);
    QFETCH(int, modifiers);
    WorkFolder work;
    PurchaseWindow purchase;
    QLineEdit* storeName = box(&purchase.window, 8);
    QCOMPARE(QApplication::focusWidget(), storeName);
    QTest::keyClicks(storeName, QStringLiteral("Mar"));
    // Sent between two halves of a word, so that a stray character would show up in the middle: a
    // typed h would make "Marhket".
    QTest::keyClick(storeName, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    QTest::keyClicks(storeName, QStringLiteral("ket"));
    QCOMPARE(storeName->text(), QStringLiteral("Market"));
    QTest::keyClick(storeName, Qt::Key_A, Qt::ControlModifier); // select all still selects
    QCOMPARE(storeName->selectedText(), QStringLiteral("Market"));
}

QObject* newPurchaseWindowTest()
{
    // The object gets no parent, so deleting it is up to the caller. The class is declared in this
    // source alone, and this function is how code elsewhere obtains the test.
    return new TestPurchaseWindow;
}

#include "tst_frmproduct.moc"
