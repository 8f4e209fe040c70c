#include "pause.h"

#include "motion.h"
#include "runtime.h"

#include <algorithm>

Pause::Pause(Runtime &runtime)
    : m_runtime(runtime)
{
}

bool Pause::Run()
{
    ++m_depth;
    double now = m_runtime.ElapsedSeconds();
    PauseStart = now;
    // The pump sleeps until an event or the deadline instead of spinning, so
    // a pause costs next to no processor time; while something moves, until
    // its next frame too.
    while (!m_stopped && now < PauseStart + PauseLength) {
        double wake = PauseStart + PauseLength;
        if (m_motion && m_motion->Moving())
            wake = std::min(wake, m_motion->NextFrame());
        m_runtime.PumpEvents(wake);
        now = m_runtime.ElapsedSeconds();
        if (m_motion && m_motion->Moving() && !m_stopped)
            m_motion->Frame(now);
    }
    --m_depth;
    return !m_stopped;
}

void Pause::StopAll()
{
    m_stopped = true;
}
