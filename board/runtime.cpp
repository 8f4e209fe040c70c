/*
 * Gives the time of day and, apart from it, a monotonic count from construction. Deadlines are
 * points on that count, turned into the milliseconds left when a timer is set.
 */
#include "runtime.h"

#include <QCoreApplication>
#include <QTime>

#include <algorithm>
#include <cmath>

QtRuntime::QtRuntime()
{
    m_elapsed.start();
    m_wake.setSingleShot(true);
    m_wake.setTimerType(Qt::PreciseTimer);
}

float QtRuntime::ClockSeconds() const
{
    return float(QTime::currentTime().msecsSinceStartOfDay()) / 1000.0f;
}

double QtRuntime::ElapsedSeconds() const
{
    return double(m_elapsed.nsecsElapsed()) / 1e9;
}

void QtRuntime::PumpEvents(double deadline)
{
    // Rounded up: waking a little late is harmless, waking early costs a
    // second pass.
    const double remainingMs = std::ceil((deadline - ElapsedSeconds()) * 1000.0);
    // Starting it again replaces the earlier deadline, so one timer serves nested waits.
    if (remainingMs > 0)
        m_wake.start(int(remainingMs));
    QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
}

void QtRuntime::CallAt(double deadline, QObject *context, std::function<void()> call)
{
    const double remainingMs = std::ceil((deadline - ElapsedSeconds()) * 1000.0);
    // A deadline already past becomes 0: the call still comes from the event loop, not from within
    // CallAt().
    QTimer::singleShot(std::max(0, int(remainingMs)), Qt::PreciseTimer, context, std::move(call));
}
