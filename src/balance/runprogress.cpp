#include "balance/runprogress.h"

#include <QCloseEvent>

namespace {
constexpr int steps = 1000;
}

RunProgress::RunProgress(const QString& label, QWidget* parent) : QProgressDialog(parent)
{
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setWindowModality(Qt::WindowModal);
    setWindowTitle(QStringLiteral("Vorn"));
    setLabelText(label);
    setCancelButtonText(QStringLiteral("&Cancel"));
    setAutoReset(false);
    setAutoClose(false);
    setMinimumDuration(1000);
    setRange(0, steps);
    setValue(0); // starts the clock that decides whether the dialog shows
}

bool RunProgress::show(qint64 done, qint64 total)
{
    if (total > 0)
        setValue(static_cast<int>(std::min<qint64>(steps, done * steps / total)));
    return !wasCanceled();
}

// The close box cancels, as the button does.
void RunProgress::closeEvent(QCloseEvent* event)
{
    cancel();
    event->ignore();
}
