#pragma once

#include "switch_settings.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

// What the game is asked to do from its command line. It is read before
// any application object or window exists, so --help, --version and a
// refusal need no display.
struct CommandLine
{
    static constexpr const char *ProgramName = "trova-la-vilp";

    enum class Action {
        Play,
        Help,    // print `text` and exit
        Version, // print the version and exit
        Refuse,  // say `text`, why the line was refused, and exit with 2
        Setup,   // open the adult's window that makes a child's menu entry
    };
    Action action = Action::Play;
    QString text;

    bool voiceOn = true;
    bool fullScreen = false;
    // Set by a way of scanning, with its timings and keys.
    std::optional<SwitchSettings> switchPlay;
    // Nothing a child presses by accident ends the game or leaves its screen.
    bool childLock = false;

    bool operator==(const CommandLine &) const = default;
};

// Reads the arguments as main() is given them, the program first. An
// argument that cannot be read, or a value out of its range, is refused
// even beside --help; --help and --version come before what the options
// mean together.
CommandLine ReadCommandLine(const QStringList &arguments);

// The shortest arguments, after the program's name, that ReadCommandLine
// reads back as `line`'s settings of play: no option at its default, and
// seconds with a point whatever the locale. What ReadCommandLine could not
// have given (a value out of its range, a timing the way of scanning does
// not use) is written all the same, so that the line is refused rather
// than quietly changed. The action and its text are not written.
QStringList WriteCommandLine(const CommandLine &line);

// A timing of switch play as the command line takes it, for a window that
// offers it: its option, the ways of scanning it goes with, its range, the
// step a field moves by, and its value in a set of settings (none where it
// is unset: the first step's rest, at its default).
struct SwitchTiming
{
    QString option; // without its dashes: "scan-seconds"
    std::vector<SwitchSettings::Scanning> fits;
    double min = 0;
    double max = 0;
    double step = 0;
    bool whole = false; // rounds, not seconds
    std::function<std::optional<double>(const SwitchSettings &)> valueIn;
};
std::vector<SwitchTiming> SwitchTimings();

