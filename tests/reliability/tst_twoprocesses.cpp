// Another program writes to the file while the windows save and generate: nothing is lost and
// nothing is half-written.
#include "balance/frmbalance.h"
#include "fixture.h"
#include "recipes/frmrecipes.h"
#include "testrunner.h"

#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QtTest>

namespace {

// Starts the sqlite3 command writing the statements, one transaction each. It waits for the lock
// as long as a whole balance run may hold it on a loaded machine or in the sanitizer build
// (many seconds there): a refusal would be the other program's, not the one under test.
std::unique_ptr<QProcess> startOtherWriter(const WorkFolder& work, const QStringList& statements)
{
    auto writer = std::make_unique<QProcess>();
    writer->start(QStringLiteral("sqlite3"), {work.databasePath()});
    if (!writer->waitForStarted())
        return nullptr;
    writer->write(".timeout 120000\n");
    for (const QString& statement : statements)
        writer->write(statement.toUtf8() + ";\n");
    writer->write(".quit\n");
    writer->closeWriteChannel();
    return writer;
}

template <typename W> QPushButton* button(W& window, const char* name)
{
    return window.template findChild<QPushButton*>(QString::fromLatin1(name));
}

} // namespace

class TestTwoProcesses : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void savesWhileAnotherProgramWrites();
    void balanceRunWhileAnotherProgramWrites();
};

void TestTwoProcesses::savesWhileAnotherProgramWrites()
{
    WorkFolder work;
    QStringList theirs;
    for (int i = 0; i < 400; ++i)
        theirs << QStringLiteral("INSERT INTO recipes (\"Recipe Name\") VALUES ('theirs %1')").arg(i);
    MessageLog messages;
    frmrecipes window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    auto writer = startOtherWriter(work, theirs);
    QVERIFY(writer);
    auto* name = window.findChild<QLineEdit*>(QStringLiteral("txtFields(0)"));
    QVERIFY(name);
    for (int i = 0; i < 40; ++i) {
        QTest::mouseClick(button(window, "cmdAdd"), Qt::LeftButton);
        name->setText(QStringLiteral("ours %1").arg(i));
        QTest::mouseClick(button(window, "cmdUpdate"), Qt::LeftButton);
        QCoreApplication::processEvents();
    }
    QVERIFY(writer->state() == QProcess::NotRunning || writer->waitForFinished(180000));
    QCOMPARE(writer->exitCode(), 0);
    QVERIFY2(messages.texts.isEmpty(), qPrintable(messages.texts.join(u'\n')));
    QCOMPARE(work.sql(QStringLiteral("SELECT count(*) FROM recipes WHERE \"Recipe Name\" LIKE 'theirs %'")),
             QStringList{QStringLiteral("400")});
    QCOMPARE(work.sql(QStringLiteral(
                 "SELECT count(DISTINCT \"Recipe Name\") FROM recipes WHERE \"Recipe Name\" LIKE 'ours %'")),
             QStringList{QStringLiteral("40")});
    QCOMPARE(work.sql(QStringLiteral("PRAGMA integrity_check")), QStringList{QStringLiteral("ok")});
}

void TestTwoProcesses::balanceRunWhileAnotherProgramWrites()
{
    WorkFolder work;
    work.sql(QStringLiteral(
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 60000) "
        "INSERT INTO balance SELECT 'd', 'row', '', (i % 7) || '.10', (i % 5) || '.05', '' FROM n"));
    QStringList theirs;
    for (int i = 0; i < 300; ++i)
        theirs << QStringLiteral("INSERT INTO balance (Date, Debit, Credit) VALUES ('theirs', '1.25', '')");
    MessageLog messages;
    frmbalance window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    auto writer = startOtherWriter(work, theirs);
    QVERIFY(writer);
    // The run starts once the other program has written its first row, so that the two overlap.
    VORN_TRY_VERIFY(work.sql(QStringLiteral("SELECT count(*) > 0 FROM balance WHERE Date = 'theirs'")) ==
                    QStringList{QStringLiteral("1")});
    QTest::mouseClick(button(window, "Command1fdgfdgretretret"), Qt::LeftButton);
    QVERIFY(writer->state() == QProcess::NotRunning || writer->waitForFinished(180000));
    QCOMPARE(writer->exitCode(), 0);
    QVERIFY2(messages.texts.isEmpty(), qPrintable(messages.texts.join(u'\n')));

    // The run covered the rows that existed when it took the file, all of them; the rows added
    // after it keep an empty balance. Every balance written is the running sum up to its row.
    QCOMPARE(work.sql(QStringLiteral("SELECT count(*) FROM balance")), QStringList{QStringLiteral("60300")});
    QCOMPARE(work.sql(QStringLiteral("SELECT count(*) FROM balance WHERE Balance <> '' AND rowid > "
                                     "(SELECT min(rowid) FROM balance WHERE Balance = '')")),
             QStringList{QStringLiteral("0")});
    QCOMPARE(work.sql(QStringLiteral("SELECT count(*) >= 60000 FROM balance WHERE Balance <> ''")),
             QStringList{QStringLiteral("1")});
    QCOMPARE(work.sql(QStringLiteral(
                 "SELECT count(*) FROM (SELECT Balance, round(sum(Debit - coalesce(nullif(Credit, ''), 0)) "
                 "OVER (ORDER BY rowid), 2) AS running FROM balance) WHERE Balance <> '' AND "
                 "abs(Balance - running) > 0.001")),
             QStringList{QStringLiteral("0")});
    QCOMPARE(work.sql(QStringLiteral("PRAGMA integrity_check")), QStringList{QStringLiteral("ok")});
}

int main(int argc, char** argv)
{
    return runTests<TestTwoProcesses>(argc, argv);
}

#include "tst_twoprocesses.moc"
