#pragma once

namespace platform {

// One mouse pointer for all windows of the application.
enum MousePointer { DefaultPointer = 0, Hourglass = 11 };

void setMousePointer(int pointer);
int mousePointer();

} // namespace platform
