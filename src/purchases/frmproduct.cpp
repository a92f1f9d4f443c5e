#include "purchases/frmproduct.h"

#include "purchases/productcolumns.h"

#include "binding/datacontrol.h"
#include "binding/handlerscope.h"
#include "data/database.h"
#include "platform/fonts.h"
#include "platform/messagebox.h"
#include "purchases/frmlist.h"
#include "purchases/frmtotal.h"
#include "purchases/producttotals.h"
#include "purchases/textboxevents.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QMouseEvent>
#include <QWindow>
#include <utility>

namespace {

bool isMessageWindow(const QWindow* window)
{
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (widget->windowHandle() == window)
            return qobject_cast<QMessageBox*>(widget) != nullptr;
    }
    return false;
}

} // namespace

frmproduct::frmproduct(QWidget* parent)
    : BoundWindow(QStringLiteral("Product: "), PositionCaption::Written, parent)
{
    setObjectName(QStringLiteral("frmproduct"));
    setWindowTitle(QStringLiteral("Purchase"));
    setInnerSizeTwips(6855, 5490);
    setFont(platform::sansFont(8.25));
    buildDecoration();
    buildHeading();
    buildProduct();
    buildButtons();

    auto* events = new TextBoxEvents(this);
    for (int i = 0; i < 10; ++i)
        events->watch(i, txtFields[i]);
    events->Click = [this](int index) { txtFields_Click(index); };
    events->KeyDown = [this](int index) { txtFields_KeyDown(index); };
    events->KeyPress = [this](int index) { txtFields_KeyPress(index); };
    events->KeyUp = [this](int index) { txtFields_KeyUp(index); };
    events->MouseDown = [this](int index) { txtFields_MouseDown(index); };
    events->MouseMove = [this](int index) { txtFields_MouseMove(index); };
    events->MouseUp = [this](int index) { txtFields_MouseUp(index); };
    // A message box closing gives the activation back to this window; that is no reason to move
    // the focus to the store name box.
    connect(qApp, &QGuiApplication::focusWindowChanged, this, [this](QWindow* window) {
        if (window && window != windowHandle())
            returningFromMessage = isMessageWindow(window);
    });

    // Ctrl+F, F3, Shift+F3 in the products, over the title strip while the bar is open.
    QList<FindField> findable;
    // Price, quantity and total show in the regional form, as their boxes do.
    for (qsizetype i = 0; i < productColumns().size(); ++i)
        findable << FindField{productColumns()[i].field, productColumns()[i].caption,
                              productAmountColumns().contains(int(i))};
    addFindBar(findable, 0, 0, 6855);

    centerOnScreen();
    datPrimaryRS->open();
    Data1->open();
}

// The buttons' sign check shows its message every time; the live events then do not repeat it
// for the same texts.
bool frmproduct::buttonSignCheck()
{
    warnedPair = qMakePair(txtFields[PriceBox]->text(), txtFields[QuantityBox]->text());
    return signCheck(prices());
}

// Add and Update say why they cannot take a price or a quantity: the box keeps what was typed and
// gets the focus, and nothing is stored.
bool frmproduct::amountsReadable()
{
    const std::optional<AmountProblem> problem = amountProblem(prices());
    if (!problem)
        return true;
    platform::showMessage(problem->message);
    problem->box->setFocus();
    problem->box->selectAll();
    return false;
}

// On an empty record set there is no current product to store into: what the user typed becomes a
// new product, and a "0" that a button wrote into the empty total box is dropped (the box is
// locked, and the edit could never be stored).
void frmproduct::prepareEmptySetForSaving()
{
    RecordSet& products = datPrimaryRS->recordset();
    if (products.hasCurrent() || products.isAdding())
        return;
    for (int i = 0; i < TotalBox; ++i) {
        if (!txtFields[i]->text().isEmpty()) {
            products.addNew();
            return;
        }
    }
    txtFields[TotalBox]->clear();
}

// The start of Refresh, Update, List and Totals: "0" into the total box, and the message when the
// price or the quantity is missing (the handler goes on all the same).
void frmproduct::startWithZeroTotal()
{
    txtFields[TotalBox]->setText(QStringLiteral("0"));
    if (priceOrQuantityEmpty(prices()))
        platform::showMessage(priceMessages::enterPriceAndQuantity);
}

// The save step of Update, List and Totals: the shown product, or what was typed over an empty set.
bool frmproduct::saveProduct()
{
    return attemptSave([&] {
        prepareEmptySetForSaving();
        datPrimaryRS->updateRecord();
    });
}

