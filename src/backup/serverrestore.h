#pragma once

#include "backup/restore.h"

// restoreSnapshot() for a book on a PostgreSQL server, from one of its copies (or any Vorn file):
// the same check of the copy, then a "before restore" copy of the book into its backup folder,
// then, in one transaction on the book's connection, its tables held against other computers'
// changes, every row deleted and the copy's rows written under their keys, read back and compared
// with the copy. A difference, a failure or a Cancel rolls it all back.
RestoreResult restoreOntoServer(const Database& database, const QString& snapshotPath,
                                const SnapshotSettings& settings, WorkContext* work);
