/*
 * Tests the game's command line from both sides. Some tests start the built game as a process
 * without a display and compare its exit code, stdout and stderr. Others call ReadCommandLine and
 * WriteCommandLine directly in this process and compare the CommandLine that results. One table of
 * switch play lines, switchLines(), feeds both kinds, so the process and the functions are held to
 * the same wording. The tests of writing go round in a circle: settings are written as arguments,
 * read again, and must equal what they began as.
 */
#include "command_line.h"

#include <QLocale>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTest>

#include <cmath>
#include <functional>
#include <vector>

// The game run as a process, the way a desktop or a terminal starts it.
class TestCommandLine : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test pairs slots by name: it calls answersAndRefuses_data() first to fill a table, then
    // answersAndRefuses() once for each row. Renaming one slot without the other breaks the pair,
    // and QFETCH then finds no data.
    void answersAndRefuses_data();
    void answersAndRefuses();
    // These rows are read by ReadCommandLine in this process, so the fields can be compared one by
    // one, which an exit code could not show.
    void readsWhatItIsGiven_data();
    void readsWhatItIsGiven();
    void helpTellsEveryOptionItsRangeAndDefault_data();
    void helpTellsEveryOptionItsRangeAndDefault();
    // Goes through the process again, for cases that need a real stdout or a real argument list: a
    // full disk, and arguments too long to quote whole.
    void failsHonestly_data();
    void failsHonestly();

    // WriteCommandLine, the way back.
    void writesTheShortestLine_data();
    void writesTheShortestLine();
    // This slot and the next have no _data partner. They loop over their own cases, so the first
    // failed check ends the whole slot and the cases after it are not tried.
    void randomSettingsComeBackEqual();
    void linesTakenComeBackEqualAndRefusedStayRefused();
};

