#pragma once

#include <cstdint>
#include <random>

// The one source of chance in the game. Tests hand the hunt a scripted source
// so they can place the prize and pick the hint word they need.
class RandomSource
{
public:
    virtual ~RandomSource() = default;

    // A number r with 0 <= r < 1, uniformly spread, in single precision.
    virtual float Draw() = 0;

    // Seeds the source once at start-up, from the time of day in seconds
    // since local midnight.
    virtual void SeedFromTimeOfDay(float secondsSinceMidnight) = 0;
};

// One draw from 1 to k: floor(r * k) + 1, so each of 1..k is equally likely
// and r just below 1 still gives k.
int DrawFrom1To(RandomSource &source, int k);

// The real source: a standard engine, seeded once at start-up.
class EngineRandomSource final : public RandomSource
{
public:
    EngineRandomSource() = default;

    float Draw() override;
    void SeedFromTimeOfDay(float secondsSinceMidnight) override;

private:
    std::mt19937 m_engine;
};