void frmproduct::cmdAdd_Click()
{
    HandlerScope running;
    if (priceOrQuantityEmpty(prices())) {
        platform::showMessage(priceMessages::enterPriceAndQuantityToAdd);
        if (txtFields[PriceBox]->text().isEmpty())
            txtFields[PriceBox]->setFocus();
        if (txtFields[QuantityBox]->text().isEmpty())
            txtFields[QuantityBox]->setFocus();
        return;
    }
    if (!amountsReadable())
        return;
    txtFields[TotalBox]->setText(QStringLiteral("0"));
    if (!computeTotal(prices()))
        return;
    // The new product is stored once something is typed into it (an untouched one is dropped on
    // the next move or on closing), so that no empty row is left in the file.
    attemptSave([&] {
        prepareEmptySetForSaving();
        datPrimaryRS->addNew();
    });
}

// A new product that Add showed and nothing was typed into: the buttons work on the stored ones.
bool frmproduct::onUntouchedNewProduct() const
{
    return datPrimaryRS->isOpen() && datPrimaryRS->recordset().isAdding() &&
           !datPrimaryRS->hasChangedValues();
}

void frmproduct::cmdRefresh_Click()
{
    HandlerScope running;
    if (!onUntouchedNewProduct()) {
        startWithZeroTotal();
        if (!computeTotal(prices()))
            return;
    }
    attempt([&] { datPrimaryRS->refresh(); }, showBookFailure);
}

void frmproduct::cmdUpdate_Click()
{
    HandlerScope running;
    if (onUntouchedNewProduct()) {
        // Nothing to store: the new product stays for the user to fill in.
        platform::showMessage(priceMessages::enterPriceAndQuantity);
        return;
    }
    if (!amountsReadable())
        return;
    startWithZeroTotal();
    if (buttonSignCheck() && computeTotal(prices()))
        saveProduct();
    attempt([&] { datPrimaryRS->moveToLastModified(); }, showBookFailure);
}

// Close always closes: a price or quantity that cannot be read only keeps the total from being
// recomputed.
void frmproduct::cmdClose_Click()
{
    if (buttonSignCheck() && !priceOrQuantityEmpty(prices()))
        computeTotal(prices());
    BoundWindow::cmdClose_Click();
}

void frmproduct::Command1_Click()
{
    HandlerScope running;
    if (onUntouchedNewProduct()) {
        // The list of the stored products; back here the new product waits to be filled in.
        frmlist list(this);
        list.showModal();
        return;
    }
    startWithZeroTotal();
    if (!computeTotal(prices()))
        return;
    if (!saveProduct()) {
        attempt([&] { datPrimaryRS->moveToLastModified(); });
        return;
    }
    // The list's load and modal run suspend this handler: its own data control reports its failures.
    {
        frmlist list(this);
        list.showModal();
    }
    attempt([&] { datPrimaryRS->moveToLastModified(); }, showBookFailure);
}

// The totals of all products: the current product is checked and saved as Update does, then every
// product's total is summed and shown with its projections.
void frmproduct::totalOfAllButton_Click()
{
    HandlerScope running;
    if (onUntouchedNewProduct()) {
        // The stored products alone: the move drops the new one.
        if (!attempt([&] { datPrimaryRS->moveFirst(); }, showBookFailure))
            return;
    } else {
        startWithZeroTotal();
        const bool saveFailed = buttonSignCheck() && computeTotal(prices()) && !saveProduct();
        // Every move stores the pending edits, so the sum reads what the boxes showed. A server book
        // that fails on the way says so (once: a failed save said it already): no totals window,
        // never a silent 0.
        if (!attempt([&] { datPrimaryRS->moveToLastModified(); },
                     [&](const DataError& error) {
                         if (!saveFailed)
                             showBookFailure(error);
                     }))
            return;
    }
    if (!attempt([&] { datPrimaryRS->moveLast(); }, showBookFailure))
        return;
    if (!attempt([&] { datPrimaryRS->moveFirst(); }, showBookFailure))
        return;
    TotalFigures figures;
    if (!attempt([&] { figures = totalsOfAllProducts(datPrimaryRS->connection()); }, showBookFailure))
        return;
    frmtotal totals(this);
    totals.writeFigures(figures);
    attempt([&] { datPrimaryRS->moveFirst(); }, showBookFailure);
    totals.showModal();
}

