#pragma once

#include "motion_preference.h"
#include "screen_reader_watch.h"

#include <QElapsedTimer>
#include <QTimer>

// What the board takes from the platform besides its widgets: the clocks and
// the event pump, and whether a screen reader listens. Tests replace it with
// a fake clock and a scripted pump.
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

    // Whether a screen reader is listening now. It reads the hints and
    // verdicts itself, so the game's own voice keeps quiet. Asked at each
    // pick, as a screen reader can be switched on or off mid-game.
    virtual bool ScreenReaderActive() const = 0;

    // Whether the desktop asks for less motion now: then nothing on the
    // board moves that need not.
    virtual bool ReducedMotion() const = 0;
};

class QtRuntime final : public Runtime
{
public:
    QtRuntime();

    float ClockSeconds() const override;
    double ElapsedSeconds() const override;
    void PumpEvents(double deadline) override;
    bool ScreenReaderActive() const override;
    bool ReducedMotion() const override;

    // What the desktop says of its screen reader, as it changes.
    const ScreenReaderWatch &ScreenReader() const { return m_screenReader; }

private:
    QElapsedTimer m_elapsed;
    ScreenReaderWatch m_screenReader;
    MotionPreference m_motion;
    // Armed at the deadline before each wait, so a wait with no events
    // still ends on time.
    QTimer m_wake;
};
