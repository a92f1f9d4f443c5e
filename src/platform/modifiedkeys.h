#pragma once

namespace platform {

// Alt, Ctrl or Meta held with a letter is a command (an access key, a shortcut), never typing: in
// every text box and grid of the program such a key press inserts nothing, while its own commands
// (copy, paste, select all...) still work. Installed once for the whole application.
void keepModifiedKeysFromTyping();

} // namespace platform
