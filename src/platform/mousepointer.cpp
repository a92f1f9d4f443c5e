/*
 * Keeps the application's override cursor in step with the pointer value set last, so the wait
 * cursor is set and restored once per change.
 */
#include "platform/mousepointer.h"

#include <QApplication>
#include <QCursor>

namespace platform {

namespace {
int current = DefaultPointer;
}

void setMousePointer(int pointer)
{
    if (pointer == current)
        return;
    if (current == Hourglass)
        QApplication::restoreOverrideCursor();
    if (pointer == Hourglass)
        QApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    current = pointer;
}

int mousePointer()
{
    return current;
}

} // namespace platform
