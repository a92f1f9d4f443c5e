// The live total: the mouse and key events of the text boxes and of the window itself.
#include "platform/twips.h"
#include "purchases/frmproduct.h"
#include "purchasetests.h"

#include <QtTest>

namespace {

// Opens the Purchase window on a single product with the given texts. In the boxes, index 5 is the
// price, 6 the quantity and 7 the total.
struct PricedPurchaseWindow
{
    explicit PricedPurchaseWindow(const WorkFolder& work, const QString& price, const QString& quantity,
                                  const QString& total = QString())
    {
        addProduct(work, QStringLiteral("Flour"), price, quantity, total);
        // The window is made here and not as a plain member, because a member would be built
        // before the product above is stored.
        window = std::make_unique<frmproduct>();
        window->show();
        if (!QTest::qWaitForWindowActive(window.get()))
            qWarning("the Purchase window did not become active");
    }
    // The leading :: is needed: inside the struct, the member of the same name hides the free
    // function, and the call would refer to itself.
    QLineEdit* box(int index) const { return ::box(window.get(), index); }
    QString total() const { return box(7)->text(); }
    std::unique_ptr<frmproduct> window;
};

} // namespace

class TestLiveTotal : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void aClickInAnyBoxComputes_data();
    void aClickInAnyBoxComputes();
    void anEmptyPriceChangesNothing();
    void anUnreadablePriceHidesTheSign();
    void aKeyStrokeWarnsOnceAndWritesTheTotal();
    void theWarningReturnsWhenATextChanges();
    void aClickOnTheBackgroundWarnsOnly();
    void aReleaseAloneRecomputesWithoutWarning();
    void mouseMovesRecomputeButNeverWarn();
    void keyDownSeesTheTextBeforeTheCharacterKeyUpAfter();
    void theTimeBoxRaisesNothing();
    void windowKeysWhenNoControlHasTheFocus();
};

void TestLiveTotal::aClickInAnyBoxComputes_data()
{
    QTest::addColumn<int>("index");
    for (int i = 0; i < 10; ++i)
        QTest::newRow(qPrintable(QStringLiteral("txtFields(%1)").arg(i))) << i;
}

// The stored total of 0 is wrong on purpose, so 2.5 * 3 can only come from the click. A total that
// is not negative is written with a leading space, where a negative one has its minus sign.
void TestLiveTotal::aClickInAnyBoxComputes()
{
    QFETCH(int, index);
    WorkFolder work;
    MessageLog messages;
    PricedPurchaseWindow purchase(work, QStringLiteral("2.5"), QStringLiteral("3"), QStringLiteral("0"));
    QTest::mouseClick(purchase.box(index), Qt::LeftButton);
    QCOMPARE(purchase.total(), QStringLiteral(" 7.5"));
    QVERIFY(messages.texts.isEmpty());
}

// The quantity is negative, yet neither the warning nor a new total may come while the price is
// empty. Keys, a click and moves are all tried, since each of them computes when there is a price.
void TestLiveTotal::anEmptyPriceChangesNothing()
{
    WorkFolder work;
    MessageLog messages;
    PricedPurchaseWindow purchase(work, QString(), QStringLiteral("-3"), QStringLiteral(" 9"));
    QTest::keyClicks(purchase.box(0), QStringLiteral("abc"));
    QTest::mouseClick(purchase.box(6), Qt::LeftButton);
    QTest::mouseMove(purchase.box(4), QPoint(5, 5));
    QTest::mouseMove(purchase.box(4), QPoint(15, 8));
    QCOMPARE(purchase.total(), QStringLiteral(" 9"));
    QVERIFY(messages.texts.isEmpty());
}

// A price that is no number also stops the check of the quantity: -1 alone would call for the
// warning, but none comes and the total keeps its stored text.
void TestLiveTotal::anUnreadablePriceHidesTheSign()
{
    WorkFolder work;
    MessageLog messages;
    PricedPurchaseWindow purchase(work, QStringLiteral("abc"), QStringLiteral("-1"), QStringLiteral(" 9"));
    QTest::mouseClick(purchase.box(0), Qt::LeftButton);
    QTest::keyClicks(purchase.box(0), QStringLiteral("x"));
    QVERIFY(messages.texts.isEmpty());
    QCOMPARE(purchase.total(), QStringLiteral(" 9"));
}

