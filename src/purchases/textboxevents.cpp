/*
 * Watches text boxes through one event filter and calls the matching handler with the index stored
 * for the box. The filter sees an event before the box does and never consumes it, so handlers
 * observe input but cannot block it.
 */
#include "purchases/textboxevents.h"

#include <QKeyEvent>
#include <QLineEdit>

void TextBoxEvents::watch(int index, QLineEdit* box)
{
    indexes.insert(box, index);
    box->setMouseTracking(true);
    box->installEventFilter(this);
}

bool TextBoxEvents::eventFilter(QObject* watched, QEvent* event)
{
    const auto found = indexes.constFind(watched);
    if (found == indexes.constEnd())
        return false;
    const int index = *found;
    auto raise = [index](const Handler& handler) {
        if (handler)
            handler(index);
    };
    switch (event->type()) {
    case QEvent::KeyPress:
        raise(KeyDown);
        // Key press is the typed character's event (Backspace and Enter are characters too).
        if (!static_cast<QKeyEvent*>(event)->text().isEmpty())
            raise(KeyPress);
        break;
    case QEvent::KeyRelease:
        // Auto-repeat releases are skipped, so a held key does not raise KeyUp repeatedly.
        if (!static_cast<QKeyEvent*>(event)->isAutoRepeat())
            raise(KeyUp);
        break;
    case QEvent::MouseButtonPress:
        pressed = watched;
        raise(MouseDown);
        break;
    case QEvent::MouseMove:
        raise(MouseMove);
        break;
    case QEvent::MouseButtonRelease: {
        // Decided and cleared before any handler runs, so handlers find no press pending.
        const bool click = pressed == watched;
        pressed = nullptr;
        raise(MouseUp);
        if (click)
            raise(Click);
        break;
    }
    default:
        break;
    }
    return false; // the box handles the event as usual
}
