/*
 * Turns an argument list into a CommandLine and back, both from one table of options.
 * ReadCommandLine() parses, reads the values given into a SwitchSettings, answers help and
 * version, checks that the settings fit the way of scanning, and only then fills in the result;
 * the first problem met ends it with a refusal text. WriteCommandLine() puts out only what differs
 * from the defaults, and SwitchTimings() hands out ranges from the same table. An entry added to
 * switchSettings() is thereby in the help, the reading, the checks and the writing at once.
 */
#include "command_line.h"

#include <QCommandLineParser>
#include <QKeySequence>
#include <QRegularExpression>

#include <QLocale>

#include <algorithm>
#include <functional>
#include <variant>
#include <vector>

namespace {

using Scanning = SwitchSettings::Scanning;

// An argument is quoted back at most this many bytes long, so a huge one
// cannot flood the terminal.
constexpr qsizetype QuotedArgumentBytes = 60;

// The argument as it is quoted back: whole if short, else its start and
// "…", cut on a character boundary so a multi-byte letter is never split.
QString quoted(const QString &argument)
{
    // Measured in UTF-8 bytes, not in characters, so an accented letter counts as two.
    const QByteArray text = argument.toUtf8();
    if (text.size() <= QuotedArgumentBytes)
        return argument;
    // Bytes of the form 10xxxxxx continue a letter, so the cut moves back to the byte that begins
    // it. With 59 ASCII letters, then "è" at bytes 59 and 60 and more after it, byte 60 is a
    // continuation: `end` becomes 59 and the "è" is left out whole. Reading text[60] is within
    // bounds, as shorter texts have returned already.
    qsizetype end = QuotedArgumentBytes;
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
        --end;
    return QString::fromUtf8(text.left(end)) + QChar(0x2026);
}

QString number(double value)
{
    // Qt's default format, with at most six significant digits: enough for the limits shown in
    // help and refusals. A value that must be read back goes through decimal() instead.
    return QString::number(value);
}

// Seconds as the game writes them: the fewest digits that read back as the
// same number, with a point and never an exponent, which seconds() refuses.
QString decimal(double value)
{
    // For 0.00001 this gives "0.00001", where number() would give "1e-05".
    return QString::number(value, 'f', QLocale::FloatingPointShortest);
}

// Seconds as a parent may write them: digits with a point or, as in
// Italian, a comma ("1.5", "1,5"), within [min, max].
std::optional<double> seconds(QString text, double min, double max)
{
    static const QRegularExpression digits(QStringLiteral("^[0-9]*([.,][0-9]*)?$"));
    if (!digits.match(text).hasMatch() || !text.contains(QRegularExpression(QStringLiteral("[0-9]"))))
        return std::nullopt;
    text.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double value = text.toDouble(&ok);
    // Both limits are themselves allowed.
    if (!ok || value < min || value > max)
        return std::nullopt;
    return value;
}

// The keys of one or two switches, switch 1's first: each a single key
// without a modifier, by the name Qt gives it ("1", "F1", "space").
std::optional<std::array<int, 2>> switchKeys(const QString &text)
{
    // The comma only separates, so it cannot be named as a key itself. "1," splits into "1" and an
    // empty name, which the loop refuses.
    const QStringList names = text.split(QLatin1Char(','));
    if (names.size() > 2)
        return std::nullopt;
    // With one name given the second stays Key_unknown, which keyNames() takes as no second key.
    std::array<int, 2> keys{Qt::Key_unknown, Qt::Key_unknown};
    for (qsizetype i = 0; i < names.size(); ++i) {
        const QKeySequence sequence = QKeySequence::fromString(names[i].trimmed(), QKeySequence::PortableText);
        // An empty name gives a sequence of no keys, so the count is tested before sequence[0] is
        // read. "Ctrl+A" is a single key but fails for its modifier.
        if (sequence.count() != 1 || sequence[0].keyboardModifiers() != Qt::NoModifier
            || sequence[0].key() == Qt::Key_unknown)
            return std::nullopt;
        keys[std::size_t(i)] = SwitchSettings::SwitchKey(sequence[0].key());
    }
    // Compared as stored, after SwitchKey(), so two different names that end up as the same key
    // are refused too: one key cannot be both switches.
    if (keys[0] == keys[1])
        return std::nullopt;
    return keys;
}

// The joystick buttons of one or two switches, switch 1's first: each a
// whole number from 0, as SDL counts a joystick's buttons.
std::optional<std::array<int, 2>> switchButtons(const QString &text)
{
    // Three digits at most keep toInt() from overflowing, and a sign does not match.
    static const QRegularExpression whole(QStringLiteral("^[0-9]{1,3}$"));
    const QStringList numbers = text.split(QLatin1Char(','));
    if (numbers.size() > 2)
        return std::nullopt;
    // NoButton marks a second switch that was not named; the writer leaves it out.
    std::array<int, 2> buttons{SwitchSettings::NoButton, SwitchSettings::NoButton};
    for (qsizetype i = 0; i < numbers.size(); ++i) {
        const QString number = numbers[i].trimmed();
        if (!whole.match(number).hasMatch() || number.toInt() > SwitchSettings::MaxButton)
            return std::nullopt;
        buttons[std::size_t(i)] = number.toInt();
    }
    // Compared as numbers, not as text: "1,01" names the same button twice and is refused.
    if (buttons[0] == buttons[1])
        return std::nullopt;
    return buttons;
}

// A setting of switch play: its option, what its value may be, the ways of
// scanning it goes with, how it is read into the settings (false when the
// value is out of its range), and how it is written from them (a null
// string at its default, which is a SwitchSettings' own).
struct Setting
{
    QCommandLineOption option;
    QString takes;
    // Must not be empty, as wayNames() takes the last entry off to build its text.
    std::vector<Scanning> fits;
    // Leaves the settings untouched when it returns false; an entry added to the table should do
    // the same.
    std::function<bool(const QString &, SwitchSettings &)> read;
    std::function<QString(const SwitchSettings &)> write;
    // A timing's range and the step a field moves by; none for the keys.
    std::optional<SwitchTiming> timing{};