namespace {

// The environment of a terminal with no display at all.
QProcessEnvironment noDisplay()
{
    // Starting from the real environment keeps what the game may need to start at all, such as
    // library paths. Only the four names below are taken out.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "XDG_RUNTIME_DIR"})
        env.remove(QString::fromLatin1(name));
    // XDG_RUNTIME_DIR goes too because a Wayland client with no WAYLAND_DISPLAY still tries the
    // socket wayland-0 in that directory. QT_QPA_PLATFORM goes because a test run often sets it to
    // offscreen, and the game would then inherit a platform that needs no display.
    return env;
}

// Lines of switch play, its timings and its keys, each taken or refused
// with the words that say why.
struct SwitchLine
{
    // Names the row in answersAndRefuses and is the failure message in
    // linesTakenComeBackEqualAndRefusedStayRefused. It points to a string literal, so it outlives
    // the vector.
    const char *name;
    QStringList arguments;
    // Holds the bare reason, as CommandLine::text gives it. The program name before it and " (try
    // --help)" after it are added by answersAndRefuses_data, because the process prints them
    // around the reason.
    QString refused; // why, or "" where the options are taken
};

// Builds the table anew on each call. A row added here is tried twice, once against the process
// and once against ReadCommandLine, and a taken row must also survive being written and read
// again.
std::vector<SwitchLine> switchLines()
{
    // The opening of each refusal is kept once and shared by its rows. With a bad value the row
    // adds the value in quotes: 0.4 gives "--scan-seconds takes seconds from 0.5 to 10, not
    // '0.4'". With no value after the option there is nothing to quote, and the phrase stands
    // alone.
    const QString step = "--scan-seconds takes seconds from 0.5 to 10";
    const QString first = "--first-step-seconds takes seconds from 0.5 to 20";
    const QString hold = "--hold-seconds takes seconds from 0 to 5";
    const QString ignore = "--ignore-repeat-seconds takes seconds from 0 to 5";
    const QString loops = "--scan-loops takes a whole number of rounds from 0 to 20";
    // Both the key and the button phrase cover several faults at once: too many names, the same
    // one twice, an unknown one, or an empty place beside the comma. The quoted value is the whole
    // list as typed, so 1,1 is shown as '1,1' and not as its second half.
    const QString keys = "--switch-keys takes one or two keys, switch 1's first, such as 1,2 or F1,F2 or space,return";
    const QString buttons = "--switch-buttons takes one or two buttons from 0 to 31, switch 1's first, such as 0,1";
    // The ways of scanning that go with the hold, the ignore time, the keys and the buttons. The
    // step and the rounds fit fewer ways, so their rows spell the ways out.
    const QString any = "--one-switch, --two-switch or --hold-to-scan";
    // The order of reading shows in these rows. An option that wants a value takes the next
    // argument whatever it is, so "--scan-seconds --one-switch" is refused for the value
    // '--one-switch'. The way of scanning may come after its settings, since whether they go
    // together is judged once the line has been read.
    return {
        {"--one-switch", {"--one-switch"}, ""},
        {"--two-switch", {"--two-switch"}, ""},
        {"--hold-to-scan", {"--hold-to-scan"}, ""},
        {"one way given twice", {"--one-switch", "--one-switch"}, ""},
        {"with every option", {"--fullscreen", "--one-switch", "--no-voice", "--scan-seconds", "3",
                               "--first-step-seconds", "6", "--hold-seconds", "0.2", "--ignore-repeat-seconds",
                               "1", "--scan-loops", "5", "--switch-keys", "1,2"}, ""},
        {"two switches with what goes with them", {"--two-switch", "--hold-seconds", "1", "--ignore-repeat-seconds",
                                                  "0,8", "--switch-keys", "F1,F2"}, ""},
        {"held to scan with what goes with it", {"--hold-to-scan", "--scan-seconds", "4", "--hold-seconds", "0.5",
                                                "--ignore-repeat-seconds", "2", "--switch-keys", "space"}, ""},

        {"the shortest step", {"--one-switch", "--scan-seconds", "0.5"}, ""},
        {"the longest step", {"--one-switch", "--scan-seconds", "10"}, ""},
        {"a step given with =", {"--one-switch", "--scan-seconds=1.5"}, ""},
        {"a step with a comma", {"--one-switch", "--scan-seconds", "1,5"}, ""},
        {"a step before --one-switch", {"--scan-seconds", "4", "--one-switch"}, ""},
        {"too short a step", {"--one-switch", "--scan-seconds", "0.4"}, step + ", not '0.4'"},
        {"too long a step", {"--one-switch", "--scan-seconds=10.01"}, step + ", not '10.01'"},
        {"no step at all", {"--one-switch", "--scan-seconds", "0"}, step + ", not '0'"},
        {"a negative step", {"--one-switch", "--scan-seconds", "-2"}, step + ", not '-2'"},
        {"a word", {"--one-switch", "--scan-seconds", "due"}, step + ", not 'due'"},
        {"an exponent", {"--one-switch", "--scan-seconds", "1e1"}, step + ", not '1e1'"},
        {"hexadecimal", {"--one-switch", "--scan-seconds", "0x2"}, step + ", not '0x2'"},
        {"two points", {"--one-switch", "--scan-seconds", "1.2.3"}, step + ", not '1.2.3'"},
        {"a point alone", {"--one-switch", "--scan-seconds=."}, step + ", not '.'"},
        {"an empty step", {"--one-switch", "--scan-seconds="}, step + ", not ''"},
        {"a unit", {"--one-switch", "--scan-seconds", "2s"}, step + ", not '2s'"},
        {"an option where the step should be", {"--scan-seconds", "--one-switch"}, step + ", not '--one-switch'"},
        {"no step after --scan-seconds", {"--one-switch", "--scan-seconds"}, step},

        {"the shortest first step", {"--one-switch", "--first-step-seconds", "0,5"}, ""},
        {"the longest first step", {"--one-switch", "--first-step-seconds", "20"}, ""},
        {"too short a first step", {"--one-switch", "--first-step-seconds", "0.49"}, first + ", not '0.49'"},
        {"too long a first step", {"--one-switch", "--first-step-seconds", "20.5"}, first + ", not '20.5'"},
        {"no first step after its option", {"--one-switch", "--first-step-seconds"}, first},

        {"no hold", {"--one-switch", "--hold-seconds", "0"}, ""},
        {"the longest hold", {"--two-switch", "--hold-seconds", "5"}, ""},
        {"a hold with a comma", {"--hold-to-scan", "--hold-seconds", "0,25"}, ""},
        {"too long a hold", {"--one-switch", "--hold-seconds", "5.5"}, hold + ", not '5.5'"},
        {"a negative hold", {"--one-switch", "--hold-seconds", "-1"}, hold + ", not '-1'"},

        {"repeats never ignored", {"--one-switch", "--ignore-repeat-seconds", "0"}, ""},
        {"repeats ignored longest", {"--two-switch", "--ignore-repeat-seconds=5"}, ""},
        {"repeats ignored too long", {"--one-switch", "--ignore-repeat-seconds", "6"}, ignore + ", not '6'"},
        {"repeats ignored for a word", {"--one-switch", "--ignore-repeat-seconds", "mezzo"}, ignore + ", not 'mezzo'"},

        {"a scan that never stops", {"--one-switch", "--scan-loops", "0"}, ""},
        {"the most rounds", {"--one-switch", "--scan-loops", "20"}, ""},
        {"too many rounds", {"--one-switch", "--scan-loops", "21"}, loops + ", not '21'"},
        {"rounds and a half", {"--one-switch", "--scan-loops", "1.5"}, loops + ", not '1.5'"},
        {"rounds in words", {"--one-switch", "--scan-loops", "tre"}, loops + ", not 'tre'"},
        {"negative rounds", {"--one-switch", "--scan-loops", "-1"}, loops + ", not '-1'"},
        {"no rounds after their option", {"--one-switch", "--scan-loops"}, loops},

        {"two digits", {"--two-switch", "--switch-keys", "1,2"}, ""},
        {"two F-keys", {"--two-switch", "--switch-keys", "F1,F2"}, ""},
        {"named keys", {"--two-switch", "--switch-keys", "space,return"}, ""},
        {"one key", {"--one-switch", "--switch-keys", "F11"}, ""},
        {"three keys", {"--two-switch", "--switch-keys", "1,2,3"}, keys + ", not '1,2,3'"},
        {"one key twice", {"--two-switch", "--switch-keys", "1,1"}, keys + ", not '1,1'"},
        {"Return and Enter, one key", {"--two-switch", "--switch-keys", "return,enter"}, keys + ", not 'return,enter'"},
        {"a key with a modifier", {"--one-switch", "--switch-keys", "ctrl+q"}, keys + ", not 'ctrl+q'"},
        {"a key that is none", {"--one-switch", "--switch-keys", "pulsante"}, keys + ", not 'pulsante'"},
        {"no key", {"--one-switch", "--switch-keys="}, keys + ", not ''"},
        {"a key missing", {"--two-switch", "--switch-keys", "1,"}, keys + ", not '1,'"},

        {"two buttons", {"--two-switch", "--switch-buttons", "0,1"}, ""},
        {"one button", {"--hold-to-scan", "--switch-buttons", "5"}, ""},
        {"the highest buttons, the other way round", {"--two-switch", "--switch-buttons", "31,30"}, ""},
        {"buttons beside keys", {"--one-switch", "--switch-keys", "1", "--switch-buttons", "2"}, ""},
        {"a negative button", {"--one-switch", "--switch-buttons", "-1"}, buttons + ", not '-1'"},
        {"too large a button", {"--one-switch", "--switch-buttons", "32"}, buttons + ", not '32'"},
        {"a huge button", {"--one-switch", "--switch-buttons", "4294967296"}, buttons + ", not '4294967296'"},
        {"one button twice", {"--two-switch", "--switch-buttons", "3,3"}, buttons + ", not '3,3'"},
        {"three buttons", {"--two-switch", "--switch-buttons", "0,1,2"}, buttons + ", not '0,1,2'"},
        {"a button by its name", {"--two-switch", "--switch-buttons", "A,B"}, buttons + ", not 'A,B'"},
        {"no button", {"--one-switch", "--switch-buttons="}, buttons + ", not ''"},
        {"a button missing", {"--two-switch", "--switch-buttons", ",1"}, buttons + ", not ',1'"},
        {"no button after its option", {"--one-switch", "--switch-buttons"}, buttons},
        {"buttons without a way of scanning", {"--switch-buttons", "0,1"},
         "--switch-buttons goes with " + any + ", and no way of scanning was given"},

        {"two ways", {"--one-switch", "--two-switch"},
         "--one-switch and --two-switch are ways of scanning: choose one"},
        {"three ways", {"--hold-to-scan", "--two-switch", "--one-switch"},
         "--one-switch, --two-switch and --hold-to-scan are ways of scanning: choose one"},
        {"a step without a way of scanning", {"--scan-seconds", "3"},
         "--scan-seconds goes with --one-switch or --hold-to-scan, and no way of scanning was given"},
        {"rounds without a way of scanning", {"--scan-loops", "3"},
         "--scan-loops goes with --one-switch, and no way of scanning was given"},
        {"keys without a way of scanning", {"--no-voice", "--switch-keys", "1,2"},
         "--switch-keys goes with " + any + ", and no way of scanning was given"},
        {"a hold without a way of scanning", {"--hold-seconds", "1"},
         "--hold-seconds goes with " + any + ", and no way of scanning was given"},
        {"an ignore time without a way of scanning", {"--ignore-repeat-seconds", "1"},
         "--ignore-repeat-seconds goes with " + any + ", and no way of scanning was given"},
        {"a first step without a way of scanning", {"--first-step-seconds", "3"},
         "--first-step-seconds goes with --one-switch, and no way of scanning was given"},
        {"a step with two switches", {"--two-switch", "--scan-seconds", "2"},
         "--scan-seconds does not go with --two-switch: it goes with --one-switch or --hold-to-scan"},
        {"rounds with two switches", {"--two-switch", "--scan-loops", "2"},
         "--scan-loops does not go with --two-switch: it goes with --one-switch"},
        {"rounds held to scan", {"--hold-to-scan", "--scan-loops", "2"},
         "--scan-loops does not go with --hold-to-scan: it goes with --one-switch"},
        {"a first step with two switches", {"--two-switch", "--first-step-seconds", "3"},
         "--first-step-seconds does not go with --two-switch: it goes with --one-switch"},
        {"a first step held to scan", {"--hold-to-scan", "--first-step-seconds", "3"},
         "--first-step-seconds does not go with --hold-to-scan: it goes with --one-switch"},
        {"a value out of range, then --help", {"--one-switch", "--scan-seconds", "99", "--help"}, step + ", not '99'"},
    };
}

} // namespace

