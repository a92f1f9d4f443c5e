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
    setCancelButton(nullptr);
    setAutoReset(false);
    setAutoClose(false);
    setMinimumDuration(1000);
    setRange(0, steps);
    setValue(0); // starts the clock that decides whether the dialog shows
}

void RunProgress::show(qint64 done, qint64 total)
{
    if (total <= 0)
        return;
    setValue(static_cast<int>(std::min<qint64>(steps, done * steps / total)));
}

void RunProgress::closeEvent(QCloseEvent* event)
{
    event->ignore();
}