// Key down, key press and key up each run the sign check; the message is shown once for the
// same price and quantity.
void TestLiveTotal::aKeyStrokeWarnsOnceAndWritesTheTotal()
{
    WorkFolder work;
    MessageLog messages;
    PricedPurchaseWindow purchase(work, QStringLiteral("-1"), QStringLiteral("2"));
    // Two characters make six key events but one message. They go into the name box, so the price
    // and quantity stay the same and later checks keep quiet, while the total is still written as
    // -1 * 2.
    QTest::keyClicks(purchase.box(0), QStringLiteral("ab"));
    QCOMPARE(messages.texts, QStringList{expectedMessage::enterDecimals});
    QCOMPARE(purchase.total(), QStringLiteral("-2"));
    QTest::mouseClick(purchase.box(0), Qt::LeftButton);
    QCOMPARE(messages.texts.size(), 1);
}

void TestLiveTotal::theWarningReturnsWhenATextChanges()
{
    WorkFolder work;
    MessageLog messages;
    PricedPurchaseWindow purchase(work, QStringLiteral("-1"), QStringLiteral("2"));
    QTest::mouseClick(purchase.box(0), Qt::LeftButton);
    QCOMPARE(messages.texts.size(), 1);
    purchase.box(6)->setFocus();
    // Puts the cursor at the end with nothing selected, so the typed 0 is added to "2" and does
    // not replace it.
    purchase.box(6)->end(false);
    QTest::keyClick(purchase.box(6), Qt::Key_0); // down and press still see "2"; up sees "20"
    QCOMPARE(messages.texts.size(), 2);
    QCOMPARE(purchase.total(), QStringLiteral("-20"));
    // Another product with the same texts: its warning is its own.
    addProduct(work, QStringLiteral("Milk"), QStringLiteral("-1"), QStringLiteral("20"), QString());
    click(purchase.window.get(), "cmdRefresh"); // reads the new product; Refresh has no sign check
    QCOMPARE(messages.texts.size(), 2);
    QTest::mouseClick(control<QWidget>(purchase.window.get(), QStringLiteral("Next record")), Qt::LeftButton);
    QCOMPARE(purchase.box(0)->text(), QStringLiteral("Milk"));
    // Price and quantity are again -1 and 20, the pair last warned about. The third message shows
    // that moving to another product makes the warning due again.
    QTest::mouseClick(purchase.box(0), Qt::LeftButton);
    QCOMPARE(messages.texts.size(), 3);
}

void TestLiveTotal::aClickOnTheBackgroundWarnsOnly()
{
    WorkFolder work;
    MessageLog messages;
    PricedPurchaseWindow purchase(work, QStringLiteral("-1"), QStringLiteral("2"), QStringLiteral(" 5"));
    // On the grey band of the heading, right of the boxes.
    const QPoint background(platform::twipsToPixels(6000), platform::twipsToPixels(1200));
    // Makes sure the point really is background: either no child lies there, or the child lets
    // mouse events through. Otherwise the click would test some other control.
    QCOMPARE(purchase.window->childAt(background) == nullptr ||
                 purchase.window->childAt(background)->testAttribute(Qt::WA_TransparentForMouseEvents),
             true);
    QTest::mouseClick(purchase.window.get(), Qt::LeftButton, {}, background);
    QCOMPARE(messages.texts, QStringList{expectedMessage::enterDecimals});
    // The window's own click checks the sign but does not compute: -1 * 2 would have replaced the
    // stored 5.
    QCOMPARE(purchase.total(), QStringLiteral(" 5"));
    // A click on a label is the label's own.
    QTest::mouseClick(control<QWidget>(purchase.window.get(), QStringLiteral("lblLabels(0)")),
                      Qt::LeftButton);
    QCOMPARE(messages.texts.size(), 1);
}

