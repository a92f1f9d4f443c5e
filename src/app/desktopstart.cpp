#include "app/desktopstart.h"

#include "data/newdatabase.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <cerrno>
#include <cstring>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace app {

namespace {

const QString databaseName = QStringLiteral("INVENTORY.MDB");

// A home to keep data in: an absolute path to an existing folder that belongs to this user, so
// that an empty or unset HOME never leads to "/" or to another user's folder.
bool usableHome(const QByteArray& path)
{
    struct stat info;
    return path.startsWith('/') && stat(path.constData(), &info) == 0 && S_ISDIR(info.st_mode) &&
           info.st_uid == geteuid();
}

QByteArray accountHome()
{
    long size = sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(size > 0 ? static_cast<std::size_t>(size) : 16384);
    passwd entry;
    passwd* found = nullptr;
    if (getpwuid_r(geteuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || !found || !found->pw_dir)
        return {};
    return QByteArray(found->pw_dir);
}

QString reasonText(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// mkdir -p, each folder made here for its owner alone (chmod after mkdir: the umask may take bits
// away, and the folder must stay usable whatever it is). Folders that exist are left as they are.
QString makeFolder(const QString& folder)
{
    const QStringList parts = folder.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    QString path;
    for (const QString& part : parts) {
        path += QLatin1Char('/') + part;
        const QByteArray encoded = QFile::encodeName(path);
        struct stat info;
        if (stat(encoded.constData(), &info) == 0) {
            if (S_ISDIR(info.st_mode))
                continue;
            const QString where =
                path == folder ? QStringLiteral("%1 is a file, not a folder: Vorn keeps your data in a "
                                                "folder of that name.")
                                     .arg(QDir::toNativeSeparators(path))
                               : QStringLiteral("Vorn keeps your data in the folder %1, but %2 is a file, "
                                                "not a folder.")
                                     .arg(QDir::toNativeSeparators(folder), QDir::toNativeSeparators(path));
            return where + QStringLiteral("\n\nRename or move that file, or set VORN_DATA_DIR to another "
                                          "folder, and start Vorn again.");
        }
        if (mkdir(encoded.constData(), 0700) != 0 && errno != EEXIST)
            return QStringLiteral("The folder %1 for your data cannot be made: %2.")
                .arg(QDir::toNativeSeparators(path), reasonText(errno));
        if (chmod(encoded.constData(), 0700) != 0)
            return QStringLiteral("The folder %1 for your data cannot be made private: %2.")
                .arg(QDir::toNativeSeparators(path), reasonText(errno));
    }
    return {};
}

} // namespace

QString desktopDataFolder(QString& failure)
{
    const QByteArray chosen = qgetenv("VORN_DATA_DIR");
    if (!chosen.isEmpty())
        return QDir::cleanPath(QFileInfo(QFile::decodeName(chosen)).absoluteFilePath());
    const QByteArray home = qgetenv("HOME");
    if (usableHome(home))
        return QDir::cleanPath(QFile::decodeName(home)) + QStringLiteral("/Vorn");

    // No home of our own in HOME: the desktop's standard data place, from the home the system names
    // for this user. A relative XDG_DATA_HOME is to be ignored, as the desktop's rules say.
    const QByteArray account = accountHome();
    const bool accountUsable = usableHome(account);
    if (accountUsable)
        qputenv("HOME", account);
    if (!qgetenv("XDG_DATA_HOME").startsWith('/'))
        qunsetenv("XDG_DATA_HOME");
    if (!accountUsable && qEnvironmentVariableIsEmpty("XDG_DATA_HOME")) {
        failure = QStringLiteral("Vorn cannot tell where to keep your data: HOME names no folder of "
                                 "yours, and the system names none either.\n\nSet VORN_DATA_DIR to the "
                                 "folder for your data and start Vorn again.");
        return {};
    }
    return QDir::cleanPath(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation));
}

DesktopDatabase prepareDesktopDatabase()
{
    DesktopDatabase result;
    const QString folder = desktopDataFolder(result.failure);
    if (folder.isEmpty())
        return result;
    result.failure = makeFolder(folder);
    if (!result.failure.isEmpty())
        return result;
    const QString file = folder + QLatin1Char('/') + databaseName;
    const QByteArray encoded = QFile::encodeName(file);
    struct stat info;
    // A file that is there (or a link to one) is opened as it is; anything else gets a fresh file,
    // which refuses a link that leads nowhere.
    if (stat(encoded.constData(), &info) != 0) {
        const std::string failure = schema::createDatabase(encoded.toStdString());
        if (!failure.empty()) {
            result.failure = QStringLiteral("No database file could be made for your data: %1.")
                                 .arg(QString::fromLocal8Bit(failure.c_str()));
            return result;
        }
    }
    result.file = file;
    return result;
}

} // namespace app
