#pragma once

#include <QString>

// Why an export must not write to target: it is the open database file, one of the files SQLite
// keeps beside it (-wal, -shm, -journal), its backups folder or a file in that folder. Files are
// compared by device and inode, so that every other name of the same file (./NAME, an absolute
// path, a hard or symbolic link) is found too. Empty when the target may be written. The words
// name what would be written: an export, or the figures of a report. Empty for a book on a server
// (databasePath its address), which keeps nothing in the file system.
enum class WrittenFile { Export, Report };
QString forbiddenExportTarget(const QString& databasePath, const QString& target,
                              WrittenFile written = WrittenFile::Export);
