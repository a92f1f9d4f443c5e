// The balance run on the table itself: exact running balances over every row, all or nothing.
#include "balance/balancegeneration.h"
#include "balancetests.h"
#include "data/database.h"

#include <QProcess>
#include <QtTest>

namespace {

// "debit|credit|balance" rows as the table's last three fields.
QStringList amountsOnly(const QStringList& rows)
{
    QStringList full;
    for (const QString& row : rows)
        full << QStringLiteral("d%1|entry||").arg(full.size() + 1) + row;
    return full;
}

// The running balances as the sqlite3 command's exact decimal functions compute them, in the stored
// form (no trailing fraction zeros, no minus zero).
QStringList referenceBalances(const WorkFolder& work)
{
    QProcess sqlite;
    sqlite.start(QStringLiteral("sqlite3"),
                 {QStringLiteral("-readonly"), work.databasePath(),
                  QStringLiteral("SELECT decimal_sum(decimal_sub(coalesce(nullif(Debit, ''), '0'), "
                                 "coalesce(nullif(Credit, ''), '0'))) OVER (ORDER BY rowid) FROM balance")});
    if (!sqlite.waitForFinished(60000) || sqlite.exitCode() != 0)
        return {QStringLiteral("sqlite3 failed: ") + QString::fromUtf8(sqlite.readAllStandardError())};
    QStringList balances = QString::fromUtf8(sqlite.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
    for (QString& balance : balances) {
        if (balance.contains(u'.')) {
            while (balance.endsWith(u'0'))
                balance.chop(1);
            if (balance.endsWith(u'.'))
                balance.chop(1);
        }
        if (balance == QStringLiteral("-0"))
            balance = QStringLiteral("0");
    }
    return balances;
}

BalanceRun runOn(const WorkFolder& work, const BalanceProgress& progress = {})
{
    const Database database(work.databasePath());
    return generateBalance(database, progress);
}

} // namespace

class GenerationTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void computesEveryRow_data();
    void computesEveryRow();
    void longSheetGathersNoRoundingErrorAndReportsProgress();
    void cancelledRunChangesNothing_data();
    void cancelledRunChangesNothing();
    void writesOnlyChangedBalances();
    void matchesTheExactReference();
    void emptyTableIsLeftAlone();
    void failureChangesNothing_data();
    void failureChangesNothing();
};

void GenerationTest::computesEveryRow_data()
{
    QTest::addColumn<QStringList>("rows"); // debit|credit|balance before the run
    QTest::addColumn<QStringList>("balances");

    QTest::newRow("two rows") << QStringList{"100|30|", "0|20|0"} << QStringList{"70", "50"};
    QTest::newRow("first balance written when empty") << QStringList{"5|2|"} << QStringList{"3"};
    QTest::newRow("empty balance in the middle")
        << QStringList{"10|0|5", "5|0|", "0|3|1"} << QStringList{"10", "15", "12"};
    QTest::newRow("previous balance kept exactly")
        << QStringList{"12345.67|0|", "10|0|"} << QStringList{"12345.67", "12355.67"};
    QTest::newRow("binary-exact balance")
        << QStringList{"100.25|0|", "10|0|"} << QStringList{"100.25", "110.25"};
    QTest::newRow("empty debit or credit counts as 0")
        << QStringList{"|5|", "7||", "||9"} << QStringList{"-5", "2", "2"};
    QTest::newRow("signed amounts") << QStringList{"-4.5|0|", "+1|0.25|"} << QStringList{"-4.5", "-3.75"};
    QTest::newRow("twenty-eight digits")
        << QStringList{"12345678901234567890.12345678|0|", "0.00000001|0|"}
        << QStringList{"12345678901234567890.12345678", "12345678901234567890.12345679"};
    QTest::newRow("stale and wrong balances replaced")
        << QStringList{"1.50|0|99", "0|0.5|-3"} << QStringList{"1.5", "1"};
}

