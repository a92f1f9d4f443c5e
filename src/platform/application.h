#pragma once

#include <QApplication>
#include <QElapsedTimer>
#include <QString>

namespace platform {

// The program's application object, and its last guard: Qt lets no exception pass through its
// event loop, so one that no handler caught ends here. The event that raised it is abandoned, the
// program goes on with every window and what was typed into it as it was, and the error's text is
// shown in a message box once the event is done (never inside a paint). The same text failing
// again and again (a repaint) is shown once, not in a row of boxes.
class Application : public QApplication
{
    Q_OBJECT
public:
    Application(int& argc, char** argv);

    bool notify(QObject* receiver, QEvent* event) override;

    // The texts shown so far, for the tests.
    int reportsShown() const { return shown; }

private:
    void reportLater(const QString& text);
    void showReport();

    QString pendingText;
    QString lastText;
    QElapsedTimer sinceLast;
    bool showing = false;
    int shown = 0;
};

} // namespace platform
