// The long operations of the windows, driven as a user does, with the heartbeat of the thread of
// the windows: Generate Balance (its snapshot and its run), the same run cancelled, and Back up now.
// Each prints how long the windows stayed frozen, when the progress dialog came, and how soon a
// Cancel ended the work.
#include "backup/frmbackups.h"
#include "benchcase.h"
#include "data/databasefile.h"
#include "platform/messagebox.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

#include "balance/frmbalance.h"

namespace {

// The progress dialog of a long job, when one is shown.
QWidget* shownProgress()
{
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (widget->isVisible() &&
            (widget->objectName() == QLatin1String("workProgress") || widget->inherits("QProgressDialog")))
            return widget;
    }
    return nullptr;
}

// Watches, from the start of the click, when a progress dialog first shows; optionally presses its
// Cancel once its step reads as asked and the work ran that long in it.
struct ProgressWatch
{
    QElapsedTimer clock;
    double shownMs = -1;
    double cancelledAtMs = -1;
    QTimer poll;
    QString cancelIn;
    qint64 cancelAfterMs = 0;
    double stepSeenMs = -1;

    ProgressWatch()
    {
        poll.setInterval(1);
        QObject::connect(&poll, &QTimer::timeout, [this] { look(); });
    }
    void start()
    {
        clock.start();
        poll.start();
    }
    double now() const { return static_cast<double>(clock.nsecsElapsed()) / 1e6; }
    void look()
    {
        QWidget* dialog = shownProgress();
        if (!dialog)
            return;
        if (shownMs < 0)
            shownMs = now();
        if (cancelIn.isEmpty() || cancelledAtMs >= 0)
            return;
        const auto* step = dialog->findChild<QLabel*>();
        if (!step || !step->text().contains(cancelIn))
            return;
        if (stepSeenMs < 0)
            stepSeenMs = now();
        if (now() - stepSeenMs < static_cast<double>(cancelAfterMs))
            return;
        for (auto* button : dialog->findChildren<QAbstractButton*>()) {
            if (button->text().contains(QStringLiteral("Cancel"))) {
                cancelledAtMs = now();
                button->click();
                return;
            }
        }
    }
};

QString shown(double ms)
{
    return ms < 0 ? QStringLiteral("never") : QStringLiteral("%1 ms").arg(ms, 0, 'f', 0);
}

// Generate Balance clicked in the balance window; with cancelAfterMs >= 0 its Cancel is pressed
// that long into the run's own step.
QString balanceWindowCase(const QString& path, qint64 cancelAfterMs)
{
    databaseFile::choose(QFileInfo(path).absoluteFilePath());
    QStringList messages;
    platform::setMessageRecorder([&messages](const QString& text, platform::MessageButtons) {
        messages << text;
        return platform::MessageAnswer::Ok;
    });
    frmbalance window;
    window.show();
    QApplication::processEvents();
    auto* generate = window.findChild<QPushButton*>(QStringLiteral("Command1fdgfdgretretret"));
    ProgressWatch watch;
    if (cancelAfterMs >= 0) {
        watch.cancelIn = QStringLiteral("Generating");
        watch.cancelAfterMs = cancelAfterMs;
    }
    const Heartbeat heartbeat;
    watch.start();
    generate->click();
    const double endedMs = watch.now();
    reportFrozen(heartbeat.longestGapMs());
    QString result = QStringLiteral("frozen at most %1 ms; progress shown after %2")
                         .arg(heartbeat.longestGapMs(), 0, 'f', 0)
                         .arg(shown(watch.shownMs));
    if (cancelAfterMs >= 0)
        result +=
            watch.cancelledAtMs < 0
                ? QStringLiteral("; no Cancel to press")
                : QStringLiteral("; Cancel honoured in %1 ms").arg(endedMs - watch.cancelledAtMs, 0, 'f', 0);
    if (!messages.isEmpty())
        result += QStringLiteral("; told: ") + messages.join(QStringLiteral(" / "));
    return result;
}

QString backUpNowCase(const QString& path)
{
    QStringList messages;
    platform::setMessageRecorder([&messages](const QString& text, platform::MessageButtons) {
        messages << text;
        return platform::MessageAnswer::Ok;
    });
    frmbackups window(path);
    window.show();
    QApplication::processEvents();
    auto* backUp = window.findChild<QPushButton*>(QStringLiteral("cmdBackUpNow"));
    ProgressWatch watch;
    const Heartbeat heartbeat;
    watch.start();
    backUp->click();
    reportFrozen(heartbeat.longestGapMs());
    const QDir folder(path + QStringLiteral(".backups"));
    QString result = QStringLiteral("frozen at most %1 ms; progress shown after %2; %3 backup(s)")
                         .arg(heartbeat.longestGapMs(), 0, 'f', 0)
                         .arg(shown(watch.shownMs))
                         .arg(folder.entryList({QStringLiteral("*manual.MDB")}, QDir::Files).size());
    if (!messages.isEmpty())
        result += QStringLiteral("; told: ") + messages.join(QStringLiteral(" / "));
    return result;
}

} // namespace

QList<BenchCase> longWorkCases()
{
    BenchCase balance{QStringLiteral("generate-balance (window)"), QStringLiteral("balance"), QString(),
                      [](const QString& path) { return balanceWindowCase(path, -1); },
                      BenchCase::Files::FreshCopies};
    BenchCase cancelled{QStringLiteral("generate-balance cancelled (window)"), QStringLiteral("balance"),
                        QString(), [](const QString& path) { return balanceWindowCase(path, 300); },
                        BenchCase::Files::FreshCopies};
    BenchCase backUp{QStringLiteral("back-up-now (window)"), QStringLiteral("product"), QString(),
                     backUpNowCase, BenchCase::Files::FreshCopies};
    return {balance, cancelled, backUp};
}