// The exit code tells how far the game got: 0 when it answered a question such as --help, 2 when
// it refused the line, and 1 when it took the line but could not open its window. With no display,
// 1 is therefore the sign of a line that was accepted.
void TestCommandLine::answersAndRefuses_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QStringList>("environment"); // NAME=value; no display otherwise
    QTest::addColumn<int>("exitCode");
    // Only the beginning is compared, so the help can grow without changing these rows. An empty
    // string means that nothing at all may be printed, not that anything will do.
    QTest::addColumn<QString>("stdoutStarts");
    QTest::addColumn<QString>("stderrLine"); // the one line expected on stderr, or empty for none

    // VILP_VERSION has to be a string literal from the build, because it is joined to its
    // neighbours by the compiler. The newline after it makes sure that nothing follows the version
    // on its line.
    QTest::newRow("--version") << QStringList{"--version"} << QStringList() << 0
                               << "trova-la-vilp " VILP_VERSION "\n" << "";
    QTest::newRow("--help") << QStringList{"--help"} << QStringList() << 0 << "Usage: trova-la-vilp [options]\n" << "";
    QTest::newRow("-h") << QStringList{"-h"} << QStringList() << 0 << "Usage: trova-la-vilp [options]\n" << "";
    QTest::newRow("bad argument") << QStringList{"--full-screen"} << QStringList() << 2 << ""
                                  << "trova-la-vilp: unknown argument '--full-screen' (try --help)";
    // --help answers as soon as it is met, so the unknown x after it is not looked at and the exit
    // code is 0. The reverse order differs: a fault that comes before --help is reported, as the
    // last row of switchLines() shows with --scan-seconds 99.
    QTest::newRow("bad argument after a good one") << QStringList{"--help", "x"} << QStringList() << 0
                                                   << "Usage: trova-la-vilp" << "";
    QTest::newRow("--no-voice then a bad one") << QStringList{"--no-voice", "--bogus"} << QStringList() << 2 << ""
                                               << "trova-la-vilp: unknown argument '--bogus' (try --help)";
    QTest::newRow("an unknown short option") << QStringList{"-q"} << QStringList() << 2 << ""
                                             << "trova-la-vilp: unknown argument '-q' (try --help)";
    QTest::newRow("a value for an option that takes none") << QStringList{"--no-voice=yes"} << QStringList() << 2
        << "" << "trova-la-vilp: unexpected value after '--no-voice' (try --help)";
    QTest::newRow("--no-voice then --help") << QStringList{"--no-voice", "--help"} << QStringList() << 0
                                            << "Usage: trova-la-vilp [options]" << "";
    // Exit code 1 and not 2: the option was understood, and what failed was the window. "not set"
    // stands in the message because noDisplay() removed DISPLAY.
    QTest::newRow("--no-voice without a display") << QStringList{"--no-voice"} << QStringList() << 1 << ""
        << "trova-la-vilp: cannot open the game window: no display could be reached (DISPLAY=not set)";
    QTest::newRow("--fullscreen --no-voice without a display") << QStringList{"--fullscreen", "--no-voice"}
        << QStringList() << 1 << ""
        << "trova-la-vilp: cannot open the game window: no display could be reached (DISPLAY=not set)";

    // Switch play, its timings and its keys: taken, the game then finds no
    // display; refused, one line says why.
    const QString noDisplay =
        "trova-la-vilp: cannot open the game window: no display could be reached (DISPLAY=not set)";
    // The variable noDisplay above hides the function of that name within this method, so here the
    // name means the message.
    for (const SwitchLine &scan : switchLines()) {
        // For example "--one-switch --scan-seconds 0.5" expects code 1 and the display message,
        // while the same line with 0.4 expects code 2 and "trova-la-vilp: --scan-seconds takes
        // seconds from 0.5 to 10, not '0.4' (try --help)".
        const bool taken = scan.refused.isEmpty();
        QTest::newRow(scan.name) << scan.arguments << QStringList() << (taken ? 1 : 2) << ""
                                 << (taken ? noDisplay : "trova-la-vilp: " + scan.refused + " (try --help)");
    }
    // --setup reads the other options as the game does: they fill its window.
    QTest::newRow("--setup without a display") << QStringList{"--setup", "--two-switch", "--switch-keys", "1,2"}
        << QStringList() << 1 << ""
        << "trova-la-vilp: cannot open the game window: no display could be reached (DISPLAY=not set)";
    // Code 2 without a word about the display shows that the options are judged together before
    // any window is tried, with --setup as without it.
    QTest::newRow("--setup beside options that do not go together")
        << QStringList{"--setup", "--two-switch", "--scan-loops", "2"} << QStringList() << 2 << ""
        << "trova-la-vilp: --scan-loops does not go with --two-switch: it goes with --one-switch (try --help)";
    // What the options mean together waits for --help.
    QTest::newRow("--help beside options that do not go together")
        << QStringList{"--two-switch", "--scan-loops", "2", "--help"} << QStringList() << 0
        << "Usage: trova-la-vilp [options]\n" << "";

    QTest::newRow("no display at all") << QStringList{} << QStringList() << 1 << ""
        << "trova-la-vilp: cannot open the game window: no display could be reached (DISPLAY=not set)";
    // Relies on no X server listening at :97 on the machine that runs the test. The message
    // repeats the value, which tells an unset DISPLAY from a wrong one.
    QTest::newRow("a display nobody answers") << QStringList{} << QStringList{"DISPLAY=:97"} << 1 << ""
        << "trova-la-vilp: cannot open the game window: no display could be reached (DISPLAY=:97)";
    // A platform plugin that cannot be found gets a message of its own, naming the platform and
    // leaving DISPLAY out, since DISPLAY is not what went wrong.
    QTest::newRow("a window system Qt does not have") << QStringList{} << QStringList{"QT_QPA_PLATFORM=nowhere"}
        << 1 << "" << "trova-la-vilp: cannot open the game window on the window system 'nowhere'";
}

