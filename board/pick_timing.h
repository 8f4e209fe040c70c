#pragma once

// How long a pick is shown, the one place its pauses are set: the hint or
// verdict shows, the bird flies for as long as a hint shows, and the covers
// come back a moment after the hint has gone.
struct PickTiming
{
    static constexpr double ShowResultSeconds = 2.0; // a hint or verdict stays this long
    static constexpr double CoversBackSeconds = 0.2; // then the covers return after this
    // From the pick to the covers taking clicks again.
    static constexpr double PickSeconds = ShowResultSeconds + CoversBackSeconds;
};
