/*
 * Uses a zero-delay timer that looks up the focused widget only when it fires and sends it the
 * key; with no focus the key is dropped.
 */
#include "platform/sendkeys.h"

#include <QApplication>
#include <QKeyEvent>
#include <QTimer>
#include <QWidget>

namespace platform {

void sendKey(Qt::Key key)
{
    QTimer::singleShot(0, qApp, [key] {
        QWidget* target = QApplication::focusWidget();
        if (!target)
            return;
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
        QApplication::sendEvent(target, &press);
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
        QApplication::sendEvent(target, &release);
    });
}

} // namespace platform
