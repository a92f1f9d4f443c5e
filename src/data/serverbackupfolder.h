#pragma once

#include <QString>

// Where the copies of a book on a PostgreSQL server are kept as Vorn files, so that one can be
// opened anywhere without the server: server-backups/HOST-PORT-DATABASE in the user's data folder
// (QStandardPaths::AppDataLocation), one folder per book. The parts are read from the address as
// libpq reads it, with libpq's defaults (PGHOST, PGPORT, PGDATABASE, then localhost, 5432 and the
// user's name); a character a folder name should not hold (a socket folder's '/') becomes '_'.
QString serverBackupFolder(const QString& address);
