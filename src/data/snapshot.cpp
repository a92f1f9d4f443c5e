/*
 * Makes, checks, lists and thins out dated backup copies of a book. takeSnapshot() readies the
 * folder, has the copy made, and removes surplus old copies only once the new one stands. A book
 * in a file is copied under a temporary name, checked, synced and then renamed; a book on a server
 * goes through bookcopy. No index is kept: time and kind are written into the file name, and
 * listing, rotation and the daily check all read them back from there. Trouble in making a copy
 * comes back as a SnapshotResult with a text for the user.
 */
#include "data/snapshot.h"

#include "data/bookcopy.h"
#include "data/database.h"
#include "data/dataerror.h"
#include "data/serverbackupfolder.h"
#include "data/serverconnection.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QSettings>
#include <QStorageInfo>
#include <QUrl>
#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

struct KindName
{
    SnapshotKind kind;
    const char* name;
};

// These names become part of the file names and are read back by listSnapshots(). Copies made
// under a name that is later changed here would no longer be listed, rotated or counted as
// today's.
constexpr KindName kindNames[] = {
    {SnapshotKind::Daily, "daily"},
    {SnapshotKind::BeforeBalanceRun, "before balance run"},
    {SnapshotKind::BeforeImport, "before import"},
    {SnapshotKind::BeforeUpgrade, "before upgrade"},
    {SnapshotKind::BeforeRestore, "before restore"},
    {SnapshotKind::Manual, "manual"},
};

// Every part has a fixed width and runs from year to second, so names sort by time. The pattern in
// listSnapshots() has to match this format.
const QString stampFormat = QStringLiteral("yyyy-MM-dd HH.mm.ss");
const QString snapshotSuffix = QStringLiteral(".MDB");
// As the last part of the name it keeps unfinished copies out of listSnapshots(), which asks for
// names ending in .MDB.
const QString partSuffix = QStringLiteral(".part");

// Returned by reference so that setSnapshotClock() can replace it; while it is empty, now() uses
// the system's time.
SnapshotClock& snapshotClock()
{
    static SnapshotClock source;
    return source;
}

QDateTime now()
{
    return snapshotClock() ? snapshotClock()() : QDateTime::currentDateTime();
}

QSettings vornSettings()
{
    return QSettings(QStringLiteral("Vorn"), QStringLiteral("Vorn"));
}

// One key per database file (or server book's address); QSettings reads '/' as a group separator,
// so the path is encoded.
QString folderKey(const QString& databasePath)
{
    // A relative path is made absolute first, so that one file has one key whatever the working
    // directory is.
    const QString absolute =
        isServerAddress(databasePath) ? databasePath : QFileInfo(databasePath).absoluteFilePath();
    return QStringLiteral("backups/folders/") + QString::fromLatin1(QUrl::toPercentEncoding(absolute));
}

QString failedText(const QString& databasePath, const QString& why)
{
    return QStringLiteral("No backup of %1 could be made: %2. Vorn goes on without it.")
        .arg(QFileInfo(databasePath).fileName(), why);
}

// Counts 1024 * 1024 bytes to the megabyte: 1572864 bytes read as "1.5 MB".
QString megabytes(qint64 bytes)
{
    return QString::number(static_cast<double>(bytes) / (1024.0 * 1024.0), 'f', 1) + QStringLiteral(" MB");
}

SnapshotResult failure(SnapshotResult::Outcome outcome, const QString& reason)
{
    SnapshotResult result;
    result.outcome = outcome;
    result.reason = reason;
    return result;
}

constexpr mode_t privateFolder = 0700;
constexpr mode_t privateCopy = 0600;

// Reads errno, so it must be called before another system call can overwrite the value.
QString systemError()
{
    return QString::fromLocal8Bit(std::strerror(errno));
}

