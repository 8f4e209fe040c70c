/*
 * Turns a child's name and game settings into the text of a desktop entry, and reads such text
 * back into settings. Writing applies two layers in a fixed order: arguments are quoted for Exec
 * and their percent signs doubled, then the whole value is escaped for the key file. Reading peels
 * the layers off in reverse, key-file escapes first and the Exec split after, so a change to one
 * side needs its mirror in the other. Settings cross as arguments, through WriteCommandLine one
 * way and ReadCommandLine the other. The functions work on strings alone, so the caller does the
 * file reading and writing.
 */
#include "menu_entry.h"

#include <algorithm>

#include <optional>

namespace {

const QString Group = QStringLiteral("[Desktop Entry]");

// The characters a desktop entry's Exec must quote.
bool reserved(QChar c)
{
    // '%' is not in this list because quoting does not neutralise it; DesktopExecLine doubles it
    // instead.
    return QStringLiteral(" \t\n\"'\\><~|&;$*?#()`").contains(c);
}

// An argument as Exec writes it: bare, or in double quotes with ", `, $
// and \ escaped by a backslash.
QString execArgument(const QString &argument)
{
    // An empty argument must be quoted too: written bare it would vanish between two spaces, while
    // "" is read back as an empty argument.
    if (!argument.isEmpty() && std::none_of(argument.begin(), argument.end(), reserved))
        return argument;
    QString quoted = QStringLiteral("\"");
    for (QChar c : argument) {
        if (QStringLiteral("\"`$\\").contains(c))
            quoted += QLatin1Char('\\');
        quoted += c;
    }
    return quoted + QLatin1Char('"');
}

QString unescapeDesktopString(const QString &value)
{
    QString text;
    for (qsizetype i = 0; i < value.size(); ++i) {
        // A backslash at the very end has nothing to escape and is kept as it is, which also keeps
        // the ++i below within the string. An unknown escape likewise keeps its backslash.
        if (value[i] != QLatin1Char('\\') || i + 1 == value.size()) {
            text += value[i];
            continue;
        }
        const QChar next = value[++i];
        if (next == QLatin1Char('s'))
            text += QLatin1Char(' ');
        else if (next == QLatin1Char('n'))
            text += QLatin1Char('\n');
        else if (next == QLatin1Char('t'))
            text += QLatin1Char('\t');
        else if (next == QLatin1Char('r'))
            text += QLatin1Char('\r');
        else if (next == QLatin1Char('\\'))
            text += QLatin1Char('\\');
        else
            text += QLatin1Char('\\') + next;
    }
    return text;
}

// An Exec line split into its arguments as a desktop splits it, its field
// codes taken as a launch from the menu takes them: with no file to open,
// %f, %F, %u and %U give no argument, and %% is one '%'. Any other field
// code, or a quote left open, is why the line cannot be split.
std::optional<QStringList> splitExec(const QString &line, QString &why)
{
    QStringList arguments;
    QString current;
    // Kept apart from whether `current` is empty, so that "" counts as an argument while a run of
    // spaces, which calls finish() repeatedly, adds none.
    bool inArgument = false;
    bool quoted = false;
    bool fieldCodeOnly = false; // the argument is one of %f %F %u %U alone
    const auto finish = [&] {
        if (inArgument && !fieldCodeOnly)
            arguments << current;
        current.clear();
        inArgument = fieldCodeOnly = false;
    };
    for (qsizetype i = 0; i < line.size(); ++i) {
        const QChar c = line[i];
        if (quoted) {
            // A closing quote ends the quoting but not the argument: "a b"c is the single argument
            // a bc, ended only by a space, a tab or the end of the line.
            if (c == QLatin1Char('"')) {
                quoted = false;
            } else if (c == QLatin1Char('\\') && i + 1 < line.size()
                       && QStringLiteral("\"`$\\").contains(line[i + 1])) {
                // Undoes the backslash that execArgument adds. Before any other character a
                // backslash inside quotes stands for itself.
                current += line[++i];
            } else if (c == QLatin1Char('%') && i + 1 < line.size() && line[i + 1] == QLatin1Char('%')) {
                // DesktopExecLine doubles '%' inside quotes as well, so the pair is folded here
                // too; a single '%' in quotes is plain text.
                current += line[++i];
            } else {
                current += c;
            }
            continue;
        }
        if (c == QLatin1Char(' ') || c == QLatin1Char('\t')) {
            finish();
        } else if (c == QLatin1Char('"')) {
            inArgument = quoted = true;
        } else if (c == QLatin1Char('%') && i + 1 < line.size()) {
            const QChar code = line[++i];
            if (code == QLatin1Char('%')) {
                // Glued to its neighbours, so 50%% becomes the argument 50%.
                current += code;
            } else if (QStringLiteral("fFuU").contains(code) && !inArgument) {
                fieldCodeOnly = true;
            } else {
                // The first '%' of %%1 stays as text and %1 takes the code, so an unknown %i is
                // reported as %i.
                why = QStringLiteral("Exec has the field code %%1, which the game does not take").arg(code);
                return std::nullopt;
            }
            inArgument = true;
        } else {
            current += c;
            inArgument = true;
        }
    }
    if (quoted) {
        why = QStringLiteral("Exec has a quote left open");
        return std::nullopt;
    }
    finish();
    return arguments;
}

} // namespace

