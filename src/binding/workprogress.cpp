#include "binding/workprogress.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCursor>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// The dialog comes this long after the start, so that a job done in a moment shows none.
constexpr int showAfterMs = 250;
// How often it shows the worker's last report.
constexpr int followEveryMs = 50;
constexpr int barSteps = 1000;

// Keeps the user's clicks and keys from the window while its job runs and before the progress
// dialog (modal to it) is up, and turns a close of the window into a cancel of the job, the window
// closing once the job has ended.
class WindowHold : public QObject
{
public:
    WindowHold(QWidget* window, LongWork& work) : window(window), work(work)
    {
        qApp->installEventFilter(this);
    }
    ~WindowHold() override { qApp->removeEventFilter(this); }
    WindowHold(const WindowHold&) = delete;
    WindowHold& operator=(const WindowHold&) = delete;

    bool closeAsked = false;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (!window || !watched->isWidgetType())
            return false;
        const auto* widget = static_cast<QWidget*>(watched);
        if (widget->window() != window)
            return false;
        switch (event->type()) {
        case QEvent::Close:
            if (widget != window)
                return false;
            closeAsked = true;
            work.cancel();
            event->ignore();
            return true;
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::ShortcutOverride:
        case QEvent::Shortcut:
        case QEvent::Wheel:
            return true;
        default:
            return false;
        }
    }

private:
    QPointer<QWidget> window;
    LongWork& work;
};

} // namespace

WorkProgress::WorkProgress(LongWork& work, const QString& label, QWidget* window)
    : QDialog(window), work(work), firstLabel(label)
{
    setObjectName(QStringLiteral("workProgress"));
    setWindowTitle(QStringLiteral("Vorn"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setWindowModality(Qt::WindowModal);
    lblStep = new QLabel(label, this);
    lblStep->setObjectName(QStringLiteral("lblStep"));
    lblStep->setTextFormat(Qt::PlainText);
    lblStep->setMinimumWidth(fontMetrics().averageCharWidth() * 50);
    barDone = new QProgressBar(this);
    barDone->setObjectName(QStringLiteral("barDone"));
    barDone->setAccessibleName(tr("Progress"));
    barDone->setRange(0, 0); // moving until the job says how much there is
    cmdCancel = new QPushButton(tr("&Cancel"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    connect(cmdCancel, &QPushButton::clicked, this, &WorkProgress::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lblStep);
    layout->addWidget(barDone);
    layout->addWidget(cmdCancel, 0, Qt::AlignRight);
    lblStep->setBuddy(barDone);
}

void WorkProgress::follow()
{
    if (work.cancelRequested()) {
        lblStep->setText(tr("Cancelling..."));
        cmdCancel->setEnabled(false);
        return;
    }
    const LongWork::Progress now = work.progress();
    const QString label = now.phase.isEmpty() ? firstLabel : now.phase;
    if (lblStep->text() != label)
        lblStep->setText(label);
    barDone->setAccessibleDescription(label);
    if (now.total <= 0) {
        barDone->setRange(0, 0);
        return;
    }
    barDone->setRange(0, barSteps);
    barDone->setValue(static_cast<int>(std::min<qint64>(barSteps, now.done * barSteps / now.total)));
}

// Escape and Cancel: the job stops at its next step; the dialog goes when it has ended.
void WorkProgress::reject()
{
    work.cancel();
    follow();
}

void WorkProgress::closeEvent(QCloseEvent* event)
{
    reject();
    event->ignore();
}

WorkOutcome runWithProgress(QWidget* window, const QString& label, const QString& databasePath,
                            const LongWork::Job& job, Database::Access access)
{
    LongWork work(databasePath, access);
    WindowHold hold(window, work);
    WorkProgress dialog(work, label, window);
    QTimer following;
    following.setInterval(followEveryMs);
    QObject::connect(&following, &QTimer::timeout, &dialog, &WorkProgress::follow);
    // An hourglass the window set before the work would cover the dialog's Cancel and the windows
    // the user may go on reading: the ordinary pointer while the dialog is up.
    bool pointerLifted = false;
    QTimer::singleShot(showAfterMs, &dialog, [&] {
        dialog.follow();
        dialog.show();
        following.start();
        if (QApplication::overrideCursor()) {
            QApplication::setOverrideCursor(QCursor(Qt::ArrowCursor));
            pointerLifted = true;
        }
    });
    work.start(job);
    work.waitForEnd();
    following.stop();
    dialog.hide();
    if (pointerLifted)
        QApplication::restoreOverrideCursor();
    if (hold.closeAsked && window)
        QTimer::singleShot(0, window, [window] { window->close(); });
    return work.outcome();
}