// Makes the folder on first use, for the user alone, and mends one of the user's own that the
// user cannot write into (or, for the default folder beside the file, that others may enter). A
// folder of someone else's is left as it is. An empty text when it is there and can be written.
QString ensureFolder(const QString& folder, bool defaultFolder)
{
    const QByteArray name = QFile::encodeName(folder);
    const QFileInfo info(folder);
    if (info.exists() && !info.isDir())
        return QStringLiteral("%1 is a file, not a folder").arg(folder);
    if (!info.exists()) {
        // mkpath leaves the mode to the umask, hence the chmod after it. That reaches only the
        // last folder of the path, not parents made along the way.
        if (!QDir().mkpath(folder))
            return QStringLiteral("the folder %1 cannot be created (%2)").arg(folder, systemError());
        ::chmod(name.constData(), privateFolder);
    }
    struct stat status = {};
    // Only a folder owned by the effective user has its mode changed.
    if (::stat(name.constData(), &status) == 0 && status.st_uid == ::geteuid()) {
        const bool writable = ::access(name.constData(), W_OK | X_OK) == 0;
        // Any mode but exactly 0700 counts as shared, so a default folder at 0755 is narrowed even
        // when it can be written.
        const bool shared = defaultFolder && (status.st_mode & 0777) != privateFolder;
        // A folder the user chose only gains the owner's bits and keeps the others: 0555 becomes
        // 0755. The default folder is set to 0700 outright.
        if (!writable || shared)
            ::chmod(name.constData(),
                    defaultFolder ? privateFolder : (status.st_mode & 07777) | privateFolder);
    }
    // The results of the chmod calls above are not looked at; this test alone decides whether the
    // folder can be used.
    if (::access(name.constData(), W_OK | X_OK) != 0)
        return QStringLiteral("the folder %1 cannot be written (%2)").arg(folder, systemError());
    return {};
}

// Keeps the bare cause beside the full sentence, and marks the failure as the folder's, so that a
// caller can tell it from a failed copy.
SnapshotResult unusableFolder(const QString& source, const QString& cause)
{
    SnapshotResult result = failure(SnapshotResult::Outcome::Failed, failedText(source, cause));
    result.folderUnusable = true;
    result.cause = cause;
    return result;
}

// A half-written snapshot of a process that was killed: "<name>.<pid>.part", and the journal SQLite
// keeps beside it while writing, of a pid that is gone.
void removeAbandonedParts(const QString& folder)
{
    // Matches the names takeSnapshot() builds, such as "... daily.MDB.4711.part" and the same with
    // "-journal"; the group captures the process number.
    static const QRegularExpression part(QStringLiteral("\\.(\\d+)\\.part(-journal)?$"));
    const QStringList names = QDir(folder).entryList({QStringLiteral("*.part*")}, QDir::Files | QDir::Hidden);
    for (const QString& name : names) {
        const QRegularExpressionMatch match = part.match(name);
        if (!match.hasMatch())
            continue;
        const pid_t writer = static_cast<pid_t>(match.captured(1).toLongLong());
        // Signal 0 sends nothing and only asks whether the process exists. ESRCH alone means it is
        // gone: a refusal for lack of rights means it is running under another user, and its file
        // must stay.
        if (writer != ::getpid() && ::kill(writer, 0) != 0 && errno == ESRCH)
            QFile::remove(QDir(folder).filePath(name));
    }
}

QString unusedName(const QString& folder, const QString& stem)
{
    const QDir dir(folder);
    QString name = stem + snapshotSuffix;
    // The first copy of a second has no number and the next ones count from 2: "... daily.MDB",
    // "... daily (2).MDB". listSnapshots() accepts both forms.
    for (int n = 2; dir.exists(name); ++n)
        name = QStringLiteral("%1 (%2)%3").arg(stem).arg(n).arg(snapshotSuffix);
    return dir.filePath(name);
}

// A statement on the connection ends with SQLITE_INTERRUPT once the flag is set.
void stopWhenSet(sqlite3* connection, const std::atomic<bool>* stop)
{
    // Without a flag the work can't be stopped.
    if (!stop)
        return;
    // SQLite calls this about every 1000 steps of its virtual machine, and a result other than 0
    // interrupts the statement. The connection keeps the bare pointer, so the flag must outlive
    // the statements run on it. The const_cast only fits the void pointer; the flag is just read.
    sqlite3_progress_handler(
        connection, 1000,
        [](void* flag) { return static_cast<const std::atomic<bool>*>(flag)->load() ? 1 : 0; },
        const_cast<std::atomic<bool>*>(stop));
}

