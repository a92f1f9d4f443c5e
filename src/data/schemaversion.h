#pragma once

#include <QString>
#include <optional>

class Database;

// The layout version of a database file (PRAGMA user_version) and the steps that bring an older
// file to the newest one. A file of a newer version than this program knows is never changed:
// Database refuses to open it.
namespace schemaversion {

int newest();
int of(const Database& database); // a file that never recorded one counts as version 1

// What an upgrade did.
struct Upgrade
{
    int from = 0;     // the file's version before
    int now = 0;      // and after: from when it could not be upgraded
    QString copyPath; // the copy made beside the file before the change, when it was changed
    QString reason;   // why it could not be upgraded (a sentence), empty otherwise
    bool failed() const { return !reason.isEmpty(); }
};

// Brings the file to the newest version: first a snapshot of the whole file is taken, then
// every step runs in one write transaction, so the file is upgraded completely or not at all.
// A file that cannot be upgraded (read-only, locked, a row that breaks the newer layout's rule)
// is left as it was, still valid in its own version; the reason says what stopped it.
Upgrade upgrade(const Database& database);

// The message for the user about a file that could not be upgraded.
QString notice(const QString& filePath, const Upgrade& upgrade);

// Opening a file tries its upgrade once per run; a failure is kept here until the first window
// that can show it takes it (the storage core shows no messages).
void keepNotice(const QString& text);
std::optional<QString> takeNotice();

} // namespace schemaversion
