#include "serverbench.h"

#include "balance/balancegeneration.h"
#include "data/database.h"
#include "data/dataerror.h"
#include "data/decimal.h"
#include "data/serverconnection.h"
#include "data/serverlayout.h"
#include "data/statement.h"
#include "exchange/csvexport.h"
#include "exchange/csvsource.h"
#include "exchange/tableimport.h"
#include "measure.h"
#include "purchases/producttotals.h"

#include <QCoreApplication>
#include <QFile>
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

// Generate Balance on the book, as the balance window runs it but without its window.
QString balanceRun(const QString& book)
{
    const Database database(book);
    const BalanceRun run = generateBalance(database);
    if (run.failure)
        return run.failure->message();
    return QStringLiteral("%1 rows, %2 written").arg(run.rowsRead).arg(run.balancesWritten);
}

// The same run in the server's SQL: the table held, the running sums in numeric (exact) by a window
// function in key order, each in the stored form (no trailing fraction zeros), written only where
// it differs. What it prints is what Vorn's side prints; a second run of either writing 0 says that
// each balance the other wrote is the one it computes.
const QString referenceBalanceRun = QStringLiteral(
    R"(LOCK TABLE balance IN EXCLUSIVE MODE; )"
    R"(WITH s AS (SELECT vorn_key AS k, (sum(coalesce(nullif("Debit", ''), '0')::numeric - )"
    R"(coalesce(nullif("Credit", ''), '0')::numeric) OVER (ORDER BY vorn_key))::text AS n FROM balance), )"
    R"(r AS (SELECT k, CASE WHEN strpos(n, '.') > 0 THEN rtrim(rtrim(n, '0'), '.') ELSE n END AS t FROM s), )"
    R"(u AS (UPDATE balance SET "Balance" = r.t FROM r WHERE balance.vorn_key = r.k )"
    R"(AND balance."Balance" IS DISTINCT FROM r.t RETURNING 1) )"
    R"(SELECT (SELECT count(*) FROM r) || ' rows, ' || (SELECT count(*) FROM u) || ' written')");

// Every Balance emptied, so that the next side computes and writes them all, on a table vacuumed
// again: each side meets the same table, not the dead rows of the sides before.
void emptyBalances(const QString& book)
{
    const ServerConnection server(book);
    server.run(QStringLiteral(R"(UPDATE balance SET "Balance" = '')"));
    server.run(QStringLiteral("VACUUM ANALYZE balance"));
}

// The import case's CSV file: the book's products as Vorn exports them, made before the first
// import. The driver makes its folder; the child finds the file through the environment.
QString importCsv()
{
    static const char variable[] = "VORN_BENCH_IMPORT_CSV";
    if (qEnvironmentVariableIsEmpty(variable)) {
        static QTemporaryDir folder;
        qputenv(variable, QFile::encodeName(folder.filePath(QStringLiteral("product.csv"))));
    }
    return qEnvironmentVariable(variable);
}

const QString importedFields =
    QStringLiteral(R"("Product Name", "Product Number", "Purchase date", "Kind of purchase", )"
                   R"("Product category", "Price -kg or by unit-", "Quantity -kg or by unit-", )"
                   R"("Total Price of product")");

// Before each side: the CSV file made once, and the rows an import appended (their keys past the
// last key exported) gone again, so that each side appends to the same table.
void removeImportedRows(const QString& book)
{
    const QString csv = importCsv();
    const QString lastKey = csv + QStringLiteral(".lastkey");
    if (!QFile::exists(csv)) {
        const Database database(book);
        exchange::exportTable(database, *exchange::findTable(QStringLiteral("product")), csv, {});
        QFile keyFile(lastKey);
        Statement last(database.handle(), QStringLiteral("SELECT coalesce(max(vorn_key), 0) FROM product"));
        if (last.step() && keyFile.open(QIODevice::WriteOnly))
            keyFile.write(QByteArray::number(last.integer(0)));
    }
    QFile keyFile(lastKey);
    const QString key =
        keyFile.open(QIODevice::ReadOnly) ? QString::fromLatin1(keyFile.readAll()) : QString();
    const ServerConnection server(book);
    server.run(QStringLiteral("DELETE FROM product WHERE vorn_key > $1::bigint"), {key});
    server.run(QStringLiteral("VACUUM ANALYZE product"));
}

