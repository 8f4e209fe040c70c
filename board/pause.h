#pragma once

class Motion;
class Runtime;

// Holds the running handler for PauseLength seconds while the window stays
// alive: it repaints, and other clicks are handled meanwhile.
//
// A pause started by a handler that runs inside another pause overwrites
// PauseStart and PauseLength; the outer pause reads them afresh on every
// pass, so it ends as soon as the inner one's end has passed.
class Pause
{
public:
    explicit Pause(Runtime &runtime);

    double PauseStart = 0;  // seconds on the runtime's monotonic clock
    double PauseLength = 0; // seconds

    // Waits; returns false when the wait was cut short because the window is
    // closing, in which case the caller must leave the board alone.
    bool Run();

    // Makes every running pause, and any later one, return false at once.
    void StopAll();
    bool Stopped() const { return m_stopped; }

    // How many pauses are running now, one inside the other.
    int Depth() const { return m_depth; }

    // What moves while a pause waits, woken for each of its frames.
    void SetMotion(Motion *motion) { m_motion = motion; }

private:
    Runtime &m_runtime;
    Motion *m_motion = nullptr;
    bool m_stopped = false;
    int m_depth = 0;
};
