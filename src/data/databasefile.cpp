/*
 * Holds the name in a function-local static, built on first use, so earlier reads get the default.
 */
#include "data/databasefile.h"

#include "data/database.h"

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

} // namespace databaseFile
