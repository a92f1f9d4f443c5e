#pragma once

#include <Qt>

namespace platform {

// Queues one press and release of the key for the control that has the focus when the queue is
// handled, after the running handler has returned; the caller does not wait for it.
void sendKey(Qt::Key key);

} // namespace platform
