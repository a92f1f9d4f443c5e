// The balance run over a whole table, timed: one pass that reads every row and writes each changed
// balance, in one transaction.
#include "balance/balancegeneration.h"
#include "data/database.h"
#include "data/dataerror.h"

#include <QElapsedTimer>
#include <QFile>
#include <cstdio>

namespace {

// The process's peak resident set size (VmHWM), in KiB; 0 when the system does not say.
qint64 peakRssKib()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (QByteArray line = status.readLine(); !line.isEmpty(); line = status.readLine()) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    }
    return 0;
}

} // namespace

// Prints "generateBalance  <milliseconds>  <peak-RSS-KiB>" for one run on the file.
void benchBalance(const QString& databasePath)
{
    try {
        const Database database(databasePath);
        QElapsedTimer clock;
        clock.start();
        const BalanceRun run = generateBalance(database);
        const qint64 elapsed = clock.elapsed();
        if (run.failure) {
            std::fprintf(stderr, "generateBalance failed: %s\n", qPrintable(run.failure->message()));
            return;
        }
        std::printf("generateBalance  %lld  %lld\n", static_cast<long long>(elapsed),
                    static_cast<long long>(peakRssKib()));
        std::fprintf(stderr, "generateBalance: %lld rows read, %lld balances written\n",
                     static_cast<long long>(run.rowsRead), static_cast<long long>(run.balancesWritten));
    } catch (const DataError& error) {
        std::fprintf(stderr, "generateBalance: %s\n", qPrintable(error.text));
    }
}
