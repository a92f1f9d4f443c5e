#include "serverbench.h"

#include "data/database.h"
#include "data/dataerror.h"
#include "data/decimal.h"
#include "data/serverconnection.h"
#include "data/serverlayout.h"
#include "measure.h"
#include "purchases/producttotals.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <QUrl>
#include <cstdio>
#include <unistd.h>

namespace {

// The same address with another database.
QString withDatabase(const QString& address, const QString& database)
{
    QUrl url(address);
    url.setPath(u'/' + database);
    return url.toString();
}

// The file cases' rows, made on the server in one statement a table.
void fill(const ServerConnection& book, qint64 rows)
{
    const QString count = QString::number(rows);
    book.run(QStringLiteral(
                 "INSERT INTO product SELECT 'Product ' || i, i, '2026-12-22', 'cash', 'food', "
                 "(i % 100) || '.25', '2', ' ' || ((i % 100) * 2) || '.5' FROM generate_series(1, $1) i"),
             {count});
    book.run(QStringLiteral("INSERT INTO balance SELECT '2026-12-22', 'entry ' || i, '', (i % 7) || '.10', "
                            "(i % 5) || '.05', '' FROM generate_series(1, $1) i"),
             {count});
    book.run(QStringLiteral("VACUUM ANALYZE"));
}

} // namespace

QList<BenchCase> serverBenchCases()
{
    return {
        {QStringLiteral("server: open+last+count+first"), QStringLiteral("product"),
         QStringLiteral("SELECT count(*) FROM product"), openLastCountFirst},
        {QStringLiteral("server: 200 saves, one transaction each"), QStringLiteral("product"),
         referenceSaves(QStringLiteral("vorn_key")), savesOneAtATime},
        // psql adds the amounts as numeric, exact as Vorn's sum is.
        {QStringLiteral("server: purchases-totals"), QStringLiteral("product"),
         QStringLiteral("SELECT sum(trim(\"Total Price of product\")::numeric) FROM product"),
         [](const QString& book) {
             const TotalFigures figures = totalsOfAllProducts(Database(book));
             return figures.total ? figures.total->toCanonicalText() : QStringLiteral("out of range");
         }},
        {QStringLiteral("server: find-next-near-end"), QStringLiteral("product"),
         QStringLiteral("SELECT vorn_key FROM product WHERE (") +
             anyFieldLike(QStringLiteral("%Product 999990%"), QStringLiteral("ILIKE")) +
             QStringLiteral(") AND vorn_key > 1 ORDER BY vorn_key LIMIT 1"),
         findNearTheEnd},
        // The C locale's order is the code points', the server's collation "C".
        {QStringLiteral("server: sort-text-first-50"), QStringLiteral("product"),
         QStringLiteral(
             "SELECT \"Product Name\" FROM product ORDER BY coalesce(\"Product Name\", '') COLLATE "
             "\"C\", vorn_key LIMIT 50"),
         [](const QString& book) { return sortByText(book, QLocale::c()); }},
        {QStringLiteral("server: filter-text-count+total"), QStringLiteral("product"),
         QStringLiteral("SELECT count(*), coalesce(sum(trim(\"Total Price of product\")::numeric), 0) FROM "
                        "product WHERE ") +
             anyFieldLike(QStringLiteral("%Product 99999%"), QStringLiteral("ILIKE")),
         filterByText},
    };
}

int runServerBench(const QString& address, qint64 rows, int repeats, const QRegularExpression& chosen)
{
    const QString database = QStringLiteral("vorn_bench_%1").arg(getpid());
    const QString book = withDatabase(address, database);
    try {
        const ServerConnection admin(address);
        admin.run(QStringLiteral("CREATE DATABASE %1").arg(database));
        {
            const ServerConnection made(book);
            serverlayout::createBook(made);
            fill(made, rows);
        }
        QTemporaryDir scratch;
        const QString output = scratch.filePath(QStringLiteral("output.txt"));
        const QString self = QCoreApplication::applicationFilePath();
        std::printf("%-44s %10s %10s %10s %10s %7s %7s  %s\n", "case", "vorn ms", "vorn KiB", "psql ms",
                    "psql KiB", "min", "median", "same result");
        for (const BenchCase& benchCase : serverBenchCases()) {
            if (!chosen.match(benchCase.name).hasMatch())
                continue;
            const QStringList psql{QStringLiteral("psql"),
                                   QStringLiteral("-X"),
                                   QStringLiteral("-A"),
                                   QStringLiteral("-t"),
                                   QStringLiteral("-q"),
                                   QStringLiteral("-d"),
                                   book,
                                   QStringLiteral("-c"),
                                   benchCase.reference};
            std::vector<double> vornTimes, psqlTimes, ratios;
            Timing vorn, reference;
            for (int run = 0; run < repeats; ++run) {
                // The first of a pair alternates, so that neither always meets the other's cache.
                if (run % 2 == 1)
                    reference = timeProcess(psql, output);
                vorn = timeProcess(
                    {self, QStringLiteral("--case"), benchCase.name, QStringLiteral("--file"), book}, output);
                if (run % 2 == 0)
                    reference = timeProcess(psql, output);
                vornTimes.push_back(vorn.ms);
                psqlTimes.push_back(reference.ms);
                ratios.push_back(vorn.ms / reference.ms);
            }
            const QString ours = normalized(outputLine(vorn.output, QStringLiteral("result")));
            const QString theirs = normalized(reference.output);
            const QString same = !vorn.exited || !reference.exited ? QStringLiteral("NO: a side failed")
                                 : ours == theirs ? QStringLiteral("yes (%1)").arg(shownResult(theirs))
                                                  : QStringLiteral("NO: %1 against %2").arg(ours, theirs);
            std::sort(ratios.begin(), ratios.end());
            std::printf("%-44s %10.1f %10ld %10.1f %10ld %7.2f %7.2f  %s\n", qPrintable(benchCase.name),
                        median(vornTimes), vorn.peakKiB, median(psqlTimes), reference.peakKiB, ratios.front(),
                        median(ratios), qPrintable(same));
        }
        admin.run(QStringLiteral("DROP DATABASE %1").arg(database));
    } catch (const DataError& error) {
        std::fprintf(stderr, "vorn_bench --server: %s\n", qPrintable(error.text));
        return 1;
    }
    return 0;
}
