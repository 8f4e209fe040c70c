#pragma once

#include "reduced_motion.h"
#include "runtime.h"

#include <QCoreApplication>
#include <QPointer>

#include <cmath>
#include <functional>
#include <map>

// A runtime on virtual time. Its pump delivers the pending Qt events, then
// jumps the clock to the next scripted action (and runs it) or to the
// deadline, so a two-second pause takes no real time. Actions run where a
// click would be handled: inside the pump, or from RunUntil() between pauses.
class FakeRuntime final : public Runtime
{
public:
    // The time of day at virtual time 0, in seconds since midnight.
    double timeOfDayAtStart = 8 * 3600;
    double now = 0;       // virtual seconds on the monotonic clock
    mutable int clockReads = 0; // readings of the monotonic clock
    int pumps = 0;        // calls of PumpEvents

    float ClockSeconds() const override
    {
        return float(std::fmod(timeOfDayAtStart + now, 86400.0));
    }

    double ElapsedSeconds() const override
    {
        ++clockReads;
        return now;
    }

    void PumpEvents(double deadline) override
    {
        ++pumps;
        QCoreApplication::processEvents();
        if (!runNextDue(deadline) && now < deadline)
            now = deadline;
    }

    void CallAt(double deadline, QObject *context, std::function<void()> call) override
    {
        At(deadline, [context = QPointer<QObject>(context), call = std::move(call)] {
            if (context)
                call();
        });
    }

    // Schedules an action at virtual time t (after the ones already there for t).
    void At(double t, std::function<void()> action) { m_actions.emplace(t, std::move(action)); }

    // Runs every action due by t, outside any pause, and leaves the clock at t.
    void RunUntil(double t)
    {
        while (runNextDue(t)) {
        }
        if (now < t)
            now = t;
        QCoreApplication::processEvents();
    }

    bool HasActions() const { return !m_actions.empty(); }

private:
    bool runNextDue(double limit)
    {
        if (m_actions.empty() || m_actions.begin()->first > limit)
            return false;
        auto first = m_actions.begin();
        now = std::max(now, first->first);
        std::function<void()> action = std::move(first->second);
        m_actions.erase(first);
        action();
        return true;
    }

    std::multimap<double, std::function<void()>> m_actions;
};

// The desktop's wish for less motion, as a test sets it.
struct FakeReducedMotion final : ReducedMotion
{
    bool reduced = false;
    bool Reduced() const override { return reduced; }
};
