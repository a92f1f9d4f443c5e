// The desktop stand-ins: geometry, windows, messages, the pointer, queued keys and clock texts.
#include "fixture.h"
#include "platform/application.h"
#include "platform/clocktext.h"
#include "platform/form.h"
#include "platform/messagebox.h"
#include "platform/mousepointer.h"
#include "platform/qttranslations.h"
#include "platform/sendkeys.h"
#include "platform/twips.h"
#include "testrunner.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QTimer>
#include <QtTest>
#include <stdexcept>

namespace {

// Form whose two overridden handlers record that they ran, so a test can tell how often unloading
// was attempted and can refuse an attempt without user interface.
class CountingForm : public platform::Form
{
public:
    int unloads = 0;
    int activations = 0;
    // Set by a test to refuse the next unload. The handler clears it again, so one setting refuses
    // one attempt and the following one goes through.
    bool cancelNext = false;

protected:
    void Form_Unload(int& cancel) override
    {
        // Counted before the decision is made, so refused attempts are included in the total.
        ++unloads;
        // The answer goes back through the reference: 1 keeps the form open, 0 lets the unload go
        // on.
        cancel = cancelNext ? 1 : 0;
        cancelNext = false;
    }
    void Form_Activate() override { ++activations; }
};

} // namespace

class TestPlatform : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void twipsConvert_data();
    void twipsConvert();
    void coloursAreBlueGreenRed();
    void unloadRunsTheHandlerWhichMayCancel();
    void escapeClosesOnlyThroughTheCancelButton();
    void modalShowWaitsForTheUnload();
    void messagesGoThroughTheRecorder();
    void qtTexts_data();
    void qtTexts();
    void pointerIsOneSettingForTheApplication();
    void sentKeyArrivesAfterTheHandler();
    void clockTextsFollowTheLocale();
    void uncaughtErrorIsShownAndTheProgramGoesOn();
    void commandKeysTypeNothing_data();
    void commandKeysTypeNothing();
};

// The rows assume 15 twips to a pixel: 4020 / 15 is 268 exactly. 22 / 15 is 1.47 and gives 1,
// while 23 / 15 is 1.53 and gives 2, so these two enclose the rounding point of 22.5. The negative
// row keeps its sign, -30 giving -2.
void TestPlatform::twipsConvert_data()
{
    QTest::addColumn<int>("twips");
    QTest::addColumn<int>("pixels");
    QTest::newRow("zero") << 0 << 0;
    QTest::newRow("one pixel") << 15 << 1;
    QTest::newRow("grid height") << 4020 << 268;
    QTest::newRow("rounds to nearest") << 22 << 1;
    QTest::newRow("half up") << 23 << 2;
    QTest::newRow("negative") << -30 << -2;
}

void TestPlatform::twipsConvert()
{
    QFETCH(int, twips);
    QFETCH(int, pixels);
    QCOMPARE(platform::twipsToPixels(twips), pixels);
    // The same value serves as left edge and as width, with 0 and 15 as top and height. The
    // negative row therefore expects a rectangle of width -2, which means the sizes are converted
    // like positions and not clamped at zero.
    QCOMPARE(platform::twipsRect(twips, 0, twips, 15), QRect(pixels, 0, pixels, 1));
}

// The lowest byte is red and the third is blue. In 0x00FF8000 the bytes from the low end are 00,
// 80 and FF, giving red 0, green 128 and blue 255. The grey row reads the same in either order, so
// the other two are the ones that pin the order down.
void TestPlatform::coloursAreBlueGreenRed()
{
    QCOMPARE(platform::colorFromBgr(0x000000FF), QColor(255, 0, 0));
    QCOMPARE(platform::colorFromBgr(0x00C0C0C0), QColor(192, 192, 192));
    QCOMPARE(platform::colorFromBgr(0x00FF8000), QColor(0, 128, 255));
}

// Unloads twice: the first attempt is refused by the handler and leaves the form visible, the
// second hides it. The count of 2 shows that the handler is asked again after a refusal.
void TestPlatform::unloadRunsTheHandlerWhichMayCancel()
{
    CountingForm form;
    // At 15 twips to a pixel, 3000 by 1500 twips make the 200 by 100 pixels compared next.
    form.setInnerSizeTwips(3000, 1500);
    QCOMPARE(form.size(), QSize(200, 100));
    form.show();
    form.cancelNext = true;
    form.unload();
    QVERIFY(form.isVisible());
    form.unload();
    QVERIFY(!form.isVisible());
    QCOMPARE(form.unloads, 2);
}

