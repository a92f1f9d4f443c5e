// vorn_bench: builds a database of N rows and times each case as whole processes, side by side with
// the sqlite3 command doing the same work on the same file, and checks that both found the same.
//   vorn_bench [--rows N] [--folder DIR] [--only REGEX] [--repeat N] [--server ADDRESS]
//                                             all cases, or those whose name matches (N from 1,000
//                                             to 4,000,000; default 1,000,000), in N pairs of runs,
//                                             each pair's first side alternating; each side's median
//                                             time and the min and median of the pairs' ratios
//                                             --server: the server cases instead, against psql, on
//                                             a book in a new database made through the address
//   vorn_bench --case NAME --file PATH        one case, in this process (the driver calls it)
#include "benchcase.h"
#include "data/newdatabase.h"
#include "data/tabledescription.h"
#include "measure.h"
#include "serverbench.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

// Fills the table with N rows of plausible content, in one transaction.
void fillTable(const QString& path, const QString& table, qint64 rows)
{
    sqlite3* db = nullptr;
    sqlite3_open(path.toUtf8().constData(), &db);
    // Each statement counts i from 1 to ?1 with a recursive query, so the content depends on the
    // row number alone. Product 123 gets price '23.25', quantity '2' and total ' 46.5', with the
    // leading space. A table name other than product or recipes ends in the balance insert.
    const char* sql = nullptr;
    if (table == QLatin1String("product"))
        sql = "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?1) "
              "INSERT INTO product SELECT 'Product ' || i, i, '2026-12-22', 'cash', 'food', "
              "(i % 100) || '.25', '2', ' ' || ((i % 100) * 2) || '.5' FROM n";
    else if (table == QLatin1String("recipes"))
        sql = "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?1) "
              "INSERT INTO recipes SELECT 'Recipe ' || i, '2026-12-22', '12:00', "
              "'flour' || char(13, 10) || 'water', 'Mix and bake for ' || (i % 60) || ' minutes.' FROM n";
    else
        sql = "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?1) "
              "INSERT INTO balance SELECT '2026-12-22', 'entry ' || i, '', (i % 7) || '.10', (i % 5) || "
              "'.05', '' FROM n";
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt* fill = nullptr;
    sqlite3_prepare_v2(db, sql, -1, &fill, nullptr);
    sqlite3_bind_int64(fill, 1, rows);
    // An INSERT returns no rows, so a single step runs it whole and SQLITE_DONE means success. The
    // message has to be read here, before later calls on the connection replace it.
    if (sqlite3_step(fill) != SQLITE_DONE)
        std::fprintf(stderr, "fill %s: %s\n", qPrintable(table), sqlite3_errmsg(db));
    sqlite3_finalize(fill);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(db);
}

// A fresh file whose balance table has the layout of version 1.
void makeVersionOneBalance(const QString& path)
{
    if (const std::string failure = schema::createDatabase(path.toStdString()); !failure.empty()) {
        std::fprintf(stderr, "%s\n", failure.c_str());
        return;
    }
    sqlite3* db = nullptr;
    sqlite3_open(path.toUtf8().constData(), &db);
    const std::string sql =
        "DROP TABLE balance; " +
        tables::createTable(tables::balance, {.checks = tables::CheckForm::Patterns}).toStdString();
    if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK)
        std::fprintf(stderr, "version 1 balance table: %s\n", sqlite3_errmsg(db));
    sqlite3_close(db);
}

