#pragma once

// Whether the desktop asks for less motion now: then nothing on the board
// moves that need not. The bird asks as it starts and at each frame, as the
// desktop's wish can change mid-flight. The game's own follows the desktop's
// settings portal (motion_preference.h); tests hand in one they set.
class ReducedMotion
{
public:
    virtual ~ReducedMotion() = default;
    virtual bool Reduced() const = 0;
};
