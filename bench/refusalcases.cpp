// Benchmark cases of input that is no CSV file: `vorn --import product` given /dev/zero, 2 GB of
// NUL bytes through a pipe and 300 MB of random bytes in a file. Each is to be refused within a
// second, the program's peak memory (wait4 of the vorn process) under 100 MB, however long the
// input goes on. The sqlite3 command has nothing alike to compare with.
#include "benchcase.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <csignal>
#include <cstdio>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

constexpr qint64 nulBytes = qint64(2) << 30;
constexpr qint64 randomBytes = qint64(300) << 20;

// Runs vorn --import product on the input, its standard input fed from a pipe with this many NUL
// bytes when pipeBytes is not 0, and says how it ended, in how long, with what peak memory.
QString refusedImport(const QString& databasePath, const QString& input, qint64 pipeBytes)
{
    std::signal(SIGPIPE, SIG_IGN);
    int feed[2] = {-1, -1};
    if (pipeBytes > 0 && pipe(feed) != 0)
        return QStringLiteral("no pipe");
    const QByteArray vorn = QByteArrayLiteral(VORN_BINARY_PATH);
    const QByteArray database = QFile::encodeName(databasePath);
    const QByteArray file = QFile::encodeName(input);
    const QByteArray quiet = QFile::encodeName(QFileInfo(databasePath).absoluteDir().filePath("refusal.txt"));
    QElapsedTimer timer;
    timer.start();
    const pid_t child = fork();
    if (child == 0) {
        if (pipeBytes > 0) {
            dup2(feed[0], 0);
            close(feed[0]);
            close(feed[1]);
        }
        // What it says goes to a file, read back below.
        if (!freopen(quiet.constData(), "w", stderr))
            _exit(126);
        execl(vorn.constData(), vorn.constData(), database.constData(), "--import", "product",
              file.constData(), static_cast<char*>(nullptr));
        _exit(127);
    }
    std::thread writer;
    if (pipeBytes > 0) {
        close(feed[0]);
        writer = std::thread([&] {
            const std::vector<char> zeros(1 << 20, '\0');
            for (qint64 written = 0; written < pipeBytes;) {
                const ssize_t done = write(feed[1], zeros.data(), zeros.size());
                if (done <= 0)
                    break; // the reader is gone
                written += done;
            }
            close(feed[1]);
        });
    }
    int status = 0;
    rusage usage{};
    wait4(child, &status, 0, &usage);
    const double ms = static_cast<double>(timer.nsecsElapsed()) / 1e6;
    if (writer.joinable())
        writer.join();
    reportOwnTime(ms);
    QFile said(QString::fromLocal8Bit(quiet));
    QString message =
        said.open(QIODevice::ReadOnly) ? QString::fromUtf8(said.readAll()).trimmed() : QString();
    message.replace(QString::fromLocal8Bit(file), QStringLiteral("INPUT"));
    const bool refused = WIFEXITED(status) && WEXITSTATUS(status) == 1;
    return QStringLiteral("%1 in %2 ms, peak %3 KiB%4: %5")
        .arg(refused ? QStringLiteral("refused") : QStringLiteral("NOT REFUSED (status %1)").arg(status))
        .arg(ms, 0, 'f', 1)
        .arg(usage.ru_maxrss)
        .arg(ms < 1000 && usage.ru_maxrss < 100 * 1024 ? QString() : QStringLiteral(" OVER THE BOUND"))
        .arg(message);
}

// 300 MB of random bytes beside the case's file.
void writeRandomFile(const QString& databasePath)
{
    QFile file(QFileInfo(databasePath).absoluteDir().filePath(QStringLiteral("random.bin")));
    if (!file.open(QIODevice::WriteOnly))
        return;
    std::vector<quint32> block((1 << 20) / sizeof(quint32));
    for (qint64 written = 0; written < randomBytes; written += 1 << 20) {
        QRandomGenerator::global()->fillRange(block.data(), block.size());
        file.write(reinterpret_cast<const char*>(block.data()), 1 << 20);
    }
}

} // namespace

QList<BenchCase> refusalCases()
{
    BenchCase zero{QStringLiteral("import-refuses-dev-zero"), QStringLiteral("product"), QString(),
                   [](const QString& path) { return refusedImport(path, QStringLiteral("/dev/zero"), 0); },
                   BenchCase::Files::FreshCopies};
    BenchCase nul{
        QStringLiteral("import-refuses-2GB-NUL-pipe"), QStringLiteral("product"), QString(),
        [](const QString& path) { return refusedImport(path, QStringLiteral("/dev/stdin"), nulBytes); },
        BenchCase::Files::FreshCopies};
    BenchCase random{QStringLiteral("import-refuses-300MB-random"), QStringLiteral("product"), QString(),
                     [](const QString& path) {
                         return refusedImport(
                             path, QFileInfo(path).absoluteDir().filePath(QStringLiteral("random.bin")), 0);
                     },
                     BenchCase::Files::FreshCopies};
    random.prepare = writeRandomFile;
    QList<BenchCase> cases{zero, nul, random};
    for (BenchCase& refusal : cases)
        refusal.selfTimed = true;
    return cases;
}
