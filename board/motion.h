#pragma once

// Something on the board that moves while a pause waits. The pause is the
// one clock of the board: it wakes for each frame and has the motion drawn
// for that moment, so motion follows the runtime's clock, fake or real, and
// nothing ticks while nothing moves.
class Motion
{
public:
    virtual ~Motion() = default;

    // Whether a frame is due at all.
    virtual bool Moving() const = 0;
    // When the next frame is due, in seconds on the runtime's monotonic clock.
    virtual double NextFrame() const = 0;
    // Draws the board as it is at `now`.
    virtual void Frame(double now) = 0;
};