// The balances of the two files compared row by row: the number of rows that differ, or -1.
qint64 differingBalances(const QString& ours, const QString& theirs)
{
    sqlite3* db = nullptr;
    // Stays -1 if opening, preparing or stepping fails. main takes everything but 0 as a
    // difference, so a failed comparison is not reported as equal.
    qint64 differing = -1;
    if (sqlite3_open_v2(ours.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* attach = nullptr;
        // The path is bound as a parameter, so a quote in a folder name needs no escaping.
        sqlite3_prepare_v2(db, "ATTACH DATABASE ? AS reference", -1, &attach, nullptr);
        const QByteArray path = theirs.toUtf8();
        sqlite3_bind_text(attach, 1, path.constData(), -1, SQLITE_TRANSIENT);
        sqlite3_step(attach);
        sqlite3_finalize(attach);
        sqlite3_stmt* compare = nullptr;
        // The sum of two parts: the difference in row counts, for rows the join cannot pair, and
        // the paired rows whose balances differ. With 1,000 rows on each side and three unequal
        // balances it gives 0 + 3 = 3. IS NOT also compares NULL. An empty balance in our file
        // counts even if the reference has the same, or two runs that wrote nothing would pass as
        // equal.
        sqlite3_prepare_v2(
            db,
            "SELECT (SELECT count(*) FROM main.balance) - (SELECT count(*) FROM reference.balance)"
            " + (SELECT count(*) FROM main.balance AS a JOIN reference.balance AS b"
            " ON a.rowid = b.rowid WHERE a.Balance IS NOT b.Balance OR a.Balance IS NULL"
            " OR a.Balance = '')",
            -1, &compare, nullptr);
        // The statement is null when it could not be prepared, for instance because the ATTACH
        // failed and reference is unknown.
        if (compare && sqlite3_step(compare) == SQLITE_ROW)
            differing = sqlite3_column_int64(compare, 0);
        sqlite3_finalize(compare);
    }
    sqlite3_close(db);
    return differing;
}

int runOneCase(const QString& name, const QString& file)
{
    for (const BenchCase& benchCase : benchCases() + serverBenchCases()) {
        if (benchCase.name != name)
            continue;
        const QString result = benchCase.run(file);
        std::printf("result\t%s\n", qPrintable(result));
        return 0;
    }
    std::fprintf(stderr, "no case %s\n", qPrintable(name));
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    // The windows' cases need a runtime folder of their own, or Qt warns in every child.
    if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR")) {
        const QByteArray runtime =
            QDir::tempPath().toUtf8() + "/vorn-bench-runtime-" + QByteArray::number(getuid());
        QDir().mkpath(QString::fromUtf8(runtime));
        QFile::setPermissions(QString::fromUtf8(runtime),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        qputenv("XDG_RUNTIME_DIR", runtime);
    }
    QApplication app(argc, argv);
    QCommandLineParser options;
    options.addOption({QStringLiteral("rows"), QStringLiteral("rows per table"), QStringLiteral("N"),
                       QStringLiteral("1000000")});
    options.addOption(
        {QStringLiteral("folder"), QStringLiteral("where to build the files"), QStringLiteral("DIR")});
    options.addOption({QStringLiteral("case"), QStringLiteral("run one case"), QStringLiteral("NAME")});
    options.addOption(
        {QStringLiteral("file"), QStringLiteral("database file of the case"), QStringLiteral("PATH")});
    options.addOption({QStringLiteral("repeat"),
                       QStringLiteral("runs of each side per case (their median counts)"),
                       QStringLiteral("N"), QStringLiteral("1")});
    options.addOption({QStringLiteral("only"), QStringLiteral("run only the cases whose name matches"),
                       QStringLiteral("REGEX")});
    options.addOption({QStringLiteral("server"),
                       QStringLiteral("the server cases, in a new database made through this address"),
                       QStringLiteral("ADDRESS")});
    options.addHelpOption();
    options.process(app);
    if (options.isSet(QStringLiteral("case")))
        return runOneCase(options.value(QStringLiteral("case")), options.value(QStringLiteral("file")));

    const qint64 rows = std::clamp<qint64>(options.value(QStringLiteral("rows")).toLongLong(), 1000, 4000000);
    const int repeats = std::clamp(options.value(QStringLiteral("repeat")).toInt(), 1, 25);
    const QRegularExpression chosen(options.value(QStringLiteral("only")));
    if (options.isSet(QStringLiteral("server")))
        return runServerBench(options.value(QStringLiteral("server")), rows, repeats, chosen);
    QTemporaryDir scratch(options.isSet(QStringLiteral("folder"))
                              ? options.value(QStringLiteral("folder")) + QStringLiteral("/vorn-bench-XXXXXX")
                              : QDir::tempPath() + QStringLiteral("/vorn-bench-XXXXXX"));
    const QString file = scratch.filePath(QStringLiteral("INVENTORY.MDB"));
    if (const std::string failure = schema::createDatabase(file.toStdString()); !failure.empty()) {
        std::fprintf(stderr, "%s\n", failure.c_str());
        return 1;
    }
    for (const QString& table :
         {QStringLiteral("product"), QStringLiteral("recipes"), QStringLiteral("balance")})
        fillTable(file, table, table == QLatin1String("recipes") ? std::min<qint64>(rows, 100000) : rows);
    // The start-up case's file: the tables and no rows.
    const QString emptyFile = scratch.filePath(QStringLiteral("INVENTORY-empty.MDB"));
    if (const std::string failure = schema::createDatabase(emptyFile.toStdString()); !failure.empty()) {
        std::fprintf(stderr, "%s\n", failure.c_str());
        return 1;
    }
    const QString versionOneFile = scratch.filePath(QStringLiteral("INVENTORY-v1.MDB"));
    makeVersionOneBalance(versionOneFile);
    fillTable(versionOneFile, QStringLiteral("balance"), rows);

    // frozen ms: the longest time a window case's thread of the windows handled no event (its
    // heartbeat), the median of the runs; "-" for the cases without windows.
    std::printf("%-44s %10s %9s %10s %10s %10s %7s %7s  %s\n", "case", "vorn ms", "frozen ms", "vorn KiB",
                "ref ms", "ref KiB", "min", "median", "same result");
    const QString self = QCoreApplication::applicationFilePath();
    const QString caseFile = scratch.filePath(QStringLiteral("case/INVENTORY.MDB"));
    const QString referenceFile = scratch.filePath(QStringLiteral("reference.MDB"));
    const QString output = scratch.filePath(QStringLiteral("output.txt"));
    QDir().mkpath(scratch.filePath(QStringLiteral("case")));
    for (const BenchCase& benchCase : benchCases()) {
        if (!chosen.match(benchCase.name).hasMatch())
            continue;
        QString ours = file;
        QString theirs = file;
        if (benchCase.files != BenchCase::Files::Shared) {
            ours = caseFile;
            theirs = referenceFile;
        }
        if (benchCase.versionOneBalance && benchCase.files == BenchCase::Files::Shared)
            ours = theirs = versionOneFile;
        if (benchCase.emptyFile)
            ours = theirs = emptyFile;
        // A reference that writes a file of its own writes it beside the reference file.
        const QString referenceSql =
            QString(benchCase.reference).replace(QStringLiteral("{dir}"), QFileInfo(theirs).absolutePath());
        // One argument per line, so that dot commands (.mode, .once, .import) each stand alone.
        QStringList referenceCommand{QStringLiteral("sqlite3"), theirs};
        referenceCommand << referenceSql.split(u'\n');
        if (benchCase.programReference) {
            const QStringList words = benchCase.reference.split(u' ', Qt::SkipEmptyParts);
            referenceCommand = QStringList{QCoreApplication::applicationDirPath() + u'/' + words.front()}
                               << words.mid(1) << theirs;
        }
        // The sides run in pairs, as many as asked, the first of a pair alternating, so that neither
        // always meets the cache or the machine's load the other left; each pair gives a ratio.
        Timing vorn;
        Timing reference;
        std::vector<double> vornTimes;
        std::vector<double> referenceTimes;
        std::vector<double> ratios;
        std::vector<double> frozenTimes;
        for (int run = 0; run < repeats; ++run) {
            if (benchCase.files == BenchCase::Files::FreshCopies) {
                for (const QString& copy : {caseFile, referenceFile}) {
                    for (const QString& suffix : {QString(), QStringLiteral("-wal"), QStringLiteral("-shm"),
                                                  QStringLiteral(".snapshot.MDB")})
                        QFile::remove(copy + suffix);
                    // Snapshots of the run before: both sides start from an empty folder.
                    QDir(copy + QStringLiteral(".backups")).removeRecursively();
                    QFile::copy(benchCase.versionOneBalance ? versionOneFile : file, copy);
                }
                if (benchCase.prepare)
                    benchCase.prepare(ours);
                if (benchCase.prepare && benchCase.prepareReference)
                    benchCase.prepare(theirs);
            }
            // Warm the page cache alike for both sides.
            timeProcess({QStringLiteral("sqlite3"), theirs,
                         QStringLiteral("SELECT count(*) FROM ") + benchCase.table},
                        output);
            const bool referenceFirst = run % 2 == 1 && !benchCase.reference.isEmpty();
            if (referenceFirst)
                reference = timeProcess(referenceCommand, output);
            vorn = timeProcess(
                {self, QStringLiteral("--case"), benchCase.name, QStringLiteral("--file"), ours}, output);
            vornTimes.push_back(
                benchCase.selfTimed ? outputLine(vorn.output, QStringLiteral("time")).toDouble() : vorn.ms);
            if (const QString frozen = outputLine(vorn.output, QStringLiteral("frozen")); !frozen.isEmpty())
                frozenTimes.push_back(frozen.toDouble());
            if (benchCase.reference.isEmpty())
                continue;
            if (!referenceFirst)
                reference = timeProcess(referenceCommand, output);
            referenceTimes.push_back(reference.ms);
            ratios.push_back(vornTimes.back() / reference.ms);
        }
        const QString result = outputLine(vorn.output, QStringLiteral("result"));
        const double vornMs = median(vornTimes);
        const QByteArray frozen =
            frozenTimes.empty() ? QByteArray("-") : QByteArray::number(median(frozenTimes), 'f', 1);
        if (benchCase.reference.isEmpty()) {
            std::printf("%-44s %10.1f %9s %10ld %10s %10s %7s %7s  (no reference) %s\n",
                        qPrintable(benchCase.name), vornMs, frozen.constData(), vorn.peakKiB, "-", "-", "-",
                        "-", qPrintable(result));
            continue;
        }
        reference.ms = median(referenceTimes);
        QString same;
        if (!vorn.exited || !reference.exited) {
            same = QStringLiteral("NO: a side failed");
        } else if (benchCase.compareOutcome) {
            const BenchCase::Outcome outcome = benchCase.compareOutcome(ours, theirs);
            same = (outcome.same ? QStringLiteral("yes (%1)") : QStringLiteral("NO: %1")).arg(outcome.detail);
        } else if (benchCase.compareBalances) {
            const qint64 differing = differingBalances(ours, theirs);
            // The floor says what it did as Vorn does.
            const QString floor = outputLine(reference.output, QStringLiteral("result"));
            if (differing != 0)
                same = QStringLiteral("NO: %1 balances differ (%2)").arg(differing).arg(result);
            else if (benchCase.programReference && floor != result)
                same = QStringLiteral("NO: %1 against %2").arg(result, floor);
            else
                same = QStringLiteral("yes, every balance (%1)").arg(result);
        } else {
            const QString expected = normalized(reference.output);
            same = normalized(result) == expected ? QStringLiteral("yes (%1)").arg(shownResult(expected))
                                                  : QStringLiteral("NO: %1 against %2").arg(result, expected);
        }
        std::sort(ratios.begin(), ratios.end());
        std::printf("%-44s %10.1f %9s %10ld %10.1f %10ld %7.2f %7.2f  %s\n", qPrintable(benchCase.name),
                    vornMs, frozen.constData(), vorn.peakKiB, reference.ms, reference.peakKiB, ratios.front(),
                    median(ratios), qPrintable(same));
    }
    return 0;
}