    // Takes the option's first name and puts two dashes before it, so a setting's long name must
    // be its first.
    QString Name() const { return QStringLiteral("--") + option.names().constFirst(); }
};

QString secondsFrom(double min, double max)
{
    return QStringLiteral("seconds from %1 to %2").arg(number(min), number(max));
}

// A setting of seconds within [min, max], read into `field` and written
// from it: a double, or an optional one whose default is unset.
Setting secondsSetting(const QString &name, const QString &help, std::vector<Scanning> fits, auto field,
                       double min, double max)
{
    // A field moves by a tenth of a second: finer than a hand can tell.
    constexpr double step = 0.1;
    // Built before the return below moves `fits` into the Setting, because the timing keeps a copy
    // of its own.
    SwitchTiming timing{name, fits, min, max, step, false, [field](const SwitchSettings &settings) {
                            // The conversion serves both kinds of field: a double is wrapped, and
                            // an optional is passed on as it is, so an unset one is still unset
                            // for whoever reads the timing.
                            return std::optional<double>(settings.*field);
                        }};
    return {QCommandLineOption(name, help, QStringLiteral("S")), secondsFrom(min, max), std::move(fits),
            [field, min, max](const QString &value, SwitchSettings &settings) {
                const std::optional<double> read = seconds(value, min, max);
                if (read)
                    settings.*field = *read;
                return read.has_value();
            },
            [field](const SwitchSettings &settings) {
                // Compared with the same field of a fresh SwitchSettings. An optional field is
                // unset by default, so an unset value equals it and returns the null string before
                // *value is read.
                const std::optional<double> value = settings.*field;
                return value == std::optional<double>(SwitchSettings{}.*field) ? QString() : decimal(*value);
            },
            std::move(timing)};
}

// The keys as --switch-keys takes them: by the names Qt gives them.
QString keyNames(const std::array<int, 2> &keys)
{
    // PortableText is the form switchKeys() parses, and it does not change with the user's
    // language.
    QStringList names{QKeySequence(keys[0]).toString(QKeySequence::PortableText)};
    // A lone key is written without a comma: "F1," would be read back as two names, the second
    // empty, and refused.
    if (keys[1] != Qt::Key_unknown)
        names << QKeySequence(keys[1]).toString(QKeySequence::PortableText);
    return names.join(QLatin1Char(','));
}

// Used both to declare the options and by wayName(), so what is written and quoted is what the
// parser knows.
const QString OneSwitch = QStringLiteral("one-switch");
const QString TwoSwitch = QStringLiteral("two-switch");
const QString HoldToScan = QStringLiteral("hold-to-scan");

QString wayName(Scanning scanning)
{
    // There is no default case, so a compiler that checks switches over enums can point out a way
    // added later. The return after it only gives the function a value on every path.
    switch (scanning) {
    case Scanning::Automatic:
        return QStringLiteral("--") + OneSwitch;
    case Scanning::Step:
        return QStringLiteral("--") + TwoSwitch;
    case Scanning::Hold:
        return QStringLiteral("--") + HoldToScan;
    }
    return {};
}

// "--one-switch", "--one-switch or --hold-to-scan", "--one-switch, --two-switch or --hold-to-scan".
QString wayNames(const std::vector<Scanning> &ways, const QString &conjunction = QStringLiteral("or"))
{
    QStringList names;
    for (Scanning way : ways)
        names << wayName(way);
    // Needs at least one way. Taking the last off leaves the others to be joined by commas: of
    // three, two stay and the conjunction goes before the third; of one, nothing stays and it is
    // returned alone.
    const QString last = names.takeLast();
    return names.isEmpty() ? last : QStringLiteral("%1 %2 %3").arg(names.join(QStringLiteral(", ")), conjunction, last);
}

// Builds the table afresh at each call. Its order is the order of the settings in the help, of the
// checks, and of the arguments written. Limits and defaults come from SwitchSettings for the help
// text and the range check alike, so the two cannot drift apart.
std::vector<Setting> switchSettings()
{
    using S = SwitchSettings;
    const std::vector<Scanning> every{Scanning::Automatic, Scanning::Step, Scanning::Hold};
    return {
        secondsSetting(QStringLiteral("scan-seconds"),
                       QStringLiteral("with --one-switch or --hold-to-scan, how long the focus rests on each "
                                      "cover: from %1 to %2 seconds, %3 if not given")
                           .arg(number(S::MinStepSeconds), number(S::MaxStepSeconds), number(S::DefaultStepSeconds)),
                       {Scanning::Automatic, Scanning::Hold}, &S::stepSeconds, S::MinStepSeconds, S::MaxStepSeconds),
        secondsSetting(QStringLiteral("first-step-seconds"),
                       QStringLiteral("with --one-switch, how long the focus rests on the first cover as the scan "
                                      "starts, comes back to the window or comes back after a pick: from %1 to %2 "
                                      "seconds, %3 steps if not given")
                           .arg(number(S::MinFirstStepSeconds), number(S::MaxFirstStepSeconds),
                                number(S::DefaultFirstStepSteps)),
                       {Scanning::Automatic}, &S::firstStepSeconds, S::MinFirstStepSeconds, S::MaxFirstStepSeconds),
        secondsSetting(QStringLiteral("hold-seconds"),
                       QStringLiteral("with any way of scanning, how long a switch must be held before its press "
                                      "counts, and with --hold-to-scan before the first step: from 0 to %1 "
                                      "seconds, 0 if not given")
                           .arg(number(S::MaxHoldSeconds)),
                       every, &S::holdSeconds, 0, S::MaxHoldSeconds),
        secondsSetting(QStringLiteral("ignore-repeat-seconds"),
                       QStringLiteral("with any way of scanning, a press this soon after one that acted is "
                                      "ignored, as from a hand that trembles: from 0 to %1 seconds, %2 if not given")
                           .arg(number(S::MaxIgnoreRepeatSeconds), number(S::DefaultIgnoreRepeatSeconds)),
                       every, &S::ignoreRepeatSeconds, 0, S::MaxIgnoreRepeatSeconds),
        {QCommandLineOption(QStringLiteral("scan-loops"),
                            QStringLiteral("with --one-switch, the rounds the focus makes with no press before "
                                           "the scan stops, until a press starts it again: from 0 to %1, 0 for "
                                           "never, %2 if not given")
                                .arg(S::MaxScanLoops)
                                .arg(S::DefaultScanLoops),
                            QStringLiteral("N")),
         QStringLiteral("a whole number of rounds from 0 to %1").arg(S::MaxScanLoops),
         {Scanning::Automatic},
         [](const QString &value, SwitchSettings &settings) {
             static const QRegularExpression whole(QStringLiteral("^[0-9]{1,3}$"));
             // Anything but one to three digits becomes -1, so a malformed value and one above the
             // limit are refused by the same test.
             const int loops = whole.match(value).hasMatch() ? value.toInt() : -1;
             if (loops < 0 || loops > SwitchSettings::MaxScanLoops)
                 return false;
             settings.scanLoops = loops;
             return true;
         },
         [](const SwitchSettings &settings) {
             return settings.scanLoops == SwitchSettings{}.scanLoops ? QString() : QString::number(settings.scanLoops);
         },
         SwitchTiming{QStringLiteral("scan-loops"), {Scanning::Automatic}, 0, double(S::MaxScanLoops), 1, true,
                      [](const SwitchSettings &settings) { return std::optional<double>(settings.scanLoops); }}},
        {QCommandLineOption(QStringLiteral("switch-keys"),
                            QStringLiteral("with any way of scanning, the keys a switch box sends, switch 1's "
                                           "and then switch 2's, such as 1,2 or F1,F2: space,return if not "
                                           "given. A key named here does nothing else. A left click or a tap "
                                           "is switch 1, a right click switch 2"),
                            QStringLiteral("KEY[,KEY]")),
         QStringLiteral("one or two keys, switch 1's first, such as 1,2 or F1,F2 or space,return"),
         every,
         [](const QString &value, SwitchSettings &settings) {
             const std::optional<std::array<int, 2>> keys = switchKeys(value);
             if (keys)
                 settings.keys = *keys;
             return keys.has_value();
         },
         [](const SwitchSettings &settings) {
             // The keys are compared and written as a pair, since the option replaces both: when
             // only switch 1's key differs from the default, switch 2's is still written after it.
             return settings.keys == SwitchSettings{}.keys ? QString() : keyNames(settings.keys);
         }},
        {QCommandLineOption(QStringLiteral("switch-buttons"),
                            QStringLiteral("with any way of scanning, the joystick or gamepad buttons that are "
                                           "the switches, switch 1's and then switch 2's, each counted from 0: "
                                           "from 0 to %1, such as 0,1; if not given, A and B on a gamepad, the "
                                           "first two buttons on another joystick. Other buttons then do nothing")
                                .arg(S::MaxButton),
                            QStringLiteral("N[,N]")),
         QStringLiteral("one or two buttons from 0 to %1, switch 1's first, such as 0,1").arg(S::MaxButton),
         every,
         [](const QString &value, SwitchSettings &settings) {
             const std::optional<std::array<int, 2>> buttons = switchButtons(value);
             if (buttons)
                 settings.buttons = *buttons;
             return buttons.has_value();
         },
         [](const SwitchSettings &settings) {
             // Unset means each device's own buttons, which is not the same as naming 0,1: on a
             // gamepad those may be other buttons. So any named pair is written, even one that
             // matches some device's own.
             if (!settings.buttons)
                 return QString();
             const std::array<int, 2> &buttons = *settings.buttons;
             QString text = QString::number(buttons[0]);
             if (buttons[1] != SwitchSettings::NoButton)
                 text += QLatin1Char(',') + QString::number(buttons[1]);
             return text;
         }},
    };
}

// Qt's help with the program named as it is run from the menu, not by the
// path it was started from.
QString helpText(const QCommandLineParser &parser)
{
    QString text = parser.helpText();
    // Qt's first line is the usage line with the program's path. The text from its line break on
    // is kept, the break included; if there is none, one is added so the result still ends its
    // line.
    const qsizetype lineEnd = text.indexOf(QLatin1Char('\n'));
    return QStringLiteral("Usage: %1 [options]").arg(QLatin1String(CommandLine::ProgramName))
        + (lineEnd < 0 ? QStringLiteral("\n") : text.mid(lineEnd));
}

// Every option, declared once: what the help shows, what is read and what
// is written.
struct Options
{
    QCommandLineOption noVoice{QStringLiteral("no-voice"),
                               QStringLiteral("start with the voice off (the speaker button or M turns it on)")};
    QCommandLineOption fullScreen{QStringLiteral("fullscreen"),
                                  QStringLiteral("start in full screen, the board as large as the screen "
                                                 "allows (F11 switches full screen on and off, Esc leaves it)")};
    // This order is used in the help, and also when a refusal lists several ways that were given
    // together.
    std::vector<std::pair<QCommandLineOption, Scanning>> ways{
        {QCommandLineOption(OneSwitch, QStringLiteral("play with one switch: the focus steps by itself from "
                                                      "cover to cover, and the switch picks the one in focus")),
         Scanning::Automatic},
        {QCommandLineOption(TwoSwitch, QStringLiteral("play with two switches: switch 1 moves the focus to the "
                                                      "next cover, switch 2 picks the one in focus, and nothing "
                                                      "moves by itself")),
         Scanning::Step},
        {QCommandLineOption(HoldToScan, QStringLiteral("play by holding one switch: the focus steps from cover "
                                                       "to cover while it is held, and letting go picks the one "
                                                       "in focus")),
         Scanning::Hold},
    };
    std::vector<Setting> settings = switchSettings();
    QCommandLineOption childLock{QStringLiteral("child-lock"),
                                 QStringLiteral("lock the game against a child's keys: Esc and F11 do not leave "
                                                "full screen, Ctrl+Q and the window's close button do not close "
                                                "it; holding Ctrl+Shift+Q for two seconds does")};
    QCommandLineOption setup{QStringLiteral("setup"),
                             QStringLiteral("open the window that sets the game up for a child and makes the "
                                            "child's own menu entry, with these options filled in")};
    QCommandLineOption help{{QStringLiteral("h"), QStringLiteral("help")}, QStringLiteral("show this help and exit")};
    QCommandLineOption version{{QStringLiteral("v"), QStringLiteral("version")},
                               QStringLiteral("show the version and exit")};

