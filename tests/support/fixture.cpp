/*
 * Gives the tests a throwaway database and ways to look at what the program did to it from
 * outside. WorkFolder moves the process into a temporary folder and has newdb make the database
 * there, while its sql goes through a connection of its own. MessageLog takes over the message
 * boxes for as long as it lives. The remaining functions examine files, PDF text, locks and the
 * progress window. A broken setup ends the whole run through qFatal, whereas a missing Access
 * fixture skips or fails just the one case.
 */
#include "fixture.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QSettings>
#include <sqlite3.h>

WorkFolder::WorkFolder(bool withDatabase) : previous(QDir::currentPath())
{
    // From here on, files named without a folder land in the temporary one.
    QDir::setCurrent(folder.path());
    // Settings the program keeps (the backup folder and numbers) stay in the folder, away from the
    // user's own.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope,
                       folder.filePath(QStringLiteral(".config")));
    if (withDatabase && !makeDatabase(databasePath()))
        qFatal("newdb could not make a database in %s", qPrintable(folder.path()));
}

WorkFolder::~WorkFolder()
{
    // The body runs before the members are destroyed, so the process has left the folder by the
    // time QTemporaryDir removes it.
    QDir::setCurrent(previous);
}

QString WorkFolder::databasePath() const
{
    return folder.filePath(QStringLiteral("INVENTORY.MDB"));
}

bool WorkFolder::makeDatabase(const QString& path)
{
    const QString newdb = qEnvironmentVariable("VORN_NEWDB");
    if (newdb.isEmpty())
        qFatal("VORN_NEWDB is not set (CTest sets it)");
    // execute waits for the program to end. A crash or a failed start gives a negative number, so
    // both count as failure here.
    return QProcess::execute(newdb, {path}) == 0;
}

QStringList WorkFolder::sql(const QString& statement, const QStringList& values) const
{
    sqlite3* db = nullptr;
    QStringList rows;
    if (sqlite3_open_v2(databasePath().toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr) !=
        SQLITE_OK)
        qFatal("cannot open the test database");
    // Waits up to five seconds for a lock held by the program under test instead of failing at
    // once.
    sqlite3_busy_timeout(db, 5000);
    sqlite3_stmt* query = nullptr;
    const QByteArray text = statement.toUtf8();
    if (sqlite3_prepare_v2(db, text.constData(), -1, &query, nullptr) != SQLITE_OK)
        qFatal("bad test SQL: %s (%s)", text.constData(), sqlite3_errmsg(db));
    for (int i = 0; i < values.size(); ++i) {
        const QByteArray value = values[i].toUtf8();
        // Parameters count from 1. SQLITE_TRANSIENT makes SQLite copy the text, which is needed
        // because value is gone before the statement runs.
        sqlite3_bind_text(query, i + 1, value.constData(), static_cast<int>(value.size()), SQLITE_TRANSIENT);
    }
    int code;
    while ((code = sqlite3_step(query)) == SQLITE_ROW) {
        QStringList cells;
        for (int c = 0; c < sqlite3_column_count(query); ++c) {
            const auto* cell = reinterpret_cast<const char*>(sqlite3_column_text(query, c));
            // NULL reads as "<null>", so a test can tell it from an empty text.
            cells << (cell ? QString::fromUtf8(cell) : QStringLiteral("<null>"));
        }
        rows << cells.join(QLatin1Char('|'));
    }
    // A failure while running, such as a broken constraint, becomes the last row instead of ending
    // the run, so a test can expect it. The message is read before the statement and the
    // connection are closed.
    if (code != SQLITE_DONE)
        rows << QStringLiteral("error: ") + QString::fromUtf8(sqlite3_errmsg(db));
    sqlite3_finalize(query);
    sqlite3_close(db);
    return rows;
}

