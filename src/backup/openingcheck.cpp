#include "backup/openingcheck.h"

#include "data/snapshot.h"
#include "platform/messagebox.h"

#include <QFileInfo>

void checkOnOpening(const QString& databasePath)
{
    // A missing file is each window's to report, naming the file and its folder.
    if (!QFileInfo(databasePath).isFile())
        return;
    const SnapshotResult daily = takeDailySnapshotIfDue(databasePath);
    if (daily.failed())
        platform::showMessage(daily.reason);
}