    // In the order the help lists them.
    void DeclareTo(QCommandLineParser &parser) const
    {
        parser.setApplicationDescription(
            QStringLiteral("Trova la Vilp: find the prize hidden under one of nine numbered covers."));
        parser.addOptions({noVoice, fullScreen});
        for (const auto &[option, scanning] : ways)
            parser.addOption(option);
        for (const Setting &setting : settings)
            parser.addOption(setting.option);
        parser.addOptions({childLock, setup, help, version});
    }
};

// Why a line the parser could not take is refused, in the words of the
// game's other refusals.
QString parseRefusal(const QCommandLineParser &parser, const QStringList &arguments, const Options &options)
{
    // Qt gives the name without its dashes, so they are put back by its length: "x" is quoted as
    // "-x" and "foo" as "--foo". Unknown names go first, ahead of a missing value in the same
    // line.
    if (const QStringList unknown = parser.unknownOptionNames(); !unknown.isEmpty()) {
        const QString dashes = unknown.constFirst().size() == 1 ? QStringLiteral("-") : QStringLiteral("--");
        return QStringLiteral("unknown argument '%1'").arg(quoted(dashes + unknown.constFirst()));
    }
    // A value is taken from the next argument, whatever it is: only the
    // last one can lack its value.
    for (const Setting &setting : options.settings) {
        // A line that ends in "--scan-loops" is answered with "--scan-loops takes a whole number
        // of rounds from 0 to" the limit, rather than in Qt's words.
        if (arguments.constLast() == setting.Name())
            return setting.Name() + QStringLiteral(" takes ") + setting.takes;
    }
    QString error = parser.errorText(); // such as "Unexpected value after '--no-voice'."
    if (error.endsWith(QLatin1Char('.')))
        error.chop(1);
    // Made to fit the other refusals, which begin in lower case and have no full stop: "unexpected
    // value after '--no-voice'".
    return error.isEmpty() ? error : error.at(0).toLower() + error.mid(1);
}

// Reads the values of the settings given into `chosen`; the refusal of the
// first that is out of its range, or nothing.
std::optional<QString> readValues(const QCommandLineParser &parser, const Options &options, SwitchSettings &chosen)
{
    for (const Setting &setting : options.settings) {
        const QString value = parser.value(setting.option);
        // A setting not given keeps its default in `chosen`, and of one given twice value()
        // returns the last. The three texts go into a single arg() call, so a "%1" typed by the
        // user is quoted as it is and not filled in. After a refusal `chosen` may be partly
        // filled, and the caller drops it.
        if (parser.isSet(setting.option) && !setting.read(value, chosen))
            return QStringLiteral("%1 takes %2, not '%3'").arg(setting.Name(), setting.takes, quoted(value));
    }
    return std::nullopt;
}

// The way of scanning given, if one, once each setting given goes with it;
// else why not.
std::variant<std::optional<Scanning>, QString> wayGiven(const QCommandLineParser &parser, const Options &options)
{
    // There are three outcomes: a QString is a refusal, an empty optional is play without
    // scanning, and a filled one is the way to scan.
    std::vector<Scanning> given;
    for (const auto &[option, scanning] : options.ways) {
        if (parser.isSet(option))
            given.push_back(scanning);
    }
    // Settled before the settings are looked at, because the check on `fits` below compares with
    // given.front() alone.
    if (given.size() > 1)
        return QStringLiteral("%1 are ways of scanning: choose one").arg(wayNames(given, QStringLiteral("and")));
    for (const Setting &setting : options.settings) {
        if (!parser.isSet(setting.option))
            continue;
        // "--scan-loops 3" by itself gives "--scan-loops goes with --one-switch, and no way of
        // scanning was given".
        if (given.empty())
            return QStringLiteral("%1 goes with %2, and no way of scanning was given")
                .arg(setting.Name(), wayNames(setting.fits));
        // "--hold-to-scan --scan-loops 3" ends here, as scan-loops fits Automatic only:
        // "--scan-loops does not go with --hold-to-scan: it goes with --one-switch".
        if (std::find(setting.fits.begin(), setting.fits.end(), given.front()) == setting.fits.end())
            return QStringLiteral("%1 does not go with %2: it goes with %3")
                .arg(setting.Name(), wayName(given.front()), wayNames(setting.fits));
    }
    if (given.empty())
        return std::optional<Scanning>();
    return std::optional<Scanning>(given.front());
}

} // namespace

