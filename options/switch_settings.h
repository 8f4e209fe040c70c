#pragma once

#include <qnamespace.h>

#include <array>
#include <optional>

// How a child plays with switches, as the adult who sets it up gives it on
// the command line: the way of scanning, its timings, and the keys the
// switch box sends. Nothing of it is stored.
struct SwitchSettings
{
    // The ways of scanning, one at a time.
    enum class Scanning {
        Automatic, // --one-switch: the focus steps by itself, a press picks
        Step,      // --two-switch: switch 1 moves the focus, switch 2 picks
        Hold,      // --hold-to-scan: the focus steps while held, letting go picks
    };

    // The ranges, in seconds but for the rounds.
    static constexpr double DefaultStepSeconds = 2;
    static constexpr double MinStepSeconds = 0.5;
    static constexpr double MaxStepSeconds = 10;
    // After a press the child has to get back into position, and hears where
    // the focus has come: the first cover rests longer than a step, twice
    // the step this child was given, so a slow child's rest grows with it.
    static constexpr double DefaultFirstStepSteps = 2;
    static constexpr double MinFirstStepSeconds = 0.5;
    static constexpr double MaxFirstStepSeconds = 20;
    static constexpr double MaxHoldSeconds = 5;         // from 0, which takes a press at once
    static constexpr double DefaultIgnoreRepeatSeconds = 0.5; // a trembling hand's second press
    static constexpr double MaxIgnoreRepeatSeconds = 5; // from 0
    static constexpr int DefaultScanLoops = 3;
    static constexpr int MaxScanLoops = 20;             // from 0, which scans for ever
    // A joystick's buttons as SDL counts them, from 0.
    static constexpr int MaxButton = 31;
    static constexpr int NoButton = -1;

    // The switches: two of them in Step, either of the two is the switch in
    // the other ways.
    enum Switch { Switch1, Switch2 };

    Scanning scanning = Scanning::Automatic;
    double stepSeconds = DefaultStepSeconds;
    std::optional<double> firstStepSeconds; // unset: DefaultFirstStepSteps steps
    double holdSeconds = 0;
    double ignoreRepeatSeconds = DefaultIgnoreRepeatSeconds;
    int scanLoops = DefaultScanLoops;
    // The key of each switch, Qt::Key_unknown for none, as SwitchKey() gives
    // it. A left click or a tap is switch 1 too, a right click switch 2.
    std::array<int, 2> keys{Qt::Key_Space, Qt::Key_Return};
    // The joystick button of each switch, NoButton for none. Unset, each
    // joystick's own: A and B on a gamepad SDL knows, else its first two.
    std::optional<std::array<int, 2>> buttons;

    double FirstStepSeconds() const { return firstStepSeconds.value_or(DefaultFirstStepSteps * stepSeconds); }

    // A key as a switch hears it: Return and the keypad's Enter are one key
    // to a child.
    static constexpr int SwitchKey(int key) { return key == Qt::Key_Enter ? Qt::Key_Return : key; }

    bool operator==(const SwitchSettings &) const = default;
};
