// The balance run on the table itself: exact running balances over every row, all or nothing, on a
// file and on a server book alike; on a server the run holds the table for its transaction.
#include "balance/balancegeneration.h"
#include "balancetests.h"
#include "data/database.h"
#include "data/serverconnection.h"

#include <QProcess>
#include <QtTest>
#include <atomic>
#include <thread>

namespace {

// "debit|credit|balance" rows as the table's last three fields.
QStringList amountsOnly(const QStringList& rows)
{
    // The date is numbered from the rows gathered so far: "100|30|" as the first row becomes
    // "d1|entry||100|30|". The failure tests rely on these dates, since the expected messages
    // quote "dated d2".
    QStringList full;
    for (const QString& row : rows)
        full << QStringLiteral("d%1|entry||").arg(full.size() + 1) + row;
    return full;
}

// Trailing fraction zeros and a minus zero dropped: the stored form.
QString storedForm(QString balance)
{
    if (balance.contains(u'.')) {
        while (balance.endsWith(u'0'))
            balance.chop(1);
        if (balance.endsWith(u'.'))
            balance.chop(1);
    }
    return balance == QStringLiteral("-0") ? QStringLiteral("0") : balance;
}

// The running balances as an exact reference computes them, in the stored form: the sqlite3
// command's decimal functions on a file, the server's numeric on a server.
QStringList referenceBalances(const TestBook& book)
{
    if (book.backend() == Backend::Server) {
        QStringList balances =
            book.sql(QStringLiteral(R"(SELECT (sum(coalesce(nullif("Debit", ''), '0')::numeric - )"
                                    R"(coalesce(nullif("Credit", ''), '0')::numeric) )"
                                    R"(OVER (ORDER BY vorn_key))::text FROM balance ORDER BY vorn_key)"));
        for (QString& balance : balances)
            balance = storedForm(balance);
        return balances;
    }
    QProcess sqlite;
    sqlite.start(QStringLiteral("sqlite3"),
                 {QStringLiteral("-readonly"), book.name(),
                  QStringLiteral("SELECT decimal_sum(decimal_sub(coalesce(nullif(Debit, ''), '0'), "
                                 "coalesce(nullif(Credit, ''), '0'))) OVER (ORDER BY rowid) FROM balance")});
    if (!sqlite.waitForFinished(60000) || sqlite.exitCode() != 0)
        return {QStringLiteral("sqlite3 failed: ") + QString::fromUtf8(sqlite.readAllStandardError())};
    QStringList balances = QString::fromUtf8(sqlite.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
    for (QString& balance : balances)
        balance = storedForm(balance);
    return balances;
}

BalanceRun runOn(const TestBook& book, const BalanceProgress& progress = {})
{
    const Database database(book.name());
    return generateBalance(database, progress);
}

// Rows "day 1" ... "day N" made by the book itself; the fields' SQL expressions of i.
void fillRows(const TestBook& book, int count, const QString& fields, const QString& values)
{
    book.sql(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                            "INSERT INTO balance (\"Date\", %2) SELECT 'day ' || i, %3 FROM n")
                 .arg(count)
                 .arg(fields, values));
}

// A case of no other columns, on a file and on a server.
void eitherBackend()
{
    QTest::addColumn<Backend>("backend");
    addBackendRows();
}

} // namespace

class GenerationTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void computesEveryRow_data();
    void computesEveryRow();
    void longSheetGathersNoRoundingErrorAndReportsProgress_data() { eitherBackend(); }
    void longSheetGathersNoRoundingErrorAndReportsProgress();
    void cancelledRunChangesNothing_data();
    void cancelledRunChangesNothing();
    void writesOnlyChangedBalances_data() { eitherBackend(); }
    void writesOnlyChangedBalances();
    void matchesTheExactReference_data() { eitherBackend(); }
    void matchesTheExactReference();
    void emptyTableIsLeftAlone_data() { eitherBackend(); }
    void emptyTableIsLeftAlone();
    void failureChangesNothing_data();
    void failureChangesNothing();
    // A server book's run and other computers' work at the same time.
    void runWaitsForAnotherComputersEdit();
    void runHoldsTheTableForItsWhileReadersGoOn();
    void twoRunsAtOnceRunOneAfterTheOther();
};

