#pragma once

#include <QFile>
#include <QSaveFile>
#include <QString>
#include <cerrno>
#include <cstring>
#include <memory>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

// Where the rows go: a regular file (or a new one) is written under a temporary name and renamed
// only when complete, its mode and owner kept; anything else that is there already (a device such
// as /dev/stdout or /dev/null, a named pipe) is written in place, as shell tools do. The table
// exports, the shopping list and the reports' figures from the command line write through it.
class ExportFile
{
public:
    explicit ExportFile(const QString& path) : path(path)
    {
        struct stat status = {};
        if (::stat(QFile::encodeName(path).constData(), &status) == 0) {
            existing = status;
            inPlace = !S_ISREG(status.st_mode);
            // The program's own standard output under one of its names (/dev/stdout, /dev/fd/1):
            // written on that descriptor as it stands, so that "> file" and ">> file" hold the rows.
            struct stat output = {};
            toOutput = ::fstat(STDOUT_FILENO, &output) == 0 && output.st_dev == status.st_dev &&
                       output.st_ino == status.st_ino;
            inPlace = inPlace || toOutput;
        }
        if (inPlace)
            device = std::make_unique<QFile>(path);
        else
            device = std::make_unique<QSaveFile>(path);
    }

    // Empty when open; else what stops the export.
    QString open()
    {
        if (existing && S_ISDIR(existing->st_mode))
            return QStringLiteral("Cannot write %1: it is a folder; give the name of a file.").arg(path);
        // Unbuffered: a write that fails (a full disk) says so at once, with the system's reason.
        const QIODevice::OpenMode mode = QIODevice::WriteOnly | QIODevice::Unbuffered;
        const bool opened =
            toOutput ? static_cast<QFile&>(*device).open(STDOUT_FILENO, mode, QFileDevice::DontCloseHandle)
                     : device->open(mode);
        if (!opened)
            return failure(errno);
        if (existing && !inPlace) {
            // The new file takes the place of the old one with its mode and, where this process may
            // give them (root, or a group of the user's), its owner and group; else it is the user's.
            const int handle = device->handle();
            ::fchmod(handle, existing->st_mode & 07777);
            if (::fchown(handle, existing->st_uid, existing->st_gid) != 0 &&
                ::fchown(handle, static_cast<uid_t>(-1), existing->st_gid) != 0)
                ::fchmod(handle, existing->st_mode & 0777);
        }
        return {};
    }

    bool write(const QByteArray& bytes)
    {
        errno = 0;
        if (device->write(bytes) == bytes.size())
            return true;
        writeError = errno ? errno : EIO;
        return false;
    }

    void cancel()
    {
        if (auto* saving = dynamic_cast<QSaveFile*>(device.get()))
            saving->cancelWriting();
    }

    // Empty when every byte went out; else the message.
    QString finish()
    {
        if (writeError) {
            cancel();
            return failure(writeError);
        }
        if (auto* saving = dynamic_cast<QSaveFile*>(device.get())) {
            errno = 0;
            if (!saving->commit())
                return failure(errno);
            return {};
        }
        device->close();
        return {};
    }

    bool writesInPlace() const { return inPlace; }
    bool writesStandardOutput() const { return toOutput; }

private:
    QString failure(int error) const
    {
        const QString kept = inPlace    ? QString()
                             : existing ? QStringLiteral(" Nothing was written; the file is as it was.")
                                        : QStringLiteral(" Nothing was written.");
        if (error == ENOSPC || error == EDQUOT)
            return QStringLiteral(
                       "Cannot write %1: the disk is full.%2 Make room on that disk and try again.")
                .arg(path, kept);
        QString reason = device->errorString();
        if (error && (reason.isEmpty() || reason == QLatin1String("Unknown error")))
            reason = QString::fromLocal8Bit(std::strerror(error));
        return QStringLiteral("Cannot write %1: %2.%3").arg(path, reason, kept);
    }

    QString path;
    std::optional<struct stat> existing;
    bool inPlace = false;
    bool toOutput = false;
    std::unique_ptr<QFileDevice> device;
    int writeError = 0;
};
