// The heartbeat of the thread of the windows, and its report to the driver.
#include "benchcase.h"

#include <QElapsedTimer>
#include <QTimer>
#include <algorithm>
#include <cstdio>

struct Heartbeat::State
{
    QTimer timer;
    QElapsedTimer clock;
    qint64 lastTickNs = 0;
    qint64 longestNs = 0;
};

Heartbeat::Heartbeat() : state(std::make_unique<State>())
{
    state->timer.setTimerType(Qt::PreciseTimer);
    state->timer.setInterval(2);
    QObject::connect(&state->timer, &QTimer::timeout, [this] {
        const qint64 now = state->clock.nsecsElapsed();
        state->longestNs = std::max(state->longestNs, now - state->lastTickNs);
        state->lastTickNs = now;
    });
    state->clock.start();
    state->timer.start();
}

Heartbeat::~Heartbeat() = default;

double Heartbeat::longestGapMs() const
{
    // A gap still open counts too: the thread may be held right now.
    const qint64 open = state->clock.nsecsElapsed() - state->lastTickNs;
    return static_cast<double>(std::max(state->longestNs, open)) / 1e6;
}

void reportFrozen(double milliseconds)
{
    std::printf("frozen\t%.1f\n", milliseconds);
}
