#pragma once

#include "hunt.h"
#include "random_source.h"

#include <cmath>
#include <deque>

// A random source that yields the draws a test scripts, then `then` for
// ever after; it counts the draws made.
class ScriptedSource final : public RandomSource
{
public:
    explicit ScriptedSource(std::deque<float> draws = {}, float then = 0.0f)
        : m_draws(std::move(draws))
        , m_then(then)
    {
    }

    // The draw that makes DrawFrom1To(source, k) give n.
    static float For(int n, int k) { return (float(n) - 0.5f) / float(k); }
    // The draw that hides a prize under cover n.
    static float Prize(int n) { return For(n, Hunt::CoverCount); }
    // The draw that gives a miss its hint word of variant v.
    static float Hint(int v) { return For(v, Hunt::HintVariantCount); }

    void Push(float r) { m_draws.push_back(r); }
    // Queues the draw that hides the next prize under cover n.
    void PushPrize(int n) { Push(Prize(n)); }
    // Queues the draw that gives the next miss its hint word of variant v.
    void PushHint(int v) { Push(Hint(v)); }

    float Draw() override
    {
        ++drawCount;
        if (m_draws.empty())
            return m_then;
        const float r = m_draws.front();
        m_draws.pop_front();
        return r;
    }

    void SeedFromTimeOfDay(float secondsSinceMidnight) override { seed = secondsSinceMidnight; }

    int drawCount = 0;
    float seed = NAN;

private:
    std::deque<float> m_draws;
    float m_then;
};