// The flags let the same routine sync a file or, with O_DIRECTORY, a folder, whose sync is what
// makes a new name in it last through a power cut.
bool syncPath(const QString& path, int flags)
{
    const int descriptor = ::open(QFile::encodeName(path).constData(), flags);
    if (descriptor < 0)
        return false;
    const bool synced = ::fsync(descriptor) == 0;
    ::close(descriptor);
    return synced;
}

// The space the copy will take: the file's pages in use (VACUUM INTO leaves the free ones out).
qint64 pagesInUse(sqlite3* connection)
{
    // The error is left unread: a query that fails gives an empty text, which counts as 0 and
    // lowers the estimate instead of stopping the backup. With 1000 pages of 4096 bytes, 200 of
    // them free, the result is 3276800.
    QString error;
    const qint64 pages = firstValue(connection, "PRAGMA page_count", error).toLongLong();
    const qint64 free = firstValue(connection, "PRAGMA freelist_count", error).toLongLong();
    const qint64 size = firstValue(connection, "PRAGMA page_size", error).toLongLong();
    return std::max<qint64>(0, pages - free) * size;
}

} // namespace

QString snapshotKindName(SnapshotKind kind)
{
    for (const KindName& entry : kindNames) {
        if (entry.kind == kind)
            return QString::fromLatin1(entry.name);
    }
    // A kind without an entry in the table gives an empty name.
    return {};
}

std::optional<SnapshotKind> snapshotKindFromName(const QString& name)
{
    for (const KindName& entry : kindNames) {
        if (name == QLatin1String(entry.name))
            return entry.kind;
    }
    return std::nullopt;
}

SnapshotSettings loadSnapshotSettings(const QString& databasePath)
{
    const QSettings stored = vornSettings();
    SnapshotSettings settings;
    // The folder is stored for each book, while the two counts below are shared by all books of
    // the user.
    settings.folder = stored.value(folderKey(databasePath)).toString();
    // At least one copy is kept, even where the stored value is 0, negative or not a number (which
    // toInt() reads as 0).
    settings.keepDaily =
        std::max(1, stored.value(QStringLiteral("backups/keepDaily"), settings.keepDaily).toInt());
    settings.keepOthers =
        std::max(1, stored.value(QStringLiteral("backups/keepOthers"), settings.keepOthers).toInt());
    return settings;
}

void saveSnapshotSettings(const QString& databasePath, const SnapshotSettings& settings)
{
    // An empty folder stands for the default one. Its key is removed, and loading a missing key
    // gives the empty text again.
    QSettings stored = vornSettings();
    if (settings.folder.isEmpty())
        stored.remove(folderKey(databasePath));
    else
        stored.setValue(folderKey(databasePath), settings.folder);
    stored.setValue(QStringLiteral("backups/keepDaily"), settings.keepDaily);
    stored.setValue(QStringLiteral("backups/keepOthers"), settings.keepOthers);
}

QString snapshotFolder(const QString& databasePath, const SnapshotSettings& settings)
{
    // A folder the user chose goes before both defaults. Without one, a file /data/shop.MDB has
    // its copies in /data/shop.MDB.backups.
    if (!settings.folder.isEmpty())
        return QDir(settings.folder).absolutePath();
    if (isServerAddress(databasePath))
        return serverBackupFolder(databasePath);
    return QFileInfo(databasePath).absoluteFilePath() + QStringLiteral(".backups");
}

QList<SnapshotFile> listSnapshots(const QString& folder)
{
    // The kind is matched as briefly as possible, so that a trailing number falls to the optional
    // group: "before import (2)" gives the kind "before import".
    static const QRegularExpression pattern(
        QStringLiteral("^(\\d{4}-\\d\\d-\\d\\d \\d\\d\\.\\d\\d\\.\\d\\d) (.+?)(?: \\(\\d+\\))?\\.MDB$"));
    QList<SnapshotFile> found;
    const QDir dir(folder);
    const QStringList names = dir.entryList({QStringLiteral("*") + snapshotSuffix}, QDir::Files, QDir::Name);
    for (const QString& name : names) {
        const QRegularExpressionMatch match = pattern.match(name);
        if (!match.hasMatch())
            continue;
        // A file with an unknown kind or an impossible time, such as month 13, is passed over.
        // Since rotation works from this list, it never deletes such a file.
        const std::optional<SnapshotKind> kind = snapshotKindFromName(match.captured(2));
        const QDateTime taken = QDateTime::fromString(match.captured(1), stampFormat);
        if (kind && taken.isValid())
            found.append({dir.filePath(name), taken, *kind});
    }
    // The names sort by time; a second one of the same second sorts by its number.
    std::stable_sort(found.begin(), found.end(),
                     [](const SnapshotFile& a, const SnapshotFile& b) { return a.taken < b.taken; });
    return found;
}