void GenerationTest::computesEveryRow()
{
    QFETCH(QStringList, rows);
    QFETCH(QStringList, balances);
    WorkFolder work;
    insertBalanceRows(work, amountsOnly(rows));
    const BalanceRun run = runOn(work);
    QVERIFY2(!run.failure, run.failure ? qPrintable(run.failure->message()) : "");
    QCOMPARE(run.rowsRead, rows.size());
    QCOMPARE(balanceField(work, QStringLiteral("Balance")), balances);
    QCOMPARE(balanceField(work, QStringLiteral("Debit")).size(), rows.size());
}

void GenerationTest::longSheetGathersNoRoundingErrorAndReportsProgress()
{
    WorkFolder work;
    work.sql(QStringLiteral(R"(WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 10000)
                               INSERT INTO balance (Date, Debit, Credit) SELECT 'day ' || i, '0.1', '0.01' FROM n)"));
    QStringList reports;
    const BalanceRun run = runOn(work, [&](BalanceStep step, qint64 done, qint64 total) {
        reports.append(
            QStringLiteral("%1 %2/%3")
                .arg(step == BalanceStep::Reading ? QStringLiteral("read") : QStringLiteral("written"))
                .arg(done)
                .arg(total));
        return true;
    });
    QVERIFY(!run.failure);
    QCOMPARE(run.rowsRead, 10000);
    QCOMPARE(run.balancesWritten, 10000);
    const QStringList balances = balanceField(work, QStringLiteral("Balance"));
    QCOMPARE(balances.first(), QStringLiteral("0.09"));
    QCOMPARE(balances[4999], QStringLiteral("450"));
    QCOMPARE(balances.last(), QStringLiteral("900"));
    // The writing, most of a long run, moves the progress on too.
    const QStringList expected = {"read 0/10000",       "read 4096/10000",    "read 8192/10000",
                                  "written 0/10000",    "written 4096/10000", "written 8192/10000",
                                  "written 10000/10000"};
    QCOMPARE(reports, expected);
}

void GenerationTest::cancelledRunChangesNothing_data()
{
    QTest::addColumn<bool>("writing");
    QTest::addColumn<qint64>("cancelAt");
    QTest::newRow("while reading") << false << qint64(8192);
    QTest::newRow("while writing") << true << qint64(4096);
    QTest::newRow("all written, before the commit") << true << qint64(9999); // the fifth is kept
}

// A Cancel at any report, the writing's too, rolls the whole run back.
void GenerationTest::cancelledRunChangesNothing()
{
    QFETCH(bool, writing);
    QFETCH(qint64, cancelAt);
    WorkFolder work;
    work.sql(QStringLiteral(R"(WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 10000)
                               INSERT INTO balance (Date, Debit, Balance) SELECT 'day ' || i, '1', '5' FROM n)"));
    qint64 asked = -1;
    const BalanceRun run = runOn(work, [&](BalanceStep step, qint64 done, qint64) {
        if ((step == BalanceStep::Writing) != writing)
            return true;
        asked = done;
        return done < cancelAt;
    });
    QCOMPARE(asked, cancelAt);
    QVERIFY(run.failure);
    QVERIFY2(run.failure->message().contains(QStringLiteral("no balance was changed")),
             qPrintable(run.failure->message()));
    QCOMPARE(run.balancesWritten, 0);
    QCOMPARE(work.sql(QStringLiteral("SELECT count(*) FROM balance WHERE Balance = '5'")),
             QStringList{"10000"});
}

void GenerationTest::writesOnlyChangedBalances()
{
    WorkFolder work;
    insertBalanceRows(work, amountsOnly({"100|30|70", "0|20|0", "1|0|"}));
    BalanceRun run = runOn(work);
    QVERIFY(!run.failure);
    QCOMPARE(run.balancesWritten, 2);
    run = runOn(work);
    QCOMPARE(run.rowsRead, 3);
    QCOMPARE(run.balancesWritten, 0);
    QCOMPARE(balanceField(work, QStringLiteral("Balance")), QStringList({"70", "50", "51"}));
}

// Every balance byte for byte as the exact reference has it, over rows with empty, negative and
// 28-digit amounts, keys with gaps, and rows whose Balance is right already (left unwritten).
void GenerationTest::matchesTheExactReference()
{
    WorkFolder work;
    work.sql(QStringLiteral(R"(WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 3000)
        INSERT INTO balance (Date, Debit, Credit, Balance) SELECT 'day ' || i,
          CASE i % 6 WHEN 0 THEN '' WHEN 1 THEN '-' || (i % 97) || '.25' WHEN 2 THEN '1234567890.123456789012345678'
                     WHEN 3 THEN '' WHEN 4 THEN (i * 7) || '.10' ELSE '+3' END,
          CASE i % 6 WHEN 0 THEN '' WHEN 1 THEN '' WHEN 2 THEN (i % 13) || '.5'
                     WHEN 3 THEN '1234567890.123456789012345678' WHEN 4 THEN '-0.000000000000000001' ELSE '0' END,
          CASE i % 4 WHEN 0 THEN '' ELSE '-1' END FROM n)"));
    work.sql(QStringLiteral("DELETE FROM balance WHERE rowid % 11 = 4"));
    const QStringList reference = referenceBalances(work);
    QCOMPARE(reference.size(), work.sql(QStringLiteral("SELECT count(*) FROM balance")).first().toInt());
    // Every third row holds its right balance already.
    const QStringList keys = work.sql(QStringLiteral("SELECT rowid FROM balance ORDER BY rowid"));
    for (int row = 0; row < keys.size(); row += 3)
        work.sql(QStringLiteral("UPDATE balance SET Balance = ? WHERE rowid = ?"),
                 {reference[row], keys[row]});

    const BalanceRun run = runOn(work);
    QVERIFY2(!run.failure, run.failure ? qPrintable(run.failure->message()) : "");
    QCOMPARE(run.rowsRead, reference.size());
    QCOMPARE(run.balancesWritten, reference.size() - (reference.size() + 2) / 3);
    QCOMPARE(balanceField(work, QStringLiteral("Balance")), reference);
    QCOMPARE(work.sql(QStringLiteral("SELECT count(*) FROM balance WHERE typeof(Balance) <> 'text'")),
             QStringList{"0"});
}

void GenerationTest::emptyTableIsLeftAlone()
{
    WorkFolder work;
    const BalanceRun run = runOn(work);
    QVERIFY(!run.failure);
    QCOMPARE(run.rowsRead, 0);
    QCOMPARE(run.balancesWritten, 0);
    QCOMPARE(work.sql(QStringLiteral("SELECT count(*) FROM balance")), QStringList{"0"});
}

void GenerationTest::failureChangesNothing_data()
{
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<QString>("uncheckedWrite"); // what another program wrote, or nothing
    QTest::addColumn<QString>("message");

    const QStringList three = amountsOnly({"100|30|7", "0|20|8", "5|0|9"});
    const QString notGenerated = QStringLiteral("The balance was not generated and no balance was changed. ");
    QTest::newRow("word in Debit") << three << "UPDATE balance SET Debit = 'abc' WHERE rowid = 2"
                                   << notGenerated + "Row 2 (dated d2): its Debit \"abc\" is not a number.";
    QTest::newRow("word in Credit of the last row")
        << three << "UPDATE balance SET Credit = 'ten', Date = '' WHERE rowid = 3"
        << notGenerated + "Row 3: its Credit \"ten\" is not a number.";
    QTest::newRow("balance too large")
        << amountsOnly({"1|0|7", "79228162514264337593543950335|0|8", "0|0|9"}) << QString()
        << notGenerated + "Row 2 (dated d2): its balance is too large to be kept.";
}

void GenerationTest::failureChangesNothing()
{
    QFETCH(QStringList, rows);
    QFETCH(QString, uncheckedWrite);
    QFETCH(QString, message);
    WorkFolder work;
    insertBalanceRows(work, rows);
    if (!uncheckedWrite.isEmpty())
        writeUnchecked(work, uncheckedWrite);
    const BalanceRun run = runOn(work);
    QVERIFY(run.failure);
    QCOMPARE(run.failure->message(), message);
    QCOMPARE(run.balancesWritten, 0);
    QCOMPARE(balanceField(work, QStringLiteral("Balance")), QStringList({"7", "8", "9"}));
}

QObject* newGenerationTest()
{
    return new GenerationTest;
}

#include "tst_generation.moc"
