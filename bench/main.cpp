// vorn_bench: builds a database of N rows and times the data layer's cases side by side with the
// sqlite3 command on the same file.
//   vorn_bench [--rows N] [--folder DIR]      all cases (N from 1,000 to 1,000,000; default 1,000,000)
//   vorn_bench --case NAME --file PATH        one case, in this process (the driver calls it)
#include "benchcase.h"
#include "schema.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <cstdio>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/wait.h>

namespace {

long peakRssKiB(int who)
{
    rusage usage{};
    getrusage(who, &usage);
    return usage.ru_maxrss;
}

// Fills the table with N rows of plausible content, in one transaction.
void fillTable(const QString& path, const QString& table, qint64 rows)
{
    sqlite3* db = nullptr;
    sqlite3_open(path.toUtf8().constData(), &db);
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
    if (sqlite3_step(fill) != SQLITE_DONE)
        std::fprintf(stderr, "fill %s: %s\n", qPrintable(table), sqlite3_errmsg(db));
    sqlite3_finalize(fill);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(db);
}

struct Timing
{
    double ms = -1;
    long peakKiB = 0;
};

Timing timeProcess(const QString& program, const QStringList& arguments, QByteArray* output = nullptr)
{
    QElapsedTimer timer;
    timer.start();
    QProcess process;
    process.start(program, arguments);
    process.waitForFinished(-1);
    Timing timing{static_cast<double>(timer.nsecsElapsed()) / 1e6, 0};
    if (output)
        *output = process.readAllStandardOutput();
    if (process.exitCode() != 0)
        std::fprintf(stderr, "%s failed: %s\n", qPrintable(program),
                     process.readAllStandardError().constData());
    return timing;
}

// The child's own report: "name ms kib".
Timing timeCase(const QString& self, const BenchCase& benchCase, const QString& file)
{
    QByteArray output;
    timeProcess(self, {QStringLiteral("--case"), benchCase.name, QStringLiteral("--file"), file}, &output);
    const QList<QByteArray> fields = output.trimmed().split(' ');
    Timing timing;
    if (fields.size() >= 3) {
        timing.ms = fields[fields.size() - 2].toDouble();
        timing.peakKiB = fields.last().toLong();
    }
    return timing;
}

// The sqlite3 command on the same file, its own peak memory from wait4.
Timing timeSqlite(const QString& file, const QString& sql)
{
    std::fflush(stdout);
    QElapsedTimer timer;
    timer.start();
    const pid_t child = fork();
    if (child == 0) {
        const QByteArray path = file.toUtf8();
        const QByteArray query = sql.toUtf8();
        if (!freopen("/dev/null", "w", stdout))
            _exit(127);
        execlp("sqlite3", "sqlite3", path.constData(), query.constData(), static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    wait4(child, &status, 0, &usage);
    return Timing{static_cast<double>(timer.nsecsElapsed()) / 1e6, usage.ru_maxrss};
}

int runOneCase(const QString& name, const QString& file)
{
    for (const BenchCase& benchCase : benchCases()) {
        if (benchCase.name != name)
            continue;
        QElapsedTimer timer;
        timer.start();
        benchCase.run(file);
        std::printf("%s %.2f %ld\n", qPrintable(name), static_cast<double>(timer.nsecsElapsed()) / 1e6,
                    peakRssKiB(RUSAGE_SELF));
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
    QApplication app(argc, argv);
    QCommandLineParser options;
    options.addOption({QStringLiteral("rows"), QStringLiteral("rows per table"), QStringLiteral("N"),
                       QStringLiteral("1000000")});
    options.addOption(
        {QStringLiteral("folder"), QStringLiteral("where to build the files"), QStringLiteral("DIR")});
    options.addOption({QStringLiteral("case"), QStringLiteral("run one case"), QStringLiteral("NAME")});
    options.addOption(
        {QStringLiteral("file"), QStringLiteral("database file of the case"), QStringLiteral("PATH")});
    options.addHelpOption();
    options.process(app);
    if (options.isSet(QStringLiteral("case")))
        return runOneCase(options.value(QStringLiteral("case")), options.value(QStringLiteral("file")));

    const qint64 rows = std::clamp<qint64>(options.value(QStringLiteral("rows")).toLongLong(), 1000, 1000000);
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

    std::printf("%-28s %10s %10s %12s %12s %7s\n", "case", "vorn ms", "vorn KiB", "sqlite3 ms", "sqlite3 KiB",
                "ratio");
    const QString self = QCoreApplication::applicationFilePath();
    for (const BenchCase& benchCase : benchCases()) {
        QString caseFile = file;
        QString referenceFile = file;
        if (benchCase.onCopy) {
            QDir().mkpath(scratch.filePath(QStringLiteral("case")));
            caseFile = scratch.filePath(QStringLiteral("case/INVENTORY.MDB"));
            referenceFile = scratch.filePath(QStringLiteral("reference.MDB"));
            QFile::remove(caseFile);
            QFile::remove(referenceFile);
            QFile::copy(file, caseFile);
            QFile::copy(file, referenceFile);
        }
        timeSqlite(referenceFile, QStringLiteral("select 1")); // warm the page cache alike
        const Timing ours = timeCase(self, benchCase, caseFile);
        // A reference that writes a file of its own writes it beside the reference file.
        const QString reference =
            QString(benchCase.sqliteReference)
                .replace(QStringLiteral("{dir}"), QFileInfo(referenceFile).absolutePath());
        const Timing theirs = timeSqlite(referenceFile, reference);
        std::printf("%-28s %10.1f %10ld %12.1f %12ld %7.2f\n", qPrintable(benchCase.name), ours.ms,
                    ours.peakKiB, theirs.ms, theirs.peakKiB, ours.ms / theirs.ms);
    }
    return 0;
}
