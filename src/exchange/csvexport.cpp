#include "exchange/csvexport.h"

#include "data/database.h"
#include "data/dataerror.h"
#include "data/decimal.h"
#include "data/statement.h"
#include "exchange/csv.h"
#include "exchange/exporttarget.h"

#include <QFile>
#include <QSaveFile>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace exchange {

namespace {

// The rows as a list shows them: its filter, its order (equal values in stored order).
QString selectText(const TableFields& table, const QueryDescription& rows)
{
    QStringList columns;
    for (const QString& field : table.fields)
        columns.append(quotedIdentifier(field));
    return QStringLiteral("SELECT %1 FROM %2")
               .arg(columns.join(QLatin1Char(',')), quotedIdentifier(table.name)) +
           rows.whereClause() + rows.orderByClause();
}

// An amount as the file holds it, every digit kept: in the stored form, a total without the
// blank before it that the Purchase window writes (spreadsheets read " 0.995" as text); in the
// regional form, with the locale's decimal separator and minus sign ("12.50" is "12,50", not
// "12,5"). A text that is not a number (possible in product) goes out as it is.
QString exportedAmount(const QString& stored, bool total, const ExportOptions& options)
{
    if (!Decimal::parse(stored, QLocale::c()))
        return stored;
    if (!options.regionalAmounts)
        return total && stored.startsWith(QLatin1Char(' ')) ? stored.mid(1) : stored;
    QString text = stored.trimmed();
    text.replace(QLatin1Char('.'), options.locale.decimalPoint());
    if (text.startsWith(QLatin1Char('-')))
        text.replace(0, 1, options.locale.negativeSign());
    return text;
}

} // namespace

namespace {

// Where the rows go: a regular file (or a new one) is written under a temporary name and renamed
// only when complete, its mode and owner kept; anything else that is there already (a device such
// as /dev/stdout or /dev/null, a named pipe) is written in place, as shell tools do.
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

} // namespace

ExportResult exportTable(const Database& database, const TableFields& table, const QString& path,
                         const ExportOptions& options, const ExportProgress& progress)
{
    ExportResult result;
    result.message = forbiddenExportTarget(database.filePath(), path);
    if (!result.message.isEmpty())
        return result;
    ExportFile file(path);
    result.message = file.open();
    if (!result.message.isEmpty())
        return result;
    try {
        // A filter is read through once more for a count: done only when nobody counted before.
        qint64 total = std::max<qint64>(options.knownRows, 0);
        if (progress && options.knownRows < 0) {
            Statement count(database.handle(),
                            QStringLiteral("SELECT count(*) FROM %1").arg(quotedIdentifier(table.name)) +
                                options.rows.whereClause());
            options.rows.bind(count);
            if (count.step())
                total = count.integer(0);
        }
        QByteArray buffer;
        buffer.reserve(1 << 20);
        for (int i = 0; i < table.fields.size(); ++i) {
            if (i > 0)
                buffer.append(options.delimiter);
            const QByteArray name = table.fields[i].toUtf8();
            appendCsvField(buffer, std::string_view(name.constData(), static_cast<size_t>(name.size())),
                           options.delimiter);
        }
        buffer.append("\r\n");

        // The amounts to look at: every one in the regional form; in the stored form only a total
        // that begins with its blank. The others go out as stored, byte for byte.
        std::vector<bool> amount;
        for (int i = 0; i < table.fields.size(); ++i)
            amount.push_back(options.regionalAmounts ? table.isDecimal(i) : table.isTotal(i));

        Statement rows(database.handle(), selectText(table, options.rows));
        options.rows.bind(rows);
        const int columns = static_cast<int>(table.fields.size());
        bool written = true;
        while (written && rows.step()) {
            for (int i = 0; i < columns; ++i) {
                if (i > 0)
                    buffer.append(options.delimiter);
                if (amount[static_cast<size_t>(i)] && !rows.isNull(i) &&
                    (options.regionalAmounts || rows.utf8(i).starts_with(' '))) {
                    // A stored text that is not a number (possible in product) goes out as it is.
                    const QByteArray text = exportedAmount(rows.text(i), table.isTotal(i), options).toUtf8();
                    appendCsvField(buffer,
                                   std::string_view(text.constData(), static_cast<size_t>(text.size())),
                                   options.delimiter);
                } else {
                    appendCsvField(buffer, rows.utf8(i), options.delimiter, rows.isNull(i));
                }
            }
            buffer.append("\r\n");
            ++result.rows;
            if (buffer.size() > (1 << 20) - 4096) {
                written = file.write(buffer);
                buffer.clear();
            }
            if (progress && result.rows % 4096 == 0 && !progress(result.rows, total)) {
                file.cancel();
                result.cancelled = true;
                result.message = file.writesInPlace()
                                     ? QStringLiteral("The export was cancelled.")
                                     : QStringLiteral("The export was cancelled; no file was written.");
                return result;
            }
        }
        if (written)
            file.write(buffer);
        if (progress)
            progress(result.rows, total);
    } catch (const DataError& error) {
        file.cancel();
        result.message = error.text;
        return result;
    }
    result.message = file.finish();
    result.toStandardOutput = file.writesStandardOutput();
    result.ok = result.message.isEmpty();
    return result;
}

} // namespace exchange