// Sends Escape before and after a cancel button is set, with the focus in a line edit, so the key
// has to get from the box to the form. The final count of 1 also shows that the earlier Escape and
// Return did not even start an unload that was then refused.
void TestPlatform::escapeClosesOnlyThroughTheCancelButton()
{
    CountingForm form;
    auto* box = new QLineEdit(&form);
    form.show();
    box->setFocus();
    QTest::keyClick(box, Qt::Key_Escape);
    QVERIFY(form.isVisible());
    QTest::keyClick(box, Qt::Key_Return);
    QVERIFY(form.isVisible());
    auto* close = new QPushButton(QStringLiteral("&Close"), &form);
    // The button itself does not close anything; its click is connected to unload, so Escape has
    // to act as a click on it for the form to go away.
    QObject::connect(close, &QPushButton::clicked, &form, &platform::Form::unload);
    form.setCancelButton(close);
    QTest::keyClick(box, Qt::Key_Escape);
    QVERIFY(!form.isVisible());
    QCOMPARE(form.unloads, 1);
}

void TestPlatform::modalShowWaitsForTheUnload()
{
    CountingForm form;
    bool sawItOpen = false;
    // Has to be queued before showModal, which does not return until the form is unloaded. The
    // timer then fires inside the modal event loop, notes the state of the open form and ends the
    // wait by unloading it.
    QTimer::singleShot(0, &form, [&] {
        sawItOpen = form.isVisible() && form.isModal();
        form.unload();
    });
    form.showModal();
    QVERIFY(sawItOpen);
    QCOMPARE(form.unloads, 1);
}

void TestPlatform::messagesGoThroughTheRecorder()
{
    QStringList seen;
    // Stands in for the box: it stores the text and answers according to the buttons asked for, so
    // showMessage returns at once without a window. The trailing blank of the first text checks
    // that the text is passed on untrimmed.
    platform::setMessageRecorder([&](const QString& text, platform::MessageButtons buttons) {
        seen << text;
        return buttons == platform::MessageButtons::YesNo ? platform::MessageAnswer::Yes
                                                          : platform::MessageAnswer::Ok;
    });
    QCOMPARE(platform::showMessage(QStringLiteral("one ")), platform::MessageAnswer::Ok);
    QCOMPARE(platform::showMessage(QStringLiteral("two?"), platform::MessageButtons::YesNo),
             platform::MessageAnswer::Yes);
    // Removes the recorder, which holds references to locals, and lets the message below open a
    // real window.
    platform::setMessageRecorder(nullptr);
    QCOMPARE(seen, QStringList({QStringLiteral("one "), QStringLiteral("two?")}));

    // The real box: caption, no icon, the text as given, OK only; its role tells it from a
    // progress window of the same caption.
    QTimer::singleShot(0, qApp, [] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        QVERIFY(box);
        QCOMPARE(box->windowTitle(), QStringLiteral("Vorn"));
        QCOMPARE(box->windowRole(), QStringLiteral("message"));
        QCOMPARE(box->icon(), QMessageBox::NoIcon);
        QCOMPARE(box->text(), QStringLiteral("<b>not markup</b> "));
        QCOMPARE(box->buttons().size(), 1);
        // The click ends the modal loop, so that the showMessage call that opened this box returns
        // its answer.
        box->buttons().first()->click();
    });
    QCOMPARE(platform::showMessage(QStringLiteral("<b>not markup</b> ")), platform::MessageAnswer::Ok);
}

// The en_US and C rows expect the same texts and differ in the flag: for en_US a translation
// counts as installed, for C none does. The ampersands are the mnemonic marks and belong to the
// button texts compared.
void TestPlatform::qtTexts_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<bool>("translated");
    QTest::addColumn<QStringList>("buttons");
    QTest::addColumn<QStringList>("printButtons");
    QTest::addColumn<QString>("printTitle");
    QTest::newRow("German") << "de_DE" << true << QStringList{"&Ja", "&Nein"}
                            << QStringList{"&Drucken", "Abbrechen"} << "Drucken";
    QTest::newRow("French") << "fr_FR" << true << QStringList{"&Oui", "&Non"}
                            << QStringList{"Im&primer", "Annuler"} << "Imprimer";
    QTest::newRow("English") << "en_US" << true << QStringList{"&Yes", "&No"}
                             << QStringList{"&Print", "Cancel"} << "Print";
    QTest::newRow("C, no translation")
        << "C" << false << QStringList{"&Yes", "&No"} << QStringList{"&Print", "Cancel"} << "Print";
}

