#pragma once

#include "switch_settings.h"

#include <QObject>

#include <optional>

class BoardWindow;
class GameVoice;
class QWidget;
class Runtime;
class SwitchInput;

// Play with switches, for a child who cannot use a mouse or a keyboard: the
// focus goes from one cover that can be picked to the next, 1 to 9 and round
// again, and a switch presses what is in focus. Three ways, as switch users
// know them (SwitchSettings::Scanning):
// - Automatic: the focus steps by itself, and either switch presses. The
//   first cover rests longer, and after its rounds with no press the scan
//   stops, its ring gone, until a press starts it again on the first cover
//   that can be picked; that press picks nothing.
// - Step: switch 1 moves the focus on, switch 2 presses; nothing moves by
//   itself.
// - Hold: while a switch is held the focus steps; letting go after a step
//   presses what is in focus, before one presses nothing.
//
// The scan follows the focus, not the game. While a pick is shown the board
// holds the focus on the picked cover, which cannot be pressed, and the scan
// waits; a switch pressed then does nothing, but for a find's "Prova
// Ancora", which a press takes at once. Once the board places the focus again
// (beside the pick, on the side the hint points to, or on "Prova Ancora"
// after a find) the scan starts again from there. On "Prova Ancora" it
// rests. It also waits while the window is not the active one, where the
// switch cannot reach it, and starts again as it comes back.
//
// A press counts once the switch has been held for the hold time (the
// automatic scan waits meanwhile, so the press takes what the child saw),
// and a press that comes within the ignore time of one that acted is taken
// for a trembling hand and ignored, its release too. Each step is said by
// the game's voice unless a screen reader listens, which says the focus move
// itself; the next step cuts it short.
class SwitchScan final : public QObject
{
    Q_OBJECT

public:
    // Starts scanning `window` at once, or as soon as it is the active one.
    SwitchScan(BoardWindow &window, Runtime &runtime, GameVoice &voice, const SwitchSettings &settings = {});
    ~SwitchScan() override;

    // Hears the buttons of joysticks and gamepads as switches too, from
    // now: opens them, and those plugged in later. Made apart, after the
    // first frame, as opening them takes a few milliseconds.
    void HearJoysticks();

    const SwitchSettings &Settings() const { return m_settings; }
    // Whether an automatic scan has stopped after its rounds with no press.
    bool Stopped() const { return m_stopped; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    enum class Rest { First, Step };

    void switchDown(SwitchSettings::Switch which);
    void switchUp(SwitchSettings::Switch which);
    // The switch has been held for the hold time: from here its press counts.
    void pressCounts();
    void holdStep(int press);
    void press();
    bool step();
    void automaticStep();
    void start(QWidget *button);
    void resume();
    void pause();
    void stop();
    // Moves the focus to `button`, has it said, and in an automatic scan
    // times the next step `rest` from now.
    void focusSayAndTime(QWidget *button, Rest rest);
    void scheduleStep(double seconds);
    // Whatever step is timed will not be taken.
    void dropTimedStep() { ++m_stepGeneration; }
    QWidget *firstCover() const;

    BoardWindow &m_window;
    Runtime &m_runtime;
    GameVoice &m_voice;
    const SwitchSettings m_settings;
    SwitchInput *m_input = nullptr;
    bool m_active = false;
    bool m_stopped = false;
    // The generation of the timed step: each step timed, and each drop,
    // makes a new one, and a timed step is taken only in its own.
    int m_stepGeneration = 0;
    int m_shown = 0;           // covers shown since the scan last started, for its rounds
    double m_lastActed = -1e9; // seconds on the runtime's clock

    // The press under way, from its switch going down to its coming up.
    struct Press
    {
        int number = 0; // counts presses: what was timed for an earlier one is dropped
        std::optional<SwitchSettings::Switch> which;
        bool ignored = false; // too soon after one that acted, or nothing to press
        bool taken = false;   // held for the hold time
        int steps = 0;        // the steps a hold has made
    };
    Press m_press;
    // A switch is down and its press has not yet counted.
    bool pending() const { return m_press.which && !m_press.ignored && !m_press.taken; }
};
