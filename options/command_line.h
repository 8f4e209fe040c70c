#pragma once

#include "switch_settings.h"

#include <QString>
#include <QStringList>

#include <optional>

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
    };
    Action action = Action::Play;
    QString text;

    bool voiceOn = true;
    bool fullScreen = false;
    // Set by a way of scanning, with its timings and keys.
    std::optional<SwitchSettings> switchPlay;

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