void frmproduct::datPrimaryRS_Reposition()
{
    warnedPair.reset(); // another product: its sign message is shown afresh
    BoundWindow::datPrimaryRS_Reposition();
}

void frmproduct::Form_Activate()
{
    if (returningFromMessage)
        return;
    txtFields[StoreBox]->setFocus();
}

// The heading is stored into the first row of infoinventaire; a table without a row gets one.
void frmproduct::saveHeading()
{
    RecordSet& heading = Data1->recordset();
    if (!heading.hasCurrent() && !heading.isAdding()) {
        if (!Data1->hasChangedValues())
            return;
        heading.addNew();
    }
    Data1->updateRecord();
}

void frmproduct::Form_Unload(int& cancel)
{
    BoundWindow::Form_Unload(cancel);
    HandlerScope running;
    if (!attempt([&] { saveHeading(); }, showBookFailure))
        return;
    attempt([&] { Data1->moveToLastModified(); }, showBookFailure);
}

// What was typed is kept on closing; a total that the price and quantity no longer give is not kept
// beside them: it is stored empty.
bool frmproduct::Form_Closing()
{
    {
        HandlerScope running;
        if (!txtFields[TotalBox]->text().isEmpty() &&
            !totalText(txtFields[PriceBox]->text(), txtFields[QuantityBox]->text()))
            txtFields[TotalBox]->clear();
        attempt([&] { prepareEmptySetForSaving(); }, showBookFailure);
    }
    return BoundWindow::Form_Closing() && closeOrAsk(*Data1);
}

// The live recomputation: the sign check, then the total when both boxes hold something.
bool frmproduct::liveSignCheck(Warning warning)
{
    const QString price = txtFields[PriceBox]->text();
    const QString quantity = txtFields[QuantityBox]->text();
    const Signs signs = readSigns(price, quantity);
    if (signs == Signs::Unreadable)
        return false;
    // Shown once for these texts, not at every event that sees them.
    if (signs == Signs::Negative && warning == Warning::Shown && warnedPair != qMakePair(price, quantity)) {
        warnedPair = qMakePair(price, quantity);
        platform::showMessage(priceMessages::enterDecimals);
    }
    return true;
}

void frmproduct::recomputeLive(bool withSignCheck, Warning warning)
{
    if (withSignCheck && !liveSignCheck(warning))
        return;
    if (!priceOrQuantityEmpty(prices()))
        computeTotal(prices());
}

void frmproduct::Form_Click()
{
    liveSignCheck(Warning::Shown);
}

void frmproduct::Form_KeyDown()
{
    liveSignCheck(Warning::Shown);
}

void frmproduct::Form_KeyPress()
{
    liveSignCheck(Warning::Shown);
}

void frmproduct::Form_MouseUp()
{
    liveSignCheck(Warning::Shown);
}

// The handlers of the text boxes are shared by the whole array and need not know which box.
void frmproduct::txtFields_Click(int)
{
    recomputeLive(true, Warning::Shown);
}

void frmproduct::txtFields_KeyDown(int)
{
    recomputeLive(true, Warning::Shown);
}

void frmproduct::txtFields_KeyPress(int)
{
    recomputeLive(true, Warning::Shown);
}

void frmproduct::txtFields_KeyUp(int)
{
    recomputeLive(true, Warning::Shown);
}

void frmproduct::txtFields_MouseDown(int)
{
    recomputeLive(true, Warning::Shown);
}

// Moving the mouse recomputes the total but never shows the sign message.
void frmproduct::txtFields_MouseMove(int)
{
    recomputeLive(true, Warning::Quiet);
}

// A mouse-button release recomputes the total without the sign check.
void frmproduct::txtFields_MouseUp(int)
{
    recomputeLive(false, Warning::Quiet);
}

// The window's own key events: only when none of its controls holds the focus.
void frmproduct::keyPressEvent(QKeyEvent* event)
{
    QWidget* focus = focusWidget();
    if (!focus || focus == this) {
        Form_KeyDown();
        if (!event->text().isEmpty())
            Form_KeyPress();
    }
    BoundWindow::keyPressEvent(event);
}

// A click on the window's background (its bands and lines let the mouse through).
void frmproduct::mousePressEvent(QMouseEvent* event)
{
    BoundWindow::mousePressEvent(event);
    backgroundPressed = true;
}

void frmproduct::mouseReleaseEvent(QMouseEvent* event)
{
    BoundWindow::mouseReleaseEvent(event);
    const bool click = std::exchange(backgroundPressed, false);
    Form_MouseUp();
    if (click)
        Form_Click();
}
