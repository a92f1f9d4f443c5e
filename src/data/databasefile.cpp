/*
 * Keeps one name for the whole process in a function-local static, which starts as
 * Database::defaultFileName until choose() overwrites it, and makes file names absolute.
 */
#include "data/databasefile.h"

#include "data/database.h"
#include "data/serverconnection.h"

#include <QFileInfo>

namespace {

QString& chosen()
{
    static QString fileName = Database::defaultFileName;
    return fileName;
}

} // namespace

namespace databaseFile {

QString name()
{
    return chosen();
}

void choose(const QString& fileName)
{
    chosen() = fileName;
}

QString absolute(const QString& fileName)
{
    return isServerAddress(fileName) ? fileName : QFileInfo(fileName).absoluteFilePath();
}

} // namespace databaseFile
