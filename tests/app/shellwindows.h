#pragma once

#include "app/debut.h"

#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QTest>

// What the shell's tests share: finding the windows a user sees and using the real menu.

template <typename W> QList<W*> visibleWindows()
{
    QList<W*> windows;
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* window = qobject_cast<W*>(widget); window && window->isVisible())
            windows << window;
    return windows;
}

// A main window as the start-up screen leaves it: shown, maximised.
inline debut* openMainWindow()
{
    auto* window = new debut;
    window->show();
    if (!QTest::qWaitForWindowActive(window))
        qFatal("the main window did not become active");
    return window;
}

// Clicks the menu's title in the menu bar, then the item in the menu that drops down. A modal
// window opened by the item must be handled with whenShown before this call.
inline void clickMenuItem(debut* window, const QString& menuName, const QString& itemName)
{
    QMenuBar* bar = window->menuBar();
    auto* menu = control<QMenu>(window, menuName);
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(menu->menuAction()).center());
    if (!QTest::qWaitFor([menu] { return menu->isVisible(); }))
        qFatal("menu %s did not drop down", qPrintable(menuName));
    auto* item = control<QAction>(menu, itemName);
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(item).center());
}

// Deletes every window a test left behind (windows with an owner go with their owner).
inline void closeAllWindows()
{
    QList<QPointer<QWidget>> windows;
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (!widget->parentWidget())
            windows << widget;
    for (const QPointer<QWidget>& window : windows)
        delete window.data();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}
