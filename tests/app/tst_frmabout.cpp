/*
 * Checks how the About window closes, that it looks the same each time, and what its labels say
 * and where they stand. The closing and appearance tests go through the menu with withAboutWindow,
 * which hands the open window to an action and comes back after it has closed. Results therefore
 * travel out through variables captured by reference and are judged afterwards. The label test
 * builds the window directly and needs no action to close it.
 */
#include "tst_shell.h"

#include "app/frmabout.h"
#include "fixture.h"
#include "platform/twips.h"
#include "shellwindows.h"

#include <QLabel>
#include <QPushButton>

namespace {

// Opens the About window from the menu, runs the action on it, and returns once it is closed.
void withAboutWindow(debut* window, const std::function<void(frmAbout*)>& action)
{
    // The hook must be in place before the click, since the click doesn't come back while the
    // window is open. That is also why an action has to end by closing the window. The lambda
    // keeps its own copy of the action.
    whenShown<frmAbout>([action](frmAbout* about) { action(about); });
    clickMenuItem(window, "help", "vorn10");
}

} // namespace

void AboutTest::cleanup()
{
    closeAllWindows();
}

void AboutTest::enterAndEscapeCloseWhateverHasTheFocus_data()
{
    QTest::addColumn<Qt::Key>("key");
    QTest::addColumn<bool>("onButton");
    QTest::newRow("Enter on OK") << Qt::Key_Return << true;
    QTest::newRow("Enter, no focus") << Qt::Key_Return << false;
    QTest::newRow("keypad Enter, no focus") << Qt::Key_Enter << false;
    QTest::newRow("Escape on OK") << Qt::Key_Escape << true;
    QTest::newRow("Escape, no focus") << Qt::Key_Escape << false;
}

void AboutTest::enterAndEscapeCloseWhateverHasTheFocus()
{
    QFETCH(Qt::Key, key);
    QFETCH(bool, onButton);
    debut* window = openMainWindow();
    // A failed check inside the action leaves only the lambda, not the test. This flag shows that
    // the action got as far as the key press; it is set just before the key because the key closes
    // the window.
    bool pressed = false;
    withAboutWindow(window, [&](frmAbout* about) {
        auto* ok = control<QPushButton>(about, "cmdOK");
        VORN_TRY_VERIFY(about->isActiveWindow());
        if (onButton)
            ok->setFocus();
        else
            ok->clearFocus();
        // focusWidget can name a widget that would get the focus without having it, so hasFocus is
        // asked too. With no focused child the key goes to the window itself.
        QWidget* target =
            about->focusWidget() && about->focusWidget()->hasFocus() ? about->focusWidget() : about;
        // Makes sure the case is the one its name promises: OK has the focus exactly when onButton
        // is true.
        QCOMPARE(target == ok, onButton);
        pressed = true;
        QTest::keyClick(target, key);
    });
    QVERIFY(pressed);
    QVERIFY(visibleWindows<frmAbout>().isEmpty());
}

void AboutTest::okClickCloses()
{
    debut* window = openMainWindow();
    bool stayedOpenOnOtherKeys = false;
    withAboutWindow(window, [&](frmAbout* about) {
        QTest::keyClick(about, Qt::Key_A);
        QTest::keyClick(about, Qt::Key_Tab);
        // Read before OK is clicked, as afterwards the window is closed in any case.
        stayedOpenOnOtherKeys = about->isVisible();
        QTest::mouseClick(control<QPushButton>(about, "cmdOK"), Qt::LeftButton);
    });
    QVERIFY(stayedOpenOnOtherKeys);
    QVERIFY(visibleWindows<frmAbout>().isEmpty());
}

void AboutTest::secondOpeningLooksLikeTheFirst()
{
    debut* window = openMainWindow();
    QList<QImage> looks;
    QStringList focus;
    for (int round = 0; round < 2; ++round) {
        withAboutWindow(window, [&](frmAbout* about) {
            // Focus and active colours come with activation, so a picture taken earlier could
            // differ between rounds for no good reason.
            VORN_TRY_VERIFY(about->isActiveWindow());
            looks << about->grab().toImage();
            focus << (about->focusWidget() ? about->focusWidget()->objectName() : QString());
            QTest::keyClick(about, Qt::Key_Escape);
        });
    }
    // Both rounds must have delivered a picture before the list is indexed.
    QCOMPARE(looks.size(), 2);
    QVERIFY(!looks[0].isNull());
    // A twip is 1/1440 inch, so at 96 dots per inch 15 twips make a pixel and this size is 364 by
    // 262 pixels.
    QCOMPARE(looks[0].size(), platform::twipsRect(0, 0, 5460, 3930).size());
    QVERIFY(looks[0] == looks[1]);
    QCOMPARE(focus, QStringList({"cmdOK", "cmdOK"}));
}

void AboutTest::showsNameVersionAndYear_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("text");
    // Each rectangle holds left, top, width and height in twips, not pixels; the test converts it.
    // Double and trailing blanks in the texts count.
    QTest::addColumn<QRect>("twips");
    QTest::newRow("title") << "lblTitle"
                           << "Vorn 1.0" << QRect(2280, 480, 2085, 480);
    QTest::newRow("version") << "lblVersion"
                             << "Version 1.0 " << QRect(2280, 1200, 3885, 225);
    QTest::newRow("description") << "lblDescription"
                                 << "Vorn 1.0  was created  in 1999 ." << QRect(2280, 1920, 3165, 570);
    QTest::newRow("logo name") << "Label3"
                               << "VORN" << QRect(360, 480, 975, 375);
}

void AboutTest::showsNameVersionAndYear()
{
    QFETCH(QString, name);
    QFETCH(QString, text);
    QFETCH(QRect, twips);
    debut* window = openMainWindow();
    frmAbout about(window);
    about.show();
    QCOMPARE(about.windowTitle(), QString("About Vorn 1.0"));
    auto* label = control<QLabel>(&about, name);
    QCOMPARE(label->text(), text);
    QVERIFY(label->isVisible());
    // Where it is and, at least, how big; a logo text grows when the font runs wider than its box.
    const QRect described = platform::twipsRect(twips.x(), twips.y(), twips.width(), twips.height());
    QCOMPARE(label->pos(), described.topLeft());
    // expandedTo takes the larger width and height, so the result equals the label's own size only
    // if the label is at least as big as its box. A label of 150 by 32 passes for a box of 139 by
    // 32, one of 130 by 32 does not. The height is then pinned exactly, which leaves only the
    // width free to grow.
    QCOMPARE(label->size().expandedTo(described.size()), label->size());
    QCOMPARE(label->height(), described.height());
}