// Runs one row: builds the environment, starts the game, waits for its end, then compares how it
// ended before what it said.
void TestCommandLine::answersAndRefuses()
{
    QFETCH(QStringList, arguments);
    QFETCH(QStringList, environment);
    QFETCH(int, exitCode);
    QFETCH(QString, stdoutStarts);
    QFETCH(QString, stderrLine);

    QProcessEnvironment env = noDisplay();
    // The first '=' divides name from value, and section('=', 1) keeps everything after it, so a
    // value may hold '=' itself. "DISPLAY=:97" becomes DISPLAY and ":97".
    for (const QString &setting : environment)
        env.insert(setting.section('=', 0, 0), setting.section('=', 1));

    QProcess game;
    game.setProcessEnvironment(env);
    game.start(QStringLiteral(VILP_GAME_BINARY), arguments);
    // Blocks until the game ends, reading its output meanwhile, and needs no event loop. It
    // returns false if the binary could not be started or is still running after 20 seconds, as a
    // game that did open its window would be. The QProcess destructor then kills what is left.
    QVERIFY(game.waitForFinished(20000));
    const QString out = QString::fromUtf8(game.readAllStandardOutput());
    const QString err = QString::fromUtf8(game.readAllStandardError());

    // Comes before the exit code, which means something only after a normal exit.
    QCOMPARE(game.exitStatus(), QProcess::NormalExit); // no crash, no core dump
    QCOMPARE(game.exitCode(), exitCode);
    // The empty case needs its own check, because every string starts with the empty string and
    // startsWith would pass whatever was printed.
    if (stdoutStarts.isEmpty())
        QVERIFY2(out.isEmpty(), qPrintable(out));
    else
        QVERIFY2(out.startsWith(stdoutStarts), qPrintable(out));
    // Here the whole of stderr is compared, so a warning from Qt or a second line beside the
    // expected one fails the row too.
    if (stderrLine.isEmpty())
        QVERIFY2(err.isEmpty(), qPrintable(err));
    else
        QCOMPARE(err, stderrLine + "\n");
}

// What the game plays with, read from the line as the window will get it.
void TestCommandLine::readsWhatItIsGiven_data()
{
    using Scanning = SwitchSettings::Scanning;
    // The arguments without the program name, in one string that readsWhatItIsGiven splits at each
    // space. No argument in these rows may therefore contain a space.
    QTest::addColumn<QString>("line");
    QTest::addColumn<bool>("voiceOn");
    QTest::addColumn<bool>("fullScreen");
    // An int and not the enum, so that -1 can stand for a line that gives no way of scanning.
    QTest::addColumn<int>("scanning"); // -1 for no switch play
    // step, first step, hold, ignore time, rounds
    QTest::addColumn<QList<double>>("timings");
    // Always two places when there is switch play: switch 1's key, then switch 2's, with
    // Qt::Key_unknown where switch 2 has none.
    QTest::addColumn<QList<int>>("keys");

    const QList<int> spaceReturn{Qt::Key_Space, Qt::Key_Return};
    // In the order of the timings column. The 4 is not a setting of its own but two steps of 2
    // seconds, so it moves when the step does.
    const QList<double> defaults{2, 4, 0, 0.5, 3};
    // The empty lists are placeholders: without switch play the test returns before it would
    // compare them.
    QTest::newRow("nothing") << "" << true << false << -1 << QList<double>() << QList<int>();
    QTest::newRow("no voice, full screen") << "--no-voice --fullscreen" << false << true << -1 << QList<double>()
                                           << QList<int>();
    QTest::newRow("one switch") << "--one-switch" << true << false << int(Scanning::Automatic) << defaults
                                << spaceReturn;
    QTest::newRow("two switches") << "--two-switch" << true << false << int(Scanning::Step) << defaults
                                  << spaceReturn;
    QTest::newRow("held to scan") << "--hold-to-scan --no-voice" << false << false << int(Scanning::Hold)
                                  << defaults << spaceReturn;
    // The first cover rests twice whatever step is given, unless it is given too.
    QTest::newRow("a slower step, and the first with it") << "--one-switch --scan-seconds 3,5" << true << false
        << int(Scanning::Automatic) << QList<double>{3.5, 7, 0, 0.5, 3} << spaceReturn;
    // A first step that is given wins over the doubled step: 0,5 reads as 0.5, where a step of 3
    // alone would have made it 6. It may even be shorter than the step.
    QTest::newRow("a first step of its own") << "--one-switch --scan-seconds 3 --first-step-seconds 0,5" << true
        << false << int(Scanning::Automatic) << QList<double>{3, 0.5, 0, 0.5, 3} << spaceReturn;
    // The zeros here are values and not gaps. An ignore time of 0 and 0 rounds must come through
    // as given and not fall back to the defaults 0.5 and 3.
    QTest::newRow("every timing") << "--one-switch --scan-seconds=1.25 --first-step-seconds 20 --hold-seconds 5 "
                                     "--ignore-repeat-seconds 0 --scan-loops 0"
        << true << false << int(Scanning::Automatic) << QList<double>{1.25, 20, 5, 0, 0} << spaceReturn;
    // The second --hold-seconds replaces the first without a refusal, so the hold is 2. Settings
    // that this way does not use, such as the 3 rounds, keep their defaults.
    QTest::newRow("the last of a setting given twice") << "--hold-to-scan --hold-seconds 1 --hold-seconds 2"
        << true << false << int(Scanning::Hold) << QList<double>{2, 4, 2, 0.5, 3} << spaceReturn;
    QTest::newRow("digits") << "--two-switch --switch-keys 1,2" << true << false << int(Scanning::Step) << defaults
                            << QList<int>{Qt::Key_1, Qt::Key_2};
    QTest::newRow("F-keys") << "--two-switch --switch-keys F1,F2" << true << false << int(Scanning::Step)
                            << defaults << QList<int>{Qt::Key_F1, Qt::Key_F2};
    QTest::newRow("the other way round, Enter named as Return")
        << "--two-switch --switch-keys enter,Space" << true << false << int(Scanning::Step) << defaults
        << QList<int>{Qt::Key_Return, Qt::Key_Space};
    // Giving one key replaces both defaults: switch 2 loses Return and does not keep it. The small
    // f also shows that the case of a key's name does not matter.
    QTest::newRow("one key: switch 2 has none") << "--one-switch --switch-keys f11" << true << false
        << int(Scanning::Automatic) << defaults << QList<int>{Qt::Key_F11, Qt::Key_unknown};
    QTest::newRow("the child lock") << "--child-lock --two-switch --switch-keys 1,2" << true << false
        << int(Scanning::Step) << defaults << QList<int>{Qt::Key_1, Qt::Key_2};
}

