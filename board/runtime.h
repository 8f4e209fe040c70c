#pragma once

#include <QElapsedTimer>
#include <QTimer>

#include <functional>

class QObject;

// What the board takes from the platform besides its widgets: the clocks and
// the event pump. Tests replace it with a fake clock and a scripted pump.
class Runtime
{
public:
    virtual ~Runtime() = default;

    // Seconds since local midnight. Only the random source's seed comes from
    // it: it jumps back at midnight and whenever the clock is set.
    virtual float ClockSeconds() const = 0;

    // Seconds on a monotonic clock, for measuring waits.
    virtual double ElapsedSeconds() const = 0;

    // Dispatches every pending event (repaints, clicks, the closing of the
    // window) and returns. With nothing pending it sleeps until an event
    // arrives or ElapsedSeconds() reaches `deadline`, whichever comes first.
    virtual void PumpEvents(double deadline) = 0;

    // Runs `call` once on the event loop when ElapsedSeconds() reaches
    // `deadline`, or soon after; not at all if `context` is gone by then.
    virtual void CallAt(double deadline, QObject *context, std::function<void()> call) = 0;
};

class QtRuntime final : public Runtime
{
public:
    QtRuntime();

    float ClockSeconds() const override;
    double ElapsedSeconds() const override;
    void PumpEvents(double deadline) override;
    void CallAt(double deadline, QObject *context, std::function<void()> call) override;

private:
    QElapsedTimer m_elapsed;
    // Armed at the deadline before each wait, so a wait with no events
    // still ends on time.
    QTimer m_wake;
};
