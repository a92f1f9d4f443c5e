#include "data/exporttarget.h"

#include "data/serverconnection.h"
#include "data/snapshot.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <optional>
#include <sys/stat.h>

namespace {

struct FileIdentity
{
    dev_t device = 0;
    ino_t inode = 0;
    bool operator==(const FileIdentity&) const = default;
};

// The file a path leads to, links followed; none when nothing is there.
std::optional<FileIdentity> identity(const QString& path)
{
    struct stat status = {};
    if (::stat(QFile::encodeName(path).constData(), &status) != 0)
        return std::nullopt;
    return FileIdentity{status.st_dev, status.st_ino};
}

bool sameFile(const std::optional<FileIdentity>& one, const std::optional<FileIdentity>& other)
{
    return one && other && *one == *other;
}

// Whether two paths name one file: the same device and inode where either is there, else (a file
// not made yet) the same name in the same folder.
bool samePlace(const QString& path, const std::optional<FileIdentity>& pathIdentity, const QString& other)
{
    const std::optional<FileIdentity> otherIdentity = identity(other);
    if (pathIdentity || otherIdentity)
        return sameFile(pathIdentity, otherIdentity);
    const QFileInfo one(path);
    const QFileInfo two(other);
    return one.fileName() == two.fileName() &&
           sameFile(identity(one.absolutePath()), identity(two.absolutePath()));
}

} // namespace

QString forbiddenExportTarget(const QString& databasePath, const QString& target, WrittenFile written)
{
    // A book on a server has no file here that an export could overwrite: its address is no path.
    if (isServerAddress(databasePath))
        return {};
    const bool report = written == WrittenFile::Report;
    const QString cannot = report ? QStringLiteral("Cannot write the report to %1").arg(target)
                                  : QStringLiteral("Cannot export to %1").arg(target);
    const QFileInfo database(databasePath);
    const std::optional<FileIdentity> targetIdentity = identity(target);
    // The folder a new file of that name would be made in.
    const std::optional<FileIdentity> targetFolder = identity(QFileInfo(target).absolutePath());

    if (samePlace(target, targetIdentity, database.absoluteFilePath()))
        return QStringLiteral("%1: it is the database file %2 itself, which %3 would destroy. Nothing was "
                              "written; choose another file.")
            .arg(cannot, QDir::toNativeSeparators(database.absoluteFilePath()),
                 report ? QStringLiteral("the report") : QStringLiteral("the export"));

    for (const char* suffix : {"-wal", "-shm", "-journal"}) {
        const QString companion = database.absoluteFilePath() + QLatin1String(suffix);
        if (samePlace(target, targetIdentity, companion))
            return QStringLiteral("%1: it is %2, where SQLite keeps the changes of the "
                                  "database file %3; writing it would damage the database. Nothing was "
                                  "written; choose another file.")
                .arg(cannot, QDir::toNativeSeparators(companion),
                     QDir::toNativeSeparators(database.absoluteFilePath()));
    }

    // The backups folder chosen for the file, and the one beside it: the folder itself and the
    // copies in it (a file of that folder under another name, a new file in it).
    QStringList folders{snapshotFolder(databasePath, loadSnapshotSettings(databasePath)),
                        database.absoluteFilePath() + QStringLiteral(".backups")};
    folders.removeDuplicates();
    for (const QString& folder : folders) {
        const std::optional<FileIdentity> folderIdentity = identity(folder);
        bool inFolder = samePlace(target, targetIdentity, folder) || sameFile(targetFolder, folderIdentity);
        const QFileInfoList copies = QDir(folder).entryInfoList(QDir::Files | QDir::Hidden | QDir::System);
        for (qsizetype i = 0; !inFolder && targetIdentity && i < copies.size(); ++i)
            inFolder = sameFile(targetIdentity, identity(copies[i].absoluteFilePath()));
        if (inFolder)
            return QStringLiteral("%1: it is in %2, the backups folder of the database "
                                  "file %3, which keeps the copies to go back to. Nothing was written; "
                                  "choose another file.")
                .arg(cannot, QDir::toNativeSeparators(folder),
                     QDir::toNativeSeparators(database.absoluteFilePath()));
    }
    return {};
}
