#include "platform/form.h"

#include "platform/modifiedkeys.h"
#include "platform/twips.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPushButton>
#include <QScreen>

namespace platform {

Form::Form(QWidget* parent) : QDialog(parent)
{
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setSizeGripEnabled(false);
    keepModifiedKeysFromTyping();
}

void Form::setInnerSizeTwips(int width, int height, bool resizable)
{
    const QSize size(twipsToPixels(width), twipsToPixels(height));
    if (resizable)
        resize(size);
    else
        setFixedSize(size);
}

int Form::innerHeightTwips() const
{
    return pixelsToTwips(height());
}

void Form::centerOnScreen()
{
    const QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    QRect frame = frameGeometry();
    frame.moveCenter(screen->availableGeometry().center());
    move(frame.topLeft());
}

void Form::centerOnOwner()
{
    const QWidget* owner = parentWidget() ? parentWidget()->window() : nullptr;
    if (!owner || !owner->isVisible()) {
        centerOnScreen();
        return;
    }
    // The inner areas, centred on each other: the window manager puts the same title bar on both,
    // so their frames are centred too. (Qt's own guess of a dialog's place, made before the window
    // has a frame, lands it off the owner's centre.)
    QRect inner(QPoint(), size());
    inner.moveCenter(owner->geometry().center());
    setGeometry(inner);
}

int Form::showModal()
{
    return exec();
}

void Form::unload()
{
    close();
}

bool Form::event(QEvent* event)
{
    const bool handled = QDialog::event(event);
    if (event->type() == QEvent::WindowActivate)
        Form_Activate();
    return handled;
}

void Form::closeEvent(QCloseEvent* event)
{
    int cancel = 0;
    Form_Unload(cancel);
    if (cancel || !Form_Closing()) {
        event->ignore();
        return;
    }
    event->accept();
    QDialog::done(QDialog::Rejected);
}

void Form::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    Form_Resize();
}

void Form::keyPressEvent(QKeyEvent* event)
{
    // QDialog's own handling would close any window on Escape and press an automatic default
    // button on Enter; our windows do that only for the buttons they name.
    const int key = event->key();
    if ((key == Qt::Key_Return || key == Qt::Key_Enter) && defaultButton && defaultButton->isEnabled()) {
        defaultButton->click();
        return;
    }
    if (key == Qt::Key_Escape && cancelButton && cancelButton->isEnabled()) {
        cancelButton->click();
        return;
    }
    QWidget::keyPressEvent(event);
}

void Form::reject()
{
    // Every way out of a window goes through its unload.
    if (isVisible())
        close();
}

} // namespace platform