void GenerationTest::computesEveryRow_data()
{
    QTest::addColumn<Backend>("backend");
    QTest::addColumn<QStringList>("rows"); // debit|credit|balance before the run
    QTest::addColumn<QStringList>("balances");

    for (const Backend backend : bothBackends) {
        const auto row = [backend](const char* name) -> QTestData& { return newBackendRow(backend, name); };
        row("two rows") << QStringList{"100|30|", "0|20|0"} << QStringList{"70", "50"};
        row("first balance written when empty") << QStringList{"5|2|"} << QStringList{"3"};
        row("empty balance in the middle")
            << QStringList{"10|0|5", "5|0|", "0|3|1"} << QStringList{"10", "15", "12"};
        row("previous balance kept exactly")
            << QStringList{"12345.67|0|", "10|0|"} << QStringList{"12345.67", "12355.67"};
        row("binary-exact balance") << QStringList{"100.25|0|", "10|0|"} << QStringList{"100.25", "110.25"};
        row("empty debit or credit counts as 0")
            << QStringList{"|5|", "7||", "||9"} << QStringList{"-5", "2", "2"};
        row("signed amounts") << QStringList{"-4.5|0|", "+1|0.25|"} << QStringList{"-4.5", "-3.75"};
        row("twenty-eight digits") << QStringList{"12345678901234567890.12345678|0|", "0.00000001|0|"}
                                   << QStringList{"12345678901234567890.12345678",
                                                  "12345678901234567890.12345679"};
        // Beyond 28 digits every sum is rounded half to even, as the program's Decimal keeps it: the
        // halves never add up (an exact running sum would end in 335).
        row("rounded past twenty-eight digits")
            << QStringList{"79228162514264337593543950334|0|", "0.5|0|", "0.5|0|"}
            << QStringList{"79228162514264337593543950334", "79228162514264337593543950334",
                           "79228162514264337593543950334"};
        row("stale and wrong balances replaced")
            << QStringList{"1.50|0|99", "0|0.5|-3"} << QStringList{"1.5", "1"};
    }
}

void GenerationTest::computesEveryRow()
{
    QFETCH(QStringList, rows);
    QFETCH(QStringList, balances);
    const std::optional<Backend> backend = caseBackend();
    if (!backend)
        return;
    const TestBook book(*backend);
    insertBalanceRows(book, amountsOnly(rows));
    const BalanceRun run = runOn(book);
    QVERIFY2(!run.failure, run.failure ? qPrintable(run.failure->message()) : "");
    QCOMPARE(run.rowsRead, rows.size());
    QCOMPARE(balanceField(book, QStringLiteral("Balance")), balances);
    QCOMPARE(balanceField(book, QStringLiteral("Debit")).size(), rows.size());
}