// The delete confirmation's Yes and No, and the print dialog, in the language Qt's own
// translations give for the user's locale.
void TestPlatform::qtTexts()
{
    QFETCH(QString, locale);
    QFETCH(bool, translated);
    QFETCH(QStringList, buttons);
    QFETCH(QStringList, printButtons);
    QFETCH(QString, printTitle);
    // As at start-up: the default locale, which is the user's unless a test sets another.
    QLocale::setDefault(QLocale(locale));
    // Runs after the default locale is set, because the locale to load is taken from there and is
    // not passed in.
    QCOMPARE(platform::installQtTranslations(), translated);

    QStringList seen;
    QTimer::singleShot(0, qApp, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        QVERIFY(box);
        for (QAbstractButton* button : box->buttons())
            seen << button->text();
        // No is clicked, so that the answer compared below can be told from a plain Yes. The texts
        // are gathered first, while the box is still open.
        box->button(QMessageBox::No)->click();
    });
    QCOMPARE(platform::showMessage(QStringLiteral("Delete this record?"), platform::MessageButtons::YesNo),
             platform::MessageAnswer::No);
    QCOMPARE(seen, buttons);

    // The dialog is built once the translation is installed, so its title and buttons take their
    // texts from it. It is inspected without being shown.
    QPrinter printer;
    QPrintDialog dialog(&printer);
    QCOMPARE(dialog.windowTitle(), printTitle);
    auto* printBox = dialog.findChild<QDialogButtonBox*>();
    QVERIFY(printBox);
    QStringList printSeen;
    // Buttons of other roles in the same box are passed over, leaving the one that prints and the
    // one that cancels, in the order of the box.
    for (QAbstractButton* button : printBox->buttons())
        if (printBox->buttonRole(button) == QDialogButtonBox::AcceptRole ||
            printBox->buttonRole(button) == QDialogButtonBox::RejectRole)
            printSeen << button->text();
    QCOMPARE(printSeen, printButtons);
    // The default locale belongs to the whole process and would carry over into later tests. Back
    // at C, installing reports false, as in the last data row.
    QLocale::setDefault(QLocale::c());
    QVERIFY(!platform::installQtTranslations());
}

void TestPlatform::pointerIsOneSettingForTheApplication()
{
    platform::setMousePointer(platform::Hourglass);
    QCOMPARE(platform::mousePointer(), 11);
    QVERIFY(QApplication::overrideCursor());
    QCOMPARE(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
    // Qt keeps override cursors on a stack. Setting the hourglass twice must not push two of them,
    // or the single reset that follows would leave one behind and the last check would fail.
    platform::setMousePointer(platform::Hourglass);
    platform::setMousePointer(platform::DefaultPointer);
    QCOMPARE(platform::mousePointer(), 0);
    QVERIFY(!QApplication::overrideCursor());
}

void TestPlatform::sentKeyArrivesAfterTheHandler()
{
    QWidget window;
    auto* box = new QLineEdit(&window);
    window.show();
    QApplication::setActiveWindow(&window);
    box->setFocus();
    box->setText(QStringLiteral("abc"));
    // The caret is put behind the text, so that the Home key has a visible effect: the position
    // goes from 3 to 0 once the event loop has delivered the key.
    box->setCursorPosition(3);
    platform::sendKey(Qt::Key_Home);
    QCOMPARE(box->cursorPosition(), 3); // queued, not handled yet
    QTRY_COMPARE(box->cursorPosition(), 0);
}

// The afternoon hour tells the 24-hour form from the 12-hour one, 14 against 2 with PM, and the
// one-digit minute and second show the padding to 05 and 09. The time is expected without a time
// zone.
void TestPlatform::clockTextsFollowTheLocale()
{
    const QDate date(2026, 12, 22);
    const QTime time(14, 5, 9);
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    QCOMPARE(platform::shortDateText(date), QLocale().toString(date, QLocale::ShortFormat));
    QCOMPARE(platform::longTimeText(time), QStringLiteral("14:05:09"));
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    QCOMPARE(platform::longTimeText(time), QStringLiteral("2:05:09 PM"));
    QVERIFY(!platform::longTimeText(time).contains(QStringLiteral("UTC")));
    QLocale::setDefault(QLocale::c());
}

// The last guard: an error that no handler caught is shown once the event is done, once for a run
// of the same failure, and the program goes on with what was typed.
void TestPlatform::uncaughtErrorIsShownAndTheProgramGoesOn()
{
    // An object of the program whose event handling fails: the error leaves its event() and
    // meets the application's last guard. (Thrown from a button's slot it would unwind through
    // Qt's mouse handling, which is built without exceptions and then leaks its copy of the
    // event; the guard is the same.)
    struct Failing : QObject
    {
        int events = 0;
        bool event(QEvent* event) override
        {
            // Events of other types take the normal way, so that just the two events sent by the
            // test fail and are counted.
            if (event->type() != QEvent::User)
                return QObject::event(event);
            ++events;
            throw std::runtime_error("The file went away.");
        }
    };
    QVERIFY(qobject_cast<platform::Application*>(qApp));
    MessageLog messages;
    QWidget window;
    auto* typed = new QLineEdit(&window);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QTest::keyClicks(typed, QStringLiteral("kept"));
    Failing failing;
    QEvent first(QEvent::User);
    // The same failure happens twice before a message is shown: first by a direct send, then by a
    // posted event that runs once the loop turns. One message for both shows that repeated
    // failures are merged. The posted event is made with new because the queue takes ownership of
    // it, while the sent one can live on the stack.
    QCoreApplication::sendEvent(&failing, &first);
    QVERIFY(messages.texts.isEmpty()); // not inside the event that failed
    QCoreApplication::postEvent(&failing, new QEvent(QEvent::User));
    VORN_TRY_VERIFY(!messages.texts.isEmpty());
    QTest::qWait(50); // room for a second report that must not come
    QCOMPARE(messages.texts, QStringList{QStringLiteral("The file went away.")});
    // Both events did reach the object, so the single message is not due to the second one being
    // lost.
    QCOMPARE(failing.events, 2);
    QCOMPARE(typed->text(), QStringLiteral("kept"));
    // The program goes on: the box still takes typing.
    QTest::keyClicks(typed, QStringLiteral(" and more"));
    QCOMPARE(typed->text(), QStringLiteral("kept and more"));
}

void TestPlatform::commandKeysTypeNothing_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("one-line box") << "line";
    QTest::newRow("many-line box") << "lines";
    QTest::newRow("grid cell") << "grid";
}

