#include "pause.h"

#include "runtime.h"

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
    // a pause costs next to no processor time.
    while (!m_stopped && now < PauseStart + PauseLength) {
        m_runtime.PumpEvents(PauseStart + PauseLength);
        now = m_runtime.ElapsedSeconds();
    }
    --m_depth;
    return !m_stopped;
}

void Pause::StopAll()
{
    m_stopped = true;
}
