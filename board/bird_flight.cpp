#include "bird_flight.h"

#include "board_window.h"
#include "reduced_motion.h"
#include "runtime.h"

#include <algorithm>
#include <cmath>
#include <numbers>

BirdFlight::Pose BirdFlight::PoseAt(double seconds, bool towardsRight)
{
    const double t = std::clamp(seconds, 0.0, FlightSeconds);
    const double u = t / FlightSeconds;
    // Halfway through, u = 0.5 gives 5200 * 0.5^1.6, about 1715 twips, a third of the way.
    const int along = int(std::lround(DistanceTwips * std::pow(u, Takeoff)));
    const double beats = t * BeatsPerSecond;
    // Each beat the wings go up, then down; the down stroke lifts the bird.
    const bool wingsDown = beats - std::floor(beats) >= 0.5;
    // Top grows downwards, so the positive first half of each beat sinks the bird and the negative
    // half raises it.
    const double bob = BobTwips * std::sin(2 * std::numbers::pi * beats);
    const double climb = ClimbTwips * std::sin(std::numbers::pi * u);
    const QRect place = BoardWindow::BirdPlace;
    return {place.left() + (towardsRight ? along : -along), place.top() + int(std::lround(bob - climb)),
            wingsDown};
}

BirdFlight::BirdFlight(BoardWindow &window, Runtime &runtime, const ReducedMotion &motion)
    : m_window(window)
    , m_runtime(runtime)
    , m_motion(motion)
{
}

void BirdFlight::Start(bool towardsRight)
{
    m_towardsRight = towardsRight;
    m_start = m_runtime.ElapsedSeconds();
    show(PoseAt(0, towardsRight));
    m_moving = !m_motion.Reduced();
    m_nextFrame = m_start + FrameSeconds;
}

void BirdFlight::Stop()
{
    m_moving = false;
    show(PoseAt(0, m_towardsRight));
}

void BirdFlight::Frame(double now)
{
    if (!m_moving || now < m_nextFrame)
        return;
    // Less motion asked for mid-flight: the bird is still at once.
    if (m_motion.Reduced()) {
        Stop();
        return;
    }
    // A late wake skips frames: at 0.040 s elapsed, the next is due at 3/60 = 0.050 s.
    const double elapsed = now - m_start;
    show(PoseAt(elapsed, m_towardsRight));
    // The next frame on the flight's own beat, strictly after this one
    // whatever the rounding of the clock's readings.
    m_nextFrame = m_start + (std::floor(elapsed / FrameSeconds + 1e-6) + 1) * FrameSeconds;
    if (m_nextFrame <= now)
        m_nextFrame = now + FrameSeconds;
    // PoseAt clamps the time, so the last frame shows the end pose, which stays until Stop.
    if (elapsed >= FlightSeconds)
        m_moving = false;
}

void BirdFlight::show(const Pose &pose)
{
    using Feed = BoardWindow::Feed;
    const Feed feed = m_towardsRight ? (pose.wingsDown ? Feed::BirdRightWingsDown : Feed::BirdRight)
                                     : (pose.wingsDown ? Feed::BirdLeftWingsDown : Feed::BirdLeft);
    const PictureFeed pair = m_window.FeedOf(feed);
    pair.Show();
    m_window.MoveTwips(pair.sprite, pose.left, pose.top);
}
