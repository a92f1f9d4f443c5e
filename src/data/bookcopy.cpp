#include "data/bookcopy.h"

#include "data/bookcompare.h"
#include "data/copytarget.h"
#include "data/database.h"
#include "data/dataerror.h"
#include "data/schemaversion.h"
#include "data/serverconnection.h"
#include "data/statement.h"
#include "data/tablecopy.h"
#include "data/tablerows.h"

#include <QFileInfo>
#include <QUrl>
#include <QUrlQuery>

namespace bookcopy {

namespace {

using Refused = CopyTarget::Refused;

// Counts the rows of one stage and tells the progress every step, and at the end of a large one.
class Counter
{
public:
    Counter(Progress::Stage stage, qint64 total, const std::function<void(const Progress&)>& tell,
            const std::atomic<bool>* stop)
        : progress{stage, 0, total}, tell(tell), stop(stop)
    {
    }
    void step()
    {
        if (stop && stop->load())
            throw dataError(ErrCancelled);
        if (++progress.done % progressStep == 0 && tell)
            tell(progress);
    }
    void finish() const
    {
        if (tell && progress.total >= progressStep && progress.done % progressStep != 0)
            tell(progress);
    }

private:
    Progress progress;
    const std::function<void(const Progress&)>& tell;
    const std::atomic<bool>* stop;
};

// The source's rows as they are at one moment: the copy and the comparison read the same book,
// whatever another program writes meanwhile. Ends with the object.
class ReadSnapshot
{
public:
    explicit ReadSnapshot(const Database& book) : book(book)
    {
        Statement(book.handle(), book.onServer()
                                     ? QStringLiteral("BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY")
                                     : QStringLiteral("BEGIN"))
            .run();
    }
    ~ReadSnapshot()
    {
        try {
            Statement(book.handle(), QStringLiteral("ROLLBACK")).run();
        } catch (const DataError&) {
            // Nothing was written through it: a lost connection leaves nothing to end.
        }
    }
    ReadSnapshot(const ReadSnapshot&) = delete;
    ReadSnapshot& operator=(const ReadSnapshot&) = delete;

private:
    const Database& book;
};

// The book to copy, read through a read-only connection.
struct Source
{
    // A file's connection for writing, which writes nothing: it upgraded an older file as every
    // opening does, and closing last it takes away the log files the reading connection needed
    // beside the file (a read-only connection cannot). Null on a server, or where the file cannot
    // be opened for writing.
    std::unique_ptr<Database> keeper;
    std::unique_ptr<Database> book;
};

// A file of an older layout version that cannot be upgraded is refused.
Source openSource(const QString& from)
{
    Source source;
    if (!isServerAddress(from)) {
        try {
            source.keeper = std::make_unique<Database>(from);
        } catch (const DataError&) {
            // The reading opening below fails the same way and says why.
        }
    }
    source.book = std::make_unique<Database>(from, Database::Access::ReadOnly);
    if (!source.book->onServer()) {
        const int version = schemaversion::of(*source.book);
        if (version < schemaversion::newest()) {
            const std::optional<QString> notice = schemaversion::takeNotice();
            throw Refused{QStringLiteral("%1 is of the older layout version %2 and could not be upgraded%3")
                              .arg(source.book->filePath())
                              .arg(version)
                              .arg(notice ? QStringLiteral(": ") + *notice : QString())};
        }
    }
    return source;
}

bool sameBook(const QString& from, const QString& to)
{
    if (isServerAddress(from) || isServerAddress(to))
        return from == to;
    const QFileInfo first(from);
    const QFileInfo second(to);
    return first.absoluteFilePath() == second.absoluteFilePath() ||
           (first.exists() && first.canonicalFilePath() == second.canonicalFilePath());
}

// A book as a message names it before it is opened: a file by its path, a server's address without
// any password it may hold (which the opening refuses).
QString shownName(const QString& name)
{
    if (!isServerAddress(name))
        return QFileInfo(name).absoluteFilePath();
    QUrl address(name);
    QUrlQuery query(address);
    query.removeAllQueryItems(QStringLiteral("password"));
    address.setQuery(query);
    return address.toString(QUrl::RemovePassword);
}

QString sentence(QString text)
{
    while (text.endsWith(u'.') || text.endsWith(u' '))
        text.chop(1);
    return text;
}

Outcome refused(const QString& from, const QString& to, const QString& reason)
{
    return {false, QStringLiteral("could not copy %1 to %2: %3. Nothing was changed.")
                       .arg(shownName(from), shownName(to), sentence(reason))};
}

qint64 rowsOf(const Database& book)
{
    qint64 rows = 0;
    for (const tables::Table* table : tables::fileTables)
        rows += TableRows::count(book.handle(), *table);
    return rows;
}

// Writes every table into the target, then reads the copy back and compares it with the source.
// Returns the difference found, or an empty text.
QString copyAndCompare(const Database& source, const CopyTarget& target, qint64 total,
                       const std::function<void(const Progress&)>& progress, const std::atomic<bool>* stop)
{
    Counter copied(Progress::Stage::Copying, total, progress, stop);
    copyTables(source.handle(), target.connection(), [&] { copied.step(); });
    copied.finish();
    Counter compared(Progress::Stage::Comparing, total, progress, stop);
    const QString difference =
        bookcompare::firstDifference(source.handle(), target.connection(), [&] { compared.step(); });
    if (difference.isEmpty())
        compared.finish();
    return difference;
}

} // namespace

void copyTables(Connection source, Connection target, const std::function<void()>& rowCopied)
{
    for (const tables::Table* table : tables::fileTables) {
        TableRows rows(source, *table);
        try {
            tablecopy::copyRows(rows, target, rowCopied);
        } catch (DataError& error) {
            error.text = QStringLiteral("the table %1: %2").arg(table->tableName(), error.text);
            throw;
        }
    }
}

Outcome copyBook(const QString& from, const QString& to, const std::function<void(const Progress&)>& progress,
                 const std::atomic<bool>* stop)
{
    try {
        if (sameBook(from, to))
            return refused(from, to, QStringLiteral("a book cannot be copied onto itself"));
        // Before the source is opened (and perhaps upgraded): a file that is there already.
        if (!isServerAddress(to) && CopyTarget::fileExists(to))
            return refused(from, to,
                           QStringLiteral("%1 exists already: --copy makes a new file and never writes over "
                                          "one; give the name of a file that does not exist")
                               .arg(QFileInfo(to).absoluteFilePath()));
        const Source opened = openSource(from);
        const Database& source = *opened.book;
        const QString sourceName = source.onServer() ? source.bookName() : source.filePath();
        const ReadSnapshot snapshot(source);
        const qint64 total = rowsOf(source);
        CopyTarget target(to);
        try {
            const QString difference = copyAndCompare(source, target, total, progress, stop);
            if (!difference.isEmpty())
                return {false,
                        QStringLiteral("could not copy %1 to %2: the copy read back differs from the book "
                                       "(%3). Nothing was written: %4.")
                            .arg(sourceName, target.description(), difference, target.leftAsItWas())};
            const QString targetName = target.description();
            target.commit();
            return {
                true,
                QStringLiteral("copied %1 to %2: %3 %4 in %5 tables, read back and compared value by value")
                    .arg(sourceName, targetName)
                    .arg(total)
                    .arg(total == 1 ? QStringLiteral("row") : QStringLiteral("rows"))
                    .arg(std::size(tables::fileTables)),
                total};
        } catch (const DataError& error) {
            return {false,
                    QStringLiteral("could not copy %1 to %2: %3. Nothing was written: %4.")
                        .arg(sourceName, target.description(), sentence(error.text), target.leftAsItWas())};
        }
    } catch (const Refused& refusal) {
        return refused(from, to, refusal.reason);
    } catch (const DataError& error) {
        return refused(from, to, error.text);
    }
}

} // namespace bookcopy
