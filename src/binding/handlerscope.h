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
// decided by the innermost, never by where a block of the handler ends. Only a handler holds one:
// code that wants the failure of one call back says so in that call (FailureRoute::ToCaller, or a
// result such as DataControl::close's).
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

// Where the failure of a data control's operation goes. AsRunning: to the running handler, or else
// to the control's Error notification. ToCaller: back to the caller whether a handler runs or not,
// for a caller that routes the failure itself (the grid reports a failed store of its rows through
// its own Error notification) and so is no handler.
enum class FailureRoute { AsRunning, ToCaller };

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

// Runs one step of a handler; false when the step failed with a data error. The failure goes no
// further: the handler routes it by what it does next.
template <typename Step> bool attempt(Step&& step)
{
    try {
        std::forward<Step>(step)();
        return true;
    } catch (const DataError&) {
        return false;
    }
}

// Runs one step of a handler whose failure is reported: failed is given the data error (shows it,
// writes it into a label), then the handler goes on as it routes a failed step. False when the step
// failed.
template <typename Step, typename Failed> bool attempt(Step&& step, Failed&& failed)
{
    try {
        std::forward<Step>(step)();
        return true;
    } catch (const DataError& error) {
        std::forward<Failed>(failed)(error);
        return false;
    }
}

// The route of a step whose failure its handler otherwise passes over in silence (a count, a total,
// a move): a failure of the book itself, a server that cannot be reached, was lost or refused the work, is
// shown, naming the book, so that a lost server never reads as an empty table or a 0. A failure of
// what the book holds stays silent, as on a file.
void showBookFailure(const DataError& error);

// The route of a failed step that shows what was not done and why, as "<notDone>: <the error's
// text>" ("The choice could not be kept: ...").
std::function<void(const DataError&)> showNotDone(const QString& notDone);

// The report of a failed save: shown to the user, so that nothing typed is lost silently (a locked
// file, a refused value), except "No current record.", which only means there was nothing to save.
void showSaveFailure(const DataError& error);

// A save step of a handler, its failure shown (showSaveFailure). False when the step failed.
template <typename Step> bool attemptSave(Step&& step)
{
    return attempt(std::forward<Step>(step), showSaveFailure);
}
