#include "random_source.h"

#include <cmath>

int DrawFrom1To(RandomSource &source, int k)
{
    // In double the product is exact, so no rounding can push it up to k.
    return static_cast<int>(std::floor(double(source.Draw()) * k)) + 1;
}

void EngineRandomSource::SeedFromTimeOfDay(float secondsSinceMidnight)
{
    // Fractions of a second count too, so two starts within the same second
    // still differ.
    m_engine.seed(static_cast<std::uint32_t>(double(secondsSinceMidnight) * 1000.0));
}

float EngineRandomSource::Draw()
{
    // The top 24 bits of a 32-bit word times 2^-24: every value is exact in a
    // float and the largest is 1 - 2^-24. std::generate_canonical<float> can
    // round up to 1.0, which would put the prize under a tenth cover.
    static_assert(std::mt19937::max() == 0xffffffffu);
    return float(m_engine() >> 8) * 0x1p-24f;
}
