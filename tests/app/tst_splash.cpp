/*
 * Shows the real start-up screen and checks how it gives way to the debut window: after 1900 ms by
 * its own timer, or at once on Return or Enter. Each case begins with startSplash(), which returns
 * guarded pointers to the screen and its timer. The screen is destroyed at hand-over, so a pointer
 * turning null is the sign the cases wait for. Cases also count visible windows, which is why
 * cleanup() closes what a case leaves open.
 */
#include "tst_shell.h"

#include "app/disclaimer.h"
#include "app/frmsplash.h"
#include "fixture.h"
#include "platform/twips.h"
#include "shellwindows.h"

#include <QLabel>
#include <QPointer>
#include <QTimer>

namespace {

// Both pointers turn null when Qt destroys their object, so a test can watch the screen end
// without touching freed memory.
struct StartedSplash
{
    QPointer<frmSplash> screen;
    QPointer<QTimer> timer;
};

// Failure goes to qFatal because QVERIFY returns without a value and so cannot be used in a
// function that returns one. It ends the whole test program.
StartedSplash startSplash()
{
    auto* screen = new frmSplash;
    screen->show();
    if (!QTest::qWaitForWindowActive(screen))
        qFatal("the start-up screen did not become active");
    return {screen, control<QTimer>(screen, QStringLiteral("Timer1"))};
}

} // namespace

void SplashTest::cleanup()
{
    closeAllWindows();
}

void SplashTest::isTheOnlyWindowAndHandsOverWithItsTimer()
{
    StartedSplash started = startSplash();
    QVERIFY(started.timer->isActive());
    QCOMPARE(started.timer->interval(), frmSplash::handOverMs);
    // The timer is compared with the constant and the constant with a number, so changing the
    // constant alone fails here.
    QCOMPARE(frmSplash::handOverMs, 1900);
    QVERIFY(visibleWindows<debut>().isEmpty());

    VORN_TRY_VERIFY(!started.screen);
    QCOMPARE(visibleWindows<debut>().size(), 1);
    QVERIFY(visibleWindows<debut>().first()->isMaximized());
}

void SplashTest::enterHandsOverAtOnceAndOnce_data()
{
    QTest::addColumn<Qt::Key>("key");
    QTest::newRow("Return") << Qt::Key_Return;
    QTest::newRow("keypad Enter") << Qt::Key_Enter;
}

void SplashTest::enterHandsOverAtOnceAndOnce()
{
    QFETCH(Qt::Key, key);
    StartedSplash started = startSplash();

    QTest::keyClick(started.screen.data(), key);
    // Checked without waiting: the new window must be up by the time the key event has been
    // handled. The destruction of the screen is given time further down.
    QCOMPARE(visibleWindows<debut>().size(), 1);
    QVERIFY(visibleWindows<debut>().first()->isMaximized());
    QVERIFY(visibleWindows<frmSplash>().isEmpty());
    // Unloaded with its timer, so it can never hand over a second time.
    VORN_TRY_VERIFY(!started.screen && !started.timer);
    QTest::qWait(frmSplash::handOverMs + 500); // room for a second hand-over that must not come
    QCOMPARE(visibleWindows<debut>().size(), 1);
}

void SplashTest::otherKeysDoNothing_data()
{
    QTest::addColumn<Qt::Key>("key");
    QTest::newRow("Escape") << Qt::Key_Escape;
    QTest::newRow("space") << Qt::Key_Space;
    QTest::newRow("letter") << Qt::Key_V;
}

void SplashTest::otherKeysDoNothing()
{
    QFETCH(Qt::Key, key);
    StartedSplash started = startSplash();

    QTest::keyClick(started.screen.data(), key);
    QVERIFY(started.screen && started.screen->isVisible());
    QVERIFY(started.timer->isActive());
    QVERIFY(visibleWindows<debut>().isEmpty());

    // The ignored key must not have stopped the timer either: the hand-over still comes by itself.
    VORN_TRY_VERIFY(!started.screen);
    QCOMPARE(visibleWindows<debut>().size(), 1);
}

void SplashTest::showsItsPicture_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("text");
    // Positions are kept in twips and converted in the test, so the table holds no pixel numbers.
    QTest::addColumn<QPoint>("topLeftTwips");
    QTest::newRow("product name") << "lblProductName"
                                  << "Vorn 1.0" << QPoint(3120, 840);
    QTest::newRow("version") << "Label5"
                             << "Version 1.0" << QPoint(4680, 2040);
    QTest::newRow("logo name") << "Label1(1)"
                               << "Vorn" << QPoint(360, 600);
    QTest::newRow("logo version") << "Label1(2)"
                                  << "1.0" << QPoint(600, 1200);
    QTest::newRow("warning") << "lblWarning" << disclaimerText << QPoint(120, 3480);
}

void SplashTest::showsItsPicture()
{
    QFETCH(QString, name);
    QFETCH(QString, text);
    QFETCH(QPoint, topLeftTwips);
    StartedSplash started = startSplash();
    auto* label = control<QLabel>(started.screen.data(), name);
    QCOMPARE(label->text(), text);
    QVERIFY(label->isVisible());
    // QWidget::pos() counts from the parent widget, so each expected position is relative to
    // whatever holds the label. Width and height are passed as 0 because just the corner is used.
    QCOMPARE(label->pos(), platform::twipsRect(topLeftTwips.x(), topLeftTwips.y(), 0, 0).topLeft());
}

void SplashTest::hasNoTitleBarAndItsDesignSize()
{
    StartedSplash started = startSplash();
    QVERIFY(started.screen->windowTitle().isEmpty());
    QVERIFY(!(started.screen->windowFlags() & Qt::WindowTitleHint));
    QVERIFY(!(started.screen->windowFlags() & Qt::WindowCloseButtonHint));
    // The size is taken from the widget that holds Frame5, not from the window itself.
    auto* panel = control<QWidget>(started.screen.data(), QStringLiteral("Frame5"))->parentWidget();
    QCOMPARE(panel->size(), platform::twipsRect(0, 0, 6135, 4095).size());
}
