#include "backup/serverrestore.h"

#include "data/bookcompare.h"
#include "data/bookcopy.h"
#include "data/database.h"
#include "data/dataerror.h"
#include "data/longwork.h"
#include "data/schemaversion.h"
#include "data/statement.h"
#include "data/tabledescription.h"
#include "data/tablerows.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <QTemporaryDir>
#include <memory>

namespace {

QString tr(const char* text)
{
    return QCoreApplication::translate("restore", text);
}

// How often the progress moves while rows are written and compared.
constexpr qint64 rowsPerReport = 500;

// The copy to read the rows from. One of an older layout is upgraded first, as opening it would
// upgrade it, but in a copy of its own in a private folder: the backup itself stays as it is.
struct Source
{
    std::unique_ptr<QTemporaryDir> folder;
    std::unique_ptr<Database> book;
};

Source openSource(const QString& snapshotPath)
{
    Source source;
    source.book = std::make_unique<Database>(snapshotPath, Database::Access::ReadOnly);
    if (schemaversion::of(*source.book) >= schemaversion::newest())
        return source;
    source.book.reset();
    source.folder = std::make_unique<QTemporaryDir>();
    const QString upgraded = source.folder->filePath(QStringLiteral("restored.MDB"));
    if (!source.folder->isValid() || !QFile::copy(snapshotPath, upgraded))
        throw dataError(ErrEngine, {QStringLiteral("the backup could not be copied to be upgraded")});
    source.book = std::make_unique<Database>(upgraded);
    if (schemaversion::of(*source.book) < schemaversion::newest()) {
        const std::optional<QString> notice = schemaversion::takeNotice();
        throw dataError(ErrEngine, {notice.value_or(QStringLiteral("the backup could not be upgraded"))});
    }
    return source;
}

qint64 rowsOf(Connection book)
{
    qint64 rows = 0;
    for (const tables::Table* table : tables::fileTables)
        rows += TableRows::count(book, *table);
    return rows;
}

// Holds every table of the book until the transaction ends: other computers go on reading the
// book as it was, while their changes wait (and are told after the server's lock wait, 5 s, to try
// again); a change of theirs under way makes the restore wait as long, then give up.
void holdTables(const Database& database)
{
    QStringList quoted;
    for (const tables::Table* table : tables::fileTables)
        quoted << table->quoted();
    Statement(database.handle(),
              QStringLiteral("LOCK TABLE %1 IN EXCLUSIVE MODE").arg(quoted.join(QStringLiteral(", "))))
        .run();
}

} // namespace

RestoreResult restoreOntoServer(const Database& database, const QString& snapshotPath,
                                const SnapshotSettings& settings, WorkContext* work)
{
    RestoreResult result;
    const std::atomic<bool>* stop = work ? &work->cancelFlag() : nullptr;
    const auto stopped = [stop] { return stop && stop->load(); };
    const auto cancelled = [&result] {
        result.restored = false;
        result.cancelled = true;
        result.message = tr("The restore was cancelled: nothing was restored.");
        return result;
    };
    const auto step = [work](const char* label, qint64 total = 0) {
        if (work)
            work->phase(tr(label), total);
    };
    const QString book = database.bookName();

    step("Checking the backup...");
    const QString problem = snapshotProblem(snapshotPath, schemaversion::newest(), stop);
    if (stopped())
        return cancelled();
    if (!problem.isEmpty()) {
        result.message = problem + QStringLiteral(" Nothing was restored.");
        return result;
    }

    // The restore itself can be undone: the book as it is now is copied first, or nothing happens.
    step("Keeping the book as it is now...");
    const SnapshotResult before =
        takeSnapshot(database.filePath(), SnapshotKind::BeforeRestore, settings, stop);
    if (!before.taken() && stopped())
        return cancelled();
    if (!before.taken()) {
        result.message =
            QStringLiteral("Nothing was restored: the book as it is now is kept as a backup first, and that "
                           "backup could not be made. ") +
            before.reason;
        return result;
    }
    result.beforeRestorePath = before.path;

    try {
        const Source source = openSource(snapshotPath);
        const Connection copy = source.book->handle();
        const qint64 total = rowsOf(copy);
        qint64 done = 0;
        const auto counted = [&] {
            if (stopped())
                throw dataError(ErrCancelled);
            if (work && (++done % rowsPerReport == 0 || done == total))
                work->progress(done, total);
        };
        WriteTransaction transaction(database);
        holdTables(database);
        for (const tables::Table* table : tables::fileTables)
            Statement(database.handle(), QStringLiteral("DELETE FROM %1").arg(table->quoted())).run();
        step("Restoring the backup...", total);
        bookcopy::copyTables(copy, database.handle(), counted);
        step("Comparing the restored book with the backup...", total);
        done = 0;
        const QString difference = bookcompare::firstDifference(copy, database.handle(), counted);
        if (!difference.isEmpty()) {
            result.message =
                QStringLiteral("The backup could not be restored into the book in the %1: the "
                               "book read back differs from the backup (%2). Nothing was changed.")
                    .arg(book, difference);
            return result;
        }
        transaction.commit();
    } catch (const DataError& error) {
        if (stopped() || error.number == ErrCancelled)
            return cancelled();
        if (error.number == ErrBookLocked) {
            result.message = QStringLiteral("The book in the %1 is in use by another computer: the restore "
                                            "waited 5 seconds for it and changed nothing. Try again in a "
                                            "moment.")
                                 .arg(book);
            return result;
        }
        result.message = error.text + QStringLiteral(" Nothing was restored.");
        return result;
    }
    result.restored = true;
    result.message =
        QStringLiteral("The backup of %1 was restored into the book in the %2. The book as it was "
                       "is kept as the backup \"%3\".")
            .arg(snapshotDescription(snapshotPath), book, QFileInfo(before.path).fileName());
    return result;
}
