// Benchmark cases of the purchases: the totals of all products and the product list's count and
// total, on a database file that already holds the products.
#include "benchcase.h"
#include "data/database.h"
#include "data/dataerror.h"
#include "purchases/producttotals.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTextStream>
#include <cstdio>

namespace {

const QString sqliteSum = QStringLiteral("select count(*), total(\"Total Price of product\") from product");

// Starts a fresh peak: writing 5 to clear_refs resets the kernel's high-water mark of the process.
void resetPeakMemory()
{
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
}

qint64 peakMemoryKiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly | QIODevice::Text))
        return -1;
    QTextStream lines(&status);
    for (QString line = lines.readLine(); !line.isNull(); line = lines.readLine()) {
        if (line.startsWith(QStringLiteral("VmHWM:")))
            return line.mid(6).trimmed().section(u' ', 0, 0).toLongLong();
    }
    return -1;
}

// The two computations; what they found goes to stderr, to compare with the sqlite3 command.
void totalsCase(const QString& databasePath)
{
    try {
        const std::optional<TotalFigures> figures = totalsOfAllProducts(Database(databasePath));
        std::fprintf(stderr, "totals: %s, in ten years %s\n",
                     figures ? qPrintable(figures->total.toCanonicalText()) : "out of range",
                     figures ? qPrintable(figures->inTenYears.toCanonicalText()) : "-");
    } catch (const DataError& error) {
        std::fprintf(stderr, "totals: %s\n", qPrintable(error.text));
    }
}

void listCase(const QString& databasePath)
{
    try {
        const std::optional<ProductSummary> summary = summarizeProducts(Database(databasePath));
        std::fprintf(stderr, "list: %lld products, total %s\n",
                     summary ? static_cast<long long>(summary->count) : -1LL,
                     summary ? qPrintable(summary->total.toCanonicalText()) : "out of range");
    } catch (const DataError& error) {
        std::fprintf(stderr, "list: %s\n", qPrintable(error.text));
    }
}

template <typename Case> void runCase(const char* name, Case benchCase, const QString& databasePath)
{
    resetPeakMemory();
    QElapsedTimer timer;
    timer.start();
    benchCase(databasePath);
    std::printf("%s  %.1f  %lld\n", name, static_cast<double>(timer.nsecsElapsed()) / 1e6,
                static_cast<long long>(peakMemoryKiB()));
    std::fflush(stdout);
}

} // namespace

// Times both computations in this process, one line each: name  milliseconds  peak-RSS-KiB.
void benchPurchases(const QString& databasePath)
{
    runCase("purchases-totals", totalsCase, databasePath);
    runCase("purchases-list-count+total", listCase, databasePath);
}

// The same two, as cases of the benchmark driver (each in a process of its own).
QList<BenchCase> purchaseCases()
{
    return {
        {QStringLiteral("purchases-totals"), QStringLiteral("product"), sqliteSum, totalsCase},
        {QStringLiteral("purchases-list-count+total"), QStringLiteral("product"), sqliteSum, listCase},
    };
}
