#pragma once

#include "command_line.h"

#include <QString>
#include <QStringList>

// A child's own menu entry: a desktop file that runs the game with that
// child's settings, in the desktop's own applications folder, where the
// desktop's menu and its menu editor see it. The child's name is only ever
// the entry's name; the command runs the game and its options alone.
struct MenuEntry
{
    // The key that marks an entry made by the setup window.
    static constexpr const char *ChildKey = "X-TrovaLaVilp-Child";
    // The entry's name is this, a dash and the child's name.
    static inline const QString NamePrefix = QStringLiteral("Trova la Vilp \u2013 ");
    // A name longer than this is refused: a menu shows a few words.
    static constexpr int MaxNameLength = 40;

    QString childName;
    CommandLine line; // its settings; its action is not written
};

// Why a child's name cannot name an entry, in Italian, or an empty string:
// nothing but spaces, a line break or another control character, too long,
// or nothing a file name can be made of.
QString MenuEntryNameProblem(const QString &childName);

// The entry's file name: "trova-la-vilp-" and the name in lower-case ASCII
// letters and digits, accents dropped, anything else a dash ("Niccolò" gives
// trova-la-vilp-niccolo.desktop). Two names may give the same file
// ("Marco", "marco"). Empty where the name gives no letter or digit.
QString MenuEntryFileName(const QString &childName);

// The entry's text. `program` is the game's binary as Exec names it.
QString MenuEntryText(const MenuEntry &entry, const QString &program);

// A value as the key-file format writes a string: \s for a leading space,
// \n, \t, \r and \\ escaped.
QString EscapeDesktopString(const QString &value);

// An Exec line for these arguments, the program first, quoted as a desktop
// expects it (reserved characters inside double quotes, '%' doubled),
// before the key-file escaping.
QString DesktopExecLine(const QStringList &arguments);

// An entry read back.
struct ReadMenuEntry
{
    bool read = false;   // a [Desktop Entry] group was found
    bool child = false;  // made by the setup window: ChildKey is true
    QString name;        // Name, unescaped
    QString childName;   // Name without NamePrefix, or the whole Name
    QStringList arguments; // the Exec line split as the desktop splits it
    // The Exec line read by ReadCommandLine: its settings, or its refusal
    // (Action::Refuse, and why in `text`); a line that cannot even be split
    // is refused in the same way.
    CommandLine line;
};
ReadMenuEntry ReadMenuEntryText(const QString &text);