// Reads the row's line and compares field by field. The action is checked first, so that a refused
// line fails with its reason and not with a puzzling wrong field.
void TestCommandLine::readsWhatItIsGiven()
{
    QFETCH(QString, line);
    QFETCH(bool, voiceOn);
    QFETCH(bool, fullScreen);
    QFETCH(int, scanning);
    QFETCH(QList<double>, timings);
    QFETCH(QList<int>, keys);

    QStringList arguments{QStringLiteral("trova-la-vilp")};
    // Splitting an empty string would give a list with one empty string in it, and ReadCommandLine
    // would get an empty argument in place of none.
    if (!line.isEmpty())
        arguments += line.split(' ');
    const CommandLine read = ReadCommandLine(arguments);
    QVERIFY2(read.action == CommandLine::Action::Play, qPrintable(read.text));
    // The child lock has no column. The expected value is taken from the line itself, so the rows
    // without the option also check that the lock stays off.
    QCOMPARE(read.childLock, line.contains("--child-lock"));
    QCOMPARE(read.voiceOn, voiceOn);
    QCOMPARE(read.fullScreen, fullScreen);
    QCOMPARE(read.switchPlay.has_value(), scanning >= 0);
    // The rows for no switch play end here, since reading the empty optional below would be
    // undefined.
    if (!read.switchPlay)
        return;
    const SwitchSettings &play = *read.switchPlay;
    QCOMPARE(int(play.scanning), scanning);
    // The first step comes from the method FirstStepSeconds(), which gives the value play will
    // use, and not from the field firstStepSeconds, which tells whether one was given. The order
    // must stay that of the timings column.
    const QList<double> readTimings{play.stepSeconds, play.FirstStepSeconds(), play.holdSeconds,
                                    play.ignoreRepeatSeconds, double(play.scanLoops)};
    QCOMPARE(readTimings, timings);
    // The extra parentheses keep the comma inside the braces from being taken by the preprocessor
    // as a third argument of QCOMPARE.
    QCOMPARE((QList<int>{play.keys[0], play.keys[1]}), keys);
}

// --help names every option with its range and its default, as one reads
// it: the words wrapped to the terminal are read as one line here.
void TestCommandLine::helpTellsEveryOptionItsRangeAndDefault_data()
{
    // The option as the help's left column shows it, with its placeholder, so a changed
    // placeholder fails the row too.
    QTest::addColumn<QString>("option");
    QTest::addColumn<QString>("tells");

    QTest::newRow("--no-voice") << "--no-voice" << "start with the voice off";
    QTest::newRow("--fullscreen") << "--fullscreen" << "start in full screen";
    QTest::newRow("--one-switch") << "--one-switch" << "play with one switch";
    QTest::newRow("--two-switch") << "--two-switch" << "play with two switches";
    QTest::newRow("--hold-to-scan") << "--hold-to-scan" << "play by holding one switch";
    // Ranges and defaults are written out here and not taken from SwitchSettings, so changing a
    // bound there means changing its row here once the help follows.
    QTest::newRow("--scan-seconds") << "--scan-seconds <S>" << "from 0.5 to 10 seconds, 2 if not given";
    QTest::newRow("--first-step-seconds") << "--first-step-seconds <S>" << "from 0.5 to 20 seconds, 2 steps if not given";
    QTest::newRow("--hold-seconds") << "--hold-seconds <S>" << "from 0 to 5 seconds, 0 if not given";
    QTest::newRow("--ignore-repeat-seconds") << "--ignore-repeat-seconds <S>" << "from 0 to 5 seconds, 0.5 if not given";
    QTest::newRow("--scan-loops") << "--scan-loops <N>" << "from 0 to 20, 0 for never, 3 if not given";
    QTest::newRow("--child-lock") << "--child-lock" << "holding Ctrl+Shift+Q for two seconds does";
    QTest::newRow("--setup") << "--setup" << "makes the child's own menu entry";
    QTest::newRow("--switch-keys") << "--switch-keys <KEY[,KEY]>" << "space,return if not given";
    QTest::newRow("--switch-buttons") << "--switch-buttons <N[,N]>"
                                      << "if not given, A and B on a gamepad, the first two buttons on another joystick";
    QTest::newRow("--help") << "-h, --help" << "show this help and exit";
    QTest::newRow("--version") << "-v, --version" << "show the version and exit";
}

void TestCommandLine::helpTellsEveryOptionItsRangeAndDefault()
{
    QFETCH(QString, option);
    QFETCH(QString, tells);

    // The path is there on purpose: the usage line must show the bare name trova-la-vilp however
    // the program was called.
    const CommandLine read = ReadCommandLine({QStringLiteral("/usr/games/trova-la-vilp"), QStringLiteral("--help")});
    QVERIFY(read.action == CommandLine::Action::Help);
    QVERIFY2(read.text.startsWith(QStringLiteral("Usage: trova-la-vilp [options]\n")), qPrintable(read.text));
    // Each option's entry: its line, and the lines indented under it.
    QString entry;
    // Collects one entry from the text. Nothing is kept until the option's own line is found, then
    // lines are added until the next entry begins.
    for (const QString &helpLine : read.text.split('\n')) {
        // Exactly two spaces stand before an option and at least two after it. The ones after keep
        // a name without its placeholder from matching: "--scan-seconds" alone would not find
        // "--scan-seconds <S>".
        const bool itsOwn = helpLine.startsWith(QStringLiteral("  ") + option + QStringLiteral("  "));
        // A line indented by fewer than three spaces belongs to something else, such as the next
        // option with its two. The entry is still empty when its own line arrives, so that line
        // does not end the search.
        if (!entry.isEmpty() && !helpLine.startsWith(QStringLiteral("   ")))
            break;
        if (itsOwn || !entry.isEmpty())
            entry += helpLine;
    }
    QVERIFY2(!entry.isEmpty(), qPrintable(read.text));
    // The lines were joined without their newlines, but the indent of each continued line still
    // parts the words. Squeezed to one space, "2 if" followed by an indented "not given" reads "2
    // if not given", wherever the help was wrapped.
    entry.replace(QRegularExpression(QStringLiteral("\\s+")), QStringLiteral(" "));
    QVERIFY2(entry.contains(tells), qPrintable(entry));
}

void TestCommandLine::failsHonestly_data()
{
    // Each row here expects a message on stderr, so there is no empty case as in
    // answersAndRefuses.
    QTest::addColumn<QStringList>("arguments");
    // /dev/full is a Linux device on which each write fails for lack of space, which gives a full
    // disk without filling one.
    QTest::addColumn<QString>("output"); // where stdout goes; empty: read by the test
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("stderrLine");

    // What was asked for never reached its reader: that is an error.
    QTest::newRow("--help into a full disk") << QStringList{"--help"} << "/dev/full" << 1
                                             << "trova-la-vilp: write error: No space left on device";
    QTest::newRow("--version into a full disk") << QStringList{"--version"} << "/dev/full" << 1
                                                << "trova-la-vilp: write error: No space left on device";
    // A huge argument is quoted by its start, so it cannot flood the terminal.
    const QString huge(131000, QLatin1Char('x'));
    // Linux takes a single argument of up to 131072 bytes with its usual pages, so 131000 letters
    // still reach the game. Of these, 60 are quoted and the ellipsis stands for the rest.
    QTest::newRow("a huge unknown argument") << QStringList{huge} << QString() << 2
        << QStringLiteral("trova-la-vilp: unknown argument '%1\u2026' (try --help)").arg(QString(60, QLatin1Char('x')));
    // Cut where a whole letter ends, never inside one.
    const QString accented = QString(59, QLatin1Char('a')) + QStringLiteral("\u00e8bbbb");
    // In UTF-8 the 59 a's take 59 bytes and the accented letter takes bytes 60 and 61. A cut at 60
    // bytes would halve it, so the quote stops at 59 and the letter goes with the rest.
    QTest::newRow("a long argument with a letter on the cut") << QStringList{accented} << QString() << 2
        << QStringLiteral("trova-la-vilp: unknown argument '%1\u2026' (try --help)").arg(QString(59, QLatin1Char('a')));
    // The limit itself is not cut: 60 characters appear in full and without an ellipsis, which
    // would otherwise claim that something was left out.
    QTest::newRow("sixty characters are quoted whole") << QStringList{QString(60, QLatin1Char('y'))} << QString() << 2
        << QStringLiteral("trova-la-vilp: unknown argument '%1' (try --help)").arg(QString(60, QLatin1Char('y')));
}

