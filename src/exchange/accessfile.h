#pragma once

#include "exchange/rowsource.h"

#include <QString>
#include <QStringList>
#include <memory>

namespace exchange {

// True when the file starts as a Microsoft Access database does (Jet 3, Jet 4 or ACE).
bool isAccessFile(const QString& path);

// An Access database (.mdb of Jet 3 or Jet 4, .accdb) opened read-only through mdbtools' libmdb.
// The file is never written.
class AccessFile
{
public:
    ~AccessFile();
    AccessFile(const AccessFile&) = delete;
    AccessFile& operator=(const AccessFile&) = delete;

    // Null, with a message in error, when the file is not an Access database or cannot be read.
    static std::unique_ptr<AccessFile> open(const QString& path, QString& error);

    QString path() const { return filePath; }
    // The user tables, system tables left out.
    QStringList tables() const { return tableNames; }
    // The rows of one table; null, with a message in error, when it cannot be read.
    std::unique_ptr<RowSource> table(const QString& name, QString& error);

private:
    struct Handle;
    AccessFile() = default;
    QString filePath;
    QStringList tableNames;
    std::unique_ptr<Handle> handle;
};

} // namespace exchange