MessageLog::MessageLog()
{
    // The recorder keeps a pointer to this object, so it must be removed before the object goes;
    // the destructor does that.
    platform::setMessageRecorder([this](const QString& text, platform::MessageButtons buttons) {
        texts << text;
        if (!answers.isEmpty())
            return answers.takeFirst();
        return buttons == platform::MessageButtons::YesNo ? platform::MessageAnswer::No
                                                          : platform::MessageAnswer::Ok;
    });
}

MessageLog::~MessageLog()
{
    platform::setMessageRecorder(nullptr);
}

QString accessFixture(const QString& name, std::source_location caller)
{
    // CTest sets the folder; run by hand, a test looks beside its source tree.
    QString folder = qEnvironmentVariable("VORN_FIXTURES_DIR");
    if (folder.isEmpty())
        folder = QDir(qEnvironmentVariable("VORN_SOURCE_DIR")).filePath(QStringLiteral("../shared/fixtures"));
    const QString path = QDir::cleanPath(QDir(folder).filePath(QStringLiteral("access/") + name));
    if (QFileInfo::exists(path))
        return path;
    const QByteArray missing =
        QStringLiteral(
            "the Access fixture %1 is missing: the shared fixtures come from the folder shared beside the "
            "repository (cmake -DVORN_FIXTURES_DIR=FOLDER names another), which a clone of the repository "
            "alone does not have")
            .arg(path)
            .toUtf8();
    // Both calls report the caller's file and line. Neither leaves this function, hence the empty
    // path that tells the case to return.
    if (qEnvironmentVariable("VORN_REQUIRE_FIXTURES") == QLatin1String("1"))
        QTest::qFail((missing + " (VORN_REQUIRE_FIXTURES=1)").constData(), caller.file_name(),
                     static_cast<int>(caller.line()));
    else
        QTest::qSkip(missing.constData(), caller.file_name(), static_cast<int>(caller.line()));
    return {};
}

QByteArray fileDigest(const QString& path)
{
    // Tested before opening, since opening a pipe could already block. A folder gives this answer
    // too.
    if (QFileInfo(path).exists() && !QFileInfo(path).isFile())
        return QByteArrayLiteral("<not a regular file>");
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArrayLiteral("<no file>");
    return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256).toHex();
}

void writeFile(const QString& path, const QByteArray& content)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(content);
}

QStringList pdfPages(const QString& pdfPath)
{
    QProcess process;
    process.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdfPath, QStringLiteral("-")});
    // A pdftotext that is not installed, takes longer than a minute or fails gives an empty list,
    // so the caller's search for text fails rather than hangs.
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0)
        return {};
    QString text = QString::fromUtf8(process.readAllStandardOutput());
    // Covers the Latin ligatures U+FB00 to U+FB06. Compatibility normalization splits them: U+FB02
    // becomes "fl", so a search for plain words finds them.
    for (char16_t ligature = 0xFB00; ligature <= 0xFB06; ++ligature)
        text.replace(QChar(ligature), QString(QChar(ligature)).normalized(QString::NormalizationForm_KC));
    QStringList pages = text.split(u'\f');
    if (!pages.isEmpty() && pages.last().trimmed().isEmpty())
        pages.removeLast(); // pdftotext ends every page with a form feed
    return pages;
}

bool fileIsFree(const QString& databasePath)
{
    sqlite3* other = nullptr;
    sqlite3_open_v2(databasePath.toUtf8().constData(), &other, SQLITE_OPEN_READWRITE, nullptr);
    // BEGIN IMMEDIATE asks for the write lock straight away, and with no busy timeout set it fails
    // at once when another connection holds it. ROLLBACK gives the lock back.
    const bool free =
        sqlite3_exec(other, "BEGIN IMMEDIATE; ROLLBACK", nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_close(other);
    return free;
}

QWidget* shownWorkProgress()
{
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (widget->objectName() == QLatin1String("workProgress") && widget->isVisible())
            return widget;
    }
    return nullptr;
}
