#pragma once

#include "motion.h"
#include "pick_timing.h"

class BoardWindow;
class ReducedMotion;
class Runtime;

// The hint bird's flight: for as long as a miss shows it, the bird
// flies from its place towards the side where the prize lies, beating its
// wings. It starts exactly where and as the still bird is shown, then takes
// off: slowly at first, faster as it goes, climbing in a gentle arc and
// bobbing with each wing beat, and it may leave the board on that side
// before the miss is over. It only ever moves towards that side.
//
// Every frame is a function of the runtime's clock, drawn as a pause wakes
// for it, and moves the bird through the window's twips, so a change of
// scale mid-flight carries on at the new scale. While the desktop asks for
// less motion the bird stays still at its place, as it always was.
class BirdFlight final : public Motion
{
public:
    static constexpr double FrameSeconds = 1.0 / 60;
    static constexpr double FlightSeconds = PickTiming::ShowResultSeconds; // as long as a miss shows it
    static constexpr double BeatsPerSecond = 4;  // each beat: wings up, then down
    static constexpr int DistanceTwips = 5200;   // enough to leave the board
    static constexpr double Takeoff = 1.6;       // how slowly it starts: distance ~ t^Takeoff
    static constexpr int ClimbTwips = 150;       // the arc's height
    static constexpr int BobTwips = 40;          // each beat lifts and lowers it this much

    // Where the bird is and which drawing shows, `seconds` into a flight.
    struct Pose
    {
        int left; // twips
        int top;  // twips
        bool wingsDown;
    };
    static Pose PoseAt(double seconds, bool towardsRight);

    BirdFlight(BoardWindow &window, Runtime &runtime, const ReducedMotion &motion);

    // The bird has just been shown at its place for a miss: it flies from
    // now, unless less motion is asked for.
    void Start(bool towardsRight);
    // The bird is hidden: it goes back to its place and its first drawing,
    // ready for the next miss.
    void Stop();

    bool Moving() const override { return m_moving; }
    double NextFrame() const override { return m_nextFrame; }
    void Frame(double now) override;

private:
    void show(const Pose &pose);

    BoardWindow &m_window;
    Runtime &m_runtime;
    const ReducedMotion &m_motion;
    bool m_moving = false;
    bool m_towardsRight = true;
    double m_start = 0;
    double m_nextFrame = 0;
};