int rotateSnapshots(const QString& folder, const SnapshotSettings& settings)
{
    // Manual copies are not collected here, so rotation never removes them.
    QHash<int, QList<QString>> byKind;
    for (const SnapshotFile& file : listSnapshots(folder)) {
        if (file.kind != SnapshotKind::Manual)
            byKind[static_cast<int>(file.kind)].append(file.path);
    }
    int removed = 0;
    for (auto kind = byKind.cbegin(); kind != byKind.cend(); ++kind) {
        // Each kind has its own quota: keepOthers holds for every kind other than daily
        // separately, not for all of them together.
        const int keep =
            kind.key() == static_cast<int>(SnapshotKind::Daily) ? settings.keepDaily : settings.keepOthers;
        const QList<QString>& paths = kind.value();
        // The paths run from oldest to newest, as listSnapshots() gives them, so the surplus is at
        // the front: of 10 copies with 7 to keep, the first 3 go. The newest stays even if the
        // settings say 0.
        for (qsizetype i = 0; i < paths.size() - std::max<qsizetype>(1, keep); ++i)
            removed += QFile::remove(paths[i]) ? 1 : 0;
    }
    return removed;
}

namespace {

// The server's copy is made as a new book is, in WAL mode; a backup is kept as a file's are (VACUUM
// INTO writes them with a rollback journal), so that reading one leaves no -wal and -shm beside it.
// A copy left in WAL mode is whole all the same.
void keepWithRollbackJournal(const QString& path)
{
    // Failures here are passed over, since the copy is already complete. SQLite may hand back a
    // connection even when opening fails, so the close is made in either case; closing a null one
    // does nothing.
    sqlite3* opened = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &opened,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOFOLLOW, nullptr) == SQLITE_OK)
        sqlite3_exec(opened, "PRAGMA journal_mode = DELETE", nullptr, nullptr, nullptr);
    sqlite3_close(opened);
}

// A book on a server is copied whole into a Vorn file (data/bookcopy.h), which takes its name only
// once complete and compared with the book. The folder of the server's copies, and the one that
// holds them, are the user's alone.
SnapshotResult takeServerSnapshot(const QString& address, SnapshotKind kind, const SnapshotSettings& settings,
                                  const std::atomic<bool>* stop, const SnapshotProgress& progress)
{
    using Outcome = SnapshotResult::Outcome;
    const QString folder = snapshotFolder(address, settings);
    const QString book = snapshotBookName(address);
    const auto failed = [&](QString why) {
        while (why.endsWith(u'.'))
            why.chop(1); // the copy's words end their own sentence
        return QStringLiteral("No backup of %1 could be made: %2. Vorn goes on without it.").arg(book, why);
    };
    const bool defaultFolder = settings.folder.isEmpty();
    // ensureFolder() sets the mode of just the folder it is given, so the one above the default
    // folder is readied first in a call of its own. With a folder the user chose, the one above it
    // is left alone.
    QString error = defaultFolder ? ensureFolder(QFileInfo(folder).absolutePath(), true) : QString();
    if (error.isEmpty())
        error = ensureFolder(folder, defaultFolder);
    if (!error.isEmpty()) {
        SnapshotResult result = failure(Outcome::Failed, failed(error));
        result.folderUnusable = true;
        result.cause = error;
        return result;
    }
    const QString finalPath =
        unusedName(folder, now().toString(stampFormat) + QLatin1Char(' ') + snapshotKindName(kind));
    const bookcopy::Outcome copy = bookcopy::copyBook(address, finalPath, progress, stop);
    if (!copy.ok)
        return failure(Outcome::Failed, failed(copy.message));
    // From here on the copy has its final name, so trouble in these last steps doesn't turn the
    // result into a failure. Rotation comes after the copy, so a failed backup never costs an
    // older one.
    keepWithRollbackJournal(finalPath);
    syncPath(folder, O_RDONLY | O_DIRECTORY);
    rotateSnapshots(folder, settings);
    SnapshotResult result;
    result.outcome = Outcome::Taken;
    result.path = finalPath;
    return result;
}

} // namespace