// In every kind of box of a window, Alt, Ctrl or Meta with a letter types nothing, and a grid
// does not start editing on it.
void TestPlatform::commandKeysTypeNothing()
{
    QFETCH(QString, kind);
    platform::Form form;
    QWidget* box = nullptr;
    // Reads what was typed, depending on the kind of box. For the grid it stays empty until the
    // end, because the editor to read from does not exist before a plain letter is typed.
    std::function<QString()> text;
    QStandardItemModel cells(1, 1);
    if (kind == u"line") {
        auto* line = new QLineEdit(&form);
        box = line;
        text = [line] { return line->text(); };
    } else if (kind == u"lines") {
        auto* lines = new QPlainTextEdit(&form);
        box = lines;
        text = [lines] { return lines->toPlainText(); };
    } else {
        auto* grid = new QTableView(&form);
        grid->setModel(&cells);
        // With this trigger a key press on the current cell opens its editor, which makes the grid
        // the strictest case: a letter with Alt, Ctrl or Meta must be held back before it gets
        // that far.
        grid->setEditTriggers(QAbstractItemView::AnyKeyPressed);
        grid->setCurrentIndex(cells.index(0, 0));
        box = grid;
    }
    box->resize(200, 100);
    form.show();
    // Without an active window there is no focus widget, and the key clicks below would have no
    // target.
    QVERIFY(QTest::qWaitForWindowActive(&form));
    box->setFocus();
    for (const auto& [key, modifiers] : {std::pair{Qt::Key_H, Qt::AltModifier},
                                         {Qt::Key_K, Qt::ControlModifier},
                                         {Qt::Key_J, Qt::MetaModifier}})
        QTest::keyClick(QApplication::focusWidget(), key, modifiers);
    for (const char letter : {'o', 'k'}) // each to the control that has the focus then (the editor)
        QTest::keyClick(QApplication::focusWidget(), letter);
    // Sent once more after typing has begun, so that in the grid the open editor is tested as well
    // as the closed cell.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Z, Qt::AltModifier);
    if (kind == u"grid") // the cell's editor, opened by the first plain letter
        text = [] { return qobject_cast<QLineEdit*>(QApplication::focusWidget())->text(); };
    QCOMPARE(text(), QStringLiteral("ok"));
}

int main(int argc, char** argv)
{
    return runTests<TestPlatform>(argc, argv);
}

#include "tst_platform.moc"