// Much as answersAndRefuses, but stdout may go to a file or device and is not compared.
void TestCommandLine::failsHonestly()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, output);
    QFETCH(int, exitCode);
    QFETCH(QString, stderrLine);

    QProcess game;
    game.setProcessEnvironment(noDisplay());
    // Must be set before start(), because the redirection is made when the process is launched.
    if (!output.isEmpty())
        game.setStandardOutputFile(output);
    game.start(QStringLiteral(VILP_GAME_BINARY), arguments);
    QVERIFY(game.waitForFinished(20000));
    QCOMPARE(game.exitStatus(), QProcess::NormalExit);
    QCOMPARE(game.exitCode(), exitCode);
    QCOMPARE(QString::fromUtf8(game.readAllStandardError()), stderrLine + "\n");
}

namespace {

// Puts the program name in front, since ReadCommandLine takes the whole argument list and
// WriteCommandLine gives the arguments alone.
CommandLine readBack(const QStringList &written)
{
    return ReadCommandLine(QStringList{QString::fromLatin1(CommandLine::ProgramName)} + written);
}

// Makes the CommandLine for one way of scanning with the other settings at their defaults, then
// lets the caller change some of them. Since set runs last, it may even replace the whole
// SwitchSettings.
CommandLine switchPlay(SwitchSettings::Scanning scanning, const std::function<void(SwitchSettings &)> &set = {})
{
    CommandLine line;
    line.switchPlay = SwitchSettings{};
    line.switchPlay->scanning = scanning;
    // An empty std::function throws when called, and rows that want the defaults pass none.
    if (set)
        set(*line.switchPlay);
    return line;
}

} // namespace

// Each way of scanning, and each setting at its bounds, written as the
// fewest arguments with seconds in C's digits, and read back the same.
// Written under an Italian locale, as on a parent's desktop, where a
// number written by the locale would take a comma.
void TestCommandLine::writesTheShortestLine_data()
{
    using S = SwitchSettings;
    using Scanning = S::Scanning;
    QTest::addColumn<CommandLine>("line");
    // The arguments joined by spaces, which also fixes their order: the general options first,
    // then the way of scanning, then its settings.
    QTest::addColumn<QString>("written");

    CommandLine quiet;
    quiet.voiceOn = false;
    quiet.fullScreen = true;
    QTest::newRow("nothing but the defaults") << CommandLine() << "";
    QTest::newRow("no voice, full screen") << quiet << "--no-voice --fullscreen";
    QTest::newRow("one switch") << switchPlay(Scanning::Automatic) << "--one-switch";
    QTest::newRow("two switches") << switchPlay(Scanning::Step) << "--two-switch";
    QTest::newRow("held to scan") << switchPlay(Scanning::Hold) << "--hold-to-scan";

    const struct
    {
        // One row of settings: its name, the way of scanning, the change made to the defaults and
        // the line expected. The loop after the table turns each into a test row through
        // switchPlay().
        const char *name;
        Scanning scanning;
        std::function<void(S &)> set;
        const char *written;
    } rows[] = {
        {"the shortest step", Scanning::Automatic, [](S &s) { s.stepSeconds = S::MinStepSeconds; },
         "--one-switch --scan-seconds 0.5"},
        {"the longest step, held", Scanning::Hold, [](S &s) { s.stepSeconds = S::MaxStepSeconds; },
         "--hold-to-scan --scan-seconds 10"},
        // The next number after 1.3: every digit it takes to come back the same.
        {"a step of many digits", Scanning::Automatic, [](S &s) { s.stepSeconds = std::nextafter(1.3, 2.0); },
         "--one-switch --scan-seconds 1.3000000000000003"},
        {"the shortest first step", Scanning::Automatic, [](S &s) { s.firstStepSeconds = S::MinFirstStepSeconds; },
         "--one-switch --first-step-seconds 0.5"},
        {"the longest first step", Scanning::Automatic, [](S &s) { s.firstStepSeconds = S::MaxFirstStepSeconds; },
         "--one-switch --first-step-seconds 20"},
        // Given, a first step is kept even where it is what the step makes it.
        {"a first step given as twice the step", Scanning::Automatic,
         [](S &s) { s.firstStepSeconds = S::DefaultFirstStepSteps * s.stepSeconds; },
         "--one-switch --first-step-seconds 4"},
        {"the longest hold, two switches", Scanning::Step, [](S &s) { s.holdSeconds = S::MaxHoldSeconds; },
         "--two-switch --hold-seconds 5"},
        {"a hold of a hundred-thousandth", Scanning::Hold, [](S &s) { s.holdSeconds = 0.00001; },
         "--hold-to-scan --hold-seconds 0.00001"},
        {"repeats never ignored", Scanning::Step, [](S &s) { s.ignoreRepeatSeconds = 0; },
         "--two-switch --ignore-repeat-seconds 0"},
        {"repeats ignored longest", Scanning::Hold, [](S &s) { s.ignoreRepeatSeconds = S::MaxIgnoreRepeatSeconds; },
         "--hold-to-scan --ignore-repeat-seconds 5"},
        {"a scan that never stops", Scanning::Automatic, [](S &s) { s.scanLoops = 0; },
         "--one-switch --scan-loops 0"},
        {"the most rounds", Scanning::Automatic, [](S &s) { s.scanLoops = S::MaxScanLoops; },
         "--one-switch --scan-loops 20"},
        {"one key", Scanning::Automatic, [](S &s) { s.keys = {Qt::Key_F11, Qt::Key_unknown}; },
         "--one-switch --switch-keys F11"},
        {"two digits", Scanning::Step, [](S &s) { s.keys = {Qt::Key_1, Qt::Key_2}; },
         "--two-switch --switch-keys 1,2"},
        {"the default keys the other way round", Scanning::Step,
         [](S &s) { s.keys = {Qt::Key_Return, Qt::Key_Space}; }, "--two-switch --switch-keys Return,Space"},
        {"every setting of one switch", Scanning::Automatic,
         [](S &s) {
             // Filled by position: way, step, first step, hold, ignore time, rounds, keys,
             // buttons. Reordering the fields of SwitchSettings would shift these values. The
             // first step of 2.5 is just twice the step of 1.25 and is still written, because it
             // was set.
             s = {Scanning::Automatic, 1.25, 2.5, 0.75, 0, 7, {Qt::Key_A, Qt::Key_B}, {{4, 5}}};
         },
         "--one-switch --scan-seconds 1.25 --first-step-seconds 2.5 --hold-seconds 0.75 "
         "--ignore-repeat-seconds 0 --scan-loops 7 --switch-keys A,B --switch-buttons 4,5"},
        {"one button", Scanning::Hold, [](S &s) { s.buttons = {{7, S::NoButton}}; },
         "--hold-to-scan --switch-buttons 7"},
        {"the first two buttons, named", Scanning::Step, [](S &s) { s.buttons = {{0, 1}}; },
         "--two-switch --switch-buttons 0,1"},
    };
    // Rows that combine these settings with voice, full screen or the child lock follow the loop,
    // since switchPlay() changes the switch settings alone.
    for (const auto &row : rows)
        QTest::newRow(row.name) << switchPlay(row.scanning, row.set) << row.written;
    CommandLine everything = switchPlay(Scanning::Hold, [](S &s) { s.holdSeconds = 1.5; });
    everything.voiceOn = false;
    everything.fullScreen = true;
    QTest::newRow("held to scan, quiet, in full screen")
        << everything << "--no-voice --fullscreen --hold-to-scan --hold-seconds 1.5";
    CommandLine locked = switchPlay(Scanning::Step, [](S &s) { s.keys = {Qt::Key_1, Qt::Key_2}; });
    locked.childLock = true;
    QTest::newRow("two switches, locked") << locked << "--child-lock --two-switch --switch-keys 1,2";
}

