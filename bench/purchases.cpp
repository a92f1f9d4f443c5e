// Benchmark cases of the purchases: the totals of all products and the product list's count and
// total, on a database file that already holds the products. One line per case:
//   name  milliseconds  peak-RSS-KiB
#include "data/database.h"
#include "data/dataerror.h"
#include "purchases/producttotals.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTextStream>
#include <cstdio>

namespace {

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

template <typename Case> void runCase(const char* name, Case&& benchCase)
{
    resetPeakMemory();
    QElapsedTimer timer;
    timer.start();
    const QString result = benchCase();
    const qint64 elapsed = timer.elapsed();
    std::printf("%s  %lld  %lld\n", name, static_cast<long long>(elapsed),
                static_cast<long long>(peakMemoryKiB()));
    std::fprintf(stderr, "%s: %s\n", name, qPrintable(result));
    std::fflush(stdout);
}

} // namespace

// Times the two computations over every product of the file; the results go to stderr, so that
// they can be compared with sqlite3 "select count(*), total(...)" on the same file.
void benchPurchases(const QString& databasePath)
{
    try {
        const Database database(databasePath);
        runCase("purchases.totalsOfAllProducts", [&] {
            const std::optional<TotalFigures> figures = totalsOfAllProducts(database);
            return figures ? figures->total.toCanonicalText() + QStringLiteral(" x480 ") +
                                 figures->inTenYears.toCanonicalText()
                           : QStringLiteral("out of range");
        });
        runCase("purchases.productListCountAndTotal", [&] {
            const std::optional<ProductSummary> summary = summarizeProducts(database);
            return summary ? QString::number(summary->count) + QStringLiteral(" ") +
                                 summary->total.toCanonicalText()
                           : QStringLiteral("out of range");
        });
    } catch (const DataError& error) {
        std::fprintf(stderr, "purchases: %s\n", qPrintable(error.text));
    }
}
