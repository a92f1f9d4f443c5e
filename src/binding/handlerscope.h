#pragma once

#include "data/dataerror.h"
#include "platform/messagebox.h"

#include <utility>

// Marks "a handler of the program is running". A data control reports a failure through its
// Error notification only when no handler runs; inside a handler the DataError reaches the
// handler, which routes it as its steps say.
class HandlerScope
{
public:
    HandlerScope() { ++depth; }
    ~HandlerScope() { --depth; }
    HandlerScope(const HandlerScope&) = delete;
    HandlerScope& operator=(const HandlerScope&) = delete;

    static bool running() { return depth > 0; }

private:
    static inline int depth = 0;
};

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
            platform::showMessage(QStringLiteral("Data error event hit err:") + error.text);
        return false;
    }
}