void GenerationTest::longSheetGathersNoRoundingErrorAndReportsProgress()
{
    const std::optional<Backend> backend = caseBackend();
    if (!backend)
        return;
    const TestBook book(*backend);
    fillRows(book, 10000, QStringLiteral(R"("Debit", "Credit")"), QStringLiteral("'0.1', '0.01'"));
    QStringList reports;
    const BalanceRun run = runOn(book, [&](BalanceStep step, qint64 done, qint64 total) {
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
    const QStringList balances = balanceField(book, QStringLiteral("Balance"));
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
    QTest::addColumn<Backend>("backend");
    QTest::addColumn<bool>("writing");
    QTest::addColumn<qint64>("cancelAt");
    for (const Backend backend : bothBackends) {
        newBackendRow(backend, "while reading") << false << qint64(8192);
        newBackendRow(backend, "while writing") << true << qint64(4096);
        newBackendRow(backend, "all written, before the commit") << true << qint64(9999); // the fifth is kept
    }
}

// A Cancel at any report, the writing's too, rolls the whole run back.
void GenerationTest::cancelledRunChangesNothing()
{
    QFETCH(bool, writing);
    QFETCH(qint64, cancelAt);
    const std::optional<Backend> backend = caseBackend();
    if (!backend)
        return;
    const TestBook book(*backend);
    fillRows(book, 10000, QStringLiteral(R"("Debit", "Balance")"), QStringLiteral("'1', '5'"));
    qint64 asked = -1;
    const BalanceRun run = runOn(book, [&](BalanceStep step, qint64 done, qint64) {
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
    QCOMPARE(book.sql(QStringLiteral(R"(SELECT count(*) FROM balance WHERE "Balance" = '5')")),
             QStringList{"10000"});
}

void GenerationTest::writesOnlyChangedBalances()
{
    const std::optional<Backend> backend = caseBackend();
    if (!backend)
        return;
    const TestBook book(*backend);
    insertBalanceRows(book, amountsOnly({"100|30|70", "0|20|0", "1|0|"}));
    BalanceRun run = runOn(book);
    QVERIFY(!run.failure);
    QCOMPARE(run.balancesWritten, 2);
    run = runOn(book);
    QCOMPARE(run.rowsRead, 3);
    QCOMPARE(run.balancesWritten, 0);
    QCOMPARE(balanceField(book, QStringLiteral("Balance")), QStringList({"70", "50", "51"}));
}

// Every balance byte for byte as the exact reference has it, over rows with empty, negative and
// 28-digit amounts, keys with gaps, and rows whose Balance is right already (left unwritten).
void GenerationTest::matchesTheExactReference()
{
    const std::optional<Backend> backend = caseBackend();
    if (!backend)
        return;
    const TestBook book(*backend);
    fillRows(book, 3000, QStringLiteral(R"("Debit", "Credit", "Balance")"), QStringLiteral(R"(
          CASE i % 6 WHEN 0 THEN '' WHEN 1 THEN '-' || (i % 97) || '.25' WHEN 2 THEN '1234567890.123456789012345678'
                     WHEN 3 THEN '' WHEN 4 THEN (i * 7) || '.10' ELSE '+3' END,
          CASE i % 6 WHEN 0 THEN '' WHEN 1 THEN '' WHEN 2 THEN (i % 13) || '.5'
                     WHEN 3 THEN '1234567890.123456789012345678' WHEN 4 THEN '-0.000000000000000001' ELSE '0' END,
          CASE i % 4 WHEN 0 THEN '' ELSE '-1' END)"));
    book.sql(QStringLiteral("DELETE FROM balance WHERE %1 % 11 = 4").arg(book.rowKey()));
    const QStringList reference = referenceBalances(book);
    QCOMPARE(reference.size(), book.sql(QStringLiteral("SELECT count(*) FROM balance")).first().toInt());
    // Every third row holds its right balance already.
    const QStringList keys =
        book.sql(QStringLiteral("SELECT %1 FROM balance ORDER BY %1").arg(book.rowKey()));
    for (int row = 0; row < keys.size(); row += 3)
        book.sql(QStringLiteral(R"(UPDATE balance SET "Balance" = ? WHERE %1 = ?)").arg(book.rowKey()),
                 {reference[row], keys[row]});

    const BalanceRun run = runOn(book);
    QVERIFY2(!run.failure, run.failure ? qPrintable(run.failure->message()) : "");
    QCOMPARE(run.rowsRead, reference.size());
    QCOMPARE(run.balancesWritten, reference.size() - (reference.size() + 2) / 3);
    QCOMPARE(balanceField(book, QStringLiteral("Balance")), reference);
    // A file's column may hold values of other types: every balance is stored as text.
    if (*backend == Backend::File)
        QCOMPARE(book.sql(QStringLiteral("SELECT count(*) FROM balance WHERE typeof(Balance) <> 'text'")),
                 QStringList{"0"});
}

void GenerationTest::emptyTableIsLeftAlone()
{
    const std::optional<Backend> backend = caseBackend();
    if (!backend)
        return;
    const TestBook book(*backend);
    const BalanceRun run = runOn(book);
    QVERIFY(!run.failure);
    QCOMPARE(run.rowsRead, 0);
    QCOMPARE(run.balancesWritten, 0);
    QCOMPARE(book.sql(QStringLiteral("SELECT count(*) FROM balance")), QStringList{"0"});
}

void GenerationTest::failureChangesNothing_data()
{
    QTest::addColumn<Backend>("backend");
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<QString>("uncheckedWrite"); // what another program wrote, or nothing; %1 the row key
    QTest::addColumn<QString>("message");

    const QStringList three = amountsOnly({"100|30|7", "0|20|8", "5|0|9"});
    const QString notGenerated = QStringLiteral("The balance was not generated and no balance was changed. ");
    for (const Backend backend : bothBackends) {
        newBackendRow(backend, "word in Debit")
            << three << R"(UPDATE balance SET "Debit" = 'abc' WHERE %1 = 2)"
            << notGenerated + "Row 2 (dated d2): its Debit \"abc\" is not a number.";
        newBackendRow(backend, "word in Credit of the last row")
            << three << R"(UPDATE balance SET "Credit" = 'ten', "Date" = '' WHERE %1 = 3)"
            << notGenerated + "Row 3: its Credit \"ten\" is not a number.";
        newBackendRow(backend, "balance too large")
            << amountsOnly({"1|0|7", "79228162514264337593543950335|0|8", "0|0|9"}) << QString()
            << notGenerated + "Row 2 (dated d2): its balance is too large to be kept.";
        newBackendRow(backend, "amount of more than 28 digits")
            << amountsOnly({"1|0|7", "0|123456789012345678901234567890|8", "0|0|9"}) << QString()
            << notGenerated +
                   "Row 2 (dated d2): its Credit \"123456789012345678901234567890\" is too large for exact "
                   "arithmetic (more than 28 significant digits).";
    }
}

void GenerationTest::failureChangesNothing()
{
    QFETCH(QStringList, rows);
    QFETCH(QString, uncheckedWrite);
    QFETCH(QString, message);
    const std::optional<Backend> backend = caseBackend();
    if (!backend)
        return;
    const TestBook book(*backend);
    insertBalanceRows(book, rows);
    if (!uncheckedWrite.isEmpty())
        writeUnchecked(book, uncheckedWrite.arg(book.rowKey()));
    const BalanceRun run = runOn(book);
    QVERIFY(run.failure);
    QCOMPARE(run.failure->message(), message);
    QCOMPARE(run.balancesWritten, 0);
    QCOMPARE(balanceField(book, QStringLiteral("Balance")), QStringList({"7", "8", "9"}));
}

// Another computer's new row, not yet committed: the run waits for it as long as a save waits, then
// says so in words and changes nothing (else that row would come in after the run, without its
// balance).
void GenerationTest::runWaitsForAnotherComputersEdit()
{
    if (!testserver::required())
        return;
    const TestBook book(Backend::Server);
    insertBalanceRows(book, amountsOnly({"100|30|", "0|20|"}));
    const ServerConnection other(book.name());
    other.run(QStringLiteral("BEGIN"));
    other.run(QStringLiteral(R"(INSERT INTO balance ("Date", "Debit") VALUES ('d3', '5'))"));
    const BalanceRun run = runOn(book);
    other.run(QStringLiteral("ROLLBACK"));
    QVERIFY(run.failure);
    QVERIFY2(run.failure->message().startsWith(QStringLiteral(
                 "The balance was not generated and no balance was changed. Another computer")),
             qPrintable(run.failure->message()));
    QVERIFY2(run.failure->message().contains(QStringLiteral("5 seconds")),
             qPrintable(run.failure->message()));
    QCOMPARE(balanceField(book, QStringLiteral("Balance")), QStringList({"", ""}));
}

// While the run holds the table, another computer reads it, and its edit is told after the wait.
void GenerationTest::runHoldsTheTableForItsWhileReadersGoOn()
{
    if (!testserver::required())
        return;
    const TestBook book(Backend::Server);
    insertBalanceRows(book, amountsOnly({"100|30|", "0|20|"}));
    QString read;
    QString refused;
    const BalanceRun run = runOn(book, [&](BalanceStep step, qint64 done, qint64) {
        if (step == BalanceStep::Reading && done == 0) {
            read = book.sql(QStringLiteral("SELECT count(*) FROM balance")).join(u',');
            refused = book.refusal(QStringLiteral(R"(UPDATE balance SET "Descriptions" = 'elsewhere')"));
        }
        return true;
    });
    QVERIFY2(!run.failure, run.failure ? qPrintable(run.failure->message()) : "");
    QCOMPARE(read, QStringLiteral("2"));
    QVERIFY2(refused.startsWith(QStringLiteral("Another computer is changing")), qPrintable(refused));
    QCOMPARE(balanceField(book, QStringLiteral("Balance")), QStringList({"70", "50"}));
    QCOMPARE(balanceField(book, QStringLiteral("Descriptions")), QStringList({"entry", "entry"}));
}

// Two computers press Generate Balance at once: the second waits for the first and finds its
// balances written, nothing left to write; never a mix of the two.
void GenerationTest::twoRunsAtOnceRunOneAfterTheOther()
{
    if (!testserver::required())
        return;
    const TestBook book(Backend::Server);
    fillRows(book, 20000, QStringLiteral(R"("Debit", "Credit")"), QStringLiteral("(i % 7) || '.10', '0.05'"));
    std::atomic<bool> firstHoldsTable{false};
    std::atomic<bool> firstGoesOn{false};
    BalanceRun first;
    BalanceRun second;
    std::thread firstRun;
    std::thread secondRun;
    const auto joined = qScopeGuard([&] {
        firstGoesOn = true;
        for (std::thread* run : {&firstRun, &secondRun}) {
            if (run->joinable())
                run->join();
        }
    });
    firstRun = std::thread([&] {
        first = runOn(book, [&](BalanceStep step, qint64 done, qint64) {
            if (step == BalanceStep::Reading && done == 0) {
                firstHoldsTable = true;
                // The test lets it go on once the second run waits (bounded, should it never).
                for (int waited = 0; !firstGoesOn && waited < 20000; ++waited)
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
            return true;
        });
    });
    VORN_TRY_VERIFY(firstHoldsTable);
    secondRun = std::thread([&] { second = runOn(book); });
    const QString waiting =
        QStringLiteral("SELECT count(*) FROM pg_locks WHERE NOT granted AND relation = 'balance'::regclass");
    QTRY_COMPARE(book.sql(waiting), QStringList{"1"});
    firstGoesOn = true;
    firstRun.join();
    secondRun.join();
    QVERIFY2(!first.failure, first.failure ? qPrintable(first.failure->message()) : "");
    QVERIFY2(!second.failure, second.failure ? qPrintable(second.failure->message()) : "");
    QCOMPARE(first.balancesWritten, 20000);
    QCOMPARE(second.rowsRead, 20000);
    QCOMPARE(second.balancesWritten, 0);
    QCOMPARE(balanceField(book, QStringLiteral("Balance")), referenceBalances(book));
}

QObject* newGenerationTest()
{
    // The object has no parent, so it belongs to the caller.
    return new GenerationTest;
}

#include "tst_generation.moc"