// Splits a click into its halves. The press gives the warning, so a release without one writes -2
// and shows no message.
void TestLiveTotal::aReleaseAloneRecomputesWithoutWarning()
{
    WorkFolder work;
    MessageLog messages;
    PricedPurchaseWindow purchase(work, QStringLiteral("-1"), QStringLiteral("2"), QStringLiteral(" 5"));
    QTest::mouseRelease(purchase.box(0), Qt::LeftButton);
    QCOMPARE(purchase.total(), QStringLiteral("-2"));
    QVERIFY(messages.texts.isEmpty());
}

void TestLiveTotal::mouseMovesRecomputeButNeverWarn()
{
    WorkFolder work;
    MessageLog messages;
    PricedPurchaseWindow purchase(work, QStringLiteral("-1"), QStringLiteral("2"), QStringLiteral(" 5"));
    // Two different points are used so that the second is a real move inside the box.
    QTest::mouseMove(purchase.box(3), QPoint(5, 5));
    QTest::mouseMove(purchase.box(3), QPoint(20, 6));
    VORN_TRY_VERIFY(purchase.total() == QStringLiteral("-2"));
    QVERIFY(messages.texts.isEmpty());
}

void TestLiveTotal::keyDownSeesTheTextBeforeTheCharacterKeyUpAfter()
{
    WorkFolder work;
    MessageLog messages;
    PricedPurchaseWindow purchase(work, QStringLiteral("2"), QStringLiteral("4"), QString());
    QStringList written;
    // Connected after the window has loaded, so only totals written by the key are recorded.
    // textChanged comes only when the text differs, so writing the same total twice adds one
    // entry.
    connect(purchase.box(7), &QLineEdit::textChanged, this, [&](const QString& text) { written << text; });
    purchase.box(5)->setFocus();
    purchase.box(5)->end(false);
    QTest::keyClick(purchase.box(5), Qt::Key_5);
    // Key down still sees the price 2 and writes 2 * 4 = 8. After the character is in, key up sees
    // 25 and writes 25 * 4 = 100.
    QCOMPARE(written, QStringList({QStringLiteral(" 8"), QStringLiteral(" 100")}));
    QVERIFY(messages.texts.isEmpty());
}

// In the numbered boxes these moves, clicks and keys would write -2 and warn about the negative
// price. Here the stored total and the empty message list must both survive.
void TestLiveTotal::theTimeBoxRaisesNothing()
{
    WorkFolder work;
    MessageLog messages;
    PricedPurchaseWindow purchase(work, QStringLiteral("-1"), QStringLiteral("2"), QStringLiteral(" 5"));
    auto* time = control<QLineEdit>(purchase.window.get(), QStringLiteral("g1"));
    QTest::mouseMove(time, QPoint(5, 5));
    QTest::mouseClick(time, Qt::LeftButton);
    QTest::keyClicks(time, QStringLiteral("10:00"));
    QCOMPARE(purchase.total(), QStringLiteral(" 5"));
    QVERIFY(messages.texts.isEmpty());
}

void TestLiveTotal::windowKeysWhenNoControlHasTheFocus()
{
    WorkFolder work;
    MessageLog messages;
    PricedPurchaseWindow purchase(work, QStringLiteral("-1"), QStringLiteral("2"), QStringLiteral(" 5"));
    // Shift types nothing, but its key events still run the check and write the total, which is
    // why -2 is already there at the end.
    QTest::keyClick(purchase.box(0), Qt::Key_Shift); // a key in a box is the box's
    QCOMPARE(messages.texts.size(), 1);
    messages.clear();
    // With no control focused, the key sent below is handled by the window itself.
    purchase.window->focusWidget()->clearFocus();
    QCOMPARE(purchase.window->focusWidget(), nullptr);
    // Without a new quantity the window would keep quiet, as -1 and 2 have already been warned
    // about. The total stays at -2 and does not become -3, because the window's keys only check
    // the sign.
    purchase.box(6)->setText(QStringLiteral("3")); // new texts: the window warns again
    QTest::keyClick(purchase.window.get(), Qt::Key_A);
    QCOMPARE(messages.texts, QStringList{expectedMessage::enterDecimals});
    QCOMPARE(purchase.total(), QStringLiteral("-2"));
}

QObject* newLiveTotalTest()
{
    // Has no parent either, so the caller has to delete it.
    return new TestLiveTotal;
}

#include "tst_livetotal.moc"
