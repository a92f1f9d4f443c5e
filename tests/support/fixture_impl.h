#pragma once

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <QWidget>
#include <memory>

template <typename W> void whenShown(std::function<void(W*)> action, int timeoutMs)
{
    auto timer = std::make_shared<QElapsedTimer>();
    timer->start();
    auto poll = std::make_shared<std::function<void()>>();
    *poll = [action, timer, timeoutMs, poll] {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (auto* window = qobject_cast<W*>(widget); window && window->isVisible()) {
                action(window);
                *poll = nullptr;
                return;
            }
        }
        if (timer->elapsed() < timeoutMs)
            QTimer::singleShot(10, qApp, [poll] {
                if (*poll)
                    (*poll)();
            });
    };
    QTimer::singleShot(0, qApp, [poll] {
        if (*poll)
            (*poll)();
    });
}