void TestCommandLine::writesTheShortestLine()
{
    QFETCH(CommandLine, line);
    QFETCH(QString, written);

    // A QLocale made without arguments is a copy of the current default, kept here to be put back.
    const QLocale before;
    QLocale::setDefault(QLocale(QLocale::Italian, QLocale::Italy));
    const QStringList arguments = WriteCommandLine(line);
    // Put back before anything is compared: a failed QCOMPARE returns from the method at once, and
    // the tests after it would then run under the Italian locale.
    QLocale::setDefault(before);
    // The text is compared before the reading, so a mistake in writing shows as two lines side by
    // side. With the locale's comma, 0.5 would appear here as 0,5, which the reader takes as well,
    // so reading back alone would not notice.
    QCOMPARE(arguments.join(' '), written);
    const CommandLine read = readBack(arguments);
    QVERIFY2(read.action == CommandLine::Action::Play, qPrintable(read.text));
    // Compares the whole CommandLine, child lock and unset values included, so a new field is
    // covered once its operator== knows it.
    QVERIFY(read == line);
}

// Settings drawn at random, each setting at its default, within its range,
// at a bound, out of its range, or given to a way of scanning that does not
// use it. Those ReadCommandLine could have given come back equal, with one
// option for each thing not at its default; the others are refused, and the
// refusal names what is wrong. OPTIONS_SEED=<seed> replays a run.
void TestCommandLine::randomSettingsComeBackEqual()
{
    using S = SwitchSettings;
    using Scanning = S::Scanning;
    bool seeded = false;
    // toUInt sets seeded to false when the variable is missing or is not a number, and a fresh
    // seed is then drawn.
    const quint32 seed = qEnvironmentVariable("OPTIONS_SEED").toUInt(&seeded);
    QRandomGenerator random(seeded ? seed : QRandomGenerator::global()->generate());
    // Without a given seed, the number to print is drawn from a copy of the generator, which
    // leaves the original where it was.
    const quint32 used = seeded ? seed : QRandomGenerator(random).generate();
    // Seeding again with the printed number puts both cases on the same path, so a run replayed
    // with OPTIONS_SEED draws exactly what the first run drew.
    random.seed(used);
    qInfo("OPTIONS_SEED=%u", used);

    // Keys a switch box or a keyboard sends, by names that read back whole.
    const std::vector<int> keys{Qt::Key_Space, Qt::Key_Return, Qt::Key_Tab, Qt::Key_Backspace, Qt::Key_Escape,
                                Qt::Key_Left,  Qt::Key_Up,     Qt::Key_PageDown, Qt::Key_Home, Qt::Key_Insert,
                                Qt::Key_0,     Qt::Key_1,      Qt::Key_9,   Qt::Key_A,     Qt::Key_Z,
                                Qt::Key_F1,    Qt::Key_F12,    Qt::Key_F24};
    const Scanning ways[] = {Scanning::Automatic, Scanning::Step, Scanning::Hold};
    // bounded(100) gives 0 to 99, so chance(70) is true for 70 of the 100 values, and chance(0)
    // would never be.
    const auto chance = [&random](int percent) { return random.bounded(100) < percent; };
    const auto within = [&random](double min, double max) {
        // Round numbers as an adult types them, or any double at all.
        if (random.bounded(2) == 0)
            return std::clamp(min + random.bounded(int((max - min) * 100) + 1) / 100.0, min, max);
        // generateDouble() stays below 1. Such values have many digits, which tests that a double
        // is written with enough of them to come back the same.
        return min + random.generateDouble() * (max - min);
    };

    int valid = 0, refused = 0;
    // Each draw builds settings and, alongside, works out what must happen to them: the option a
    // refusal would name, and the number of options a good line would have.
    for (int draw = 0; draw < 3000; ++draw) {
        CommandLine line;
        line.voiceOn = chance(70);
        line.fullScreen = chance(30);
        // The first option whose value cannot be read, and the first that
        // does not go with the way: values are read before the way is.
        QString unreadable, misfit;
        // Counts the options the written line should have. Voice is on by default and full screen
        // off, so one is counted when voice is off and one when full screen is on. The child lock
        // is not drawn and stays off.
        int changed = int(!line.voiceOn) + int(line.fullScreen);
        // The remaining 15 in 100 have no switch play, and so nothing that could be refused.
        if (chance(85)) {
            S play;
            play.scanning = ways[random.bounded(3)];
            // The way of scanning is an option itself and has no default to be left out for.
            ++changed;
            const bool automatic = play.scanning == Scanning::Automatic;
            // Each setting: its option, whether the way uses it, and how to
            // change it within, at or beyond its bounds.
            const auto draws = [&](const char *option, bool fits, double min, double max, auto set) {
                // One number decides the kind of value: 0 to 39 leaves the default, 40 to 74 draws
                // within the range, 75 to 89 takes a bound, and 90 to 99 goes beyond one, by 0.25
                // below or 0.5 above.
                const int what = random.bounded(100);
                if (what < 40)
                    return; // left at its default
                const double drawn = what < 75 ? within(min, max) : what < 90 ? (chance(50) ? min : max)
                                                                              : (chance(50) ? min - 0.25 : max + 0.5);
                // Comparing the settings before and after tells whether anything changed as it is
                // kept. 3.4 rounds become 3, the default, so no option is written, none is
                // counted, and a way that does not use rounds has nothing to refuse.
                const S before = play;
                // The range is judged on what was stored and not on what was drawn: 20.5 rounds
                // are kept as 20, which is within the range, although the draw was beyond it.
                const double value = set(drawn); // as it is kept
                if (play == before)
                    return; // drawn at its default
                ++changed;
                QString &wrong = value < min || value > max ? unreadable : misfit;
                // A value out of range is noted whether or not the way uses the setting, and one
                // within it only where the way does not. With --two-switch, 21 rounds go to
                // unreadable and 5 rounds to misfit. The first name noted stays, as the reader
                // stops at the first fault.
                if (wrong.isEmpty() && (&wrong == &unreadable || !fits))
                    wrong = QString::fromLatin1(option);
            };
            // These calls, then the keys and the buttons, follow the order in which
            // WriteCommandLine writes the options. Another order would note another first fault
            // than the one the refusal names.
            draws("--scan-seconds", play.scanning != Scanning::Step, S::MinStepSeconds, S::MaxStepSeconds,
                  [&](double v) { return play.stepSeconds = v; });
            // Assigning to the optional gives back the optional, so the star turns it into the
            // number kept. Unlike the other timings this one starts unset, so any value drawn
            // counts as a change.
            draws("--first-step-seconds", automatic, S::MinFirstStepSeconds, S::MaxFirstStepSeconds,
                  [&](double v) { return *(play.firstStepSeconds = v); });
            draws("--hold-seconds", true, 0, S::MaxHoldSeconds, [&](double v) { return play.holdSeconds = v; });
            draws("--ignore-repeat-seconds", true, 0, S::MaxIgnoreRepeatSeconds,
                  [&](double v) { return play.ignoreRepeatSeconds = v; });
            // Rounds down and not towards zero: -0.25 becomes -1, which is out of range, where a
            // plain int() would make it 0 and therefore valid.
            draws("--scan-loops", automatic, 0, S::MaxScanLoops, [&](double v) { return double(play.scanLoops = int(std::floor(v))); });
            if (chance(40)) {
                // Key_Enter is not among the keys drawn from, because Enter is read as Return and
                // would not come back equal. One time in five switch 2 gets no key.
                play.keys = {keys[random.bounded(int(keys.size()))],
                             chance(20) ? Qt::Key_unknown : keys[random.bounded(int(keys.size()))]};
                // Space and Return can be drawn by chance. They are the defaults, so no option is
                // written for them.
                if (play.keys != S{}.keys) {
                    ++changed;
                    // One key for both switches counts as a value that cannot be read, so it goes
                    // before any misfit, but after a timing out of range that was noted earlier.
                    if (unreadable.isEmpty() && play.keys[0] == play.keys[1])
                        unreadable = QStringLiteral("--switch-keys");
                }
            }
            if (chance(30)) {
                // Buttons within their range, one past it, or one twice.
                const int first = random.bounded(S::MaxButton + 2);
                // A second button of its own is drawn within the range, so only the first can be
                // too large. It may still match the first by chance, which is why the check below
                // compares them and does not rely on the branch that repeats one.
                const int second = chance(30) ? S::NoButton : chance(10) ? first : random.bounded(S::MaxButton + 1);
                play.buttons = {{first, second}};
                // Counted without a comparison, unlike the keys: buttons have no fixed default to
                // equal, and even 0 and 1 are written when they are set.
                ++changed;
                if (unreadable.isEmpty() && (first > S::MaxButton || first == second))
                    unreadable = QStringLiteral("--switch-buttons");
            }
            line.switchPlay = play;
        }

        // A value that cannot be read wins over a misfit even when the misfit was noted first:
        // with --two-switch, 5 rounds and button 32, the refusal names --switch-buttons.
        const QString wrong = unreadable.isEmpty() ? misfit : unreadable;
        // Written even when the settings are wrong. WriteCommandLine puts down what it is given,
        // and it is the reader that must refuse it.
        const QStringList written = WriteCommandLine(line);
        const CommandLine read = readBack(written);
        // Carries the seed, the number of the draw, the line and the reader's words, which is what
        // it takes to replay a failure or to type the line by hand.
        const QByteArray where = "OPTIONS_SEED=" + QByteArray::number(used) + ", draw " + QByteArray::number(draw)
                               + ": " + written.join(' ').toUtf8() + ": " + read.text.toUtf8();
        if (wrong.isEmpty()) {
            ++valid;
            QVERIFY2(read.action == CommandLine::Action::Play, where.constData());
            QVERIFY2(read == line, where.constData());
            // Counts arguments that begin with two dashes, so values are left out. More than
            // expected means that a default was written, and fewer that a change was lost.
            QVERIFY2(written.filter(QRegularExpression(QStringLiteral("^--"))).size() == changed, where.constData());
        } else {
            ++refused;
            QVERIFY2(read.action == CommandLine::Action::Refuse, where.constData());
            // The space after the name makes it match whole and not as the start of a longer
            // option.
            QVERIFY2(read.text.startsWith(wrong + ' '), where.constData());
        }
    }
    // Both kinds were drawn often enough to mean something.
    QVERIFY2(valid > 1000 && refused > 300, qPrintable(QStringLiteral("%1 valid, %2 refused").arg(valid).arg(refused)));
}

