#include "platform/application.h"

#include "platform/messagebox.h"

#include <QTimer>
#include <exception>

namespace platform {

namespace {

// A failure repeated within this time after its box closed is the same failure again.
constexpr qint64 repeatQuietMs = 2000;

} // namespace

Application::Application(int& argc, char** argv) : QApplication(argc, argv)
{
}

bool Application::notify(QObject* receiver, QEvent* event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& error) {
        const QString text = QString::fromUtf8(error.what());
        reportLater(text.isEmpty() ? tr("An unexpected error stopped the last action.") : text);
    } catch (...) {
        reportLater(tr("An unexpected error stopped the last action."));
    }
    return false;
}

void Application::reportLater(const QString& text)
{
    if (text == pendingText || (text == lastText && (showing || sinceLast.elapsed() < repeatQuietMs)))
        return;
    const bool queued = !pendingText.isEmpty();
    pendingText = text;
    if (!queued)
        QTimer::singleShot(0, this, &Application::showReport);
}

void Application::showReport()
{
    if (showing) {
        // One box at a time: the next waits for the one shown.
        QTimer::singleShot(repeatQuietMs / 10, this, &Application::showReport);
        return;
    }
    lastText = std::exchange(pendingText, QString());
    showing = true;
    ++shown;
    showMessage(lastText);
    showing = false;
    sinceLast.start();
}

} // namespace platform