// What `vorn --import --amounts=stored product` does on the book, without the snapshot that a
// server book does not take. Nothing printed when it imported every row, as psql -q prints nothing
// for its \copy; a failure's words otherwise.
QString importProducts(const QString& book)
{
    exchange::CsvSource source;
    if (!source.load(importCsv()))
        return source.error();
    const Database database(book);
    const exchange::TableFields& table = *exchange::findTable(QStringLiteral("product"));
    exchange::ImportOptions options;
    options.amounts = exchange::AmountForm::Stored;
    options.snapshot = false;
    const exchange::ImportResult result = exchange::importRows(
        database, table, source, exchange::automaticMapping(source.columns(), table), options);
    if (!result.ok)
        return result.message;
    return result.rows == exchange::tableRowCount(database, table) / 2 ? QString()
                                                                       : QStringLiteral("rows missing");
}

} // namespace

QList<BenchCase> serverBenchCases()
{
    BenchCase balance{QStringLiteral("server: balance-generation"), QStringLiteral("balance"),
                      referenceBalanceRun, balanceRun};
    balance.prepare = emptyBalances;
    balance.prepareReference = true;
    // psql's side: \copy of the same file.
    BenchCase importing{QStringLiteral("server: import-product-csv"), QStringLiteral("product"),
                        QStringLiteral("\\copy product (%1) FROM '%2' WITH (FORMAT csv, HEADER true)")
                            .arg(importedFields, importCsv()),
                        importProducts};
    importing.prepare = removeImportedRows;
    importing.prepareReference = true;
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
        // German: ICU's collation of the language, which Vorn finds among the server's own.
        {QStringLiteral("server: sort-text-first-50-de_DE"), QStringLiteral("product"),
         QStringLiteral(
             "SELECT \"Product Name\" FROM product ORDER BY coalesce(\"Product Name\", '') COLLATE "
             "\"de-x-icu\", vorn_key LIMIT 50"),
         [](const QString& book) { return sortByText(book, QLocale(QStringLiteral("de_DE"))); }},
        {QStringLiteral("server: filter-text-count+total"), QStringLiteral("product"),
         QStringLiteral("SELECT count(*), coalesce(sum(trim(\"Total Price of product\")::numeric), 0) FROM "
                        "product WHERE ") +
             anyFieldLike(QStringLiteral("%Product 99999%"), QStringLiteral("ILIKE")),
         filterByText},
        balance,
        {QStringLiteral("server: balance-generation-again"), QStringLiteral("balance"), referenceBalanceRun,
         balanceRun},
        importing,
        // Timed by the case itself from the other computer's change to the list showing it; its result
        // says what the heartbeat saw, which psql has no counterpart of.
        {QStringLiteral("server: live-change-far-row"), QStringLiteral("product"), QStringLiteral("SELECT 1"),
         [](const QString& book) { return liveChangeCase(book, false); }},
        {QStringLiteral("server: live-change-far-row-sorted"), QStringLiteral("product"),
         QStringLiteral("SELECT 1"), [](const QString& book) { return liveChangeCase(book, true); }},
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
            // A case that changes the rows has them made ready again before each side, untimed.
            const auto timePsql = [&] {
                if (benchCase.prepare && benchCase.prepareReference)
                    benchCase.prepare(book);
                reference = timeProcess(psql, output);
            };
            for (int run = 0; run < repeats; ++run) {
                // The first of a pair alternates, so that neither always meets the other's cache.
                if (run % 2 == 1)
                    timePsql();
                if (benchCase.prepare)
                    benchCase.prepare(book);
                vorn = timeProcess(
                    {self, QStringLiteral("--case"), benchCase.name, QStringLiteral("--file"), book}, output);
                if (run % 2 == 0)
                    timePsql();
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