// The order of the checks decides what wins. A value out of range is refused even beside --help,
// while --help and --version come before the checks for stray arguments and for ways that clash.
// Given both, help wins. The first argument is taken as the program's name and is not read as an
// option.
CommandLine ReadCommandLine(const QStringList &arguments)
{
    CommandLine line;
    // Returns a copy of `line`. Every call comes before voice, full screen, child lock and switch
    // play are filled in, so a refused line carries those at their defaults.
    const auto refuse = [&line](const QString &why) {
        line.action = CommandLine::Action::Refuse;
        line.text = why;
        return line;
    };

    const Options options;
    QCommandLineParser parser;
    options.DeclareTo(parser);
    // parse() only reports failure, where process() would print a message and end the program
    // itself; the refusal is thus left to the caller.
    if (!parser.parse(arguments))
        return refuse(parseRefusal(parser, arguments, options));

    // Kept apart from `line` until a way of scanning is known, since switch play is set only when
    // one was given.
    SwitchSettings chosen;
    if (const std::optional<QString> refusal = readValues(parser, options, chosen))
        return refuse(*refusal);
    if (parser.isSet(options.help)) {
        line.action = CommandLine::Action::Help;
        line.text = helpText(parser);
        return line;
    }
    if (parser.isSet(options.version)) {
        line.action = CommandLine::Action::Version;
        return line;
    }
    if (const QStringList extra = parser.positionalArguments(); !extra.isEmpty())
        return refuse(QStringLiteral("unknown argument '%1'").arg(quoted(extra.constFirst())));

    const auto way = wayGiven(parser, options);
    if (const QString *refusal = std::get_if<QString>(&way))
        return refuse(*refusal);
    line.voiceOn = !parser.isSet(options.noVoice);
    line.fullScreen = parser.isSet(options.fullScreen);
    line.childLock = parser.isSet(options.childLock);
    // Setup does not return early: the options given beside it are filled in as for play, so that
    // its window can show them.
    if (parser.isSet(options.setup))
        line.action = CommandLine::Action::Setup;
    // Without a way, switchPlay stays unset. No value is lost by that, as wayGiven() has refused
    // any setting given without one.
    if (const std::optional<Scanning> scanning = std::get<std::optional<Scanning>>(way)) {
        chosen.scanning = *scanning;
        line.switchPlay = chosen;
    }
    return line;
}

