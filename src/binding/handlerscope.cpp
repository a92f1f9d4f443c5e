/*
 * Keeps a chain of handler marks and turns data errors into messages for the user. Each
 * HandlerScope puts itself in front of the one before it and restores that one on destruction, so
 * scopes must end in the reverse order of their start. The reporting functions differ in which
 * error numbers they pass over before a text reaches platform::showMessage.
 */
#include "binding/handlerscope.h"

#include "platform/messagebox.h"

HandlerScope::HandlerScope() : HandlerScope(Kind::Handler)
{
}

HandlerScope::HandlerScope(Kind kind) : kind(kind), outer(std::exchange(innermost, this))
{
}

HandlerScope::~HandlerScope()
{
    innermost = outer;
}

bool HandlerScope::running()
{
    return innermost && innermost->kind == Kind::Handler;
}

bool userWasAsked(const DataError& error)
{
    return error.number == ErrSaveLeftToUser;
}

void raiseError(const ErrorNotification& notification, const DataError& error)
{
    if (userWasAsked(error))
        return;
    int response = 1;
    if (notification) {
        // Ends with this block, so the message below is not shown under this mark.
        HandlerScope running;
        notification(static_cast<qint16>(error.number), response);
    }
    if (response != 0)
        platform::showMessage(error.text);
}

QString dataErrorReport(const DataError& error)
{
    return QStringLiteral("Data error event hit err:") + error.text;
}

void showDataError(const DataError& error)
{
    if (userWasAsked(error))
        return;
    platform::showMessage(dataErrorReport(error));
}

void showBookFailure(const DataError& error)
{
    if (error.number == ErrServerUnreachable || error.number == ErrConnectionLost ||
        error.number == ErrServerRefused)
        showDataError(error);
}

void showSaveFailure(const DataError& error)
{
    if (error.number != ErrNoCurrentRecord)
        showDataError(error);
}

std::function<void(const DataError&)> showNotDone(const QString& notDone)
{
    return [notDone](const DataError& error) {
        // Both texts go in with one arg call, so a "%2" inside notDone is not replaced.
        platform::showMessage(QStringLiteral("%1: %2").arg(notDone, error.text));
    };
}
