#pragma once

#include <QString>

namespace app {

// What the desktop entry starts on: INVENTORY.MDB in the user's own data folder, made the first
// time, or why that could not be done (in words for a message window: the desktop entry has no
// terminal).
struct DesktopDatabase
{
    QString file;
    QString failure;
};

// The data folder: VORN_DATA_DIR when it is set (a relative one from the working folder), else
// ~/Vorn when HOME names a folder of this user, else the desktop's standard data place
// ($XDG_DATA_HOME/Vorn, or ~/.local/share/Vorn with the home folder the system names for the
// user, which becomes HOME for the rest of the run). Empty, with the reason, when there is none.
QString desktopDataFolder(QString& failure);

// Makes the data folder (and any folder above it that is missing) readable by the user alone, and
// a fresh database file in it when there is none. A link in the file's place that leads nowhere
// is refused, never followed.
DesktopDatabase prepareDesktopDatabase();

} // namespace app