// The list has no program name, so one must be put in front before ReadCommandLine() can take it.
// The action and its text are not written.
QStringList WriteCommandLine(const CommandLine &line)
{
    const Options options;
    // Each of the three options below moves its field one way only: voice off, full screen on,
    // child lock on. Writing one whenever its field differs is right only while the defaults are
    // the opposite values.
    const CommandLine byDefault;
    QStringList arguments;
    if (line.voiceOn != byDefault.voiceOn)
        arguments << QStringLiteral("--") + options.noVoice.names().constFirst();
    if (line.fullScreen != byDefault.fullScreen)
        arguments << QStringLiteral("--") + options.fullScreen.names().constFirst();
    if (line.childLock != byDefault.childLock)
        arguments << QStringLiteral("--") + options.childLock.names().constFirst();
    // No setting may follow without a way of scanning, as reading would refuse it.
    if (!line.switchPlay)
        return arguments;
    arguments << wayName(line.switchPlay->scanning);
    for (const Setting &setting : options.settings) {
        // The test is for a null string, which `write` returns at the default. Name and value are
        // two separate arguments with no shell quoting, so a caller that joins them into one line
        // must quote them itself.
        if (const QString value = setting.write(*line.switchPlay); !value.isNull())
            arguments << setting.Name() << value;
    }
    return arguments;
}

std::vector<SwitchTiming> SwitchTimings()
{
    std::vector<SwitchTiming> timings;
    for (const Setting &setting : switchSettings()) {
        // The keys and the buttons have no timing and are passed over, which leaves the four
        // settings in seconds and scan-loops, in the table's order. They are copied, as the table
        // itself ends with the loop.
        if (setting.timing)
            timings.push_back(*setting.timing);
    }
    return timings;
}