QString MenuEntryNameProblem(const QString &childName)
{
    // Trimmed as MenuEntryText trims it, so the name judged is the name written, and a line break
    // at either end is no reason to refuse.
    const QString name = childName.trimmed();
    if (name.isEmpty())
        return QStringLiteral("Scrivi il nome del bambino.");
    for (QChar c : name) {
        const QChar::Category category = c.category();
        if (category == QChar::Other_Control || category == QChar::Separator_Line
            || category == QChar::Separator_Paragraph)
            return QStringLiteral("Il nome va scritto su una riga sola, senza a capo né tabulazioni.");
    }
    // Counted in code points, so a character that takes two UTF-16 units, as many emoji do, counts
    // once towards the limit.
    if (name.toUcs4().size() > MenuEntry::MaxNameLength)
        return QStringLiteral("Il nome è troppo lungo: al massimo %1 caratteri.").arg(MenuEntry::MaxNameLength);
    // Relies on MenuEntryFileName giving an empty string when no ASCII letter or digit is left, as
    // for a name wholly in Chinese characters.
    if (MenuEntryFileName(name).isEmpty())
        return QStringLiteral("Il nome deve contenere almeno una lettera o una cifra (dalla A alla Z, da 0 a 9).");
    return {};
}

QString MenuEntryFileName(const QString &childName)
{
    QString stem;
    // A dash is only remembered here and written before the next kept character. A run of other
    // characters therefore gives one dash, and none leads or trails: " Anna  Maria!" gives
    // anna-maria.
    bool dash = false;
    // Decomposition splits "ò" into a plain "o" and a combining accent, so the letter passes the
    // ASCII test below and the accent can be skipped without setting `dash`.
    for (QChar c : childName.normalized(QString::NormalizationForm_KD)) {
        if (c.category() == QChar::Mark_NonSpacing)
            continue; // the accent of a letter taken apart
        if (c.isLetterOrNumber() && c.unicode() < 128) {
            if (dash && !stem.isEmpty())
                stem += QLatin1Char('-');
            stem += c.toLower();
            dash = false;
        } else {
            dash = true;
        }
    }
    if (stem.isEmpty())
        return {};
    return QStringLiteral("%1-%2.desktop").arg(QLatin1String(CommandLine::ProgramName), stem);
}

QString EscapeDesktopString(const QString &value)
{
    QString text;
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar c = value[i];
        // The backslash itself has to be doubled, or a literal backslash followed by n would be
        // read back as a line break.
        if (c == QLatin1Char('\\'))
            text += QStringLiteral("\\\\");
        else if (c == QLatin1Char('\n'))
            text += QStringLiteral("\\n");
        else if (c == QLatin1Char('\t'))
            text += QStringLiteral("\\t");
        else if (c == QLatin1Char('\r'))
            text += QStringLiteral("\\r");
        else if (c == QLatin1Char(' ') && i == 0)
            text += QStringLiteral("\\s"); // the reader would drop it
        else
            text += c;
    }
    return text;
}

QString DesktopExecLine(const QStringList &arguments)
{
    QStringList quoted;
    for (const QString &argument : arguments)
        quoted << execArgument(argument);
    // Done once on the joined line, which covers bare and quoted arguments alike; splitExec folds
    // the pairs back in both.
    return quoted.join(QLatin1Char(' ')).replace(QLatin1Char('%'), QStringLiteral("%%"));
}

