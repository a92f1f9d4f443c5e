#include "platform/modifiedkeys.h"

#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>

namespace platform {

namespace {

bool takesTyping(const QObject* object)
{
    return qobject_cast<const QLineEdit*>(object) || qobject_cast<const QPlainTextEdit*>(object) ||
           qobject_cast<const QTextEdit*>(object) || qobject_cast<const QAbstractSpinBox*>(object) ||
           qobject_cast<const QAbstractItemView*>(object);
}

// A key press with a command modifier reaches the control without its text, so the control runs the
// key's command, if it has one, and types nothing. AltGr (the group switch) types as usual.
class ModifiedKeyFilter : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress || !takesTyping(watched))
            return false;
        const auto* key = static_cast<QKeyEvent*>(event);
        const Qt::KeyboardModifiers modifiers = key->modifiers();
        const bool command = (modifiers & (Qt::AltModifier | Qt::ControlModifier | Qt::MetaModifier)) &&
                             !(modifiers & Qt::GroupSwitchModifier);
        if (!command || key->text().isEmpty() || !key->text().front().isPrint())
            return false;
        QKeyEvent withoutText(QEvent::KeyPress, key->key(), modifiers, key->nativeScanCode(),
                              key->nativeVirtualKey(), key->nativeModifiers(), QString(), key->isAutoRepeat(),
                              key->count());
        QCoreApplication::sendEvent(watched, &withoutText);
        return true;
    }
};

} // namespace

void keepModifiedKeysFromTyping()
{
    static ModifiedKeyFilter* filter = nullptr;
    if (filter || !qApp)
        return;
    filter = new ModifiedKeyFilter(qApp);
    qApp->installEventFilter(filter);
}

} // namespace platform