// Every line of switch play the game takes, written back from what it read,
// reads the same; every line it refuses is refused in the same words, read
// in this process as the window's code reads it.
void TestCommandLine::linesTakenComeBackEqualAndRefusedStayRefused()
{
    for (const SwitchLine &scan : switchLines()) {
        // The rows hold arguments without the program name, just as WriteCommandLine gives them,
        // so readBack() serves for typed lines too.
        const CommandLine read = readBack(scan.arguments);
        if (!scan.refused.isEmpty()) {
            QVERIFY2(read.action == CommandLine::Action::Refuse, scan.name);
            // Compares the reason as it stands in the table, without the words that the process
            // adds around it.
            QCOMPARE(read.text, scan.refused);
            continue;
        }
        QVERIFY2(read.action == CommandLine::Action::Play, scan.name);
        const QStringList written = WriteCommandLine(read);
        // The text may differ from what was typed, such as 1.5 for 1,5, but the settings read from
        // it may not.
        QVERIFY2(readBack(written) == read, qPrintable(QStringLiteral("%1: %2").arg(scan.name, written.join(' '))));
        const QRegularExpression option(QStringLiteral("^--"));
        // Fewer options are allowed, more are not: --one-switch given twice comes back once, and
        // --hold-seconds 0 goes away because 0 is the default.
        QVERIFY2(written.filter(option).size() <= scan.arguments.filter(option).size(), qPrintable(written.join(' ')));
    }
}

// Runs the tests without making an application object, so they need no display themselves. The
// .moc file is included below because a class with Q_OBJECT is defined in this source file and not
// in a header.
QTEST_APPLESS_MAIN(TestCommandLine)
#include "tst_command_line.moc"