SnapshotResult takeSnapshot(const QString& databasePath, SnapshotKind kind, const SnapshotSettings& settings,
                            const std::atomic<bool>* stop, const SnapshotProgress& progress)
{
    using Outcome = SnapshotResult::Outcome;
    // Has to come first: everything below treats the path as one of a local file.
    if (isServerAddress(databasePath))
        return takeServerSnapshot(databasePath, kind, settings, stop, progress);
    const QString source = QFileInfo(databasePath).absoluteFilePath();
    // Looked at before the folder is readied, so that a wrong path doesn't leave an empty backup
    // folder behind.
    struct stat sourceStat = {};
    if (::stat(QFile::encodeName(source).constData(), &sourceStat) != 0)
        return failure(Outcome::Failed, failedText(source, QStringLiteral("the file cannot be read")));

    const QString folder = snapshotFolder(source, settings);
    if (const QString error = ensureFolder(folder, settings.folder.isEmpty()); !error.isEmpty())
        return unusableFolder(source, error);
    removeAbandonedParts(folder);

    QString error;
    const ReadOnlyConnection connection = openReadOnly(source, error);
    if (!connection)
        return failure(Outcome::Failed, failedText(source, error));
    // Set on the source's connection, so the flag can also end the long copying statement.
    stopWhenSet(connection.get(), stop);

    // Space short: skip rather than fill the disk (a tenth more for the copy's own pages).
    const qint64 needed = pagesInUse(connection.get()) * 11 / 10 + 64 * 1024;
    const QStorageInfo storage(folder);
    // A negative number means that the free space is unknown, and the copy is then tried anyway.
    // For 10000000 bytes in use, needed comes to 11065536.
    if (storage.isValid() && storage.bytesAvailable() >= 0 && storage.bytesAvailable() < needed) {
        return failure(
            Outcome::Skipped,
            QStringLiteral("The backup of %1 was skipped: %2 has %3 free and the copy needs about %4. "
                           "Vorn goes on without it.")
                .arg(QFileInfo(source).fileName(), folder, megabytes(storage.bytesAvailable()),
                     megabytes(needed)));
    }

    const QString finalPath =
        unusedName(folder, now().toString(stampFormat) + QLatin1Char(' ') + snapshotKindName(kind));
    // The process number tells removeAbandonedParts() whose file it is. The part lies in the same
    // folder as the final name, so the rename stays within one file system and shows either no
    // copy or a whole one.
    const QString partPath = QStringLiteral("%1.%2%3").arg(finalPath).arg(::getpid()).arg(partSuffix);
    const QByteArray partName = QFile::encodeName(partPath);

    // The copy is made in an empty file for the user alone, whatever the umask.
    const int created = ::open(partName.constData(), O_CREAT | O_EXCL | O_WRONLY, privateCopy);
    // O_EXCL makes this fail if the name is already there, so no existing file or link is written
    // through. VACUUM INTO accepts the new file because it is empty.
    if (created < 0)
        return unusableFolder(
            source, QStringLiteral("the folder %1 cannot be written (%2)").arg(folder, systemError()));
    ::fchmod(created, privateCopy);
    ::close(created);

    // Each way out between here and the rename goes through this, so that neither the part nor its
    // journal stays in the folder.
    const auto abandon = [&](Outcome outcome, const QString& reason) {
        QFile::remove(partPath);
        QFile::remove(partPath + QStringLiteral("-journal"));
        return failure(outcome, reason);
    };

    const CheckedCopy copy = writeCheckedCopy(connection.get(), partPath, stop);
    // The disk can still fill up after the estimate above, for instance through other programs, so
    // this ends as a skipped backup too.
    if (copy.outcome == CheckedCopy::Outcome::DiskFull) {
        return abandon(Outcome::Skipped,
                       QStringLiteral("The backup of %1 was skipped: the disk holding %2 is "
                                      "full. Vorn goes on without it.")
                           .arg(QFileInfo(source).fileName(), folder));
    }
    if (!copy.sound()) {
        SnapshotResult failed = abandon(Outcome::Failed, failedText(source, copy.reason()));
        // Tells a damaged book apart from a copy that merely failed, which abandon() alone would
        // not show.
        failed.sourceDamaged = copy.outcome == CheckedCopy::Outcome::SourceDamaged;
        return failed;
    }
    // The contents must be on disk before the rename. Otherwise a power cut could leave the final
    // name on an incomplete file.
    if (!syncPath(partPath, O_RDONLY))
        return abandon(Outcome::Failed,
                       failedText(source, QStringLiteral("the copy could not be written to disk")));
    if (::rename(partName.constData(), QFile::encodeName(finalPath).constData()) != 0) {
        return abandon(Outcome::Failed,
                       failedText(source, QStringLiteral("the copy could not be named (%1)")
                                              .arg(QString::fromLocal8Bit(std::strerror(errno)))));
    }
    // Makes the new name itself last; the copy is whole either way, so the result is not looked
    // at.
    syncPath(folder, O_RDONLY | O_DIRECTORY);
    rotateSnapshots(folder, settings);

    SnapshotResult result;
    result.outcome = Outcome::Taken;
    result.path = finalPath;
    return result;
}