QString MenuEntryText(const MenuEntry &entry, const QString &program)
{
    const QString name = EscapeDesktopString(MenuEntry::NamePrefix + entry.childName.trimmed());
    // The order matters. The argument a\b is first quoted as "a\\b", then each backslash is
    // doubled again for the key file, giving "a\\\\b"; ReadMenuEntryText undoes the two steps from
    // the outside in.
    const QString exec = EscapeDesktopString(DesktopExecLine(QStringList{program} + WriteCommandLine(entry.line)));
    // TryExec names one program rather than a command line, so it gets the key-file escaping
    // without the Exec quoting or doubled '%'. The last line, ChildKey, is what lets
    // ReadMenuEntryText recognise the entry as a child's.
    QStringList lines{
        Group,
        QStringLiteral("Type=Application"),
        QStringLiteral("Version=1.4"),
        QStringLiteral("Name=") + name,
        QStringLiteral("Name[it]=") + name,
        QStringLiteral("Comment=Find the prize hidden under one of nine numbered covers"),
        QStringLiteral("Comment[it]=Trova la Vilp, il regalo nascosto sotto uno dei nove numeri colorati"),
        QStringLiteral("Icon=" VILP_APP_ID),
        QStringLiteral("Exec=") + exec,
        QStringLiteral("TryExec=") + EscapeDesktopString(program),
        QStringLiteral("Terminal=false"),
        QStringLiteral("Categories=Game;KidsGame;"),
        QStringLiteral("StartupWMClass=%1").arg(QLatin1String(CommandLine::ProgramName)),
        QStringLiteral("%1=true").arg(QLatin1String(MenuEntry::ChildKey)),
    };
    return lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

ReadMenuEntry ReadMenuEntryText(const QString &text)
{
    ReadMenuEntry entry;
    bool inGroup = false;
    std::optional<QString> exec;
    for (const QString &raw : text.split(QLatin1Char('\n'))) {
        const QString line = raw.trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        if (line.startsWith(QLatin1Char('['))) {
            // Any other group header switches reading off, so a Name or Exec in a later group,
            // such as a desktop action's, cannot replace the entry's own. `read` stays true once
            // the main group has been seen.
            inGroup = line == Group;
            entry.read = entry.read || inGroup;
            continue;
        }
        // Split at the first '=' only, so an Exec value may contain more of them.
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        if (!inGroup || equals < 0)
            continue;
        const QString key = line.left(equals).trimmed();
        // Trimming comes before unescaping, so a leading space written as \s survives.
        const QString value = unescapeDesktopString(line.mid(equals + 1).trimmed());
        // Keys must match exactly: Name[it] is passed over, and if a key is repeated the last one
        // wins.
        if (key == QLatin1String("Name"))
            entry.name = value;
        else if (key == QLatin1String("Exec"))
            exec = value;
        else if (key == QLatin1String(MenuEntry::ChildKey))
            entry.child = value == QLatin1String("true");
    }
    entry.childName = entry.name.startsWith(MenuEntry::NamePrefix) ? entry.name.mid(MenuEntry::NamePrefix.size())
                                                                    : entry.name;
    // Returns the entry as filled so far, so a refused entry still carries its name and child
    // mark, with `arguments` left empty.
    const auto refuse = [&entry](const QString &why) {
        entry.line.action = CommandLine::Action::Refuse;
        entry.line.text = why;
        return entry;
    };
    // A missing Exec differs from an empty one, which splits into no arguments and is refused
    // further down, as is a line holding nothing but %f.
    if (!exec)
        return refuse(QStringLiteral("the entry has no Exec line"));
    QString why;
    const std::optional<QStringList> arguments = splitExec(*exec, why);
    if (!arguments)
        return refuse(why);
    if (arguments->isEmpty())
        return refuse(QStringLiteral("the Exec line is empty"));
    // Stored before the options are read, so the arguments remain available even when
    // ReadCommandLine refuses them. The list still begins with the program, as that function
    // expects.
    entry.arguments = *arguments;
    entry.line = ReadCommandLine(*arguments);
    return entry;
}
