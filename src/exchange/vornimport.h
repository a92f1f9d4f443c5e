#pragma once

#include <QString>
#include <QStringList>

namespace exchange {

struct VornImportReport
{
    QStringList lines;          // what was done, one line per table
    QString message;            // why nothing was done
    QString target;             // the Vorn file written
    bool damaged = false;       // the Access file could be opened but not read
    bool backupMissing = false; // refused: no snapshot of the existing target could be made
};

// The Vorn file an Access file is brought into when none is named: "<name> (Vorn).MDB" beside it.
QString besideAccessFile(const QString& accessPath);

// Brings the tables of an Access file of Vorn 1.0 (the four tables by their names, with their
// fields) into a Vorn file: the target, or a new file made beside the Access file, whose heading
// row they replace. All tables in one transaction; the Access file is only read. Tables of other
// names or fields are left out and named in the report; a file with none of the four is refused.
// An existing target is checked and copied first, as every bulk change does (BulkChange).
bool importVornAccessFile(const QString& accessPath, const QString& target, VornImportReport& report,
                          bool goOnWithoutBackup = false);

} // namespace exchange