QString snapshotFolderProblem(const QString& databasePath, const SnapshotSettings& settings)
{
    const QString folder = snapshotFolder(QFileInfo(databasePath).absoluteFilePath(), settings);
    // This readies the folder just as a backup would, so asking may create it or change its mode.
    if (QString error = ensureFolder(folder, settings.folder.isEmpty()); !error.isEmpty())
        return error;
    // A read-only mount (which stops root too).
    if (::access(QFile::encodeName(folder).constData(), W_OK | X_OK) != 0)
        return QStringLiteral("the folder %1 cannot be written (%2)").arg(folder, systemError());
    return {};
}

SnapshotResult takeSnapshot(const QString& databasePath, SnapshotKind kind)
{
    return takeSnapshot(databasePath, kind, loadSnapshotSettings(databasePath));
}

SnapshotResult takeSnapshot(const Database& database, SnapshotKind kind)
{
    // A copy by the path would be of the file now there, under the name of the one open here;
    // and its connection could take the open file's log at the path for its own.
    try {
        // Throws if the check fails, and the error's text becomes the reason of a failed result,
        // so callers handle it like any other.
        database.requireSameFile();
    } catch (const DataError& error) {
        return failure(SnapshotResult::Outcome::Failed, error.text);
    }
    return takeSnapshot(database.filePath(), kind);
}

bool dailySnapshotDue(const QString& databasePath, const SnapshotSettings& settings)
{
    const QDate today = now().date();
    const QList<SnapshotFile> existing = listSnapshots(snapshotFolder(databasePath, settings));
    // Goes by the calendar day, not by 24 hours: after a copy at 23:50 another is due at 00:10. An
    // empty or absent folder lists nothing, so a copy is due then too.
    return std::none_of(existing.cbegin(), existing.cend(), [&](const SnapshotFile& file) {
        return file.kind == SnapshotKind::Daily && file.taken.date() == today;
    });
}

SnapshotResult takeDailySnapshotIfDue(const QString& databasePath)
{
    // Loaded once for both steps, so the folder searched for today's copy is the one the new copy
    // goes to. After a failed try nothing is listed, and the next call tries again.
    const SnapshotSettings settings = loadSnapshotSettings(databasePath);
    if (!dailySnapshotDue(databasePath, settings)) {
        SnapshotResult result;
        result.outcome = SnapshotResult::Outcome::NotDue;
        return result;
    }
    return takeSnapshot(databasePath, SnapshotKind::Daily, settings);
}

QString snapshotBookName(const QString& databasePath)
{
    // A server book is called by the last part of its backup folder's path, so the messages don't
    // show the address.
    if (isServerAddress(databasePath))
        return QStringLiteral("the server book %1")
            .arg(QFileInfo(serverBackupFolder(databasePath)).fileName());
    return QFileInfo(databasePath).fileName();
}

void setSnapshotClock(SnapshotClock clock)
{
    snapshotClock() = std::move(clock);
}

void CloseReadOnlyConnection::operator()(sqlite3* connection) const
{
    // Accepts a null connection, and one with statements still open, which is then freed when the
    // last of them is finalized.
    sqlite3_close_v2(connection);
}

