// Long work on a worker thread: its own connection, progress, Cancel, the result or the failure
// handed back to the windows' thread, and nothing left running or locked when it ends.
#include "binding/workprogress.h"
#include "data/longwork.h"
#include "data/statement.h"
#include "data/yieldingwrite.h"
#include "fixture.h"
#include "platform/mousepointer.h"
#include "testrunner.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QThread>
#include <QTimer>
#include <QtTest>
#include <sqlite3.h>

namespace {

// Rows counted far beyond what a test waits for, none kept: the statement holds the write lock until
// it is stopped (a Cancel not honoured ends it as done after many seconds, and the case fails).
const QString longCount =
    QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n "
                   "WHERE i < 300000000) INSERT INTO filler SELECT i FROM n WHERE i < 0");
constexpr qint64 manyBatches = 20000;

// The ways a job can be busy when Cancel comes.
enum class Busy { OneStatement, Batches, WaitingForALock, AfterAYieldingWrite };

// A job that holds a write transaction and works until it is cancelled, saying "working" once it
// has the lock.
LongWork::Job endlessJob(Busy busy)
{
    return [busy](WorkContext& work) {
        const Database& connection = work.connection();
        if (busy == Busy::AfterAYieldingWrite) {
            // A yielding write shares the connection's one progress handler; Cancel must still
            // stop the statements after it has gone.
            const std::atomic<bool> never{false};
            const YieldingWrite write(connection, never);
        }
        WriteTransaction transaction(connection);
        Statement(connection.handle(), QStringLiteral("INSERT INTO filler VALUES (-1)")).run();
        work.phase(QStringLiteral("working"));
        if (busy == Busy::Batches) {
            for (qint64 batch = 0; batch < manyBatches; ++batch) {
                work.stopIfCancelled();
                Statement insert(connection.handle(), QStringLiteral("INSERT INTO filler VALUES (?)"));
                insert.bind(1, batch);
                insert.run();
                QThread::msleep(1);
            }
        }
        Statement(connection.handle(), longCount).run();
        transaction.commit();
    };
}

// Another program's connection that holds the file's write lock until it goes.
struct LockHolder
{
    sqlite3* connection = nullptr;
    explicit LockHolder(const QString& path)
    {
        sqlite3_open_v2(path.toUtf8().constData(), &connection, SQLITE_OPEN_READWRITE, nullptr);
        sqlite3_exec(connection, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    }
    ~LockHolder() { sqlite3_close(connection); }
    LockHolder(const LockHolder&) = delete;
    LockHolder& operator=(const LockHolder&) = delete;
};

bool working(const LongWork& work)
{
    return work.progress().phase == QLatin1String("working");
}

} // namespace

class TestLongWork : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void theResultComesBackOnTheWindowsThread();
    void aFailureOnTheWorkerIsHandedBack_data();
    void aFailureOnTheWorkerIsHandedBack();
    void cancelStopsTheJobAndChangesNothing_data();
    void cancelStopsTheJobAndChangesNothing();
    void destroyingTheWorkCancelsIt();
    void theDialogShowsProgressAndEscapeCancels();
    void closingTheWindowCancelsAndThenCloses();
    void quittingTheProgramCancels();

private:
    std::unique_ptr<WorkFolder> folder;
};

void TestLongWork::init()
{
    folder = std::make_unique<WorkFolder>();
    folder->sql(QStringLiteral("CREATE TABLE filler (i)"));
}

void TestLongWork::cleanup()
{
    LongWork::setWorkerHook({});
    folder.reset();
}

void TestLongWork::theResultComesBackOnTheWindowsThread()
{
    folder->sql(QStringLiteral("INSERT INTO filler VALUES (1), (2), (3)"));
    LongWork work(folder->databasePath());
    qint64 counted = -1;
    const QThread* countedOn = nullptr;
    const QThread* handedOn = nullptr;
    work.start([&](WorkContext& context) {
        countedOn = QThread::currentThread();
        Statement count(context.connection().handle(), QStringLiteral("SELECT count(*) FROM filler"));
        counted = count.step() ? count.integer(0) : -1;
        context.onWindowsThread([&] { handedOn = QThread::currentThread(); });
    });
    QSignalSpy finished(&work, &LongWork::finished);
    work.waitForEnd();
    QCOMPARE(finished.count(), 1);
    QVERIFY(work.outcome().succeeded());
    QCOMPARE(counted, 3);
    QVERIFY(countedOn != QThread::currentThread());
    QCOMPARE(handedOn, QThread::currentThread());
    QVERIFY(!work.isRunning());
}

void TestLongWork::aFailureOnTheWorkerIsHandedBack_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("number");
    QTest::newRow("a locked file") << "locked" << int(ErrFileLocked);
    QTest::newRow("a refused value") << "value" << int(ErrValueRefused);
    QTest::newRow("a missing file") << "file" << int(ErrFileNotFound);
}

// The failure reaches the windows' thread as the DataError a window shows today.
void TestLongWork::aFailureOnTheWorkerIsHandedBack()
{
    QFETCH(QString, kind);
    QFETCH(int, number);
    std::optional<LockHolder> otherProgram;
    if (kind == QLatin1String("locked"))
        otherProgram.emplace(folder->databasePath());
    LongWork work(kind == QLatin1String("file") ? folder->path() + QStringLiteral("/gone.MDB")
                                                : folder->databasePath());
    work.start([&](WorkContext& context) {
        const WriteTransaction transaction(context.connection());
        Statement(context.connection().handle(), QStringLiteral("INSERT INTO balance (Debit) VALUES ('x')"))
            .run();
    });
    work.waitForEnd();
    QVERIFY(!work.outcome().cancelled);
    QVERIFY(work.outcome().failure);
    QCOMPARE(work.outcome().failure->number, number);
    const QStringList arguments =
        kind == QLatin1String("value") ? QStringList{QStringLiteral("Debit"), QString()}
        : kind == QLatin1String("file")
            ? QStringList{QStringLiteral("gone.MDB"), QFileInfo(folder->path()).absoluteFilePath()}
            : QStringList{};
    QCOMPARE(work.outcome().failure->text, dataError(DataErrorNumber(number), arguments).text);
}

