#pragma once

#include "data/dataerror.h"

#include <functional>
#include <utility>

// "A handler of the program is running". A data control reports a failure through its Error
// notification only when no handler runs; inside a handler the DataError reaches the handler,
// which routes it as its steps say.
//
// A handler marks its whole run with one HandlerScope. What the user does in a window that the
// handler opens is no step of that handler: the window's Load and its modal run hold a
// HandlerSuspension, under which no handler counts as running until the window is done, so that
// its data controls report their own failures. The marks nest as the calls do; which one holds is
// decided by the innermost, never by where a block of the handler ends.
class HandlerScope
{
public:
    HandlerScope();
    ~HandlerScope();
    HandlerScope(const HandlerScope&) = delete;
    HandlerScope& operator=(const HandlerScope&) = delete;

    static bool running();

private:
    friend class HandlerSuspension;
    enum class Kind { Handler, Suspension };
    explicit HandlerScope(Kind kind);

    Kind kind;
    const HandlerScope* outer;
    static inline const HandlerScope* innermost = nullptr;
};

// Suspends the running handlers for a window that a handler opens (see HandlerScope).
class HandlerSuspension
{
public:
    HandlerSuspension() : suspended(HandlerScope::Kind::Suspension) {}

private:
    HandlerScope suspended;
};

// The Error notification of a data control or a grid; its handler may set the response to 0 to
// keep the control from showing the error itself.
using ErrorNotification = std::function<void(int dataErr, int& response)>;

// Raises the notification (its handler runs as a handler of the program), then shows the error's
// text unless the handler set the response to 0.
void raiseError(const ErrorNotification& notification, const DataError& error);

// A save the user stopped when asked about another program's change of the record: told already,
// it is reported no further (showDataError and raiseError show nothing).
bool userWasAsked(const DataError& error);

// The report of a failure that a handler shows: "Data error event hit err:" and the error's text.
QString dataErrorReport(const DataError& error);
void showDataError(const DataError& error);

// Runs one step of a handler; false when the step failed with a data error.
template <typename Step> bool attempt(Step&& step)
{
    try {
        std::forward<Step>(step)();
        return true;
    } catch (const DataError&) {
        return false;
    }
}

// A save step of a handler. Its failure is shown to the user, so that nothing typed is lost
// silently (a locked file, a refused value), except "No current record.", which only means there
// was nothing to save. False when the step failed.
template <typename Step> bool attemptSave(Step&& step)
{
    try {
        std::forward<Step>(step)();
        return true;
    } catch (const DataError& error) {
        if (error.number != ErrNoCurrentRecord)
            showDataError(error);
        return false;
    }
}