// The URI keeps a '?' or '#' of a folder name part of the path.
ReadOnlyConnection openReadOnly(const QString& path, QString& error)
{
    sqlite3* opened = nullptr;
    // The path's special characters are percent-encoded before the query is added, so the only '?'
    // that counts is this one. With mode=ro a missing file is an error and is not created.
    const QByteArray uri = QUrl::fromLocalFile(path).toEncoded() + "?mode=ro";
    const int code =
        sqlite3_open_v2(uri.constData(), &opened, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr);
    // Taken into ownership before the code is checked, because SQLite may give back a connection
    // along with an error, and that one needs closing too.
    ReadOnlyConnection connection(opened);
    if (code != SQLITE_OK) {
        error = QString::fromUtf8(opened ? sqlite3_errmsg(opened) : sqlite3_errstr(code));
        return {};
    }
    sqlite3_extended_result_codes(opened, 1);
    // Waits up to 5 seconds for another connection's lock before a statement fails as busy.
    sqlite3_busy_timeout(opened, 5000);
    return connection;
}

QString firstValue(sqlite3* connection, const char* sql, QString& error)
{
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(connection, sql, -1, &statement, nullptr) != SQLITE_OK) {
        error = QString::fromUtf8(sqlite3_errmsg(connection));
        return {};
    }
    // A NULL and a result without rows both give an empty text with no error, and error is written
    // only on failure. A caller that must tell these apart has to pass in an empty error.
    QString value;
    const int code = sqlite3_step(statement);
    if (code == SQLITE_ROW)
        value = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)));
    else if (code != SQLITE_DONE)
        error = QString::fromUtf8(sqlite3_errmsg(connection));
    // Only after the text has been copied into value, since finalizing frees the column's memory.
    sqlite3_finalize(statement);
    return value;
}

QString CheckedCopy::reason() const
{
    // The copy counts only once SQLite itself finds it sound.
    if (outcome == Outcome::CheckFailed)
        return QStringLiteral("the copy did not pass its check (%1)").arg(error);
    return error;
}

CheckedCopy writeCheckedCopy(sqlite3* source, const QString& target, const std::atomic<bool>* stop)
{
    CheckedCopy copy;
    sqlite3_stmt* vacuum = nullptr;
    int code = sqlite3_prepare_v2(source, "VACUUM INTO ?", -1, &vacuum, nullptr);
    if (code == SQLITE_OK) {
        const QByteArray name = target.toUtf8();
        // Bound as a value, so quotes in the path need no escaping.
        sqlite3_bind_text(vacuum, 1, name.constData(), static_cast<int>(name.size()), SQLITE_TRANSIENT);
        code = sqlite3_step(vacuum);
    }
    // Read before the finalize and any other call on this connection can replace the message.
    // After a success it holds no error and is cleared at the end.
    copy.error = QString::fromUtf8(sqlite3_errmsg(source));
    sqlite3_finalize(vacuum);
    if (code != SQLITE_DONE) {
        // The connection reports extended codes, whose low byte is the primary one: 779
        // (SQLITE_CORRUPT_INDEX) & 0xFF is 11, SQLITE_CORRUPT. A copy stopped by the flag matches
        // none of the cases and counts as NotWritten.
        const int primary = code & 0xFF;
        copy.outcome = primary == SQLITE_FULL ? CheckedCopy::Outcome::DiskFull
                       : primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB
                           ? CheckedCopy::Outcome::SourceDamaged
                           : CheckedCopy::Outcome::NotWritten;
        return copy;
    }
    QString error;
    // The copy is opened on a connection of its own, so the check reads what was written to the
    // file and not the source.
    const ReadOnlyConnection written = openReadOnly(target, error);
    if (written)
        stopWhenSet(written.get(), stop);
    const QString check = written ? firstValue(written.get(), "PRAGMA quick_check", error) : QString();
    if (check != QLatin1String("ok")) {
        copy.outcome = CheckedCopy::Outcome::CheckFailed;
        // If the check ran but found damage, its first finding serves as the error; if it could
        // not run, or was stopped, SQLite's message does.
        copy.error = error.isEmpty() ? check : error;
        return copy;
    }
    copy.outcome = CheckedCopy::Outcome::Sound;
    copy.error.clear();
    return copy;
}