void TestLongWork::cancelStopsTheJobAndChangesNothing_data()
{
    QTest::addColumn<Busy>("busy");
    QTest::newRow("one long statement") << Busy::OneStatement;
    QTest::newRow("between batches") << Busy::Batches;
    QTest::newRow("after a yielding write on the connection") << Busy::AfterAYieldingWrite;
    QTest::newRow("waiting for another program's lock") << Busy::WaitingForALock;
}

void TestLongWork::cancelStopsTheJobAndChangesNothing()
{
    QFETCH(Busy, busy);
    std::optional<LockHolder> otherProgram;
    LongWork work(folder->databasePath());
    if (busy == Busy::WaitingForALock) {
        otherProgram.emplace(folder->databasePath());
        work.start([](WorkContext& context) {
            context.phase(QStringLiteral("working"));
            const WriteTransaction transaction(context.connection());
        });
    } else {
        work.start(endlessJob(busy));
    }
    VORN_TRY_VERIFY(working(work));
    work.cancel();
    work.waitForEnd();
    QVERIFY(work.outcome().cancelled);
    QVERIFY(!work.outcome().failure);
    otherProgram.reset();
    QCOMPARE(folder->sql(QStringLiteral("SELECT count(*) FROM filler")), QStringList{"0"});
    QVERIFY(fileIsFree(folder->databasePath()));
}

void TestLongWork::destroyingTheWorkCancelsIt()
{
    auto work = std::make_unique<LongWork>(folder->databasePath());
    work->start(endlessJob(Busy::OneStatement));
    VORN_TRY_VERIFY(working(*work));
    work.reset(); // returns once the worker has ended
    QCOMPARE(folder->sql(QStringLiteral("SELECT count(*) FROM filler")), QStringList{"0"});
    QVERIFY(fileIsFree(folder->databasePath()));
}

void TestLongWork::theDialogShowsProgressAndEscapeCancels()
{
    QWidget window;
    window.show();
    QString shownStep;
    // A window's hourglass, set before the work, gives way to the ordinary pointer over the dialog.
    platform::setMousePointer(platform::Hourglass);
    Qt::CursorShape pointerShown = Qt::WaitCursor;
    QTimer::singleShot(0, [&] {
        VORN_TRY_VERIFY(shownWorkProgress());
        QWidget* dialog = shownWorkProgress();
        QVERIFY(dialog->isModal());
        pointerShown = QApplication::overrideCursor()->shape();
        VORN_TRY_VERIFY(dialog->findChild<QLabel*>(QStringLiteral("lblStep"))->text() == "working");
        QTest::keyClick(dialog, Qt::Key_Escape);
        shownStep = dialog->findChild<QLabel*>(QStringLiteral("lblStep"))->text();
    });
    const WorkOutcome outcome = runWithProgress(&window, QStringLiteral("Starting"), folder->databasePath(),
                                                endlessJob(Busy::OneStatement));
    const QCursor* pointerAfter = QApplication::overrideCursor();
    const Qt::CursorShape shapeAfter = pointerAfter ? pointerAfter->shape() : Qt::ArrowCursor;
    platform::setMousePointer(platform::DefaultPointer);
    QCOMPARE(shapeAfter, Qt::WaitCursor); // the window's own hourglass is back
    QCOMPARE(pointerShown, Qt::ArrowCursor);
    QVERIFY(outcome.cancelled);
    QCOMPARE(shownStep, QStringLiteral("Cancelling..."));
    QVERIFY(!shownWorkProgress());
    QCOMPARE(folder->sql(QStringLiteral("SELECT count(*) FROM filler")), QStringList{"0"});
}

void TestLongWork::closingTheWindowCancelsAndThenCloses()
{
    QWidget window;
    window.show();
    LongWork::setWorkerHook([](WorkContext& context, const LongWork::Progress&) {
        // Held at its start until the close has cancelled it.
        while (!context.cancelled())
            QThread::msleep(1);
    });
    QTimer::singleShot(0, [&] { QVERIFY(!window.close()); });
    const WorkOutcome outcome = runWithProgress(&window, QStringLiteral("Starting"), folder->databasePath(),
                                                endlessJob(Busy::OneStatement));
    QVERIFY(outcome.cancelled);
    QVERIFY(window.isVisible()); // until the handler that waited is done
    VORN_TRY_VERIFY(!window.isVisible());
    QVERIFY(fileIsFree(folder->databasePath()));
}

// The program's event loops end (the desktop session closes it): the job is cancelled and waited
// for, and the program's own loop ends as asked.
void TestLongWork::quittingTheProgramCancels()
{
    QWidget window;
    window.show();
    std::optional<WorkOutcome> outcome;
    QTimer::singleShot(0, [&] {
        QTimer::singleShot(100, qApp, &QCoreApplication::quit);
        outcome = runWithProgress(&window, QStringLiteral("Starting"), folder->databasePath(),
                                  endlessJob(Busy::OneStatement));
    });
    QCoreApplication::exec();
    QVERIFY(outcome);
    QVERIFY(outcome->cancelled);
    QVERIFY(fileIsFree(folder->databasePath()));
}

int main(int argc, char** argv)
{
    return runTests<TestLongWork>(argc, argv);
}
#include "tst_longwork.moc"
